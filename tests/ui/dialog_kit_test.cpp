/*
 * Checks the dialogue helpers against the screen of a started test program. They cover the two box
 * outlines with their glyphs, rows and window, the timed no-addresses notice and the repaint after
 * it, and which keys the yes/no reader accepts. Each test builds a fresh TestProgram, acts through
 * program.console, and compares rows read back with RowText or whole screens taken beforehand.
 */
#include "ui/dialog_kit.h"

#include <gtest/gtest.h>

#include <string>

#include "program/main_screen.h"
#include "support/test_program.h"

namespace krt {
namespace {

using testing::RowText;
using testing::TestProgram;

// Columns 20 to 65 hold 46 cells: the top edge is a corner, 44 double bars and a corner. Rows 5 to
// 22 are the sides with 44 blanks between them, and row 23 is the bottom edge.
TEST(DialogKitTest, DialogFrameRunsAlongTheAreaWithoutScrolling) {
  TestProgram t;
  t.StartUp();
  DrawDialogFrame(t.program.console);
  const Screen& s = t.console.GetScreen();
  EXPECT_EQ(
      RowText(s, 4, 20, 65), "╔" + std::string() + [] {
        std::string line;
        for (int i = 0; i < 44; ++i) line += "═";
        return line;
      }() + "╗");
  EXPECT_EQ(RowText(s, 23, 20, 20), "╚");
  EXPECT_EQ(RowText(s, 23, 65, 65), "╝");
  EXPECT_EQ(RowText(s, 23, 21, 21), "═");
  for (int row = 5; row <= 22; ++row) {
    EXPECT_EQ(RowText(s, row, 20, 65), "║" + std::string(44, ' ') + "║") << "row " << row;
  }
  // The window left behind covers the whole frame, borders included.
  EXPECT_EQ(s.CurrentWindow(), (Window{20, 4, 65, 23}));
  EXPECT_EQ(s.Attribute(), 0x07);
  EXPECT_EQ(RowText(s, 4, 15, 19), "Aktue") << "the status line left of the area is untouched";
}

// Columns 20 to 58 give 39 cells, 37 of them between the corners. Rows 11 to 13 are the box, and
// row 14 is blank yet still inside the window.
TEST(DialogKitTest, MessageBoxIsASmallDoubleBoxWithItsLastRowBlank) {
  TestProgram t;
  t.StartUp();
  DrawMessageBox(t.program.console);
  const Screen& s = t.console.GetScreen();
  std::string line;
  for (int i = 0; i < 37; ++i) line += "═";
  EXPECT_EQ(RowText(s, 11, 20, 58), "╔" + line + "╗");
  EXPECT_EQ(RowText(s, 12, 20, 58), "║" + std::string(37, ' ') + "║");
  EXPECT_EQ(RowText(s, 13, 20, 58), "╚" + line + "╝");
  EXPECT_EQ(RowText(s, 14, 20, 58), std::string(39, ' '));
  EXPECT_EQ(s.CurrentWindow(), (Window{20, 11, 58, 14}));
}

TEST(DialogKitTest, NoAddressesBoxShowsTwoSecondsAndTheMenuComesBack) {
  TestProgram t;
  t.StartUp();
  const Screen before = t.console.GetScreen();
  std::string shown;
  // Row 12 is recorded while the console waits, so the message is caught before anything is
  // repainted over it.
  t.console.OnWait([&](const Screen& s) { shown = RowText(s, 12, 20, 58); });
  t.console.Type("x");  // a key pressed meanwhile is not read
  ShowNoAddressesBox(t.program.console);
  EXPECT_EQ(shown, "║   Es sind keine Adressen vorhanden. ║");
  // Exactly 2000 ms elapsed and the typed key still unread show a timed pause that reads no key.
  EXPECT_EQ(t.console.ElapsedMilliseconds(), 2000);
  EXPECT_EQ(t.console.KeysLeft(), 1u);
  RedrawStatusAndMenu(t.program);
  // An empty FirstDifference means the redraw restored every cell the box had covered.
  EXPECT_EQ(testing::FirstDifference(before, t.console.GetScreen()), "");
}

TEST(DialogKitTest, ReportNoAddressesRepaintsTheMenu) {
  TestProgram t;
  t.StartUp();
  const Screen before = t.console.GetScreen();
  ReportNoAddresses(t.program);
  EXPECT_EQ(testing::FirstDifference(before, t.console.GetScreen()), "");
  // The window ends on the menu area, not on the box.
  EXPECT_EQ(t.console.GetScreen().CurrentWindow(), (Window{3, 3, 78, 22}));
}

TEST(DialogKitTest, WaitForYesNoTakesOnlyLowercaseJAndN) {
  for (const char answer : {'j', 'n'}) {
    TestProgram t;
    t.console.Press({keys::Char('J'), keys::Char('N'), keys::kEnter, keys::kEscape, keys::Char('y'),
                     keys::kUp, keys::kDown, keys::Function(10)});
    t.console.Press({keys::Char(answer), keys::Char('z')});
    const Screen before = t.console.GetScreen();
    EXPECT_EQ(WaitForYesNo(t.program.console), answer);
    // The one key left is the trailing 'z', so reading stops at the answer.
    EXPECT_EQ(t.console.KeysLeft(), 1u);
    EXPECT_TRUE(testing::SameCells(before, t.console.GetScreen())) << "nothing is echoed";
  }
}

// The key codes of cursor keys that equal 'j' or 'n' would answer; no key of ours has them,
// but a function key's code is still read past.
TEST(DialogKitTest, WaitForYesNoPassesOverTheZeroOfAKey) {
  TestProgram t;
  t.console.Press({keys::kF1, keys::Char('n')});
  EXPECT_EQ(WaitForYesNo(t.program.console), 'n');
  EXPECT_EQ(t.console.KeysRead(), 2);
}

}  // namespace
}  // namespace krt
