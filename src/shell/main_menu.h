// The program's life: start-up, the main loop of menu passes, and shutdown.
#pragma once

#include "program/program.h"

namespace krt {

// Sets the seven menu texts and their columns.
void SetMenuItems(Program& program);
void RunMenuPass(Program& program);
void MoveBarDown(Program& program);
void MoveBarUp(Program& program);
void StartUp(Program& program);
void ShutDown(Program& program);
// Start-up, menu passes until the last item is chosen, shutdown.
void RunProgram(Program& program);

}  // namespace krt
