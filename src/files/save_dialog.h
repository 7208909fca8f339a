#pragma once

#include "program/program.h"

namespace krt {

// Main-menu item 6: writes the addresses to a file the user names.
void RunSaveDialog(Program& program);

}  // namespace krt
