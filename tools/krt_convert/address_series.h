// The address files of one import. An address file holds at most 400 addresses, the table's
// capacity; the first 400 go into the file named, each further 400 into a file beside it whose
// name the program's load dialog takes: at most 8 characters before ".KRT", the named file's
// base cut short and numbered (NEU2.KRT, NEU3.KRT; ADRESSE2.KRT for ADRESSEN.KRT).
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "book/address_table.h"
#include "krt_convert/imported_address.h"

namespace krt::convert {

// The name of the `number`th file (2, 3, ...) of a series whose first file is `first`; in the
// same directory, with the first file's extension where that is ".KRT" in any case.
std::string FurtherFileName(const std::string& first, int number);

class AddressFileSeries {
 public:
  struct File {
    std::string path;  // "-" for standard output
    int addressCount = 0;
  };

  // `path` "-" is standard output, which takes one file only. Without `replace`, an existing
  // first file fails the import, and a further name that is taken is passed over, so that no
  // file is ever replaced; with it, files at the names are replaced and kept as backups.
  AddressFileSeries(std::string path, bool replace, std::ostream& out);

  // Takes the next address; writes the file before it first when that file is full. On failure
  // a message for the user.
  std::optional<std::string> Add(const FittedAddress& address);
  // Writes the last file.
  std::optional<std::string> Finish();

  // The files written so far, in order.
  const std::vector<File>& Written() const { return written_; }
  // Addresses taken so far, over all files.
  int AddressCount() const { return addressCount_; }

 private:
  std::optional<std::string> WriteTable();
  std::optional<std::string> WriteFurtherFile(const std::string& bytes);
  bool WrittenAlready(const std::string& path) const;

  std::string firstPath_;
  bool replace_;
  std::ostream& out_;
  AddressTable table_;
  std::vector<File> written_;
  std::unordered_set<std::string> writtenNames_;  // NameKey of each, the first file's at once
  int addressCount_ = 0;
  int nextNumber_ = 2;
};

}  // namespace krt::convert
