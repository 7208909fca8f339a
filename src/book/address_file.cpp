#include "book/address_file.h"

namespace krt {

namespace {

constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr char kEndOfData = 26;

// Reads text lines the way the old text files were read: a line ends at CR, the data at
// Ctrl-Z or the physical end.
class LineReader {
 public:
  explicit LineReader(std::string_view bytes) : bytes_(bytes) {}

  bool AtEndOfFile() const { return position_ >= bytes_.size() || bytes_[position_] == kEndOfData; }

  // The line's first `limit` bytes; the rest of the line, its CR and one LF after it are skipped.
  std::string_view ReadTextLine(std::size_t limit) {
    const std::size_t start = position_;
    while (position_ < bytes_.size() && position_ - start < limit && !AtLineEnd()) ++position_;
    const std::string_view text = bytes_.substr(start, position_ - start);
    SkipRestOfLine();
    return text;
  }

 private:
  bool AtLineEnd() const {
    return bytes_[position_] == kCarriageReturn || bytes_[position_] == kEndOfData;
  }

  void SkipRestOfLine() {
    while (position_ < bytes_.size()) {
      const char byte = bytes_[position_];
      if (byte == kEndOfData) return;
      ++position_;
      if (byte == kCarriageReturn) {
        if (position_ < bytes_.size() && bytes_[position_] == kLineFeed) ++position_;
        return;
      }
    }
  }

  std::string_view bytes_;
  std::size_t position_ = 0;
};

}  // namespace

AddressFileReading ReadAddressFile(std::string_view bytes, AddressTable& table) {
  LineReader reader(bytes);
  table.ResetTable();
  while (!reader.AtEndOfFile()) {
    if (!table.AppendAddress()) return AddressFileReading{true};
    for (int k = 0; k < AddressTable::kFieldsPerAddress; ++k) {
      table.SetText(table.recordCount, k, reader.ReadTextLine(AddressTable::kFieldLength));
    }
  }
  return {};
}

std::string WriteAddressFile(const AddressTable& table) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(table.recordCount) * 60);
  for (int record = 1; record <= table.recordCount; ++record) {
    for (const std::string& text : table.Address(record)) {
      bytes += text;
      bytes += "\r\n";
    }
  }
  return bytes;
}

}  // namespace krt
