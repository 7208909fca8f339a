#include "terminal/terminal_glyphs.h"

#include <string_view>

#include "text/cp437.h"

namespace krt {

namespace {

// Stand-ins for bytes 0x00-0x1F and 0x80-0xFF without a line-drawing character.
constexpr std::string_view kLowStandIns = " oo*****#oomfdd*><|!PS-|^v><L-^v";
// Indexed by byte - 0x80, in eight rows of sixteen, one row per high nibble; the entries in the
// box and block ranges are overwritten later.
constexpr std::string_view kHighStandIns =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--//!<>"
    "###|++++++|+++++"
    "++++-+++++++=+++"
    "+++++++++++#####"
    "asGpSsutFOOd8fen"
    "=+><()/~o..vn2# ";

// The lines of each box-drawing byte 0xB3-0xDA: up 1, down 2, left 4, right 8.
constexpr std::uint8_t kFirstBoxByte = 0xB3;
// One entry per byte from 0xB3 to 0xDA inclusive (0xDA - 0xB3 + 1 = 40); the first entry, 3 (up 1
// + down 2), belongs to 0xB3.
constexpr std::array<std::uint8_t, 40> kBoxShapes = {
    3,  7, 7,  7,  6,  6,  7,  3,  6,  5,  5,  5,  6, 9, 13, 14, 11, 12, 15, 11,
    11, 9, 10, 13, 14, 11, 12, 15, 13, 13, 14, 14, 9, 9, 10, 10, 15, 15, 5,  10};

// Picks the piece whose arms match the shape's bits; for example 6 (down 2 + left 4) is the
// upper-right corner. Value 15 and any unlisted value give the cross. The shape has no bit for
// double lines, so double and mixed frames come out as single ones.
chtype LineCharacterForShape(std::uint8_t shape) {
  switch (shape) {
    case 3:
      return ACS_VLINE;
    case 12:
      return ACS_HLINE;
    case 6:
      return ACS_URCORNER;
    case 5:
      return ACS_LRCORNER;
    case 9:
      return ACS_LLCORNER;
    case 10:
      return ACS_ULCORNER;
    case 7:
      return ACS_RTEE;
    case 11:
      return ACS_LTEE;
    case 13:
      return ACS_BTEE;
    case 14:
      return ACS_TTEE;
    default:
      return ACS_PLUS;
  }
}

// A chtype packs a character and its attributes together; the two masks split it, so the attribute
// bits curses attached (A_ALTCHARSET where it uses the alternate set) travel beside the character.
TerminalGlyph FromLineCharacter(chtype line) {
  return TerminalGlyph{static_cast<wchar_t>(line & A_CHARTEXT), line & A_ATTRIBUTES};
}

TerminalGlyphTable MakeLineDrawingTable() {
  TerminalGlyphTable table{};
  for (int byte = 0; byte < 256; ++byte) {
    char standIn = '^';  // 0x7F, the house
    if (byte < 0x20) standIn = kLowStandIns[byte];
    if (byte >= 0x20 && byte < 0x7F) standIn = static_cast<char>(byte);
    if (byte >= 0x80) standIn = kHighStandIns[byte - 0x80];
    table[byte] = TerminalGlyph{static_cast<wchar_t>(standIn), A_NORMAL};
  }
  for (std::size_t i = 0; i < kBoxShapes.size(); ++i) {
    table[kFirstBoxByte + i] = FromLineCharacter(LineCharacterForShape(kBoxShapes[i]));
  }
  for (const int shade : {0xB0, 0xB1, 0xB2}) table[shade] = FromLineCharacter(ACS_CKBOARD);
  for (const int block : {0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xFE}) {
    table[block] = FromLineCharacter(ACS_BLOCK);
  }
  // Each chained assignment gives several bytes the same piece.
  table[0x10] = table[0x1A] = FromLineCharacter(ACS_RARROW);
  table[0x11] = table[0x1B] = FromLineCharacter(ACS_LARROW);
  table[0x18] = table[0x1E] = FromLineCharacter(ACS_UARROW);
  table[0x19] = table[0x1F] = FromLineCharacter(ACS_DARROW);
  table[0x07] = table[0xF9] = table[0xFA] = FromLineCharacter(ACS_BULLET);
  table[0xF8] = FromLineCharacter(ACS_DEGREE);
  table[0xF1] = FromLineCharacter(ACS_PLMINUS);
  table[0xF2] = FromLineCharacter(ACS_GEQUAL);
  table[0xF3] = FromLineCharacter(ACS_LEQUAL);
  table[0xE3] = FromLineCharacter(ACS_PI);
  table[0x9C] = FromLineCharacter(ACS_STERLING);
  return table;
}

}  // namespace

// Only the character is set; attributes keep A_NORMAL from the default TerminalGlyph, and byte
// 0x00 gets a blank.
TerminalGlyphTable MakeGlyphTable(bool unicode) {
  if (!unicode) return MakeLineDrawingTable();
  TerminalGlyphTable table{};
  for (int byte = 0; byte < 256; ++byte) {
    table[byte].character = static_cast<wchar_t>(Cp437ToUnicode(static_cast<std::uint8_t>(byte)));
  }
  return table;
}

}  // namespace krt
