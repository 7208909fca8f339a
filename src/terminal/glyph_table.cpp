#include "terminal/glyph_table.h"

#include "text/cp437.h"
#include "text/utf8.h"

namespace krt {

namespace {

// Stand-ins for bytes 0x00-0x1F and 0x80-0xFF that neither the character set nor the
// line-drawing set can show.
constexpr std::string_view kLowStandIns = " oo*****#oomfdd*><|!PS-|^v><L-^v";
constexpr std::string_view kHighStandIns =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--//!<>"
    "###|++++++|+++++"
    "++++-+++++++=+++"
    "+++++++++++#####"
    "asGpSsutFOOd8fen"
    "=+><()/~o..vn2# ";
constexpr char kHouseStandIn = '^';  // 0x7F

// The VT100 line-drawing letter that shows a byte, or 0.
char LineDrawingLetterOf(std::uint8_t byte) {
  for (const auto& [letter, bytes] : kLineDrawingLetters) {
    if (bytes.find(static_cast<char>(byte)) != std::string_view::npos) return letter;
  }
  return 0;
}

char StandIn(std::uint8_t byte) {
  if (byte < 0x20) return kLowStandIns[byte];
  if (byte < 0x7F) return static_cast<char>(byte);
  if (byte == 0x7F) return kHouseStandIn;
  return kHighStandIns[byte - 0x80];
}

// The terminal's character for a VT100 letter, from its acsc pairs; 0 if it has none.
char TerminalLineCharacter(std::string_view lineDrawingMap, char letter) {
  for (std::size_t i = 0; i + 1 < lineDrawingMap.size(); i += 2) {
    if (lineDrawingMap[i] == letter) return lineDrawingMap[i + 1];
  }
  return 0;
}

}  // namespace

GlyphTable MakeUtf8GlyphTable() {
  GlyphTable table{};
  for (int byte = 0; byte < 256; ++byte) {
    utf8::Append(table[byte].bytes, Cp437ToUnicode(static_cast<std::uint8_t>(byte)));
  }
  return table;
}

GlyphTable MakeGlyphTable(const CharacterEncoder& encode, std::string_view lineDrawingMap) {
  GlyphTable table{};
  for (int value = 0; value < 256; ++value) {
    const auto byte = static_cast<std::uint8_t>(value);
    if (std::optional<std::string> bytes = encode(Cp437ToUnicode(byte))) {
      table[byte] = OutputGlyph{std::move(*bytes), false};
      continue;
    }
    const char letter = LineDrawingLetterOf(byte);
    const char line = letter != 0 ? TerminalLineCharacter(lineDrawingMap, letter) : 0;
    table[byte] = line != 0 ? OutputGlyph{std::string(1, line), true}
                            : OutputGlyph{std::string(1, StandIn(byte)), false};
  }
  return table;
}

}  // namespace krt
