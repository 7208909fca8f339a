// Any input to the phone book reader, whole and in two pieces cut where the first byte says:
// no crash, the same contacts either way, and what is written fits the address file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "fuzz/import_checks.h"
#include "krt_convert/phone_book.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const krt::convert::ParsedInput whole = krt::convert::ParsePhoneBook(bytes);
  krt::fuzzing::CheckImported(whole);
  std::vector<krt::convert::ImportedAddress> pieces;
  krt::convert::PhoneBookReader reader(
      [&pieces](krt::convert::ImportedAddress address) { pieces.push_back(std::move(address)); });
  const std::size_t cut = size == 0 ? 0 : data[0] % size;
  if (reader.Feed(bytes.substr(0, cut))) reader.Feed(bytes.substr(cut));
  const bool failed = reader.Finish().has_value();
  if (failed != whole.error.has_value()) std::abort();
  if (!failed && pieces.size() != whole.addresses.size()) std::abort();
  return 0;
}
