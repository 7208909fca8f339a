#pragma once

#include "program/program.h"

namespace krt {

// Changes single texts of addresses that the user picks while paging through all of them or
// through those with a typed surname. Runs in the dialog area that the submenu left.
void RunChange(Program& program);

}  // namespace krt
