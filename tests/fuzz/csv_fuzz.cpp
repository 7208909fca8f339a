// Any input to the csv reader: no crash, what is written fits the address file, and the input
// read row by row, in pieces as long as the first byte says, gives the same addresses and
// messages, at the same lines, as the whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "fuzz/import_checks.h"
#include "krt_convert/csv.h"
#include "krt_convert/import_stream.h"

namespace {

using krt::convert::InputError;

bool Same(const InputError& a, const InputError& b) {
  return a.line == b.line && a.message == b.message;
}

bool Same(const krt::convert::ImportedAddress& a, const krt::convert::ImportedAddress& b) {
  return a.fields == b.fields && a.line == b.line && a.notes == b.notes;
}

template <typename List>
bool SameLists(const List& a, const List& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (!Same(a[k], b[k])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const krt::convert::ParsedInput whole = krt::convert::ParseCsv(bytes);
  krt::fuzzing::CheckImported(whole);
  krt::convert::ParsedInput pieces;
  auto stream = krt::convert::CsvStream(krt::convert::ImportEvents{
      [&](krt::convert::ImportedAddress address) {
        pieces.addresses.push_back(std::move(address));
      },
      [&](const InputError& skipped) { pieces.skipped.push_back(skipped); },
      [&](const InputError& notice) { pieces.notices.push_back(notice); }});
  const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 97;
  for (std::size_t at = 0; at < size; at += piece) {
    if (!stream->Feed(bytes.substr(at, piece))) break;
  }
  pieces.error = stream->Finish();
  if (pieces.error.has_value() != whole.error.has_value()) std::abort();
  if (pieces.error && !Same(*pieces.error, *whole.error)) std::abort();
  if (!SameLists(pieces.addresses, whole.addresses) || !SameLists(pieces.skipped, whole.skipped) ||
      !SameLists(pieces.notices, whole.notices)) {
    std::abort();
  }
  return 0;
}
