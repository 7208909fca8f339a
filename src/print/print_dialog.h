#pragma once

#include "shell/program.h"

namespace krt {

// Main-menu item 5: chooses a printer port and prints all, chosen or named addresses.
void PrintDialog(Program& program);

}  // namespace krt
