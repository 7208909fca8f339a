// The start screen against its picture, the cells the finished-screen table names in particular,
// and the repair operations that bring it back after a dialog.
#include "program/main_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "shell/main_menu.h"
#include "support/screen_picture.h"
#include "support/test_program.h"
#include "text/cp437.h"
#include "ui/dialog_kit.h"

namespace krt {
namespace {

using testing::RowText;
using testing::TestProgram;

// Each attribute byte holds the background colour in its high nibble and the foreground in its low
// nibble, so 0x62 is green (2) on brown (6), and the two below are dark grey (8) and light grey
// (7) on black.
constexpr std::uint8_t kGreenOnBrown = 0x62;
constexpr std::uint8_t kDarkGreyOnBlack = 0x08;
constexpr std::uint8_t kLightGreyOnBlack = 0x07;

// The screen as the first menu pass shows it, waiting for its first key.
Screen FirstMenuScreen(TestProgram& t) {
  // Every wait overwrites `seen`, so the screen returned is the one from the last wait before the
  // keys ran out; with no keys pressed, that is the menu's first wait.
  Screen seen;
  t.console.OnWait([&](const Screen& screen) { seen = screen; });
  t.StartUp();
  t.RunMenuUntilKeysRunOut();
  return seen;
}

TEST(MainScreenTest, StartScreenIsTheFinishedPicture) {
  TestProgram t;
  EXPECT_TRUE(testing::LooksLike(FirstMenuScreen(t), "program/screens/start.screen"));
}

TEST(MainScreenTest, DateHasNoLeadingZerosOrBlanks) {
  TestProgram t;
  // Replacing the console fixes the date the program reads at start-up.
  t.console = ScriptedConsole(Date{1999, 12, 24});
  const Screen screen = FirstMenuScreen(t);
  // Columns 2 to 20 hold 19 cells: the 18 characters of "DATUM : 24.12.1999" and one trailing
  // blank.
  EXPECT_EQ(RowText(screen, 1, 2, 20), "DATUM : 24.12.1999 ");
}

TEST(MainScreenTest, CornersShadowEdgesAndCountSitWhereTheTableSays) {
  TestProgram t;
  const Screen s = FirstMenuScreen(t);
  // The four screen corners, the first three cells and the last cell of row 23, and column 79 on
  // rows 3 and 24.
  for (const auto& [column, row] : {std::pair{1, 1},
                                    {80, 1},
                                    {1, 25},
                                    {80, 25},
                                    {1, 23},
                                    {2, 23},
                                    {3, 23},
                                    {80, 23},
                                    {79, 3},
                                    {79, 24}}) {
    EXPECT_EQ(s.At(column, row), (Cell{178, kGreenOnBrown})) << column << "," << row;
  }
  // Row 24 is shaded across all 80 columns.
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(s.At(column, 24).glyph, 178);
  // Glyph 177 in dark grey is the shadow beside the edges.
  EXPECT_EQ(s.At(4, 23), (Cell{177, kDarkGreyOnBlack}));
  EXPECT_EQ(s.At(79, 4), (Cell{177, kDarkGreyOnBlack}));
  EXPECT_EQ(s.At(61, 4), (Cell{'0', kLightGreyOnBlack}));
  // Columns 15 to 61 are 47 cells: the label, the name padded with 8 blanks, "Einträge : " and the
  // count digit at column 61, checked above.
  EXPECT_EQ(RowText(s, 4, 15, 61), "Aktuelle Datei : NONAME.KRT        Einträge : 0");
}

TEST(MainScreenTest, StatusLineShowsLargeCounts) {
  TestProgram t;
  t.StartUp();
  // Adding addresses does not repaint anything, so the main window is selected and the status line
  // redrawn before reading it.
  for (int i = 0; i < 400; ++i) t.AddAddress("X");
  SelectMainWindow(t.program.console);
  RedrawStatusAndMenu(t.program);
  // The count starts at column 61, so "400" fills columns 61 to 63 and the two trailing blanks
  // show that nothing stays after it.
  EXPECT_EQ(RowText(t.console.GetScreen(), 4, 50, 65), "Einträge : 400  ");
}

// A dialog clears the dialog area; the repair gives back exactly the start picture.
TEST(MainScreenTest, ReturnToMainScreenRestoresTheStartPicture) {
  TestProgram t;
  t.StartUp();
  const Screen before = t.console.GetScreen();
  Console& console = t.console;
  console.SetWindow(kDialogArea);
  console.SetBackground(Colour::kBlack);
  console.SetForeground(Colour::kLightGrey);
  console.ClearWindow();
  // 46 * 20 - 1 characters fill all but one cell of a 46-column, 20-row area.
  console.WriteText(std::string(46 * 20 - 1, 'x'));
  console.ClearWindow();
  ReturnToMainScreen(t.program);
  // An empty result means no cell differs from the screen kept before the dialog.
  EXPECT_EQ(testing::FirstDifference(before, console.GetScreen()), "");
  // The repair also leaves the main window selected, not the dialog area.
  EXPECT_EQ(console.GetScreen().CurrentWindow(), (Window{3, 3, 78, 22}));
}

}  // namespace
}  // namespace krt
