/*
 * Maps each code page 437 byte to one Unicode code point and back, and converts whole strings
 * between code page 437 and UTF-8. The forward direction uses range tests and two glyph tables.
 * The reverse direction sorts all 256 (code point, byte) pairs once and searches them with a
 * binary search. Utf8ToCp437 decodes with utf8::DecodeFirst. It writes the caller's substitute for
 * malformed bytes and for characters without a byte.
 */
#include "text/cp437.h"

#include "text/utf8.h"

#include <algorithm>
#include <array>
#include <utility>

namespace krt {

namespace {

// Glyphs of the bytes 0x00-0x1F and 0x80-0xFF; 0x20-0x7E are ASCII, 0x7F is the house.
constexpr std::array<char32_t, 32> kLowGlyphs = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC'};

// Indexed by byte - 0x80: for example 0x9C is index 0x1C, the pound sign.
constexpr std::array<char32_t, 128> kHighGlyphs = {
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç',     U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä',
    U'Å', U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û',     U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥',
    U'₧', U'ƒ', U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ',     U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼',
    U'¡', U'«', U'»', U'░', U'▒', U'▓', U'│', U'┤',     U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗',
    U'╝', U'╜', U'╛', U'┐', U'└', U'┴', U'┬', U'├',     U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩',
    U'╦', U'╠', U'═', U'╬', U'╧', U'╨', U'╤', U'╥',     U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘',
    U'┌', U'█', U'▄', U'▌', U'▐', U'▀', U'α', U'ß',     U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ',
    U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩', U'≡',     U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈',
    U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0'};

using ReverseEntry = std::pair<char32_t, std::uint8_t>;

// Code points sorted for lookup, built once from the glyph table.
const std::array<ReverseEntry, 256>& ReverseTable() {
  // A function-local static, built on the first lookup and kept for the rest of the run.
  static const std::array<ReverseEntry, 256> table = [] {
    std::array<ReverseEntry, 256> entries{};
    for (int byte = 0; byte < 256; ++byte) {
      entries[byte] = {Cp437ToUnicode(static_cast<std::uint8_t>(byte)),
                       static_cast<std::uint8_t>(byte)};
    }
    entries[0] = {U'\0', 0};  // the blank belongs to 0x20, the NUL to 0x00
    // Pairs sort by code point, then by byte. lower_bound with byte 0 therefore lands on the first
    // pair of a code point.
    std::sort(entries.begin(), entries.end());
    return entries;
  }();
  return table;
}

}  // namespace

// Four ranges: 0x00-0x1F from kLowGlyphs, 0x20-0x7E unchanged, 0x7F alone, 0x80-0xFF from
// kHighGlyphs.
char32_t Cp437ToUnicode(std::uint8_t byte) {
  if (byte < 0x20) return kLowGlyphs[byte];
  if (byte < 0x7F) return byte;
  if (byte == 0x7F) return U'\u2302';
  return kHighGlyphs[byte - 0x80];
}

std::optional<std::uint8_t> UnicodeToCp437(char32_t codePoint) {
  // Printable ASCII skips the search. Control code points such as U+000A are not in the table and
  // give nullopt, so Utf8ToCp437 handles them before calling this.
  if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<std::uint8_t>(codePoint);
  const auto& table = ReverseTable();
  const auto found = std::lower_bound(table.begin(), table.end(), ReverseEntry{codePoint, 0});
  // lower_bound stops at the first larger code point, or at the end, when the code point is
  // absent.
  if (found == table.end() || found->first != codePoint) return std::nullopt;
  return found->second;
}

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  // A starting guess only; glyphs of three UTF-8 bytes make the string grow past it.
  out.reserve(bytes.size() * 2);
  for (const char byte : bytes) utf8::Append(out, Cp437ToUnicode(static_cast<std::uint8_t>(byte)));
  return out;
}

// Example: "é" (C3 A9) decodes to U+00E9 and becomes byte 0x82. A character with no glyph in the
// table becomes `missing`.
std::string Utf8ToCp437(std::string_view utf8, char missing) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    const utf8::Decoded next = utf8::DecodeFirst(utf8);
    utf8.remove_prefix(next.length);
    // Malformed and truncated sequences are both replaced, each by one `missing`.
    if (next.status != utf8::Status::kCharacter) {
      out += missing;
    } else if (next.codePoint < 0x80) {
      out += static_cast<char>(next.codePoint);  // ASCII, control bytes included, unchanged
    } else {
      const auto byte = UnicodeToCp437(next.codePoint);
      out += byte ? static_cast<char>(*byte) : missing;
    }
  }
  return out;
}

}  // namespace krt
