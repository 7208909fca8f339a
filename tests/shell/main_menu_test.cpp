/*
 * Tests the main menu: which keys move the highlight bar, how it wraps at either end, that other
 * keys change nothing on screen, that an action returns to its item, that the last item quits with
 * a blank screen and the cursor shown, and that the menu waits with the cursor hidden.
 * HighlightedItems finds the bar by reading the attribute of one cell of each item at the place
 * the main screen writes it. Each case starts a fresh program, queues its keys and runs menu
 * passes until no key is left.
 */
#include "shell/main_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/main_screen.h"
#include "support/test_program.h"

namespace krt {
namespace {

using testing::RowText;
using testing::TestProgram;

// Black foreground (0) on a light grey background (7), the bar's colour.
constexpr std::uint8_t kBlackOnLightGrey = 0x70;

// The items (by bar index) whose third letter cell shows the bar, found where the main screen
// writes each item.
std::vector<int> HighlightedItems(const Screen& screen) {
  std::vector<int> items;
  for (int i = 1; i <= kMenuItemCount; ++i) {
    // Item positions are counted inside the main window, so they are moved to screen coordinates,
    // plus two columns to reach the item's third cell; if the window's left edge were 3, an item
    // at window column 5 would be read at screen column 3 - 1 + 5 + 2 = 9.
    const int column = kMainWindow.left - 1 + MenuItemColumn(MenuItemAt(i)) + 2;
    const int row = kMainWindow.top - 1 + MenuItemRow(MenuItemAt(i));
    if (screen.At(column, row).attribute == kBlackOnLightGrey) items.push_back(i);
  }
  return items;
}

struct BarCase {
  std::string name;
  std::vector<Key> keys;
  int highlighted;
};
void PrintTo(const BarCase& c, std::ostream* out) {
  *out << c.name << ", item " << c.highlighted << " lit";
}

class MenuBar : public ::testing::TestWithParam<BarCase> {};

TEST_P(MenuBar, MovesAsTheKeysSay) {
  TestProgram t;
  t.StartUp();
  for (const Key key : GetParam().keys) t.console.Press(key);
  EXPECT_FALSE(t.RunMenuUntilKeysRunOut());
  // Exactly one item may be lit, and it must be the expected one.
  EXPECT_EQ(HighlightedItems(t.console.GetScreen()), std::vector<int>{GetParam().highlighted});
}

using namespace keys;
// Seven Downs from item 1 go once around all seven items and come back to item 1.
const std::vector<Key> kSevenDowns(7, kDown);

// A capital P or H on its own acts as Down or Up, which are the second codes of those cursor keys
// on a PC keyboard, while lower-case letters and every other key leave the bar on item 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuBar,
    ::testing::Values(BarCase{"StartsOnItemOne", {}, 1}, BarCase{"DownMovesDown", {kDown}, 2},
                      BarCase{"UpOnItemOneWrapsToSeven", {kUp}, 7},
                      BarCase{"DownOnSevenWrapsToOne", {kUp, kDown}, 1},
                      BarCase{"SevenDownsComeBack", kSevenDowns, 1},
                      BarCase{"CapitalPActsLikeDown", {Char('P'), Char('P')}, 3},
                      BarCase{"CapitalHActsLikeUp", {Char('H')}, 7},
                      BarCase{"OtherKeysAreIgnored",
                              {kEscape, kLeft, kRight, kHome, kEnd, kPageUp, kPageDown, Function(2),
                               Char('h'), Char('p'), Char('1'), Char('x'), Char('j'), kBackspace},
                              1}),
    [](const ::testing::TestParamInfo<BarCase>& info) { return info.param.name; });

TEST(MainMenuTest, IgnoredKeysLeaveTheScreenUnchanged) {
  TestProgram t;
  t.StartUp();
  std::vector<Screen> seen;
  t.console.OnWait([&](const Screen& screen) { seen.push_back(screen); });
  t.console.Press({keys::kEscape, keys::kLeft, keys::Char('h'), keys::Char('7')});
  t.RunMenuUntilKeysRunOut();
  // Four waits, one for each key read, and a fifth once none is left.
  ASSERT_EQ(seen.size(), 5u);
  for (const Screen& screen : seen) EXPECT_TRUE(testing::SameCells(screen, seen.front()));
}

// Items without a finished dialog yet still return to the menu on the chosen item.
TEST(MainMenuTest, AfterAnActionTheSameItemIsHighlightedAgain) {
  TestProgram t;
  t.StartUp();
  // Five Downs from item 1 put the bar on item 6.
  t.console.Press({keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kDown});
  t.console.Press(keys::kEnter);  // item 6
  t.console.Type("*\r");          // cancels the save dialog once it asks for a name
  t.RunMenuUntilKeysRunOut();
  EXPECT_EQ(t.program.rememberedItem, MenuItem::kSave);
}

TEST(MainMenuTest, LastItemEndsWithACleanScreenAndTheCursorShown) {
  TestProgram t;
  t.StartUp();
  t.AddAddress("Meier");
  t.console.Press({keys::kUp, keys::kEnter});
  // A true result means the program ended. Up from item 1 wraps to the last item, and Enter quits
  // even though an address is held and unsaved.
  EXPECT_TRUE(t.RunMenuUntilKeysRunOut());
  const Screen& screen = t.console.GetScreen();
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // Every cell must be a blank with light grey on black.
      ASSERT_EQ(screen.At(column, row), (Cell{' ', 0x07})) << column << "," << row;
    }
  }
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_TRUE(t.files.files.empty()) << "nothing is saved on the way out";
}

TEST(MainMenuTest, MenuWaitsWithTheCursorHidden) {
  TestProgram t;
  t.StartUp();
  bool visible = true;
  // The flag starts true, so the check below also fails if the menu never waited.
  t.console.OnWait([&](const Screen& screen) { visible = screen.CursorVisible(); });
  t.RunMenuUntilKeysRunOut();
  EXPECT_FALSE(visible);
}

}  // namespace
}  // namespace krt
