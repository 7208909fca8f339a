// The delete-or-change submenu: its box, the bar that wraps on the key codes 72 and 80 (so
// also on H and P), and the dialog that Enter opens.
#include <gtest/gtest.h>

#include "support/dialog_driver.h"
#include "support/screen_picture.h"

namespace krt::testing {
namespace {

// One address is loaded, and no key after opening leaves the submenu drawn as it first appears.
TEST(SubMenu, DrawsTheBoxWithTheFirstItemHighlighted) {
  DialogDriver d({{"Adler"}});
  d.OpenMenuItem(MenuItem::kDeleteOrChange).Run();
  EXPECT_TRUE(LooksLike(d.After(), "dialogs/screens/submenu.screen"));
}

struct BarCase {
  const char* title;
  std::vector<Key> keys;
  int highlighted;
};

void PrintTo(const BarCase& c, std::ostream* out) {
  *out << c.title;
}

class SubMenuBar : public ::testing::TestWithParam<BarCase> {};

TEST_P(SubMenuBar, MovesWithWrapAndEnterOpensTheHighlightedDialog) {
  const BarCase& c = GetParam();
  DialogDriver d({{"Adler"}});
  d.OpenMenuItem(MenuItem::kDeleteOrChange);
  for (const Key key : c.keys) d.Press(key);
  d.Press(keys::kEnter).Run();

  // Each bar key adds one wait after the submenu's own, so this is the screen that waits for
  // Enter.
  const Screen& beforeEnter = d.Waits().at(MenuIndex(MenuItem::kDeleteOrChange) + c.keys.size());
  // Item 1's bar lies on row 12 and item 2's on row 14; columns 33 and 51 test both ends of the
  // bar.
  const int highlightedRow = c.highlighted == 1 ? 12 : 14;
  const int plainRow = c.highlighted == 1 ? 14 : 12;
  EXPECT_EQ(beforeEnter.At(33, highlightedRow).attribute, 0x70);
  EXPECT_EQ(beforeEnter.At(51, highlightedRow).attribute, 0x70);
  EXPECT_EQ(beforeEnter.At(33, plainRow).attribute, 0x07);
  EXPECT_EQ(beforeEnter.At(51, plainRow).attribute, 0x07);
  // Both item texts stay the same whichever item is highlighted; only the colours move.
  EXPECT_EQ(WindowText(beforeEnter, kDialogArea, 9), FramedRow(12, "│ Löschen der Adressen │"));
  EXPECT_EQ(WindowText(beforeEnter, kDialogArea, 11), FramedRow(12, "│ Ändern der Adressen  │"));

  const Screen& opened = d.After();
  // The title edge shows which dialog Enter opened: deletion for item 1, change for item 2.
  EXPECT_EQ(WindowText(opened, kDialogArea, 1), c.highlighted == 1
                                                    ? TitledEdge(13, "< Adressentfernung >")
                                                    : TitledEdge(14, "<Adressenänderung>═══"));
}

using keys::Char;

// In CapitalsBothWays, P moves to item 2, H moves back to 1, and the second H wraps to 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubMenuBar,
    ::testing::Values(BarCase{"EnterAtOnce", {}, 1}, BarCase{"UpWrapsToTheLast", {keys::kUp}, 2},
                      BarCase{"UpTwice", {keys::kUp, keys::kUp}, 1},
                      BarCase{"Down", {keys::kDown}, 2},
                      BarCase{"DownWrapsToTheFirst", {keys::kDown, keys::kDown}, 1},
                      BarCase{"CapitalHMovesUp", {Char('H')}, 2},
                      BarCase{"CapitalPMovesDown", {Char('P')}, 2},
                      BarCase{"CapitalsBothWays", {Char('P'), Char('H'), Char('H')}, 2},
                      BarCase{"OtherKeysChangeNothing",
                              {Char('x'), Char('h'), Char('p'), keys::kLeft, keys::kEscape},
                              1}),
    [](const ::testing::TestParamInfo<BarCase>& info) { return info.param.title; });

}  // namespace
}  // namespace krt::testing
