#pragma once

#include "program/program.h"

namespace krt {

// Changes single texts of addresses that the user picks while paging through all of them or
// through those with a typed surname. Runs in the dialog area that the submenu left.
void RunChange(Program& program);

// The change screen for the address at browseCursor: one key (n, v, s, p or t) picks one of
// its five texts, which the typed line then replaces. Works in the inner window.
void EditShownAddress(Program& program);

}  // namespace krt
