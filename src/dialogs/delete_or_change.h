#pragma once

#include "program/program.h"

namespace krt {

// MenuItem::kDeleteOrChange: the submenu that leads to deleting or changing addresses.
void RunDeleteOrChange(Program& program);

}  // namespace krt
