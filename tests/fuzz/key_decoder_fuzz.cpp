// Fuzzes the terminal key decoder with arbitrary bytes arriving in arbitrary pieces at arbitrary
// times: it never crashes, gives only keys the console knows, and leaves no Esc undecided.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/key_decoder.h"

namespace {

bool IsKnownExtendedCode(std::uint8_t code) {
  switch (code) {
    case 71:
    case 72:
    case 73:
    case 75:
    case 77:
    case 79:
    case 80:
    case 81:
    case 82:
    case 83:
      return true;
    default:
      return code >= 59 && code <= 68;  // F1..F10
  }
}

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  krt::KeyDecoder decoder(data[0] % 50);
  long now = 0;
  std::size_t fed = 0;
  std::size_t keys = 0;
  const auto drain = [&] {
    while (const auto key = decoder.Next(now)) {
      Check(key->extended ? IsKnownExtendedCode(key->code) : key->code != 0);
      ++keys;
    }
  };
  // Each piece: a control byte (length 0-7, pause 0-31 ms), then up to that many bytes.
  for (std::size_t pos = 1; pos < size;) {
    const std::uint8_t control = data[pos++];
    const std::size_t length = std::min<std::size_t>(control & 7, size - pos);
    now += control >> 3;
    decoder.Feed(std::string_view(reinterpret_cast<const char*>(data + pos), length), now);
    pos += length;
    fed += length;
    drain();
  }
  now += 1000;
  drain();
  Check(keys <= fed);
  Check(!decoder.MillisecondsUntilDecided(now).has_value());
  return 0;
}
