// Any input to the vcard reader: no crash, and what is written fits the address file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/import_checks.h"
#include "krt_convert/vcard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  krt::fuzzing::CheckImported(
      krt::convert::ParseVcard(std::string_view(reinterpret_cast<const char*>(data), size)));
  return 0;
}
