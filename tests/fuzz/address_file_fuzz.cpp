// Arbitrary bytes as an address file: the reader never holds more than 400 addresses, never a
// text longer than 30 bytes, and keeps its counters in step. What it read writes back to a file
// that reads into the same table.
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
  Check(table.recordCount >= 0 && table.recordCount <= krt::AddressTable::kCapacity);
  for (int record = 1; record <= table.recordCount; ++record) {
    for (const std::string& text : table.Address(record)) {
      Check(text.size() <= krt::AddressTable::kFieldLength);
    }
  }
}

bool HasLineOrDataEnd(const krt::AddressTable& table) {
  for (int record = 1; record <= table.recordCount; ++record) {
    for (const std::string& text : table.Address(record)) {
      if (text.find_first_of("\r\x1a") != std::string::npos) return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto table = std::make_unique<krt::AddressTable>();
  const krt::AddressFileReading reading = krt::ReadAddressFile(bytes, *table);
  CheckTable(*table);
  Check(!reading.truncated || table->recordCount == krt::AddressTable::kCapacity);
  Check(!HasLineOrDataEnd(*table));

  const auto again = std::make_unique<krt::AddressTable>();
  krt::ReadAddressFile(krt::WriteAddressFile(*table), *again);
  Check(again->recordCount == table->recordCount);
  for (int record = 1; record <= table->recordCount; ++record) {
    const auto texts = table->Address(record);
    const auto textsAgain = again->Address(record);
    Check(std::equal(texts.begin(), texts.end(), textsAgain.begin()));
  }
  return 0;
}
