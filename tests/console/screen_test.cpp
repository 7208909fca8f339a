/*
 * Tests the text screen model as an 80 by 25 grid of cells, each holding a glyph and a colour
 * attribute, with a cursor and a current window. Writes, control codes, scrolling, line insertion
 * and clearing must all stay inside that window. Most cases use a five-by-three window prefilled
 * with fourteen letters. Each one then checks the window's rows, the window-relative cursor and
 * the blank rows just above and below. Other tests cover a full-screen write that scrolls, cursor
 * homing on SetWindow, and how foreground, background and blink form the attribute byte that
 * written, scrolled and inserted cells take.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/test_program.h"

namespace krt {
namespace {

using testing::RowText;

// At takes the absolute column and then the row, so (80,25) is the bottom-right cell of the whole
// screen.
TEST(ScreenTest, StartsBlankLightGreyOnBlackWithTheWholeScreenAsWindow) {
  Screen screen;
  EXPECT_EQ(screen.CurrentWindow(), (Window{1, 1, 80, 25}));
  EXPECT_EQ(screen.At(80, 25), (Cell{' ', 0x07}));
}

// Each case works in the window (11,6)-(15,8): five columns by three rows, prefilled so that
// moves, scrolls and blanks show.
struct WriteCase {
  // The name also becomes the generated test name and is what PrintTo shows.
  std::string name;
  // act starts with the cursor at window position (1,1), because PrepareWindow ends by moving it
  // there.
  std::function<void(Screen&)> act;
  std::string row6, row7, row8;  // the window's three rows afterwards
  int cursorX, cursorY;          // window-relative
};
void PrintTo(const WriteCase& c, std::ostream* out) {
  *out << c.name;
}

// Writing the window's bottom-right cell scrolls at once, as BottomRightCellScrollsAtOnce shows.
// Stopping at fourteen of the fifteen cells keeps all three rows as "abcde", "fghij" and "klmn ".
void PrepareWindow(Screen& screen) {
  screen.SetWindow(11, 6, 15, 8);
  screen.Write(std::string_view("abcdefghijklmn"));  // leaves the last cell blank
  // MoveCursor takes window-relative coordinates, so (1,1) here is absolute column 11, row 6.
  screen.MoveCursor(1, 1);
}

class ScreenWriteRules : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ScreenWriteRules, LeaveTheWindowAsTheConsoleWould) {
  const WriteCase& c = GetParam();
  Screen screen;
  PrepareWindow(screen);
  c.act(screen);
  EXPECT_EQ(RowText(screen, 6, 11, 15), c.row6);
  EXPECT_EQ(RowText(screen, 7, 11, 15), c.row7);
  EXPECT_EQ(RowText(screen, 8, 11, 15), c.row8);
  // Turns the absolute cursor into a window-relative one: absolute column 13 in a window whose
  // left edge is 11 gives 13 - 11 + 1 = 3.
  EXPECT_EQ(screen.CursorColumn() - screen.CurrentWindow().left + 1, c.cursorX);
  EXPECT_EQ(screen.CursorRow() - screen.CurrentWindow().top + 1, c.cursorY);
  // These rows are read from column 10 to 16, one column wider on each side than the window, so a
  // scroll or blank that leaks out shows as a non-blank.
  EXPECT_EQ(RowText(screen, 5, 10, 16), "       ") << "nothing above the window changes";
  EXPECT_EQ(RowText(screen, 9, 10, 16), "       ") << "nothing below the window changes";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenWriteRules,
    ::testing::Values(WriteCase{"WrapsPastTheRightEdge",
                                [](Screen& s) {
                                  // X lands in column 4 and Y in column 5, then Z wraps to column
                                  // 1 of row 2, which leaves the cursor at (2,2).
                                  s.MoveCursor(4, 1);
                                  s.Write(std::string_view("XYZ"));
                                },
                                "abcXY", "Zghij", "klmn ", 2, 2},
                      WriteCase{"BottomRightCellScrollsAtOnce",
                                [](Screen& s) {
                                  // The scroll happens as soon as the last cell is written, not on
                                  // the next character, so the cursor ends at (1,3) on a fresh
                                  // blank row.
                                  s.MoveCursor(5, 3);
                                  s.Write('Z');
                                },
                                "fghij", "klmnZ", "     ", 1, 3},
                      WriteCase{"LineFeedAtTheBottomScrolls",
                                [](Screen& s) {
                                  s.MoveCursor(2, 3);
                                  // Code 10 moves down without going back to column 1. On the last
                                  // row it scrolls the window instead, and the cursor stays at
                                  // (2,3).
                                  s.Write(10);
                                },
                                "fghij", "klmn ", "     ", 2, 3},
                      WriteCase{"LineFeedKeepsTheColumn",
                                [](Screen& s) {
                                  s.MoveCursor(3, 1);
                                  s.Write(10);
                                },
                                "abcde", "fghij", "klmn ", 3, 2},
                      WriteCase{"CarriageReturnGoesToColumnOne",
                                [](Screen& s) {
                                  s.MoveCursor(4, 2);
                                  // Code 13 only resets the column, so Q overwrites f on the same
                                  // row.
                                  s.Write(13);
                                  s.Write('Q');
                                },
                                "abcde", "Qghij", "klmn ", 2, 2},
                      WriteCase{"BackspaceStopsAtColumnOne",
                                [](Screen& s) {
                                  s.MoveCursor(2, 2);
                                  // Three steps back from column 2 would pass the left edge; the
                                  // cursor stops at column 1, where Q then lands.
                                  s.Write(std::string_view("\b\b\b"));
                                  s.Write('Q');
                                },
                                "abcde", "Qghij", "klmn ", 2, 2},
                      WriteCase{"BellWritesNothing",
                                [](Screen& s) {
                                  s.MoveCursor(2, 2);
                                  // Code 7 neither fills a cell nor moves the cursor.
                                  s.Write(7);
                                },
                                "abcde", "fghij", "klmn ", 2, 2},
                      WriteCase{"ArrowAndTriangleCodesShowTheirGlyphs",
                                [](Screen& s) { s.Write(std::string_view("\x18\x19\x11")); },
                                "↑↓◄de", "fghij", "klmn ", 4, 1},
                      WriteCase{"InsertLineLosesTheBottomRowAndKeepsTheCursor",
                                [](Screen& s) {
                                  s.MoveCursor(3, 2);
                                  // The cursor row and every row below it shift down by one, the
                                  // window's last row is dropped, the cursor row is blanked, and
                                  // the cursor itself does not move.
                                  s.InsertLine();
                                },
                                "abcde", "     ", "fghij", 3, 2},
                      WriteCase{"InsertLineOnTheBottomRowBlanksIt",
                                [](Screen& s) {
                                  s.MoveCursor(3, 3);
                                  // On the last row nothing lies below to shift, so only that row
                                  // is blanked.
                                  s.InsertLine();
                                },
                                "abcde", "fghij", "     ", 3, 3},
                      WriteCase{"ClearWindowBlanksAndHomes", [](Screen& s) { s.ClearWindow(); },
                                "     ", "     ", "     ", 1, 1},
                      WriteCase{"MoveOutsideTheWindowIsIgnored",
                                [](Screen& s) {
                                  s.MoveCursor(3, 2);
                                  // Column 6 is past the five columns, row 4 is past the three
                                  // rows, and column 0 is left of 1. Each of these calls is
                                  // ignored, so the cursor stays at (3,2).
                                  s.MoveCursor(6, 1);
                                  s.MoveCursor(1, 4);
                                  s.MoveCursor(0, 1);
                                },
                                "abcde", "fghij", "klmn ", 3, 2},
                      WriteCase{"InvalidWindowsAreIgnored",
                                [](Screen& s) {
                                  // SetWindow homes the cursor, so a cursor still at (2,2)
                                  // afterwards proves that none of the calls below took effect.
                                  s.MoveCursor(2, 2);
                                  // The calls give, in order, left past right, top past bottom, a
                                  // left edge of 0, a right edge of 81 and a bottom edge of 26.
                                  s.SetWindow(5, 5, 4, 9);
                                  s.SetWindow(5, 9, 8, 5);
                                  s.SetWindow(0, 1, 10, 10);
                                  s.SetWindow(1, 1, 81, 10);
                                  s.SetWindow(1, 1, 10, 26);
                                },
                                "abcde", "fghij", "klmn ", 2, 2}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

TEST(ScreenTest, WindowedWritesNeverTouchCellsOutsideTheWindow) {
  Screen screen;
  // 80 × 25 = 2000 cells, so rows 1 to 24 end up full of '#' around the window that is set next.
  screen.Write(std::string(2000, '#'));  // the last one scrolls the screen: row 25 blank
  screen.SetWindow(11, 6, 15, 8);
  screen.ClearWindow();
  // Forty characters in a 15-cell window: the 15th scrolls, then every fifth one after it, and the
  // 40th leaves the window's middle row all 'x'.
  screen.Write(std::string(40, 'x'));  // wraps and scrolls many times
  // Columns 9, 10, 16 and 17 lie just outside the window and keep their '#'.
  EXPECT_EQ(RowText(screen, 7, 9, 17), "##xxxxx##");
  EXPECT_EQ(RowText(screen, 5, 9, 17), "#########");
  EXPECT_EQ(RowText(screen, 9, 9, 17), "#########");
  // The window's scrolling never reaches the screen's own bottom row, which stays blank.
  EXPECT_EQ(RowText(screen, 25, 1, 3), "   ");
}

TEST(ScreenTest, SetWindowHomesTheCursorInTheNewWindow) {
  Screen screen;
  // SetWindow takes absolute left, top, right and bottom, and puts the cursor on the window's
  // top-left cell.
  screen.SetWindow(20, 4, 65, 23);
  EXPECT_EQ(screen.CursorColumn(), 20);
  EXPECT_EQ(screen.CursorRow(), 4);
  EXPECT_EQ(screen.CurrentWindow(), (Window{20, 4, 65, 23}));
}

struct ColourCase {
  int foreground;
  int background;
  std::uint8_t attribute;
  friend void PrintTo(const ColourCase& c, std::ostream* out) {
    *out << c.foreground << " on " << c.background;
  }
};

class ScreenColours : public ::testing::TestWithParam<ColourCase> {};

// Background is set before foreground. The expected byte is the foreground's low four bits, then
// three background bits, then a blink bit for foregrounds of 16 and up.
TEST_P(ScreenColours, CombineIntoTheCellAttribute) {
  const ColourCase& c = GetParam();
  Screen screen;
  screen.SetBackground(c.background);
  screen.SetForeground(c.foreground);
  screen.Write('A');
  EXPECT_EQ(screen.At(1, 1).attribute, c.attribute);
}

// Worked example: foreground 135 is at least 16 and has low bits 7, giving 0x80 | 0x07 = 0x87.
// Background 14 keeps only 14 & 7 = 6, so foreground 2 gives 0x62.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenColours,
    ::testing::Values(ColourCase{7, 0, 0x07},     // light grey on black
                      ColourCase{0, 7, 0x70},     // the highlight bar
                      ColourCase{2, 14, 0x62},    // a background keeps three bits: brown
                      ColourCase{1, 4, 0x41},     // blue on red
                      ColourCase{15, 0, 0x0F},    // bright foregrounds stay bright
                      ColourCase{135, 0, 0x87},   // 16 and up blink: 135 is blinking grey
                      ColourCase{16, 0, 0x80},    // blinking black
                      ColourCase{8, 15, 0x78}));  // white background shows light grey

TEST(ScreenTest, BackgroundChangeKeepsBlinkAndForeground) {
  Screen screen;
  screen.SetForeground(135);
  // Starting from 0x87, background 4 adds 0x40 and the blink bit set by the foreground survives,
  // giving 0xC7.
  screen.SetBackground(4);
  EXPECT_EQ(screen.Attribute(), 0xC7);
  // A foreground below 16 clears the blink bit but keeps the background: 0x47.
  screen.SetForeground(7);
  EXPECT_EQ(screen.Attribute(), 0x47);
}

TEST(ScreenTest, ScrolledAndInsertedRowsTakeTheCurrentColours) {
  Screen screen;
  // The window is three cells by two rows, six cells in all.
  screen.SetWindow(1, 1, 3, 2);
  screen.SetBackground(4);
  // "abc" fills row 1 and "def" fills row 2; the write into the bottom-right cell scrolls, leaving
  // "def" on row 1 and a blank row 2.
  screen.Write(std::string_view("abcdef"));  // the sixth write scrolls
  // The blank row takes the current attribute 0x47, not the 0x07 the screen started with.
  EXPECT_EQ(screen.At(1, 2).attribute, 0x47);
  EXPECT_EQ(screen.At(1, 2).glyph, ' ');
  screen.SetBackground(1);
  screen.MoveCursor(1, 1);
  // The inserted row 1 takes 0x17 from the new background, and "def" moves down, so d sits at
  // (1,2).
  screen.InsertLine();
  EXPECT_EQ(screen.At(3, 1).attribute, 0x17);
  EXPECT_EQ(screen.At(1, 2).glyph, 'd');
}

}  // namespace
}  // namespace krt
