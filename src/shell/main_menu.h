// The program's life: start-up, the main loop of menu passes, and shutdown.
#pragma once

#include "program/program.h"

namespace krt {

// One pass of the main menu: the bar from the remembered item, then one action or the help.
void RunMenuPass(Program& program);
void StartUp(Program& program);
void ShutDown(Console& console);
// Start-up, menu passes until the last item is chosen, shutdown.
void RunProgram(Program& program);

}  // namespace krt
