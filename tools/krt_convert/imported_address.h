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
  // What the choice of the texts guessed or left out, for the user (UTF-8, German).
  std::vector<std::string> notes;
};

// A message for the user about one place in the input (UTF-8, German).
struct InputError {
  int line = 0;
  std::string message;
};

struct ParsedInput {
  std::vector<ImportedAddress> addresses;
  // Lines, cards and rows that could not be read and were left out; the rest is read.
  std::vector<InputError> skipped;
  // What was read but has no place in an address, for the user to know.
  std::vector<InputError> notices;
  // Set when the input as a whole is not of its kind; then nothing is imported.
  std::optional<InputError> error;
};

// One postal address of a contact.
struct Place {
  std::u32string street, extended, postOfficeBox, postcode, city;
  std::optional<std::u32string> postcodeCity;  // a text that holds both, as this tool writes it
  std::u32string formatted;                    // the whole address in lines, as a label is printed
};

// What an input says about one contact, before the choice of the five texts.
struct ContactParts {
  std::u32string family;  // family names, joined with blanks
  std::u32string given;   // given names, joined with blanks
  std::u32string additional;
  // A person's whole name ("Frank Dawson", vCard's FN): without a family name, its last word
  // is the surname and the words before it the first names, unless it is one of the other
  // names (the organisation's).
  std::u32string fullName;
  // Names to fall back on without a family name and full name, best first: a full name that
  // is not to be split, a display name, the organisation.
  std::vector<std::u32string> otherNames;
  Place place;
  std::u32string phone;
};

// The five texts: Name is the family name, else the last word of the full name (its words
// before become Vorname if there are no given names), else the full name or first other name
// that is not just a repetition of the first names, the phone, the street or the place;
// Vorname the given and additional names; Strasse the street with the extended part after it
// where both fit in 30 characters (the extended part alone where the street is empty, the
// post office box where both are); PLZ/Ort postcode and town. Without postcode and town, an
// address written in lines (in the street, in the extended part or as the formatted address)
// gives them from its line that begins with a postcode. The notes name the full name split and
// an extended part left out.
ImportedAddress ComposeAddress(ContactParts parts, int line);

// "a" and "b" with a blank between them, or the one that is not empty.
std::u32string JoinWithBlank(std::u32string_view a, std::u32string_view b);

// What fitting did to one text.
struct FittedText {
  std::string bytes;      // code page 437
  bool cut = false;       // longer than 30 bytes
  bool replaced = false;  // characters that code page 437 lacks became '?'
  bool blanked = false;   // line breaks and control characters became blanks
  // Letters that code page 437 lacks and the letters they became, each once: "ř → r, ş → s"
  // (UTF-8).
  std::string simplified;
  bool Changed() const { return cut || replaced || blanked || !simplified.empty(); }
};

FittedText FitText(std::u32string_view text);

// One address as the table takes it: five code page 437 texts of at most 30 bytes, and what
// fitting changed ("Name: gekürzt; Telefon: ..."), empty when nothing.
struct FittedAddress {
  std::array<std::string, AddressTable::kFieldsPerAddress> texts;
  std::string changes;
};

// Nothing for an address with nothing but blanks, which is left out.
std::optional<FittedAddress> FitAddress(const ImportedAddress& address);

// The line that names a changed address: its number among those written, where it begins in
// the input, its surname and the changes.
std::string ChangeNote(const FittedAddress& address, int number, int line);

struct ImportOutcome {
  int addressCount = 0;            // in the input, not counting those left out
  int leftOut = 0;                 // with no name, street, place or phone: not written
  int firstUnwrittenLine = 0;      // where the first address beyond 400 begins, 0 if none
  std::vector<std::string> notes;  // one line per changed address, UTF-8
};

// Fills the table with the first 400 addresses that have a text other than blanks; the notes
// name every address whose texts were changed on the way.
ImportOutcome FitAddresses(const std::vector<ImportedAddress>& addresses, AddressTable& table);

}  // namespace krt::convert
