#pragma once

#include "program/program.h"

namespace krt {

// Deletes all addresses at once, or those the user picks while paging through all of them or
// through those with a typed surname. Runs in the dialog area that the submenu left.
void RunDeletion(Program& program);

}  // namespace krt
