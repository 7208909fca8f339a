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

// The lines of each box-drawing byte 0xB3-0xDA: up 1, down 2, left 4, right 8.
constexpr std::uint8_t kFirstBoxByte = 0xB3;
constexpr std::array<std::uint8_t, 40> kBoxShapes = {
    3,  7, 7,  7,  6,  6,  7,  3,  6,  5,  5,  5,  6, 9, 13, 14, 11, 12, 15, 11,
    11, 9, 10, 13, 14, 11, 12, 15, 13, 13, 14, 14, 9, 9, 10, 10, 15, 15, 5,  10};

// The VT100 line-drawing letter of a box shape: single and double lines alike.
char LetterForShape(std::uint8_t shape) {
  switch (shape) {
    case 3:
      return 'x';
    case 12:
      return 'q';
    case 6:
      return 'k';
    case 5:
      return 'j';
    case 9:
      return 'm';
    case 10:
      return 'l';
    case 7:
      return 'u';
    case 11:
      return 't';
    case 13:
      return 'v';
    case 14:
      return 'w';
    default:
      return 'n';
  }
}

// The VT100 line-drawing letter that shows a byte, or 0.
char LineDrawingLetter(std::uint8_t byte) {
  if (byte >= kFirstBoxByte && byte < kFirstBoxByte + kBoxShapes.size()) {
    return LetterForShape(kBoxShapes[byte - kFirstBoxByte]);
  }
  switch (byte) {
    case 0xB0:
    case 0xB1:
    case 0xB2:
      return 'a';  // shades: the checker board
    case 0xDB:
    case 0xDC:
    case 0xDD:
    case 0xDE:
    case 0xDF:
    case 0xFE:
      return '0';  // blocks
    case 0x10:
    case 0x1A:
      return '+';  // arrows right, left, up, down
    case 0x11:
    case 0x1B:
      return ',';
    case 0x18:
    case 0x1E:
      return '-';
    case 0x19:
    case 0x1F:
      return '.';
    case 0x07:
    case 0xF9:
    case 0xFA:
      return '~';  // bullet
    case 0xF8:
      return 'f';  // degree
    case 0xF1:
      return 'g';  // plus-minus
    case 0xF2:
      return 'z';  // greater or equal
    case 0xF3:
      return 'y';  // less or equal
    case 0xE3:
      return '{';  // pi
    case 0x9C:
      return '}';  // pound
    default:
      return 0;
  }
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
    const char letter = LineDrawingLetter(byte);
    const char line = letter != 0 ? TerminalLineCharacter(lineDrawingMap, letter) : 0;
    table[byte] = line != 0 ? OutputGlyph{std::string(1, line), true}
                            : OutputGlyph{std::string(1, StandIn(byte)), false};
  }
  return table;
}

}  // namespace krt
