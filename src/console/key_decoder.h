// Turns the bytes a terminal sends for keystrokes into the keys the console delivers: escape
// sequences of cursor and function keys, characters of the terminal's character set as code
// page 437 bytes, Enter, Backspace and Esc. Pure: the caller passes the time, so the escape
// delay needs no clock, and the character set, so the decoder needs no locale.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "text/utf8.h"

namespace krt {

// Reads the character at the start of bytes that begin with one from 0x80 up, in the
// terminal's character set: what it is and how many bytes it takes.
using CharacterReader = std::function<utf8::Decoded(std::string_view)>;

class KeyDecoder {
 public:
  static constexpr int kDefaultEscapeDelayMs = 25;

  // Without a reader the terminal speaks UTF-8.
  explicit KeyDecoder(int escapeDelayMs = kDefaultEscapeDelayMs, CharacterReader reader = {})
      : readCharacter_(reader ? std::move(reader) : CharacterReader(utf8::DecodeFirst)),
        escapeDelayMs_(escapeDelayMs < 0 ? 0 : escapeDelayMs) {}

  // Adds bytes that arrived at `nowMs` (milliseconds on any steady clock).
  void Feed(std::string_view bytes, long nowMs);

  // The next key, if one is complete by `nowMs`. An Esc byte is a key of its own only when
  // nothing that continues a sequence followed it within the escape delay.
  std::optional<Key> Next(long nowMs);

  // Milliseconds until a waiting Esc is decided by the escape delay; nullopt when no Esc waits.
  std::optional<long> MillisecondsUntilDecided(long nowMs) const;

  bool HasPendingBytes() const { return !pending_.empty(); }

 private:
  enum class Outcome { kKey, kIgnored, kIncomplete };
  struct Step {
    Outcome outcome = Outcome::kIncomplete;
    std::size_t length = 0;
    Key key{};
  };

  Step DecodeAt(std::size_t start) const;
  Step DecodeEscape(std::size_t start) const;
  Step DecodeCharacter(std::size_t start) const;

  CharacterReader readCharacter_;
  std::string pending_;
  long lastByteMs_ = 0;
  int escapeDelayMs_;
};

}  // namespace krt
