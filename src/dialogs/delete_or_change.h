#pragma once

#include "program/program.h"

namespace krt {

// Main-menu item 4: the submenu that leads to deleting or changing addresses.
void RunDeleteOrChange(Program& program);

}  // namespace krt
