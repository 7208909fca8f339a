#pragma once

#include "program/program.h"

namespace krt {

// Main-menu item 3: pages through all addresses or shows those with a typed surname.
void RunAddressSearch(Program& program);

}  // namespace krt
