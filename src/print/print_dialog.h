// Main-menu item 5: the print box with the port list, and the three print runs (all addresses,
// those chosen while paging, those with a typed surname) with the printer-ready probe.
#pragma once

#include "program/program.h"

namespace krt {

// Chooses a printer port and prints all, chosen or named addresses.
void PrintDialog(Program& program);

// The print box over the main window; leaves the print window (18,9)-(59,16) current, cleared,
// light grey on black.
void DrawPrintMenuFrame(Program& program);
// The blinking notice in the print window while the printer does not take output.
void ShowPrinterOffNotice(Program& program);
// The address in hand (at browseCursor, numbered loopIndex) with the question whether to
// print it.
void ShowRecordForPrint(Program& program);

}  // namespace krt
