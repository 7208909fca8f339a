#pragma once

#include "program/program.h"

namespace krt {

// MenuItem::kSearch: pages through all addresses or shows those with a typed surname.
void RunAddressSearch(Program& program);

}  // namespace krt
