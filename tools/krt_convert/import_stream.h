// Inputs read piece by piece: each import hands on its addresses, and the lines it left out or
// noted, as soon as it has read them, so that an input of any size takes the memory of one of
// its contacts, not of the whole input.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "krt_convert/imported_address.h"

namespace krt::convert {

struct ImportEvents {
  std::function<void(ImportedAddress)> address;
  std::function<void(const InputError&)> skipped;  // left out
  std::function<void(const InputError&)> notice;   // read, but with no place in an address
};

class ImportStream {
 public:
  virtual ~ImportStream() = default;
  // Takes the next bytes of the input; false once the input is no longer of its kind.
  virtual bool Feed(std::string_view bytes) = 0;
  // The input ends here: nothing, or what makes it no input of its kind.
  virtual std::optional<InputError> Finish() = 0;
};

// vCards, cut into pieces before each BEGIN:VCARD outside a card, and each piece read as the
// whole-file reader reads it, with its lines numbered as in the file. UTF-16 is cut as the
// UTF-8 it becomes.
std::unique_ptr<ImportStream> VcardStream(ImportEvents events);
// CSV, row by row: its character set and separator are decided from its start (csv.h).
std::unique_ptr<ImportStream> CsvStream(ImportEvents events);
// The router's phone book, contact by contact.
std::unique_ptr<ImportStream> PhoneBookStream(ImportEvents events);

}  // namespace krt::convert
