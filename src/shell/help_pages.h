#pragma once

#include "shell/program.h"

namespace krt {

// Shows the help pages of the item under the bar, then the main screen again.
void ShowHelpPages(Program& program);

}  // namespace krt
