// MenuItem::kPrint: the print box with the port list, and the three print runs (all addresses,
// those chosen while paging, those with a typed surname) with the printer-ready probe.
#pragma once

#include "program/program.h"

namespace krt {

// The print box over the main window, and the window inside its frame.
constexpr Window kPrintBox{17, 8, 60, 17};
constexpr Window kPrintWindow{18, 9, 59, 16};

// Chooses a printer port and prints all, chosen or named addresses.
void PrintDialog(Program& program);

}  // namespace krt
