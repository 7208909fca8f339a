// Main-menu item 5: the print box with the port list, and the three print runs (all addresses,
// those chosen while paging, those with a typed surname) with the printer-ready probe.
#pragma once

#include "program/program.h"

namespace krt {

// Chooses a printer port and prints all, chosen or named addresses.
void PrintDialog(Program& program);

}  // namespace krt
