// The pieces the dialogs share: the framed dialog area, the small box, the message box, the
// notice that no addresses are held, and the yes/no prompt.
#pragma once

#include <array>
#include <string_view>

#include "shell/program.h"

namespace krt {

// The state code that a dialog leaves after refusing to start for want of addresses.
constexpr int kStateNoAddresses = 1000;
constexpr int kMessageMilliseconds = 2000;

// The labels before an address's five texts in the form, the search and the print box.
constexpr std::array<std::string_view, AddressTable::kFieldsPerAddress> kFieldLabels = {
    "Name    : ", "Vorname : ", "Strasse : ", "PLZ/Ort : ", "Telefon : "};

// The dialog area (20,4)-(65,23), and the inside of its frame, (21,5)-(64,22).
void SelectDialogArea(Console& console);
void SelectDialogInside(Console& console);
// Draws a double-line frame along the edges of the current window, in the colours in effect.
void DrawDoubleFrame(Console& console);
void DrawDialogFrame(Program& program);
void DrawSmallBox(Program& program, int width);
void DrawMessageBox(Program& program);
void ShowNoAddressesBox(Program& program);
void ReportNoAddresses(Program& program);
void WaitForYesNo(Program& program);

// Shows a text at (column, 2) of the message box for the message time, then clears the box.
// Leaves the message box window current.
void ShowMessage(Program& program, int column, std::string_view text);

}  // namespace krt
