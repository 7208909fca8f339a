// The main screen: painted once at start, then repaired piece by piece by the dialogs on their
// way back to the menu.
#pragma once

#include "program/program.h"

namespace krt {

void PaintInitialScreen(Program& program);
void PaintBackground(Program& program);
void PaintTitleAndHints(Program& program);
void PaintMenuItems(Program& program);
void RedrawStatusAndMenu(Program& program);
void RedrawLowerFrame(Program& program);
void SelectMainWindow(Program& program);
void ReturnToMainScreen(Program& program);

// The state code that a dialog leaves after refusing to start for want of addresses.
constexpr int kStateNoAddresses = 1000;
// The message box that says no addresses are held, shown for the message time; then the main
// window is selected.
void ShowNoAddressesBox(Program& program);
// The box, then the status line and menu repainted, for a dialog that refuses to start.
void ReportNoAddresses(Program& program);

}  // namespace krt
