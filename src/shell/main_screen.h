// The main screen: painted once at start, then repaired piece by piece by the dialogs on their
// way back to the menu.
#pragma once

#include "shell/program.h"

namespace krt {

void PaintInitialScreen(Program& program);
void PaintBackground(Program& program);
void PaintTitleAndHints(Program& program);
void PaintMenuItems(Program& program);
void RedrawStatusAndMenu(Program& program);
void RedrawLowerFrame(Program& program);
void SelectMainWindow(Program& program);
void ReturnToMainScreen(Program& program);

}  // namespace krt
