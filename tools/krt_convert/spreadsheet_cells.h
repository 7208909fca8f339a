// What a spreadsheet makes of a CSV field when it opens the file: LibreOffice and Excel read a
// field that looks like a formula, a number, a date, a time or a truth value as such, and then
// show something other than the text (0891234567 as 891234567, 01.05 as a date). Only the
// xlsx export, whose cells are all text, avoids that.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "book/address_table.h"

namespace krt::convert {

enum class CellReading {
  kText,         // shown as written
  kFormula,      // "=", or "+", "-", "@" before anything but a digit
  kLeadingZero,  // a number: the zeros in front go
  kPlusSign,     // a "+" in front goes, or starts a formula
  kLongNumber,   // more than 11 digits: shown with an exponent, past 15 rounded
  kNumber,       // a number written with separators, an exponent or a percent sign
  kDate,         // 1/2, 01.05, 1.5.24, 2024-05-01
  kTime,         // 12:30
  kTruthValue,   // wahr, falsch, true, false
  kNegative,     // (123) is -123
};

// How a spreadsheet reads the text (code page 437 bytes).
CellReading HowSpreadsheetReads(std::string_view text);

enum class CellChanges { kFormulasOnly, kAll };

// One line per text that a spreadsheet opening the CSV would change, naming address and field.
std::vector<std::string> SpreadsheetWarnings(const AddressTable& table, CellChanges which);

}  // namespace krt::convert
