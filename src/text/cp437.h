// Code page 437, the character set of every text the program keeps, and its one table of
// Unicode glyphs. Texts are std::string of code page 437 bytes everywhere; translation to and
// from UTF-8 happens only at the edges (the terminal, spoolers, the source code's literals).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace krt {

// The line-drawing, shade and arrow characters the screens are built of.
namespace glyph {
constexpr std::uint8_t kLightHorizontal = 196;
constexpr std::uint8_t kLightVertical = 179;
constexpr std::uint8_t kLightTopLeft = 218;
constexpr std::uint8_t kLightTopRight = 191;
constexpr std::uint8_t kLightBottomLeft = 192;
constexpr std::uint8_t kLightBottomRight = 217;
constexpr std::uint8_t kDoubleHorizontal = 205;
constexpr std::uint8_t kDoubleVertical = 186;
constexpr std::uint8_t kDoubleTopLeft = 201;
constexpr std::uint8_t kDoubleTopRight = 187;
constexpr std::uint8_t kDoubleBottomLeft = 200;
constexpr std::uint8_t kDoubleBottomRight = 188;
constexpr std::uint8_t kMediumShade = 177;
constexpr std::uint8_t kDarkShade = 178;
// The arrows of the key hint in the bottom band: up, down, and the Enter key's left arrow.
constexpr std::uint8_t kUpArrow = 24;
constexpr std::uint8_t kDownArrow = 25;
constexpr std::uint8_t kLeftPointer = 17;
}  // namespace glyph

// The standard IBM PC glyph of a byte, including 0x01-0x1F and 0x7F; 0x00 shows as a blank.
char32_t Cp437ToUnicode(std::uint8_t byte);

// The byte whose glyph is the code point, if code page 437 has it.
std::optional<std::uint8_t> UnicodeToCp437(char32_t codePoint);

std::string Cp437ToUtf8(std::string_view bytes);

// Converts UTF-8 text; characters without a glyph in code page 437 become `missing`, and so
// does each byte that is not part of a well-formed character.
std::string Utf8ToCp437(std::string_view utf8, char missing = '?');

// The program's own texts are written in UTF-8 in the source: "Löschen"_cp is its code page
// 437 form.
inline std::string operator""_cp(const char* text, std::size_t length) {
  return Utf8ToCp437(std::string_view(text, length));
}

}  // namespace krt
