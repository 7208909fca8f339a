// Turns the bytes a terminal sends for keystrokes into the keys the console delivers: escape
// sequences of cursor and function keys, characters of the terminal's character set as code
// page 437 bytes, Enter, Backspace and Esc. Pure: the caller passes the time, so the escape
// delay needs no clock, and the character set, so the decoder needs no locale.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "text/utf8.h"

namespace krt {

// What terminals send for the keys without a character. A cursor or function key ends
// "ESC [ parameters final" or "ESC O final" with the same final byte (the parameters carry
// modifiers, which the program does not tell apart); the VT keys send "ESC [ number ~".
struct KeyOfFinal {
  char final;
  Key key;
};
struct KeyOfNumber {
  int number;
  Key key;
};

inline constexpr std::array kKeysOfFinal = {
    KeyOfFinal{'A', keys::kUp},         KeyOfFinal{'B', keys::kDown},
    KeyOfFinal{'C', keys::kRight},      KeyOfFinal{'D', keys::kLeft},
    KeyOfFinal{'H', keys::kHome},       KeyOfFinal{'F', keys::kEnd},
    KeyOfFinal{'P', keys::Function(1)}, KeyOfFinal{'Q', keys::Function(2)},
    KeyOfFinal{'R', keys::Function(3)}, KeyOfFinal{'S', keys::Function(4)},
};

inline constexpr std::array kKeysOfNumber = {
    KeyOfNumber{1, keys::kHome},        KeyOfNumber{7, keys::kHome},
    KeyOfNumber{2, keys::kInsert},      KeyOfNumber{3, keys::kDelete},
    KeyOfNumber{4, keys::kEnd},         KeyOfNumber{8, keys::kEnd},
    KeyOfNumber{5, keys::kPageUp},      KeyOfNumber{6, keys::kPageDown},
    KeyOfNumber{11, keys::Function(1)}, KeyOfNumber{12, keys::Function(2)},
    KeyOfNumber{13, keys::Function(3)}, KeyOfNumber{14, keys::Function(4)},
    KeyOfNumber{15, keys::Function(5)}, KeyOfNumber{17, keys::Function(6)},
    KeyOfNumber{18, keys::Function(7)}, KeyOfNumber{19, keys::Function(8)},
    KeyOfNumber{20, keys::Function(9)}, KeyOfNumber{21, keys::Function(10)},
};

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
  // nothing that continues a sequence followed it within the escape delay. A sequence that is
  // no key is dropped whole however long it is (a report, a pasted escape sequence), holding
  // no more than the start of one sequence meanwhile.
  std::optional<Key> Next(long nowMs);

  // Milliseconds until a waiting Esc is decided by the escape delay; nullopt when no Esc waits.
  std::optional<long> MillisecondsUntilDecided(long nowMs) const;

 private:
  enum class Outcome { kKey, kIgnored, kIncomplete };
  // The rest of a sequence too long to hold, dropped byte by byte as it arrives: the
  // parameters of a control sequence up to its final byte, or a control string (OSC, DCS and
  // their kind) up to its terminator.
  enum class Tail { kNone, kControlSequence, kControlString };
  struct Step {
    Outcome outcome = Outcome::kIncomplete;
    std::size_t length = 0;
    Key key{};
    Tail tail = Tail::kNone;  // the tail to drop after these bytes
  };

  Step DecodeAt(std::size_t start) const;
  Step DecodeEscape(std::size_t start) const;
  Step DecodeCharacter(std::size_t start) const;
  // Drops what arrived of the tail; false while the tail goes on past the bytes that arrived.
  bool DropTail(long nowMs);

  CharacterReader readCharacter_;
  std::string pending_;
  Tail tail_ = Tail::kNone;
  long lastByteMs_ = 0;
  int escapeDelayMs_;
};

}  // namespace krt
