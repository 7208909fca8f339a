// The main screen: painted once at start, then repaired piece by piece by the dialogs on their
// way back to the menu.
#pragma once

#include <string>

#include "program/program.h"

namespace krt {

// The main window, inside the screen's top and bottom bands: the menu and the dialogs' frames.
constexpr Window kMainWindow{3, 3, 78, 22};

// A main-menu item: its text in code page 437, and where it stands in the main window: its
// column, and row 2i + 3 for the item at bar index i.
std::string MenuItemText(MenuItem item);
int MenuItemColumn(MenuItem item);
int MenuItemRow(MenuItem item);

void PaintInitialScreen(Program& program);
void PaintBackground(Console& console);
void PaintTitleAndHints(Console& console);
void PaintMenuItems(Console& console);
void RedrawStatusAndMenu(Program& program);
void RedrawLowerFrame(Console& console);
void SelectMainWindow(Console& console);
void ReturnToMainScreen(Program& program);

// The message box that says no addresses are held, shown for the message time; then the main
// window is selected.
void ShowNoAddressesBox(Console& console);
// The box, then the status line and menu repainted, for a dialog that refuses to start.
void ReportNoAddresses(Program& program);
// The first test of every dialog that needs addresses: with none held, ReportNoAddresses and
// true, and the dialog returns at once.
bool RefuseWithoutAddresses(Program& program);

}  // namespace krt
