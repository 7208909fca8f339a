// The main screen: painted once at start, then repaired piece by piece by the dialogs on their
// way back to the menu.
#pragma once

#include <string>

#include "program/program.h"

namespace krt {

constexpr int kMenuItemCount = 7;
// Main-menu item i (1 to 7): its text in code page 437, and where it stands in the main window:
// its column, and row 2i + 3.
std::string MenuItemText(int item);
int MenuItemColumn(int item);
int MenuItemRow(int item);

void PaintInitialScreen(Program& program);
void PaintBackground(Program& program);
void PaintTitleAndHints(Program& program);
void PaintMenuItems(Program& program);
void RedrawStatusAndMenu(Program& program);
void RedrawLowerFrame(Program& program);
void SelectMainWindow(Program& program);
void ReturnToMainScreen(Program& program);

// The message box that says no addresses are held, shown for the message time; then the main
// window is selected.
void ShowNoAddressesBox(Program& program);
// The box, then the status line and menu repainted, for a dialog that refuses to start.
void ReportNoAddresses(Program& program);
// The first test of every dialog that needs addresses: with none held, ReportNoAddresses and
// true, and the dialog returns at once.
bool RefuseWithoutAddresses(Program& program);

}  // namespace krt
