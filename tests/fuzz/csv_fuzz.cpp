// Any input to the csv reader: no crash, and what is written fits the address file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "book/address_table.h"
#include "files/address_file.h"
#include "krt_convert/csv.h"
#include "krt_convert/imported_address.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace krt;
  const convert::ParsedInput parsed =
      convert::ParseCsv(std::string_view(reinterpret_cast<const char*>(data), size));
  if (parsed.error && parsed.error->line < 1) std::abort();
  AddressTable table;
  const convert::ImportOutcome outcome = convert::FitAddresses(parsed.addresses, table);
  if (table.recordCount > AddressTable::kCapacity || table.recordCount > outcome.addressCount) {
    std::abort();
  }
  for (int index = 1; index <= table.recordCount * AddressTable::kFieldsPerAddress; ++index) {
    const std::string& text = table.Field(index);
    if (text.size() > AddressTable::kFieldLength) std::abort();
    if (text.find_first_of(std::string_view("\r\x1A", 2)) != std::string::npos) std::abort();
  }
  // What is written reads back as the same table.
  const std::string file = WriteAddressFile(table);
  AddressTable back;
  ReadAddressFile(file, back);
  if (WriteAddressFile(back) != file) std::abort();
  return 0;
}
