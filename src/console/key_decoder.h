// Turns the bytes a terminal sends for keystrokes into the keys the console delivers: escape
// sequences of cursor and function keys, UTF-8 characters as code page 437 bytes, Enter,
// Backspace and Esc. Pure: the caller passes the time, so the escape delay needs no clock.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"

namespace krt {

class KeyDecoder {
 public:
  static constexpr int kDefaultEscapeDelayMs = 25;

  explicit KeyDecoder(int escapeDelayMs = kDefaultEscapeDelayMs)
      : escapeDelayMs_(escapeDelayMs < 0 ? 0 : escapeDelayMs) {}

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
  Step DecodeUtf8(std::size_t start) const;

  std::string pending_;
  long lastByteMs_ = 0;
  int escapeDelayMs_;
};

}  // namespace krt
