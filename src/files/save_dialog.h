#pragma once

#include "program/program.h"

namespace krt {

// MenuItem::kSave: writes the addresses to a file the user names.
void RunSaveDialog(Program& program);

}  // namespace krt
