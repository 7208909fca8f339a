#pragma once

#include "program/program.h"

namespace krt {

// MenuItem::kLoad: lists the address files and loads the one the user names.
void RunLoadDialog(Program& program);

}  // namespace krt
