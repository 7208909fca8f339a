// The pieces the dialogs share: the framed dialog area, the small box, the message box and the
// yes/no prompt. They draw on the console and know nothing of the program's state.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.h"

namespace krt {

constexpr int kMessageMilliseconds = 2000;

// The dialog area (20,4)-(65,23), and the inside of its frame, (21,5)-(64,22).
void SelectDialogArea(Console& console);
void SelectDialogInside(Console& console);
// Draws a double-line frame along the edges of the current window, in the colours in effect.
void DrawDoubleFrame(Console& console);
void DrawDialogFrame(Console& console);
void DrawSmallBox(Console& console, int width);
void DrawMessageBox(Console& console);
// Reads keys until j or n and gives it; every other key is ignored.
std::uint8_t WaitForYesNo(Console& console);

// Shows a text at (column, 2) of the message box for the message time, then clears the box.
// Leaves the message box window current.
void ShowMessage(Console& console, int column, std::string_view text);

}  // namespace krt
