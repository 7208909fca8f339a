// Any input to the vcard reader: no crash, what is written fits the address file, and the
// input read card by card, in two pieces cut where the first byte says, gives the same
// addresses and messages as the whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "fuzz/import_checks.h"
#include "krt_convert/import_stream.h"
#include "krt_convert/vcard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const krt::convert::ParsedInput whole = krt::convert::ParseVcard(bytes);
  krt::fuzzing::CheckImported(whole);
  std::vector<int> lines;
  std::size_t messages = 0;
  auto stream = krt::convert::VcardStream(krt::convert::ImportEvents{
      [&lines](krt::convert::ImportedAddress address) { lines.push_back(address.line); },
      [&messages](const krt::convert::InputError&) { ++messages; },
      [&messages](const krt::convert::InputError&) { ++messages; }});
  const std::size_t cut = size == 0 ? 0 : data[0] % size;
  stream->Feed(bytes.substr(0, cut));
  stream->Feed(bytes.substr(cut));
  const bool failed = stream->Finish().has_value();
  if (failed != whole.error.has_value()) std::abort();
  if (failed) return 0;
  std::vector<int> wholeLines;
  for (const auto& address : whole.addresses) wholeLines.push_back(address.line);
  if (lines != wholeLines) std::abort();
  if (messages != whole.skipped.size() + whole.notices.size()) std::abort();
  return 0;
}
