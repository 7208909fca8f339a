// The search through scripted keys: the pages of a show-all run, the screens of a name run,
// the not-found message, and the refusal without addresses.
#include <gtest/gtest.h>

#include "support/dialog_driver.h"
#include "support/screen_picture.h"
#include "text/cp437.h"

namespace krt::testing {
namespace {

TEST(SearchShowAll, PagesThroughEveryAddressNumberedByPosition) {
  DialogDriver d({{"Adler", "Anna", "Amselweg 1", "11111 Aue", "0111"},
                  {"Berg", "Bernd", "Birkenweg 2", "22222 Bad", "0222"},
                  {"Claus", "Clara", "Chausseestr. 3", "33333 Calw", "0333"}});
  d.OpenMenuItem(MenuItem::kSearch);
  d.Press({keys::Char('j'), keys::kEnter, keys::Char('x'), keys::kEscape}).Run();

  EXPECT_EQ(d.ShownAddresses(kDialogArea),
            (std::vector<ShownAddress>{{1, "Adler"}, {2, "Berg"}, {3, "Claus"}}));
  EXPECT_TRUE(
      LooksLike(d.Waits()[MenuIndex(MenuItem::kSearch)], "dialogs/screens/search_question.screen"));
  EXPECT_TRUE(LooksLike(d.Waits()[MenuIndex(MenuItem::kSearch) + 2],
                        "dialogs/screens/search_address.screen"));
  EXPECT_EQ(FirstDifference(d.Before(), d.After()), "");
  EXPECT_EQ(d.GetProgram().rememberedItem, MenuItem::kSearch);
}

// The values are cleared 22 characters wide, so the end of a longer value stays on the next
// page where the next value is shorter.
TEST(SearchShowAll, ClearsExactlyTwentyTwoCharactersOfEachValue) {
  DialogDriver d({{"Adler", "", "Hauptstrasse 1234567890 abcdef"}, {"Berg", "", "Ring"}});
  d.OpenMenuItem(MenuItem::kSearch).Press({keys::Char('j'), keys::kEnter, keys::kEnter}).Run();
  const Screen& second = d.Waits()[MenuIndex(MenuItem::kSearch) + 2];
  EXPECT_EQ(WindowText(second, kDialogArea, 11),
            FramedRow(3, "Strasse : Ring" + std::string(18, ' ') + "0 abcdef"));
}

struct NameRunCase {
  const char* title;
  std::vector<AddressTexts> addresses;
  const char* typed;
  std::vector<ShownAddress> shown;
};

void PrintTo(const NameRunCase& c, std::ostream* out) {
  *out << c.title;
}

class SearchByName : public ::testing::TestWithParam<NameRunCase> {};

TEST_P(SearchByName, ShowsExactlyTheAddressesWhoseSurnameEqualsTheTypedName) {
  const NameRunCase& c = GetParam();
  DialogDriver d(c.addresses);
  d.OpenMenuItem(MenuItem::kSearch).Press({keys::Char('n')}).TypeLine(c.typed);
  for (std::size_t i = 0; i < c.shown.size(); ++i) d.Press({keys::kEnter});
  if (c.shown.empty()) d.Press({keys::kEnter});
  d.Run();

  EXPECT_EQ(d.ShownAddresses(kDialogArea), c.shown);
  const std::string messageStart = " Den Eintrag " + std::string(c.typed) + " nicht gefunden.";
  bool messageShown = false;
  for (const Screen& screen : d.Waits()) {
    if (WindowText(screen, kDialogArea, 3, 2).starts_with(messageStart)) messageShown = true;
  }
  EXPECT_EQ(messageShown, c.shown.empty());
  EXPECT_EQ(FirstDifference(d.Before(), d.After()), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchByName,
    ::testing::Values(
        NameRunCase{
            "TwoOfThree", {{"Meier"}, {"Huber"}, {"Meier"}}, "Meier", {{1, "Meier"}, {3, "Meier"}}},
        NameRunCase{"CaseCounts", {{"Meier"}, {"MEIER"}}, "meier", {}},
        NameRunCase{
            "TrailingBlankCounts", {{"Meier "}, {"Meier"}, {"Meierhof"}}, "Meier", {{2, "Meier"}}},
        NameRunCase{"TypedTrailingBlank", {{"Meier "}, {"Meier"}}, "Meier ", {{1, "Meier"}}},
        NameRunCase{
            "EmptyNameFindsEmptySurnames", {{""}, {"Huber"}, {""}, {" "}}, "", {{1, ""}, {3, ""}}},
        NameRunCase{"Umlauts", {{"Müller"}, {"Muller"}}, "Müller", {{1, "Müller"}}}),
    [](const ::testing::TestParamInfo<NameRunCase>& info) { return info.param.title; });

// The message stands at (2,3) and ends in nine blanks: with a seven-letter name they reach
// exactly the frame's right edge, so the edge there is blanked and the row below keeps its own.
TEST(SearchNotFound, MessageEndsInNineBlanks) {
  DialogDriver d({{"Meier"}, {"Huber"}});
  d.OpenMenuItem(MenuItem::kSearch).Press({keys::Char('n')}).TypeLine("Schmidt");
  d.Press({keys::Char('q')}).Run();
  EXPECT_TRUE(
      LooksLike(d.Waits().at(d.Waits().size() - 2), "dialogs/screens/search_not_found.screen"));
  EXPECT_EQ(FirstDifference(d.Before(), d.After()), "");
}

// A page prompt reads one key code: a cursor key's 0 turns the page, and its key code is what
// the next read gets, without a wait. On a page before the last that turns the next page too;
// on the last page the main menu gets the code and moves its bar.
TEST(SearchShowAll, CursorKeyAtAPagePromptLeavesItsCodeForTheNextRead) {
  const std::vector<AddressTexts> three = {{"Adler"}, {"Berg"}, {"Claus"}};
  DialogDriver early(three);
  early.OpenMenuItem(MenuItem::kSearch).Press({keys::Char('j'), keys::kDown, keys::kEnter}).Run();
  EXPECT_EQ(early.ShownAddresses(kDialogArea),
            (std::vector<ShownAddress>{{1, "Adler"}, {3, "Claus"}}));
  EXPECT_EQ(FirstDifference(early.Before(), early.After()), "");

  DialogDriver last(three);
  last.OpenMenuItem(MenuItem::kSearch);
  last.Press({keys::Char('j'), keys::kEnter, keys::kEnter, keys::kDown}).Run();
  EXPECT_EQ(last.ShownAddresses(kDialogArea).size(), 3u);
  EXPECT_EQ(FirstDifference(last.After(),
                            MainScreenWith(3, MenuItemAt(MenuIndex(MenuItem::kSearch) + 1))),
            "");
}

}  // namespace
}  // namespace krt::testing
