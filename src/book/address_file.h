// The ".KRT" address file: five lines per address (surname, first name, street, postcode and
// town, phone), CR LF after every line, code page 437 bytes, nothing else. The reader also
// takes what other programs wrote: CR alone ends a line, LF alone is an ordinary byte, long
// lines give their first 30 bytes, Ctrl-Z ends the data, and a broken-off last address is kept
// with empty texts.
#pragma once

#include <string>
#include <string_view>

#include "book/address_table.h"

namespace krt {

struct AddressFileReading {
  // The file held more addresses than the table takes; the first ones were read.
  bool truncated = false;
};

// Replaces the table's addresses with those in the file's bytes.
AddressFileReading ReadAddressFile(std::string_view bytes, AddressTable& table);

// The file's bytes for addresses 1 to recordCount.
std::string WriteAddressFile(const AddressTable& table);

}  // namespace krt
