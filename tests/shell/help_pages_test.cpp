// The help pages on screen: every page of every item as the user reads it (a picture file per
// page), the way back to the menu, and what the second code of a cursor or function key does.
#include "shell/help_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/screen_picture.h"
#include "support/test_program.h"

namespace krt {
namespace {

using testing::FirstDifference;
using testing::LooksLike;
using testing::SameCells;
using testing::TestProgram;

struct HelpCase {
  MenuItem item;
  int pageCount;
};

void PrintTo(const HelpCase& help, std::ostream* out) {
  *out << "item " << MenuIndex(help.item);
}

// Each page's picture: shell/screens/help_item<bar index>_page<page>.screen.
std::string PictureOf(MenuItem item, int page) {
  return "shell/screens/help_item" + std::to_string(MenuIndex(item)) + "_page" +
         std::to_string(page) + ".screen";
}

// Starts a program, runs the menu with the keys until they run out, and gives every screen
// shown while the program waited for a key, the last one after the keys ran out.
std::vector<Screen> RunMenu(TestProgram& test, const std::vector<Key>& keys) {
  std::vector<Screen> screens;
  test.console.OnWait([&screens](const Screen& screen) { screens.push_back(screen); });
  test.StartUp();
  for (const Key key : keys) test.console.Press(key);
  EXPECT_FALSE(test.RunMenuUntilKeysRunOut());
  return screens;
}

// The Downs that move the bar from the first item to `item`.
std::vector<Key> DownsTo(MenuItem item) {
  return std::vector<Key>(static_cast<std::size_t>(MenuIndex(item) - 1), keys::kDown);
}

std::vector<Key> Joined(std::vector<Key> first, const std::vector<Key>& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

void ExpectLooksSame(const Screen& actual, const Screen& expected, std::string_view what) {
  EXPECT_TRUE(SameCells(actual, expected))
      << what << ": first cell that differs " << FirstDifference(actual, expected);
}

class EveryItemTest : public ::testing::TestWithParam<HelpCase> {};

TEST_P(EveryItemTest, ShowsEachPageAsItsPictureAndReturnsToTheSameMenu) {
  const HelpCase& help = GetParam();
  const std::size_t before = static_cast<std::size_t>(MenuIndex(help.item) - 1);
  const std::vector<Key> pageKeys(static_cast<std::size_t>(help.pageCount), keys::kEnter);
  TestProgram test;
  const std::vector<Screen> screens =
      RunMenu(test, Joined(Joined(DownsTo(help.item), {keys::kF1}), pageKeys));

  ASSERT_EQ(screens.size(), before + static_cast<std::size_t>(help.pageCount) + 2)
      << "the menu's waits, one per page, and the menu again";
  for (int page = 1; page <= help.pageCount; ++page) {
    EXPECT_TRUE(
        LooksLike(screens[before + static_cast<std::size_t>(page)], PictureOf(help.item, page)));
  }
  ExpectLooksSame(screens.back(), screens[before], "the menu after the help");
  EXPECT_EQ(test.program.rememberedItem, help.item);
}

INSTANTIATE_TEST_SUITE_P(
    HelpPages, EveryItemTest,
    ::testing::Values(HelpCase{MenuItem::kLoad, 2}, HelpCase{MenuItem::kEntry, 2},
                      HelpCase{MenuItem::kSearch, 2}, HelpCase{MenuItem::kDeleteOrChange, 2},
                      HelpCase{MenuItem::kPrint, 1}, HelpCase{MenuItem::kSave, 1},
                      HelpCase{MenuItem::kQuit, 1}),
    [](const ::testing::TestParamInfo<HelpCase>& info) {
      return "Item" + std::to_string(MenuIndex(info.param.item));
    });

// A cursor or function key gives two codes: its 0 ends the page, its key code ends the next
// page or, after the last page, acts in the menu.
TEST(HelpPagesTest, AKeyWithTwoCodesOnTheFirstOfTwoPagesEndsBothPagesAndLeavesTheBar) {
  for (const Key key : {keys::kDown, keys::kF1}) {
    SCOPED_TRACE("key code " + std::to_string(key.code));
    TestProgram test;
    const std::vector<Screen> screens = RunMenu(test, {keys::kF1, key});
    ASSERT_EQ(screens.size(), 3u) << "the second page must end without a key of its own";
    ExpectLooksSame(screens[2], screens[0], "the menu after the help");
    EXPECT_EQ(test.program.rememberedItem, MenuItem::kLoad);
  }
}

// The bar ends where one more Down from the item puts it: the next item, or the first after the
// last.
TEST(HelpPagesTest, DownOnTheLastPageMovesTheBarDown) {
  struct Case {
    MenuItem item;
    std::vector<Key> pageKeys;
  };
  const Case cases[] = {
      {MenuItem::kLoad, {keys::kEnter, keys::kDown}},
      {MenuItem::kPrint, {keys::kDown}},
      {MenuItem::kQuit, {keys::kDown}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("item " + std::to_string(MenuIndex(c.item)));
    TestProgram test;
    const std::vector<Screen> screens =
        RunMenu(test, Joined(Joined(DownsTo(c.item), {keys::kF1}), c.pageKeys));
    TestProgram reference;
    const std::vector<Screen> referenceScreens =
        RunMenu(reference, Joined(DownsTo(c.item), {keys::kDown}));

    ExpectLooksSame(screens.back(), referenceScreens.back(), "the menu after the help");
  }
}

TEST(HelpPagesTest, F1OnTheLastPageOpensTheHelpAgain) {
  TestProgram test;
  const std::vector<Screen> screens =
      RunMenu(test, Joined(DownsTo(MenuItem::kSave), {keys::kF1, keys::kF1, keys::kEnter}));
  ASSERT_EQ(screens.size(), 9u);
  EXPECT_TRUE(LooksLike(screens[6], PictureOf(MenuItem::kSave, 1)));
  ExpectLooksSame(screens[7], screens[6], "the same page again");
  ExpectLooksSame(screens[8], screens[5], "then the menu as before");
  EXPECT_EQ(test.program.rememberedItem, MenuItem::kSave);
}

TEST(HelpPagesTest, SemicolonOpensTheHelpLikeF1) {
  TestProgram test;
  const std::vector<Screen> screens =
      RunMenu(test, {keys::kDown, keys::Char(';'), keys::kEnter, keys::Char('x')});
  ASSERT_EQ(screens.size(), 5u);
  EXPECT_TRUE(LooksLike(screens[2], PictureOf(MenuItem::kEntry, 1)));
  EXPECT_TRUE(LooksLike(screens[3], PictureOf(MenuItem::kEntry, 2))) << "second page after one key";
  ExpectLooksSame(screens[4], screens[1], "the menu after the help");
}

}  // namespace
}  // namespace krt
