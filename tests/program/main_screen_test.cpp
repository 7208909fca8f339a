// The start screen checked cell by cell against the picture the finished-screen table gives,
// built here independently of the painting code.
#include "program/main_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "shell/main_menu.h"
#include "support/test_program.h"
#include "text/cp437.h"

namespace krt {
namespace {

using testing::RowText;
using testing::TestProgram;

constexpr std::uint8_t kGreenOnBrown = 0x62;
constexpr std::uint8_t kBlueOnRed = 0x41;
constexpr std::uint8_t kWhiteOnBlack = 0x0F;
constexpr std::uint8_t kDarkGreyOnBlack = 0x08;
constexpr std::uint8_t kLightGreyOnBlack = 0x07;
constexpr std::uint8_t kBlackOnLightGrey = 0x70;

// A picture of expected cells; a blank may be given "any foreground" since it shows none.
class Picture {
 public:
  Picture() {
    for (auto& cell : cells_) cell = Expected{178, kGreenOnBrown, false};
  }
  void Put(int column, int row, std::uint8_t glyph, std::uint8_t attribute) {
    cells_[Index(column, row)] = Expected{glyph, attribute, false};
  }
  void Text(int column, int row, const std::string& cp437, std::uint8_t attribute) {
    for (std::size_t i = 0; i < cp437.size(); ++i) {
      Put(column + static_cast<int>(i), row, static_cast<std::uint8_t>(cp437[i]), attribute);
    }
  }
  void Blank(int column, int row, std::uint8_t background) {
    cells_[Index(column, row)] = Expected{' ', background, true};
  }
  // Reports the first cells that differ, at most a few.
  void ExpectOn(const Screen& screen) const {
    int reported = 0;
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        const Expected& e = cells_[Index(column, row)];
        const Cell& actual = screen.At(column, row);
        const bool same = e.blank ? actual.glyph == ' ' && (actual.attribute & 0x70) == e.attribute
                                  : actual.glyph == e.glyph && actual.attribute == e.attribute;
        if (!same && reported++ < 5) {
          ADD_FAILURE() << "cell (" << column << "," << row << "): expected glyph " << int(e.glyph)
                        << " attribute " << int(e.attribute) << ", got glyph " << int(actual.glyph)
                        << " attribute " << int(actual.attribute);
        }
      }
    }
  }

 private:
  struct Expected {
    std::uint8_t glyph;
    std::uint8_t attribute;  // for blanks: the background bits only
    bool blank;
  };
  static int Index(int column, int row) { return (row - 1) * 80 + (column - 1); }
  std::array<Expected, 2000> cells_{};
};

Picture FinishedScreen(const std::string& date, const std::string& fileName, int count,
                       int highlighted) {
  Picture p;
  for (int column = 2; column <= 79; ++column) {
    p.Blank(column, 1, 0x40);
    p.Blank(column, 25, 0x40);
  }
  p.Text(2, 1, "DATUM : " + date, kBlueOnRed);
  p.Text(32, 1, "K.R.T.", kBlueOnRed);
  p.Text(2, 25, "F1=Hilfe", kBlueOnRed);
  p.Text(20, 25, "Sie können mit [↑],[↓] und [◄┘] wählen."_cp, kBlueOnRed);
  p.Text(69, 25, "Version 3.3", kBlueOnRed);
  for (int row = 3; row <= 22; ++row) {
    for (int column = 3; column <= 78; ++column) p.Blank(column, row, 0x00);
  }
  for (int column = 4; column <= 77; ++column) {
    p.Put(column, 3, 196, kWhiteOnBlack);
    p.Put(column, 22, 196, kWhiteOnBlack);
  }
  for (int row = 4; row <= 21; ++row) {
    p.Put(3, row, 179, kWhiteOnBlack);
    p.Put(78, row, 179, kWhiteOnBlack);
  }
  p.Put(3, 3, 218, kWhiteOnBlack);
  p.Put(78, 3, 191, kWhiteOnBlack);
  p.Put(3, 22, 192, kWhiteOnBlack);
  p.Put(78, 22, 217, kWhiteOnBlack);
  for (int row = 4; row <= 23; ++row) p.Put(79, row, 177, kDarkGreyOnBlack);
  for (int column = 4; column <= 79; ++column) p.Put(column, 23, 177, kDarkGreyOnBlack);
  p.Text(15, 4, "Aktuelle Datei : " + fileName + "        Einträge : "_cp + std::to_string(count),
         kLightGreyOnBlack);
  p.Text(14, 5, std::string(51, '-'), kLightGreyOnBlack);
  const std::array<std::string, 7> items = {"Einlesen alter Adressen",
                                            "Adressen eingeben bzw. hinzufügen"_cp,
                                            "Nach bestimmten Adressen suchen",
                                            "Löschen oder ändern einiger Adressen"_cp,
                                            "Adressen ausdrucken",
                                            "Speichern der vorhandenen Adressen",
                                            "K.R.T. abschließen"_cp};
  const std::array<int, 7> columns = {25, 20, 22, 20, 26, 20, 27};
  for (int i = 0; i < 7; ++i) {
    p.Text(columns[i] + 2, 2 * (i + 1) + 5, items[i],
           i + 1 == highlighted ? kBlackOnLightGrey : kLightGreyOnBlack);
  }
  return p;
}

// The screen as the first menu pass shows it, waiting for its first key.
Screen FirstMenuScreen(TestProgram& t) {
  Screen seen;
  t.console.OnWait([&](const Screen& screen) { seen = screen; });
  t.StartUp();
  t.RunMenuUntilKeysRunOut();
  return seen;
}

TEST(MainScreenTest, StartScreenIsTheFinishedPicture) {
  TestProgram t;
  const Screen screen = FirstMenuScreen(t);
  FinishedScreen("7.1.2001", "NONAME.KRT", 0, 1).ExpectOn(screen);
}

TEST(MainScreenTest, DateHasNoLeadingZerosOrBlanks) {
  TestProgram t;
  t.console = ScriptedConsole(Date{1999, 12, 24});
  const Screen screen = FirstMenuScreen(t);
  EXPECT_EQ(RowText(screen, 1, 2, 20), "DATUM : 24.12.1999 ");
}

TEST(MainScreenTest, CornersShadowEdgesAndCountSitWhereTheTableSays) {
  TestProgram t;
  const Screen s = FirstMenuScreen(t);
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
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(s.At(column, 24).glyph, 178);
  EXPECT_EQ(s.At(4, 23), (Cell{177, kDarkGreyOnBlack}));
  EXPECT_EQ(s.At(79, 4), (Cell{177, kDarkGreyOnBlack}));
  EXPECT_EQ(s.At(61, 4), (Cell{'0', kLightGreyOnBlack}));
  EXPECT_EQ(RowText(s, 4, 15, 61), "Aktuelle Datei : NONAME.KRT        Einträge : 0");
}

TEST(MainScreenTest, StatusLineShowsLargeCounts) {
  TestProgram t;
  t.StartUp();
  for (int i = 0; i < 400; ++i) t.AddAddress("X");
  SelectMainWindow(t.program);
  RedrawStatusAndMenu(t.program);
  EXPECT_EQ(RowText(t.console.GetScreen(), 4, 50, 65), "Einträge : 400  ");
}

// A dialog clears the dialog area; the repair gives back exactly the start picture.
TEST(MainScreenTest, ReturnToMainScreenRestoresTheStartPicture) {
  TestProgram t;
  t.StartUp();
  const Screen before = t.console.GetScreen();
  Console& console = t.console;
  console.SetWindow(20, 4, 65, 23);
  console.SetBackground(0);
  console.SetForeground(7);
  console.ClearWindow();
  console.WriteText(std::string(46 * 20 - 1, 'x'));
  console.ClearWindow();
  ReturnToMainScreen(t.program);
  EXPECT_EQ(testing::FirstDifference(before, console.GetScreen()), "");
  EXPECT_EQ(console.GetScreen().CurrentWindow(), (Window{3, 3, 78, 22}));
}

}  // namespace
}  // namespace krt
