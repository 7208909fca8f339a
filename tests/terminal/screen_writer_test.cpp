// The writer: for a picture the terminal shows, the next picture and the terminal's strings,
// the exact bytes it sends. The terminals below carry the strings of their terminfo entries
// (ncurses 6.4): xterm-256color, tmux-256color, linux, xterm-mono.
#include "terminal/screen_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

namespace krt {
namespace {

// --- the terminals ---------------------------------------------------------------------------

// "ESC [ n <final>" with the parameter plus `offset`.
ParameterString Csi(char final, int offset = 0) {
  return ParameterString::Learn(
      [final, offset](int first, int) { return "\x1b[" + std::to_string(first + offset) + final; });
}

ParameterString CursorAddress() {
  return ParameterString::Learn([](int row, int column) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
  });
}

TerminalCodes Xterm() {
  TerminalCodes codes;
  codes.cursorAddress = CursorAddress();
  codes.columnAddress = Csi('G', 1);
  codes.rowAddress = Csi('d', 1);
  codes.right = Csi('C');
  codes.left = Csi('D');
  codes.up = Csi('A');
  codes.down = Csi('B');
  codes.rightOne = "\x1b[C";
  codes.leftOne = "\b";
  codes.upOne = "\x1b[A";
  codes.downOne = "\n";
  codes.carriageReturn = "\r";
  codes.home = "\x1b[H";
  codes.clearScreen = "\x1b[H\x1b[2J";
  codes.clearToLineEnd = "\x1b[K";
  codes.eraseCharacters = Csi('X');
  codes.insertCharacters = Csi('@');
  codes.insertModeOn = "\x1b[4h";
  codes.insertModeOff = "\x1b[4l";
  codes.backgroundColourErase = true;
  codes.autoMargin = true;
  codes.eatsNewline = true;
  codes.autoMarginOff = "\x1b[?7l";
  codes.autoMarginOn = "\x1b[?7h";
  codes.colours = 256;
  for (int colour = 0; colour < 16; ++colour) {
    codes.foreground[colour] =
        "\x1b[" + std::to_string(colour < 8 ? 30 + colour : 82 + colour) + "m";
  }
  for (int colour = 0; colour < 8; ++colour) {
    codes.background[colour] = "\x1b[" + std::to_string(40 + colour) + "m";
  }
  codes.bold = "\x1b[1m";
  codes.blink = "\x1b[5m";
  codes.reverse = "\x1b[7m";
  codes.resetAttributes = "\x1b(B\x1b[m";
  codes.lineDrawingOn = "\x1b(0";
  codes.lineDrawingOff = "\x1b(B";
  codes.cursorHidden = "\x1b[?25l";
  codes.cursorNormal = "\x1b[?12l\x1b[?25h";
  codes.ringBell = "\a";
  return codes;
}

// Line drawing in the second character set, switched with SO and SI; sgr0 switches back.
void ShiftLineDrawing(TerminalCodes& codes) {
  codes.resetAttributes = std::string_view("\x1b[m\x0f");
  codes.lineDrawingOn = std::string_view("\x0e");
  codes.lineDrawingOff = std::string_view("\x0f");
}

// tmux-256color: no erasing in the current background, no switch for the margins.
TerminalCodes Tmux() {
  TerminalCodes codes = Xterm();
  ShiftLineDrawing(codes);
  codes.backgroundColourErase = false;
  codes.eraseCharacters = ParameterString();
  codes.autoMarginOff.clear();
  codes.autoMarginOn.clear();
  codes.clearScreen = "\x1b[H\x1b[J";
  return codes;
}

// linux: eight colours, bright foregrounds in bold.
TerminalCodes Linux() {
  TerminalCodes codes = Xterm();
  ShiftLineDrawing(codes);
  codes.colours = 8;
  for (int colour = 8; colour < 16; ++colour) codes.foreground[colour].clear();
  return codes;
}

// xterm-mono: no colours; bold and reverse.
TerminalCodes Mono() {
  TerminalCodes codes = Xterm();
  codes.colours = 0;
  codes.foreground = {};
  codes.background = {};
  codes.blink.clear();
  codes.resetAttributes = "\x1b[m";
  codes.autoMarginOff.clear();
  codes.autoMarginOn.clear();
  codes.insertCharacters = ParameterString();
  return codes;
}

// vt100, ansi and the real xterm-mono: no way to hide the cursor.
TerminalCodes CursorAlwaysShown() {
  TerminalCodes codes = Mono();
  codes.cursorHidden.clear();
  codes.cursorNormal.clear();
  return codes;
}

TerminalCodes WithoutAutoMargin() {
  TerminalCodes codes = Xterm();
  codes.autoMargin = false;
  return codes;
}

// Neither margins to switch off nor a way to insert a character.
TerminalCodes NoWayToTheCorner() {
  TerminalCodes codes = Tmux();
  codes.insertCharacters = ParameterString();
  codes.insertModeOn.clear();
  codes.insertModeOff.clear();
  return codes;
}

TerminalCodes InsertModeOnly() {
  TerminalCodes codes = Tmux();
  codes.insertCharacters = ParameterString();
  return codes;
}

// --- expected bytes, by name -----------------------------------------------------------------

std::string Cup(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}
std::string Sgr(std::string_view parameters) {
  return "\x1b[" + std::string(parameters) + "m";
}
std::string Numbered(int count, char final) {
  return "\x1b[" + std::to_string(count) + final;
}
std::string Column(int column) {
  return Numbered(column, 'G');
}
std::string Ech(int count) {
  return Numbered(count, 'X');
}
const std::string kClearToLineEnd = "\x1b[K";
const std::string kMarginsOff = "\x1b[?7l";
const std::string kMarginsOn = "\x1b[?7h";
const std::string kInsertOne = "\x1b[1@";
const std::string kCursorHidden = "\x1b[?25l";
const std::string kCursorNormal = "\x1b[?12l\x1b[?25h";

// Bytes as a failure message shows them: ESC as ⎋, other controls by name.
std::string Readable(std::string_view bytes) {
  std::string out;
  for (const char byte : bytes) {
    switch (byte) {
      case '\x1b':
        out += "⎋";
        break;
      case '\a':
        out += "\\a";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\x0e':
        out += "\\x0e";
        break;
      case '\x0f':
        out += "\\x0f";
        break;
      default:
        out += byte;
    }
  }
  return out;
}

// --- pictures --------------------------------------------------------------------------------

// Writes code page 437 text at a cell in a console attribute (foreground bits 0-3, background
// 4-6, blink 7).
void Put(Screen& screen, int column, int row, std::uint8_t attribute, std::string_view text) {
  screen.SetForeground((attribute & 0x0F) + ((attribute & 0x80) ? 16 : 0));
  screen.SetBackground((attribute >> 4) & 7);
  screen.MoveCursor(column, row);
  screen.Write(text);
}

// Fills the last cells of row 25, which writing cannot reach without scrolling: the text goes
// into row 24 and moves down with an inserted line.
void PutBottomRight(Screen& screen, std::uint8_t attribute, std::string_view lastCells) {
  Put(screen, Screen::kColumns + 1 - static_cast<int>(lastCells.size()), 24, attribute, lastCells);
  screen.MoveCursor(1, 24);
  screen.InsertLine();
}

void Hidden(Screen& screen) {
  screen.SetCursorVisible(false);
}

void TwoItems(Screen& screen) {
  Hidden(screen);
  Put(screen, 27, 7, 0x70, "Item one");
  Put(screen, 22, 9, 0x07, "Item two");
}

void MoveBarDown(Screen& screen) {
  Put(screen, 27, 7, 0x07, "Item one");
  Put(screen, 22, 9, 0x70, "Item two");
}

struct WriterCase {
  std::string name;
  std::function<TerminalCodes()> terminal;
  std::function<void(Screen&)> shown;   // draws what the terminal shows
  std::function<void(Screen&)> change;  // changes it to the next picture
  std::string expected;                 // what the terminal receives for the change
  int columns = Screen::kColumns;       // the terminal's size
  int rows = Screen::kRows;
};
void PrintTo(const WriterCase& c, std::ostream* out) {
  *out << c.name << ": " << ::testing::PrintToString(c.expected);
}

class WriterCases : public ::testing::TestWithParam<WriterCase> {};

TEST_P(WriterCases, SendExactlyTheseBytes) {
  const WriterCase& c = GetParam();
  ScreenWriter writer(c.terminal(), MakeUtf8GlyphTable());
  writer.SetTerminalSize(c.columns, c.rows);
  Screen screen;
  c.shown(screen);
  writer.Update(screen);
  c.change(screen);
  const std::string sent = writer.Update(screen);
  EXPECT_EQ(Readable(sent), Readable(c.expected));
  EXPECT_EQ(writer.Update(screen), "") << "nothing is sent again";
}

const std::string kBarMove = Cup(7, 27) + "Item one" + Cup(9, 22) + Sgr("30;47") + "Item two";

INSTANTIATE_TEST_SUITE_P(
    Cases, WriterCases,
    ::testing::Values(
        // One cursor address per item; the item that loses the bar keeps the colours in
        // effect, the other changes both in one SGR.
        WriterCase{"BarMove", Xterm, TwoItems, MoveBarDown, kBarMove},
        WriterCase{"BarMoveEightColours", Linux, TwoItems, MoveBarDown, kBarMove},
        WriterCase{"BarMoveMonochromeIsReverse", Mono, TwoItems, MoveBarDown,
                   Cup(7, 27) + "Item one" + Cup(9, 22) + Sgr("7") + "Item two"},
        // The cursor stands where the echo goes on: one character is one byte.
        WriterCase{"OneTypedCharacter", Xterm,
                   [](Screen& s) { Put(s, 11, 10, 0x07, "Name    : M\x81"); },
                   [](Screen& s) { s.Write('x'); }, "x"},
        WriterCase{"BlankRunErasedWithBackgroundColourErase", Xterm,
                   [](Screen& s) {
                     Hidden(s);
                     Put(s, 11, 5, 0x07, "abcdefghijklmnopqrst");
                     Put(s, 40, 5, 0x07, "stays");
                   },
                   [](Screen& s) { Put(s, 11, 5, 0x07, std::string(20, ' ')); },
                   Column(11) + Ech(20)},
        WriterCase{"BlankRunToTheLineEndCleared", Xterm,
                   [](Screen& s) {
                     Hidden(s);
                     Put(s, 11, 5, 0x07, "abcdefghijklmnopqrst");
                   },
                   [](Screen& s) { Put(s, 11, 5, 0x07, std::string(20, ' ')); },
                   Column(11) + kClearToLineEnd},
        WriterCase{"BlankRunWrittenWithoutBackgroundColourErase", Tmux,
                   [](Screen& s) {
                     Hidden(s);
                     Put(s, 11, 5, 0x07, "abcdefghijklmnopqrst");
                   },
                   [](Screen& s) { Put(s, 11, 5, 0x07, std::string(20, ' ')); },
                   Cup(5, 11) + std::string(20, ' ')},
        WriterCase{"ShortBlankRunWritten", Xterm,
                   [](Screen& s) {
                     Hidden(s);
                     Put(s, 11, 5, 0x07, "ab");
                     Put(s, 40, 5, 0x07, "stays");
                   },
                   [](Screen& s) { Put(s, 11, 5, 0x07, "  "); }, Column(11) + "  "},
        WriterCase{"ColourOnlyChange", Xterm, [](Screen& s) { Put(s, 11, 5, 0x07, "Text"); },
                   [](Screen& s) { Put(s, 11, 5, 0x0F, "Text"); }, "\b\b\b\b" + Sgr("97") + "Text"},
        WriterCase{"ForegroundAndBackgroundInOneSgr", Xterm,
                   [](Screen& s) { Put(s, 11, 5, 0x07, "Text"); },
                   [](Screen& s) { Put(s, 11, 5, 0x1E, "Text"); },
                   "\b\b\b\b" + Sgr("93;44") + "Text"},
        WriterCase{
            "BrightIsBoldWithEightColours", Linux, [](Screen& s) { Put(s, 11, 5, 0x07, "Text"); },
            [](Screen& s) { Put(s, 11, 5, 0x1E, "Text"); }, "\b\b\b\b" + Sgr("1;33;44") + "Text"},
        // Bold cannot be switched off alone: reset, and the colours again.
        WriterCase{
            "BoldOffResetsWithEightColours", Linux, [](Screen& s) { Put(s, 11, 5, 0x0F, "Text"); },
            [](Screen& s) { Put(s, 11, 5, 0x07, "Text"); }, "\b\b\b\b" + Sgr("0;37;40") + "Text"},
        WriterCase{"MonochromeIgnoresColoursThatLookAlike", Mono,
                   [](Screen& s) { Put(s, 11, 5, 0x41, "Text"); },
                   [](Screen& s) { Put(s, 11, 5, 0x72, "Text"); }, ""},
        WriterCase{"MonochromeBrightIsBold", Mono, [](Screen& s) { Put(s, 11, 5, 0x07, "Text"); },
                   [](Screen& s) { Put(s, 11, 5, 0x0F, "Text"); }, "\b\b\b\b" + Sgr("1") + "Text"},
        WriterCase{"BlanksChangingOnlyTheirForegroundSendNothing", Xterm,
                   [](Screen& s) { Put(s, 11, 5, 0x07, "    "); },
                   [](Screen& s) { Put(s, 11, 5, 0x0E, "    "); }, ""},
        // The cell between the two changes is written again: one byte instead of a move.
        WriterCase{"WritesOnOverACellThatStays", Xterm,
                   [](Screen& s) { Put(s, 11, 5, 0x07, "xyz"); },
                   [](Screen& s) { Put(s, 11, 5, 0x07, "AyC"); }, "\b\b\bAyC"},
        // Down one row and along it, the step repeated where it is one byte: no address.
        WriterCase{"NextRowReachedDownAndAlong", Xterm,
                   [](Screen& s) {
                     Hidden(s);
                     Put(s, 11, 5, 0x07, "abc");
                   },
                   [](Screen& s) {
                     Put(s, 11, 5, 0x07, "abX");
                     Put(s, 11, 6, 0x07, "Y");
                   },
                   "\bX\n\b\b\bY"},
        // The terminal wraps as the console does: the text goes on without a move.
        WriterCase{"WrapAtTheRightEdge", Xterm, Hidden,
                   [](Screen& s) { Put(s, 79, 3, 0x07, "ABCD"); }, Cup(3, 79) + "ABCD"},
        WriterCase{"WrapAtTheRightEdgeWithoutEatingTheNewline",
                   [] {
                     TerminalCodes codes = Xterm();
                     codes.eatsNewline = false;
                     return codes;
                   },
                   Hidden, [](Screen& s) { Put(s, 79, 3, 0x07, "ABCD"); }, Cup(3, 79) + "ABCD"},
        WriterCase{"WrapInsideAWiderTerminal", Xterm, Hidden,
                   [](Screen& s) { Put(s, 79, 3, 0x07, "ABCD"); },
                   Cup(3, 79) + "AB" + "\n\r" + "CD", 100, 30},
        // The bottom-right cell must not scroll the terminal.
        WriterCase{"BottomRightWithTheMarginsSwitchedOff", Xterm, Hidden,
                   [](Screen& s) { PutBottomRight(s, 0x07, "YZ"); },
                   Cup(25, 79) + "Y" + kMarginsOff + "Z" + kMarginsOn},
        // Without erasing in the background every cell was written at first, the corner last:
        // the cursor stands on it.
        WriterCase{"BottomRightPushedInByInsertingACharacter", Tmux, Hidden,
                   [](Screen& s) { PutBottomRight(s, 0x07, "YZ"); },
                   "\bZ" + std::string("\b") + kInsertOne + "Y"},
        WriterCase{"BottomRightPushedInInInsertMode", InsertModeOnly, Hidden,
                   [](Screen& s) { PutBottomRight(s, 0x07, "YZ"); },
                   "\bZ" + std::string("\b") + "\x1b[4hY\x1b[4l"},
        WriterCase{"BottomRightLeftOutWhereNothingHelps", NoWayToTheCorner, Hidden,
                   [](Screen& s) { PutBottomRight(s, 0x07, "YZ"); }, "\bY"},
        WriterCase{"BottomRightWrittenWithoutAutoMargins", WithoutAutoMargin, Hidden,
                   [](Screen& s) { PutBottomRight(s, 0x07, "YZ"); }, Cup(25, 79) + "YZ"},
        WriterCase{"BottomRightAnywhereInALargerTerminal", Tmux, Hidden,
                   [](Screen& s) { PutBottomRight(s, 0x07, "YZ"); }, "\b\bYZ", 81, 25},
        WriterCase{"ErasingReachesTheBottomRightWithoutScrolling", Xterm,
                   [](Screen& s) {
                     Hidden(s);
                     PutBottomRight(s, 0x07, "0123456789");
                   },
                   [](Screen& s) { PutBottomRight(s, 0x07, std::string(10, ' ')); },
                   Cup(25, 71) + kClearToLineEnd},
        WriterCase{"Bell", Xterm, Hidden, [](Screen& s) { s.Write(7); }, "\a"},
        WriterCase{"CursorShownAtItsCell", Xterm, Hidden,
                   [](Screen& s) {
                     s.MoveCursor(5, 3);
                     s.SetCursorVisible(true);
                   },
                   Cup(3, 5) + kCursorNormal},
        WriterCase{"CursorHidden", Xterm, [](Screen&) {}, Hidden, kCursorHidden},
        // Where the cursor cannot be hidden it waits in the bottom-right corner after every
        // change, never beside the bar; a field's cursor stands in its field.
        WriterCase{"CursorParkedInTheCornerWhereItCannotBeHidden", CursorAlwaysShown, TwoItems,
                   MoveBarDown,
                   Cup(7, 27) + "Item one" + Cup(9, 22) + Sgr("7") + "Item two" + Cup(25, 80)},
        WriterCase{"FieldCursorShownWhereItCannotBeHidden", CursorAlwaysShown, TwoItems,
                   [](Screen& s) {
                     s.MoveCursor(5, 3);
                     s.SetCursorVisible(true);
                   },
                   Cup(3, 5)}),
    [](const ::testing::TestParamInfo<WriterCase>& info) { return info.param.name; });

// The first picture: the terminal is cleared in the background most blanks have, and only
// the other cells are written.
TEST(ScreenWriterTest, FirstPictureClearsInTheCommonBackground) {
  ScreenWriter writer(Xterm(), MakeUtf8GlyphTable());
  Screen screen;
  Hidden(screen);
  screen.SetBackground(1);
  screen.ClearWindow();
  Put(screen, 1, 1, 0x1F, "Hi");
  EXPECT_EQ(Readable(writer.Update(screen)), Readable(kCursorHidden + "\x1b(B" + Sgr("0;37;44") +
                                                      "\x1b[H\x1b[2J" + Sgr("97") + "Hi"));
}

TEST(ScreenWriterTest, AfterForgettingEverythingIsDrawnAgain) {
  ScreenWriter writer(Xterm(), MakeUtf8GlyphTable());
  Screen screen;
  TwoItems(screen);
  const std::string first = writer.Update(screen);
  writer.Forget();
  EXPECT_EQ(Readable(writer.Update(screen)), Readable(first));
}

// Line drawing where the locale lacks the frames: switched in and out around them.
TEST(ScreenWriterTest, LineDrawingIsSwitchedInAroundFrames) {
  GlyphTable glyphs = MakeUtf8GlyphTable();
  glyphs[196] = OutputGlyph{"q", true};
  ScreenWriter writer(Xterm(), glyphs);
  Screen screen;
  Hidden(screen);
  writer.Update(screen);
  Put(screen, 1, 3, 0x07,
      "a\xC4\xC4"
      "b");
  EXPECT_EQ(Readable(writer.Update(screen)),
            Readable("\n\na" + std::string("\x1b(0") + "qq" + "\x1b(B" + "b"));
}

TEST(ScreenWriterTest, NoticeStandsAloneWithoutCursor) {
  ScreenWriter writer(Xterm(), MakeUtf8GlyphTable());
  writer.SetTerminalSize(40, 10);
  EXPECT_EQ(Readable(writer.Notice("Zu klein")),
            Readable(kCursorHidden + "\x1b(B" + Sgr("0;37;40") + "\x1b[H\x1b[2J" + "Zu klein"));
}

}  // namespace
}  // namespace krt
