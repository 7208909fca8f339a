#pragma once

#include "program/program.h"

namespace krt {

// Main-menu item 2: the user types new addresses, one form each, appended to the table.
void RunAddressEntry(Program& program);

}  // namespace krt
