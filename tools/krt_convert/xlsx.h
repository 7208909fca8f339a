// Spreadsheets: the addresses as an Excel workbook, in which every text is a text cell, so
// that LibreOffice and Excel show "08912345678", "+491711234567", "1/2" and "=1+2" exactly as
// typed instead of as a number, a date or a formula.
#pragma once

#include <optional>
#include <string>

#include "book/address_table.h"

namespace krt::convert {

// One worksheet: a bold header row with the five labels, one row per address, every column
// 30 characters wide and formatted as text. On failure a message for the user (German, UTF-8).
std::optional<std::string> ExportXlsx(const AddressTable& table, std::string& bytes);

}  // namespace krt::convert
