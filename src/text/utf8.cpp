/*
 * Decodes and encodes UTF-8 one code point at a time. DecodeFirst gets the length and payload bits
 * of the lead byte from ReadLead. It checks each continuation byte's range and adds six bits per
 * byte. DecodeStrict repeats this over a whole string and gives up at the first bad sequence.
 * Append and Encode write each code point in the shortest form for its size.
 */
#include "text/utf8.h"

namespace krt::utf8 {

namespace {

// length counts all bytes of the sequence, the lead included; bits holds the payload taken from
// the lead byte.
struct LeadByte {
  std::size_t length;
  char32_t bits;
  // The range the second byte must lie in; it rules out overlong forms, surrogates and code
  // points above U+10FFFF before the rest of the sequence is seen.
  unsigned char secondLow;
  unsigned char secondHigh;
};

// Lead bytes 0x80-0xC1 and 0xF5-0xFF give nullopt. 0xE0 and 0xF0 raise the second byte's low end
// to exclude overlong forms, 0xED caps it at 0x9F to exclude surrogates, and 0xF4 caps it at 0x8F
// to stay at or below U+10FFFF.
std::optional<LeadByte> ReadLead(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return LeadByte{2, lead & 0x1Fu, 0x80, 0xBF};
  if (lead == 0xE0) return LeadByte{3, lead & 0x0Fu, 0xA0, 0xBF};
  if (lead == 0xED) return LeadByte{3, lead & 0x0Fu, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return LeadByte{3, lead & 0x0Fu, 0x80, 0xBF};
  if (lead == 0xF0) return LeadByte{4, lead & 0x07u, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return LeadByte{4, lead & 0x07u, 0x80, 0xBF};
  if (lead == 0xF4) return LeadByte{4, lead & 0x07u, 0x80, 0x8F};
  return std::nullopt;
}

}  // namespace

// `bytes` must not be empty: front() is read first. Every caller here loops only while bytes
// remain.
Decoded DecodeFirst(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes.front());
  if (lead < 0x80) return Decoded{Status::kCharacter, lead, 1};
  const std::optional<LeadByte> form = ReadLead(lead);
  if (!form) return Decoded{};
  char32_t codePoint = form->bits;
  for (std::size_t i = 1; i < form->length; ++i) {
    // A sequence cut off by the end of the input reports length 1, so a caller that skips by
    // length moves on past the lead byte alone.
    if (i >= bytes.size()) return Decoded{Status::kIncomplete, 0, 1};
    const auto next = static_cast<unsigned char>(bytes[i]);
    // Only the second byte has a range that depends on the lead; later bytes just need to be
    // continuation bytes 0x80-0xBF.
    const unsigned char low = i == 1 ? form->secondLow : 0x80;
    const unsigned char high = i == 1 ? form->secondHigh : 0xBF;
    if (next < low || next > high) return Decoded{};
    // Example: C3 A9 starts from bits 0x03; (0x03 << 6) | 0x29 = 0xE9.
    codePoint = (codePoint << 6) | (next & 0x3Fu);
  }
  return Decoded{Status::kCharacter, codePoint, form->length};
}

// Example: 0xE9 is below 0x800, giving 0xC0 | 0x03 = C3 and 0x80 | 0x29 = A9.
void Append(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

// Any malformed or truncated sequence turns the whole result into nullopt. An empty input gives an
// empty string.
std::optional<std::u32string> DecodeStrict(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const Decoded next = DecodeFirst(bytes);
    if (next.status != Status::kCharacter) return std::nullopt;
    out += next.codePoint;
    bytes.remove_prefix(next.length);
  }
  return out;
}

std::string Encode(std::u32string_view text) {
  std::string out;
  // One byte per code point is only the lower bound; Append grows the string for longer forms.
  out.reserve(text.size());
  for (const char32_t codePoint : text) Append(out, codePoint);
  return out;
}

}  // namespace krt::utf8
