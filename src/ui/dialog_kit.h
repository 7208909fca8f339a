// The pieces the dialogs share: the framed dialog area, the small box, the message box, the
// yes/no prompt, the one-key prompt, the name input and the not-found message. They draw on the
// console and know nothing of the program's state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "ui/writing.h"

namespace krt {

constexpr int kMessageMilliseconds = 2000;

// The dialog area, where most dialogs draw their frame, and the inside of that frame.
constexpr Window kDialogArea{20, 4, 65, 23};
constexpr Window kDialogInside{21, 5, 64, 22};
// The message box's window, over the middle of the dialog area.
constexpr Window kMessageBox{20, 11, 58, 14};

void SelectDialogArea(Console& console);
void SelectDialogInside(Console& console);
// Makes `area` the current window, clears it in light grey on black and draws a double frame
// along its edges: the dialog area, the file dialogs, the print box.
void DrawFramedWindow(Console& console, const Window& area);
// The dialog area framed; it stays the current window.
void DrawDialogFrame(Console& console);
// A double box `width` wide in rows 1 to 3 of the current window, in the colours in effect.
void DrawSmallBox(Console& console, int width);
// Clears the message box window in light grey on black and draws a small box of
// width 39 in it; the message box window stays current.
void DrawMessageBox(Console& console);
// Shows a text at (column, 2) of the message box for the message time, then clears the box.
// Leaves the message box window current.
void ShowMessage(Console& console, int column, std::string_view text);

// Reads keys until j or n and gives it; every other key is ignored, nothing is echoed.
std::uint8_t WaitForYesNo(Console& console);
// Writes the question at `at`, then waits for j or n.
std::uint8_t AskYesNoAt(Console& console, At at, std::string_view question);
// The prompt of a report that waits for any key, in code page 437.
std::string PressAnyKeyText();
// Writes the prompt at `at` and reads one key, any key; gives its code.
std::uint8_t PromptForAnyKey(Console& console, At at, std::string_view prompt);

// Where a name is asked for: the prompt, its underline of 25 dashes, and the input.
struct NameInput {
  At prompt;
  At underline;
  At input;
};
// Writes the prompt and the underline (with a line end), reads the typed line at the input
// with the cursor shown, and gives its first `limit` characters; the cursor is hidden after.
std::string ReadNameAt(Console& console, const NameInput& where, std::string_view prompt,
                       std::size_t limit);

// " Den Eintrag <name> nicht gefunden." and `trailingBlanks` blanks at `at`, then a line end.
void WriteNotFound(Console& console, At at, std::string_view name, int trailingBlanks);

}  // namespace krt
