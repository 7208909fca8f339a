// The ".KRT" address file: five lines per address (surname, first name, street, postcode and
// town, phone), CR LF after every line, code page 437 bytes, nothing else. The reader also
// takes what other programs wrote: CR alone ends a line, LF alone is an ordinary byte, long
// lines give their first 30 bytes, Ctrl-Z ends the data, and a broken-off last address is kept
// with empty texts.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "book/address_table.h"

namespace krt {

struct AddressFileReading {
  // The file held more addresses than the table takes; the first ones were read.
  bool truncated = false;
};

// Reads an address file handed over in pieces of any size, so that a file of any size takes no
// more memory than the 2000 lines the table can hold: it wants no more bytes once it has seen
// the data end (Ctrl-Z) or that more than 400 addresses follow, and of a long line it keeps
// only the first 30 bytes. The table is left alone until Finish, so a caller whose reading
// fails midway keeps the addresses it had.
class AddressFileReader {
 public:
  // A run of NUL bytes longer than this reads as the same table as one of this length (it
  // fills the rest of a text and is skipped with its line), so a reader may hand such a run
  // cut short, e.g. a hole of a sparse file.
  static constexpr std::size_t kNulRunNeeded = AddressTable::kFieldLength;

  // Takes the next bytes of the file; false once the reader needs no more of them.
  bool Feed(std::string_view bytes);
  // The file ends here: replaces the table's addresses with those read.
  AddressFileReading Finish(AddressTable& table);

 private:
  using Texts = std::array<std::string, AddressTable::kFieldsPerAddress>;
  enum class State { kBetweenAddresses, kInText, kSkippingRestOfLine, kAfterCarriageReturn, kDone };

  // Each takes bytes from the front of `bytes` as far as its state reaches.
  void BeginAddress(std::string_view& bytes);
  void TakeText(std::string_view& bytes);
  void SkipRestOfLine(std::string_view& bytes);
  void EndLine(std::string_view& bytes);
  void NextLine();

  std::vector<Texts> addresses_;
  int field_ = 0;
  State state_ = State::kBetweenAddresses;
  bool truncated_ = false;
};

// Replaces the table's addresses with those in the file's bytes.
AddressFileReading ReadAddressFile(std::string_view bytes, AddressTable& table);

// The file's bytes for addresses 1 to RecordCount().
std::string WriteAddressFile(const AddressTable& table);

}  // namespace krt
