// Addresses read from a vCard or CSV file, in Unicode, and how they are fitted into the
// address table: code page 437, at most 30 bytes a text, at most 400 addresses.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "book/address_table.h"

namespace krt::convert {

// One address as the input gave it; `line` is where it begins in the input.
struct ImportedAddress {
  std::array<std::u32string, AddressTable::kFieldsPerAddress> fields;
  int line = 0;
};

// Why an input could not be read: a message for the user and the line it concerns.
struct InputError {
  int line = 0;
  std::string message;  // UTF-8, German
};

struct ParsedInput {
  std::vector<ImportedAddress> addresses;
  std::optional<InputError> error;
};

// What fitting did to one text.
struct FittedText {
  std::string bytes;      // code page 437
  bool cut = false;       // longer than 30 bytes
  bool replaced = false;  // characters that code page 437 lacks became '?'
  bool blanked = false;   // line breaks and control characters became blanks
  bool Changed() const { return cut || replaced || blanked; }
};

FittedText FitText(std::u32string_view text);

struct ImportOutcome {
  int addressCount = 0;            // in the input
  std::vector<std::string> notes;  // one line per changed address, UTF-8
};

// Fills the table with the first 400 addresses; the notes name every address whose texts
// were changed on the way.
ImportOutcome FitAddresses(const std::vector<ImportedAddress>& addresses, AddressTable& table);

// The labels of the five texts, as the program shows them.
inline constexpr const auto& kFieldLabels = kFieldNames;

}  // namespace krt::convert
