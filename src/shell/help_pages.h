#pragma once

#include "program/program.h"

namespace krt {

// Shows the help pages of the item under the bar, then the main screen again.
void ShowHelpPages(Program& program);

}  // namespace krt
