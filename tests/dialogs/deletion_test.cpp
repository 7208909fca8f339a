// The deletion through scripted keys: all at once, by browsing and by name, what each run
// shows, what it leaves, and the screen it returns to.
#include <gtest/gtest.h>

#include <functional>

#include "support/dialog_driver.h"
#include "support/screen_picture.h"
#include "text/cp437.h"

namespace krt::testing {
namespace {

using keys::Char;

struct DeletionCase {
  const char* title;
  std::vector<AddressTexts> addresses;
  std::function<void(DialogDriver&)> answers;  // after Enter on "Löschen der Adressen"
  std::vector<ShownAddress> shown;
  // These are 1-based positions in addresses, in order, of the entries expected to remain.
  std::vector<int> keptPositions;
};

void PrintTo(const DeletionCase& c, std::ostream* out) {
  *out << c.title;
}

class Deletion : public ::testing::TestWithParam<DeletionCase> {};

TEST_P(Deletion, RemovesTheAddressesAnsweredWithJ) {
  const DeletionCase& c = GetParam();
  DialogDriver d(c.addresses);
  // Enter with the bar still on the first item opens the deletion.
  d.OpenMenuItem(MenuItem::kDeleteOrChange).Press(keys::kEnter);
  c.answers(d);
  d.Run();

  EXPECT_EQ(d.ShownAddresses(kDialogArea), c.shown);
  std::vector<std::vector<std::string>> kept;
  // position - 1 turns the 1-based position into a vector index.
  for (const int position : c.keptPositions) kept.push_back(TextsOf(c.addresses[position - 1]));
  EXPECT_EQ(HeldAddresses(d.Test()), kept);
  const std::string count = std::to_string(c.keptPositions.size());
  // Row 4, columns 50 to 65, shows the record count after the deletion.
  EXPECT_EQ(TrimRight(RowText(d.After(), 4, 50, 65)), "Einträge : " + count);
  // The returned screen must match the main screen built for that count and this menu item.
  EXPECT_EQ(FirstDifference(d.After(),
                            MainScreenWith(int(c.keptPositions.size()), MenuItem::kDeleteOrChange)),
            "");
}

const std::vector<AddressTexts> kThree = {
    {"Adler", "Anna", "Amselweg 1", "11111 Aue", "0111"},
    {"Berg", "Bernd", "Birkenweg 2", "22222 Bad", "0222"},
    {"Claus", "Clara", "Chausseestr. 3", "33333 Calw", "0333"}};
const std::vector<AddressTexts> kFive = {
    {"Eins", "a"}, {"Zwei", "b"}, {"Drei", "c"}, {"Vier", "d"}, {"Fuenf", "e"}};
// The two matches for Kurz are separated by an address that does not match.
const std::vector<AddressTexts> kKurzAtTwoAndFour = {
    {"Alt", "eins"}, {"Kurz", "zwei"}, {"Berg", "drei"}, {"Kurz", "vier"}, {"Dorn", "fuenf"}};
// The two matches for Kurz are next to each other, so deleting the first must not skip the second.
const std::vector<AddressTexts> kKurzAtOneAndTwo = {{"Kurz", "eins"}, {"Kurz", "zwei"}, {"Alt"}};

// The keys are copied into a vector because an initializer_list's array ends with the call's
// full-expression, while the lambda runs later.
auto Keys(std::initializer_list<Key> keys) {
  std::vector<Key> list(keys);
  return [list](DialogDriver& d) {
    for (const Key key : list) d.Press(key);
  };
}

// The first n declines deleting all and the second declines browsing. Then the name is typed,
// followed by one answer for each match.
auto ByName(std::string name, std::initializer_list<Key> answers) {
  std::vector<Key> list(answers);
  return [name, list](DialogDriver& d) {
    d.Press({Char('n'), Char('n')}).TypeLine(name);
    for (const Key key : list) d.Press(key);
  };
}

// BrowsingTwoInARow: n, j starts browsing; n keeps Eins; j, j drop Zwei and Drei; n, n keep Vier
// and Fuenf, leaving {1, 4, 5}. In OnlyLowercaseAnswers, Adler is listed five times, once for each
// of J, N, y, Enter and n met while it is shown.
INSTANTIATE_TEST_SUITE_P(
    Cases, Deletion,
    ::testing::Values(
        DeletionCase{"AllAtOnce", kThree, Keys({Char('j')}), {}, {}},
        DeletionCase{"BrowsingJNJ",
                     kThree,
                     Keys({Char('n'), Char('j'), Char('j'), Char('n'), Char('j')}),
                     {{1, "Adler"}, {2, "Berg"}, {3, "Claus"}},
                     {2}},
        DeletionCase{
            "BrowsingTwoInARow",
            kFive,
            Keys({Char('n'), Char('j'), Char('n'), Char('j'), Char('j'), Char('n'), Char('n')}),
            {{1, "Eins"}, {2, "Zwei"}, {3, "Drei"}, {4, "Vier"}, {5, "Fuenf"}},
            {1, 4, 5}},
        DeletionCase{"BrowsingEvery",
                     kThree,
                     Keys({Char('n'), Char('j'), Char('j'), Char('j'), Char('j')}),
                     {{1, "Adler"}, {2, "Berg"}, {3, "Claus"}},
                     {}},
        DeletionCase{"OnlyLowercaseAnswers",
                     {{"Adler"}},
                     Keys({Char('N'), Char('n'), Char('J'), Char('j'), Char('J'), Char('N'),
                           Char('y'), keys::kEnter, Char('n')}),
                     {{1, "Adler"}, {1, "Adler"}, {1, "Adler"}, {1, "Adler"}, {1, "Adler"}},
                     {1}},
        DeletionCase{"ByNameTwoAndFour",
                     kKurzAtTwoAndFour,
                     ByName("Kurz", {Char('j'), Char('j')}),
                     {{2, "Kurz"}, {4, "Kurz"}},
                     {1, 3, 5}},
        DeletionCase{"ByNameOneAndTwo",
                     kKurzAtOneAndTwo,
                     ByName("Kurz", {Char('j'), Char('j')}),
                     {{1, "Kurz"}, {2, "Kurz"}},
                     {3}},
        DeletionCase{"ByNameKeepsThoseAnsweredN",
                     kKurzAtTwoAndFour,
                     ByName("Kurz", {Char('n'), Char('j')}),
                     {{2, "Kurz"}, {4, "Kurz"}},
                     {1, 2, 3, 5}},
        DeletionCase{"ByNameNobodyHas",
                     kKurzAtTwoAndFour,
                     ByName("Zorn", {Char('x')}),
                     {},
                     {1, 2, 3, 4, 5}}),
    [](const ::testing::TestParamInfo<DeletionCase>& info) { return info.param.title; });

TEST(DeletionScreens, QuestionsAndNamePromptInTheDialogArea) {
  DialogDriver d(kKurzAtTwoAndFour);
  d.OpenMenuItem(MenuItem::kDeleteOrChange).Press(keys::kEnter);
  d.Press({Char('n'), Char('n')}).TypeLine("Kurz").Press({Char('n'), Char('n')}).Run();
  const std::vector<Screen>& waits = d.Waits();
  // + 1 is the Enter that opens the deletion.
  const std::size_t first = MenuIndex(MenuItem::kDeleteOrChange) + 1;  // the first question

  const Screen& firstQuestion = waits[first];
  EXPECT_EQ(WindowText(firstQuestion, kDialogArea, 1), TitledEdge(13, "< Adressentfernung >"));
  EXPECT_EQ(WindowText(firstQuestion, kDialogArea, 3),
            FramedRow(3, "Wollen Sie alle Adressen löschen <J/N>?"));
  for (int row = 7; row <= 13; ++row) {
    EXPECT_EQ(WindowText(firstQuestion, kDialogArea, row), FramedRow(2, "")) << "row " << row;
  }

  const Screen& secondQuestion = waits[first + 1];
  EXPECT_EQ(WindowText(secondQuestion, kDialogArea, 3),
            FramedRow(3, "Sollen alle Adressen gezeigt werden, so daß"));
  EXPECT_EQ(WindowText(secondQuestion, kDialogArea, 5),
            FramedRow(3, "man die Adressen, die gelöscht werden"));
  EXPECT_EQ(WindowText(secondQuestion, kDialogArea, 7),
            FramedRow(3, "sollen, auswählen kann <J/N>? "));

  // The second n leads to the name prompt.
  EXPECT_TRUE(LooksLike(waits[first + 2], "dialogs/screens/deletion_name_prompt.screen"));

  // The name prompt is at first + 2, and the four letters of "Kurz" plus Enter add 5 more.
  const Screen& shown = waits[first + 7];  // after the four letters and Enter
  EXPECT_EQ(WindowText(shown, kDialogArea, 4), FramedRow(3, "Satznummer : 2"));
  for (const int row : {3, 5, 6}) {
    EXPECT_EQ(WindowText(shown, kDialogArea, row), FramedRow(2, "")) << "row " << row;
  }
  EXPECT_EQ(WindowText(shown, kDialogArea, 18), FramedRow(3, "Diesen Eintrag löschen <J/N>?"));
  EXPECT_FALSE(shown.CursorVisible());
}

// The message ends in fourteen blanks: with a two-letter name they reach exactly the frame's
// right edge, so the edge there is blanked and the row below keeps its own.
TEST(DeletionScreens, NotFoundMessageEndsInFourteenBlanks) {
  DialogDriver d(kThree);
  d.OpenMenuItem(MenuItem::kDeleteOrChange).Press(keys::kEnter);
  d.Press({Char('n'), Char('n')}).TypeLine("Xy").Press(keys::kDown).Run();
  // Down is the last key and answers the message, so the message is the second-to-last wait.
  const Screen& message = d.Waits().at(d.Waits().size() - 2);
  EXPECT_EQ(RowText(message, 6, 20, 65), "║ Den Eintrag Xy nicht gefunden." + std::string(14, ' '));
  EXPECT_EQ(RowText(message, 7, 20, 20), "║");
  EXPECT_EQ(WindowText(message, kDialogArea, 5), FramedRow(2, ""));
  EXPECT_EQ(WindowText(message, kDialogArea, 6), FramedRow(2, ""));
  EXPECT_EQ(WindowText(message, kDialogArea, 18), FramedRow(3, "Bitte Taste drücken..."));
  // The not-found path deletes nothing: all three records remain.
  EXPECT_EQ(d.GetProgram().table.RecordCount(), 3);
}

}  // namespace
}  // namespace krt::testing
