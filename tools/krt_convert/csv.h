// CSV files for spreadsheets (RFC 4180): a header row with the five labels, one row per
// address; and the CSV exports of mail programs, by the names of their columns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "book/address_table.h"
#include "krt_convert/imported_address.h"

namespace krt::convert {

// Plain CSV: commas, no byte-order mark. Excel set to German: semicolons and a byte-order
// mark, without which it reads the file as windows-1252.
enum class CsvStyle { kPlain, kExcel };

// UTF-8, CRLF after every row; a field is quoted when it holds the separator, a quote or a
// blank at either end.
std::string ExportCsv(const AddressTable& table, CsvStyle style);

// One line per text that a spreadsheet opening the CSV would take for a formula: it begins
// with '=', or with '+', '-' or '@' and a character other than a digit (spreadsheet_cells.h).
std::vector<std::string> FormulaWarnings(const AddressTable& table);

// Columns are found by the names in the header, in any order; case, blanks, punctuation and
// "ß" for "ss" do not matter. Besides Name, Vorname, Strasse, PLZ/Ort and Telefon the header
// may have the columns of lists kept by hand (PLZ, Ort, Hausnr., Handy, ...) and of the
// exports of Outlook and Thunderbird (German or English) and Google Contacts; unknown columns
// that hold data are named in a notice. The separator is the one a first line "sep=;"
// declares, else the one (comma, semicolon or tab) that gives the most known columns. UTF-8
// with or without a byte-order mark, or UTF-16; a file whose start is not valid UTF-8 is read
// as windows-1252, and so is any later row that is not. The start of the file (64 KiB)
// decides; the rows are read one by one, each field cut after 1024 bytes (CsvStream in
// import_stream.h reads the same piece by piece). Empty lines are skipped; a row may leave out
// fields at its end; a row that cannot be read is skipped and named.
ParsedInput ParseCsv(std::string_view bytes);

}  // namespace krt::convert
