// Arbitrary bytes as an address file: the reader never holds more than 400 addresses, never a
// text longer than 30 bytes, and keeps its counters in step. The file fed in pieces gives the
// same table as the file whole. What it read writes back to a file that reads into the same
// table.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "book/address_file.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckTable(const krt::AddressTable& table) {
  Check(table.RecordCount() >= 0 && table.RecordCount() <= krt::AddressTable::kCapacity);
  for (int record = 1; record <= table.RecordCount(); ++record) {
    for (const std::string& text : table.Address(record)) {
      Check(text.size() <= krt::AddressTable::kFieldLength);
    }
  }
}

bool HasLineOrDataEnd(const krt::AddressTable& table) {
  for (int record = 1; record <= table.RecordCount(); ++record) {
    for (const std::string& text : table.Address(record)) {
      if (text.find_first_of("\r\x1a") != std::string::npos) return true;
    }
  }
  return false;
}

bool SameAddresses(const krt::AddressTable& a, const krt::AddressTable& b) {
  if (a.RecordCount() != b.RecordCount()) return false;
  for (int record = 1; record <= a.RecordCount(); ++record) {
    const auto textsA = a.Address(record);
    const auto textsB = b.Address(record);
    if (!std::equal(textsA.begin(), textsA.end(), textsB.begin())) return false;
  }
  return true;
}

// The bytes in pieces of a size the first byte chooses, 1 to 64.
krt::AddressFileReading ReadInPieces(std::string_view bytes, krt::AddressTable& table) {
  const std::size_t piece = bytes.empty() ? 1 : 1 + static_cast<unsigned char>(bytes[0]) % 64;
  krt::AddressFileReader reader;
  for (std::size_t at = 0; at < bytes.size() && reader.Feed(bytes.substr(at, piece)); at += piece) {
  }
  return reader.Finish(table);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto table = std::make_unique<krt::AddressTable>();
  const krt::AddressFileReading reading = krt::ReadAddressFile(bytes, *table);
  CheckTable(*table);
  Check(!reading.truncated || table->RecordCount() == krt::AddressTable::kCapacity);
  Check(!HasLineOrDataEnd(*table));

  const auto pieces = std::make_unique<krt::AddressTable>();
  Check(ReadInPieces(bytes, *pieces).truncated == reading.truncated);
  Check(SameAddresses(*pieces, *table));

  const auto again = std::make_unique<krt::AddressTable>();
  krt::ReadAddressFile(krt::WriteAddressFile(*table), *again);
  Check(SameAddresses(*again, *table));
  return 0;
}
