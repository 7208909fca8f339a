#include "console/key_decoder.h"

#include <algorithm>
#include <charconv>

#include "text/cp437.h"

namespace krt {

namespace {

constexpr char kEsc = 0x1B;
// A sequence longer than any key sends is noise: its start is dropped, then its tail as it
// comes, rather than buffered.
constexpr std::size_t kLongestSequence = 32;
// An X10 mouse report, ESC [ M and three bytes of button and position, arrives when a program
// before this one left mouse reporting on; its bytes are no keys.
constexpr std::size_t kMouseReportLength = 6;

bool IsParameterByte(unsigned char byte) {
  return byte >= 0x30 && byte <= 0x3F;
}
bool IsIntermediateByte(unsigned char byte) {
  return byte >= 0x20 && byte <= 0x2F;
}
bool IsFinalByte(unsigned char byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

template <typename Table, typename Value>
std::optional<Key> KeyIn(const Table& table, Value value) {
  for (const auto& [which, key] : table) {
    if (which == value) return key;
  }
  return std::nullopt;
}

// The introducers after Esc of control strings (DCS, SOS, OSC, PM, APC): their text runs up
// to a terminator, however long.
bool IntroducesControlString(char byte) {
  return byte == 'P' || byte == 'X' || byte == ']' || byte == '^' || byte == '_';
}

// What ends a control string: BEL or ST (Esc \); CAN and SUB cancel it. Another Esc also
// ends it, as terminals end it, so an unterminated string never swallows the Esc key.
constexpr std::string_view kControlStringEnds = "\x07\x18\x1a\x1b";

int LeadingNumber(std::string_view parameters) {
  int number = 0;
  std::from_chars(parameters.data(), parameters.data() + parameters.size(), number);
  return number;
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, long nowMs) {
  if (bytes.empty()) return;
  pending_.append(bytes);
  lastByteMs_ = nowMs;
}

std::optional<Key> KeyDecoder::Next(long nowMs) {
  while (!pending_.empty()) {
    if (tail_ != Tail::kNone && !DropTail(nowMs)) return std::nullopt;
    if (pending_.empty()) break;
    Step step = DecodeAt(0);
    if (step.outcome == Outcome::kIncomplete) {
      // Only Esc is decided by time; the rest of a character always follows its first byte.
      if (pending_[0] != kEsc || nowMs - lastByteMs_ < escapeDelayMs_) return std::nullopt;
      step = Step{Outcome::kKey, 1, keys::kEscape};
    }
    pending_.erase(0, step.length);
    tail_ = step.tail;
    if (step.outcome == Outcome::kKey) return step.key;
  }
  return std::nullopt;
}

bool KeyDecoder::DropTail(long nowMs) {
  if (tail_ == Tail::kControlSequence) {
    const auto end = std::find_if(pending_.begin(), pending_.end(), [](char byte) {
      const auto value = static_cast<unsigned char>(byte);
      return !IsParameterByte(value) && !IsIntermediateByte(value);
    });
    const bool ended = end != pending_.end();
    const bool final = ended && IsFinalByte(static_cast<unsigned char>(*end));
    pending_.erase(pending_.begin(), end + (final ? 1 : 0));
    if (ended) tail_ = Tail::kNone;
    return ended;
  }
  const std::size_t end = pending_.find_first_of(kControlStringEnds);
  if (end == std::string::npos) {
    pending_.clear();
    return false;
  }
  pending_.erase(0, end);
  if (pending_[0] != kEsc) {
    pending_.erase(0, 1);
  } else if (pending_.size() > 1 && pending_[1] == '\\') {
    pending_.erase(0, 2);
  } else if (pending_.size() == 1 && nowMs - lastByteMs_ < escapeDelayMs_) {
    return false;  // maybe the first half of ST
  }
  tail_ = Tail::kNone;
  return true;
}

std::optional<long> KeyDecoder::MillisecondsUntilDecided(long nowMs) const {
  if (pending_.empty() || pending_[0] != kEsc) return std::nullopt;
  const long left = lastByteMs_ + escapeDelayMs_ - nowMs;
  return left > 0 ? left : 0;
}

KeyDecoder::Step KeyDecoder::DecodeAt(std::size_t start) const {
  const auto byte = static_cast<unsigned char>(pending_[start]);
  if (byte == kEsc) return DecodeEscape(start);
  if (byte >= 0x80) return DecodeCharacter(start);
  Step step{Outcome::kKey, 1, Key{byte}};
  if (byte == '\r' || byte == '\n') {
    step.key = keys::kEnter;
  } else if (byte == 0x7F || byte == 0x08) {
    step.key = keys::kBackspace;
  } else if (byte == 0) {
    step.outcome = Outcome::kIgnored;  // a 0 would read as the first half of a cursor key
  }
  return step;
}

KeyDecoder::Step KeyDecoder::DecodeEscape(std::size_t start) const {
  const std::size_t size = pending_.size();
  if (start + 1 >= size) return Step{};
  const char introducer = pending_[start + 1];
  if (IntroducesControlString(introducer)) {
    // Esc typed before a capital P, X or one of "]^_" looks the same: it is a string only once
    // more of it follows within the escape delay (a terminal sends a string in one piece).
    if (start + 2 >= size) return Step{};
    return Step{Outcome::kIgnored, 2, {}, Tail::kControlString};
  }
  if (introducer != '[' && introducer != 'O') {
    return Step{Outcome::kKey, 1, keys::kEscape};  // Esc typed before another key
  }
  std::size_t index = start + 2;
  if (introducer == '[' && index < size && pending_[index] == 'M') {
    if (start + kMouseReportLength > size) return Step{};
    return Step{Outcome::kIgnored, kMouseReportLength, {}};
  }
  // The Linux console sends F1..F5 as ESC [ [ A..E.
  if (introducer == '[' && index < size && pending_[index] == '[') {
    if (index + 1 >= size) return Step{};
    const char final = pending_[index + 1];
    Step step{Outcome::kIgnored, index + 2 - start, {}};
    if (final >= 'A' && final <= 'E') {
      step.outcome = Outcome::kKey;
      step.key = keys::Function(final - 'A' + 1);
    }
    return step;
  }
  const std::size_t parametersStart = index;
  while (index < size && IsParameterByte(static_cast<unsigned char>(pending_[index]))) ++index;
  const std::size_t parametersEnd = index;
  while (index < size && IsIntermediateByte(static_cast<unsigned char>(pending_[index]))) ++index;
  if (index - start >= kLongestSequence) {
    return Step{Outcome::kIgnored, index - start, {}, Tail::kControlSequence};
  }
  if (index >= size) return Step{};
  const char final = pending_[index];
  if (!IsFinalByte(static_cast<unsigned char>(final))) {
    return Step{Outcome::kKey, 1, keys::kEscape};  // not a sequence: Esc, then those bytes
  }
  Step step{Outcome::kIgnored, index + 1 - start, {}};
  std::optional<Key> key;
  if (final == '~') {
    key = KeyIn(kKeysOfNumber, LeadingNumber(std::string_view(pending_).substr(
                                   parametersStart, parametersEnd - parametersStart)));
  } else if (introducer == 'O' && final == 'M') {
    key = keys::kEnter;  // Enter on the numeric keypad
  } else {
    key = KeyIn(kKeysOfFinal, final);
  }
  if (key) {
    step.outcome = Outcome::kKey;
    step.key = *key;
  }
  return step;
}

KeyDecoder::Step KeyDecoder::DecodeCharacter(std::size_t start) const {
  const utf8::Decoded decoded = readCharacter_(std::string_view(pending_).substr(start));
  if (decoded.status == utf8::Status::kIncomplete) return Step{};
  Step step{Outcome::kIgnored, std::max<std::size_t>(decoded.length, 1), {}};
  if (decoded.status == utf8::Status::kInvalid) return step;
  // A glyph of a control byte (♪ is 13) is no key of the keyboard: typing it must not act
  // like Enter or Esc.
  const std::optional<std::uint8_t> byte = UnicodeToCp437(decoded.codePoint);
  if (byte && *byte >= 0x20 && *byte != 0x7F) {
    step.outcome = Outcome::kKey;
    step.key = Key{*byte};
  }
  return step;
}

}  // namespace krt
