// How code page 437 glyphs reach terminals of other character sets.
#include "terminal/glyph_table.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace krt {
namespace {

// The line-drawing pairs of linux and tmux (acsc): every VT100 letter is its own character.
constexpr std::string_view kLinuxLineDrawing =
    "++,,--..00``aaffgghhiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
// vt100 lacks the arrows and the block.
constexpr std::string_view kVt100LineDrawing = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";

// A character-set lookup that accepts code points below 0x100 and encodes each one as its single
// byte.
std::optional<std::string> Latin1(char32_t c) {
  if (c >= 0x100) return std::nullopt;
  return std::string(1, static_cast<char>(c));
}

// The same as Latin1, but only code points below 0x80 are accepted.
std::optional<std::string> Ascii(char32_t c) {
  if (c >= 0x80) return std::nullopt;
  return std::string(1, static_cast<char>(c));
}

// `name` labels a failing expectation; `bytes` and `lineDrawing` are what the table must hold at
// `byte`.
struct GlyphCase {
  const char* name;
  std::uint8_t byte;
  std::string bytes;
  bool lineDrawing;
};

// Uses EXPECT rather than ASSERT, so a wrong case reports and the remaining cases are still
// checked.
void ExpectGlyphs(const GlyphTable& table, std::initializer_list<GlyphCase> cases) {
  for (const GlyphCase& c : cases) {
    EXPECT_EQ(table[c.byte].bytes, c.bytes) << c.name;
    EXPECT_EQ(table[c.byte].lineDrawing, c.lineDrawing) << c.name;
  }
}

TEST(GlyphTableTest, Utf8ShowsEveryGlyph) {
  ExpectGlyphs(MakeUtf8GlyphTable(), {{"umlaut", 0x81, "ü", false},
                                      {"dark shade", 0xB2, "▓", false},
                                      {"corner", 0xDA, "┌", false},
                                      {"up arrow", 0x18, "↑", false},
                                      {"NUL is a blank", 0x00, " ", false}});
}

TEST(GlyphTableTest, Latin1KeepsItsLettersAndDrawsLinesForTheRest) {
  // Bytes that Latin-1 can show keep their Latin-1 byte. Others that have a line-drawing letter in
  // the pairs get that letter with the flag set.
  ExpectGlyphs(MakeGlyphTable(Latin1, kLinuxLineDrawing),
               {{"umlaut", 0x81, "\xfc", false},
                {"sharp s", 0xE1, "\xdf", false},
                {"degree is Latin-1", 0xF8, "\xb0", false},
                {"dark shade", 0xB2, "a", true},
                {"double corner", 0xC9, "l", true},
                {"double horizontal", 0xCD, "q", true},
                {"cross", 0xC5, "n", true},
                {"up arrow", 0x18, "-", true},
                {"smiley has neither", 0x01, "o", false}});
}

TEST(GlyphTableTest, AsciiFallsBackToStandIns) {
  ExpectGlyphs(MakeGlyphTable(Ascii, kVt100LineDrawing),
               {{"umlaut", 0x81, "u", false},
                {"vertical", 0xB3, "x", true},
                {"up arrow missing in acsc", 0x18, "^", false},
                {"block missing in acsc", 0xDB, "#", false},
                {"house", 0x7F, "^", false}});
  // With an empty line-drawing string, the frame byte falls back to plain ASCII with no
  // line-drawing flag.
  ExpectGlyphs(MakeGlyphTable(Ascii, ""), {{"no line drawing at all", 0xC4, "-", false}});
}

// Where the character set has none of them, every byte of the table is drawn with its letter,
// each byte has one letter, and every frame byte (0xB3-0xDA) is among them.
TEST(GlyphTableTest, EveryByteOfTheLineDrawingTableIsDrawnWithItsLetter) {
  // Ascii shows no frame characters, so every byte listed in kLineDrawingLetters must come out as
  // its own letter.
  const GlyphTable table = MakeGlyphTable(Ascii, kLinuxLineDrawing);
  // Counts, for each byte, how many letters claim it.
  std::array<int, 256> letters{};
  for (const auto& [letter, bytes] : kLineDrawingLetters) {
    for (const char byte : bytes) {
      const auto value = static_cast<std::uint8_t>(byte);
      ++letters[value];
      EXPECT_EQ(table[value].bytes, std::string(1, letter)) << "byte " << int{value};
      EXPECT_TRUE(table[value].lineDrawing) << "byte " << int{value};
    }
  }
  for (int byte = 0; byte < 256; ++byte) {
    const bool frame = byte >= 0xB3 && byte <= 0xDA;
    EXPECT_LE(letters[byte], 1) << "byte " << byte << " has two letters";
    if (frame) {
      EXPECT_EQ(letters[byte], 1) << "frame byte " << byte << " has no letter";
    }
    // A byte at 0x80 or above that no letter claims must not be flagged for line drawing.
    if (letters[byte] == 0 && byte >= 0x80) {
      EXPECT_FALSE(table[byte].lineDrawing) << "byte " << byte;
    }
  }
}

}  // namespace
}  // namespace krt
