#pragma once

#include "program/program.h"

namespace krt {

// MenuItem::kEntry: the user types new addresses, one form each, appended to the table.
void RunAddressEntry(Program& program);

}  // namespace krt
