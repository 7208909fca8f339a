// Arbitrary bytes as an address file: the reader never holds more than 400 addresses, never a
// text longer than 30 bytes, and keeps its counters in step. What it read writes back to a file
// that reads into the same table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "book/address_file.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckTable(const krt::AddressTable& table) {
  Check(table.recordCount >= 0 && table.recordCount <= krt::AddressTable::kCapacity);
  Check(table.lastFieldIndex == 5 * table.recordCount - 4);
  for (int index = 1; index <= 5 * table.recordCount; ++index) {
    Check(table.Field(index).size() <= krt::AddressTable::kFieldLength);
  }
}

bool HasLineOrDataEnd(const krt::AddressTable& table) {
  for (int index = 1; index <= 5 * table.recordCount; ++index) {
    if (table.Field(index).find_first_of("\r\x1a") != std::string::npos) return true;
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
  for (int index = 1; index <= 5 * table->recordCount; ++index) {
    Check(again->Field(index) == table->Field(index));
  }
  return 0;
}
