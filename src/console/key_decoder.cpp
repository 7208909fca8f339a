#include "console/key_decoder.h"

#include <algorithm>
#include <charconv>

#include "text/cp437.h"

namespace krt {

namespace {

constexpr char kEsc = 0x1B;
// A sequence longer than any key sends is noise; it is dropped rather than buffered forever.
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

// Final bytes that mean the same key after CSI and after SS3.
std::optional<Key> KeyForFinal(char final) {
  switch (final) {
    case 'A':
      return keys::kUp;
    case 'B':
      return keys::kDown;
    case 'C':
      return keys::kRight;
    case 'D':
      return keys::kLeft;
    case 'H':
      return keys::kHome;
    case 'F':
      return keys::kEnd;
    case 'P':
      return keys::Function(1);
    case 'Q':
      return keys::Function(2);
    case 'R':
      return keys::Function(3);
    case 'S':
      return keys::Function(4);
    default:
      return std::nullopt;
  }
}

// The keys of the VT form "CSI number ~".
std::optional<Key> KeyForTildeNumber(int number) {
  switch (number) {
    case 1:
    case 7:
      return keys::kHome;
    case 2:
      return keys::kInsert;
    case 3:
      return keys::kDelete;
    case 4:
    case 8:
      return keys::kEnd;
    case 5:
      return keys::kPageUp;
    case 6:
      return keys::kPageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return keys::Function(number - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return keys::Function(number - 11);
    default:
      return std::nullopt;
  }
}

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
    Step step = DecodeAt(0);
    if (step.outcome == Outcome::kIncomplete) {
      // Only Esc is decided by time; the rest of a character always follows its first byte.
      if (pending_[0] != kEsc || nowMs - lastByteMs_ < escapeDelayMs_) return std::nullopt;
      step = Step{Outcome::kKey, 1, keys::kEscape};
    }
    pending_.erase(0, step.length);
    if (step.outcome == Outcome::kKey) return step.key;
  }
  return std::nullopt;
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
  if (index - start >= kLongestSequence) return Step{Outcome::kIgnored, index - start, {}};
  if (index >= size) return Step{};
  const char final = pending_[index];
  if (!IsFinalByte(static_cast<unsigned char>(final))) {
    return Step{Outcome::kKey, 1, keys::kEscape};  // not a sequence: Esc, then those bytes
  }
  Step step{Outcome::kIgnored, index + 1 - start, {}};
  std::optional<Key> key;
  if (final == '~') {
    key = KeyForTildeNumber(LeadingNumber(
        std::string_view(pending_).substr(parametersStart, parametersEnd - parametersStart)));
  } else if (introducer == 'O' && final == 'M') {
    key = keys::kEnter;  // Enter on the numeric keypad
  } else {
    key = KeyForFinal(final);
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
