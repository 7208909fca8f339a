// The change through scripted keys: browsing and by name, the change screen with its
// lowercase keys, what each run shows and changes, and the screen it returns to.
#include <gtest/gtest.h>

#include <functional>

#include "support/dialog_driver.h"
#include "support/screen_picture.h"
#include "text/cp437.h"

namespace krt::testing {
namespace {

using keys::Char;

// Each case loads its addresses, plays its keys in the change dialog and then compares what was
// displayed and what is held afterwards.
struct ChangeCase {
  const char* title;
  std::vector<AddressTexts> addresses;
  std::function<void(DialogDriver&)> answers;  // after Enter on "Ändern der Adressen"
  // Each entry is a position and a surname, one for each address the dialog displayed, in order.
  std::vector<ShownAddress> shown;
  std::vector<AddressTexts> afterwards;
};

void PrintTo(const ChangeCase& c, std::ostream* out) {
  *out << c.title;
}

// Opens "Ändern der Adressen" in the submenu.
void OpenChange(DialogDriver& d) {
  // Down moves the submenu bar from the first item to the second before Enter opens it.
  d.OpenMenuItem(MenuItem::kDeleteOrChange).Press({keys::kDown, keys::kEnter});
}

class Change : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(Change, ReplacesTheChosenTextInPlace) {
  const ChangeCase& c = GetParam();
  DialogDriver d(c.addresses);
  OpenChange(d);
  c.answers(d);
  d.Run();

  EXPECT_EQ(d.ShownAddresses(kDialogInside), c.shown);
  std::vector<std::vector<std::string>> expected;
  // TextsOf turns each expected AddressTexts into strings, so it can be compared with what
  // HeldAddresses reports.
  for (const AddressTexts& a : c.afterwards) expected.push_back(TextsOf(a));
  EXPECT_EQ(HeldAddresses(d.Test()), expected);
  // An empty result means that no cell differs between the screen before and the screen after the
  // dialog.
  EXPECT_EQ(FirstDifference(d.Before(), d.After()), "");
  EXPECT_FALSE(d.After().CursorVisible());
}

// As the cases show, the keys n, v, s, p and t at the change screen edit these five texts in turn.
const std::vector<AddressTexts> kTwo = {{"Adler", "Anna", "Amselweg 1", "11111 Aue", "0111"},
                                        {"Berg", "Bernd", "Birkenweg 2", "22222 Bad", "0222"}};
// Two addresses share the surname Kurz, with a different one between them.
const std::vector<AddressTexts> kKurzAtOneAndThree = {
    {"Kurz", "eins"}, {"Alt", "zwei"}, {"Kurz", "drei"}};

// Returns the script unchanged as a std::function, so every case's lambda reaches the answers
// field already in that type.
auto Script(std::function<void(DialogDriver&)> script) {
  return script;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Change,
    ::testing::Values(
        ChangeCase{"BrowsingEnterAloneEmptiesThePhone",
                   kTwo,
                   Script([](DialogDriver& d) {
                     // j answers the browsing question and j chooses to change Adler. t picks the
                     // fifth text, Enter with nothing typed stores an empty phone, and n leaves
                     // Berg alone.
                     d.Press({Char('j'), Char('j'), Char('t'), keys::kEnter, Char('n')});
                   }),
                   {{1, "Adler"}, {2, "Berg"}},
                   {{"Adler", "Anna", "Amselweg 1", "11111 Aue", ""}, kTwo[1]}},
        ChangeCase{"CapitalsAndOtherKeysChooseNothing",
                   kTwo,
                   Script([](DialogDriver& d) {
                     // Capital letters, Enter, Escape and Down pick no text; only the lowercase v
                     // picks the second text.
                     d.Press({Char('j'), Char('j'), Char('N'), Char('V'), Char('S'), Char('P'),
                              Char('T'), keys::kEnter, keys::kEscape, keys::kDown, Char('v')});
                     d.TypeLine("Eva").Press(Char('n'));
                   }),
                   {{1, "Adler"}, {2, "Berg"}},
                   {{"Adler", "Eva", "Amselweg 1", "11111 Aue", "0111"}, kTwo[1]}},
        ChangeCase{
            "BrowsingSecondOnlyCutsToThirty",
            kTwo,
            Script([](DialogDriver& d) {
              // n skips Adler, j changes Berg and s picks the street. The 35-character line is
              // stored as its first 30 characters.
              d.Press({Char('j'), Char('n'), Char('j'), Char('s')});
              d.TypeLine("Neuer Weg mit langem Namen 12345678");
            }),
            {{1, "Adler"}, {2, "Berg"}},
            {kTwo[0], {"Berg", "Bernd", "Neuer Weg mit langem Namen 123", "22222 Bad", "0222"}}},
        ChangeCase{"ByNameEachKey",
                   {{"Kurz", "a", "b", "c", "d"}, {"Kurz", "a", "b", "c", "d"}},
                   Script([](DialogDriver& d) {
                     // n at the browsing question asks for a name instead.
                     d.Press(Char('n')).TypeLine("Kurz");
                     // For the first Kurz, p picks the fourth text.
                     d.Press({Char('j'), Char('p')}).TypeLine("99999 Neustadt");
                     d.Press({Char('j'), Char('n')}).TypeLine("Lang");
                   }),
                   {{1, "Kurz"}, {2, "Kurz"}},
                   {{"Kurz", "a", "b", "99999 Neustadt", "d"}, {"Lang", "a", "b", "c", "d"}}},
        // A faulty run that looked at the changed address again would show it a second time.
        ChangeCase{"ByNameChangedSurnameIsNotTestedAgain",
                   kKurzAtOneAndThree,
                   Script([](DialogDriver& d) {
                     d.Press(Char('n')).TypeLine("Kurz");
                     d.Press({Char('j'), Char('n')}).TypeLine("Kurz");
                     d.Press({Char('j'), Char('n')}).TypeLine("Lang");
                   }),
                   {{1, "Kurz"}, {3, "Kurz"}},
                   {{"Kurz", "eins"}, {"Alt", "zwei"}, {"Lang", "drei"}}},
        ChangeCase{
            "ByNameNobodyHas",
            kTwo,
            Script([](DialogDriver& d) { d.Press(Char('n')).TypeLine("Zorn").Press(Char('x')); }),
            {},
            kTwo}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return info.param.title; });

TEST(ChangeScreens, TitleQuestionAndTheChangeScreen) {
  DialogDriver d(kTwo);
  OpenChange(d);
  // The keys are: j to browse, j to change Adler, P which is ignored, p to pick the fourth text,
  // the typed line, then n to leave Berg.
  d.Press({Char('j'), Char('j'), Char('P'), Char('p')}).TypeLine("12345 Ort").Press(Char('n'));
  d.Run();
  const std::vector<Screen>& waits = d.Waits();
  // The submenu's own wait is at MenuIndex; Down and Enter each add one more wait, which brings
  // the question screen.
  const std::size_t question = MenuIndex(MenuItem::kDeleteOrChange) + 2;

  EXPECT_EQ(WindowText(waits[question], kDialogArea, 1), TitledEdge(14, "<Adressenänderung>═══"));
  EXPECT_EQ(WindowText(waits[question], kDialogArea, 3),
            FramedRow(3, "Sollen alle Adressen gezeigt werden, so daß"));
  EXPECT_EQ(WindowText(waits[question], kDialogArea, 5),
            FramedRow(3, "man die Adressen, die geändert werden"));
  EXPECT_EQ(WindowText(waits[question], kDialogArea, 7),
            FramedRow(3, "sollen, auswählen kann <J/N>? "));
  for (const int row : {9, 11, 13}) {
    EXPECT_EQ(WindowText(waits[question], kDialogArea, row), FramedRow(2, "")) << "row " << row;
  }

  // The first j shows address 1.
  const Screen& shown = waits[question + 1];
  EXPECT_EQ(WindowText(shown, kDialogInside, 3), "");
  EXPECT_EQ(WindowText(shown, kDialogInside, 4), "  Satznummer : 1");
  EXPECT_EQ(WindowText(shown, kDialogInside, 11), "  Strasse : Amselweg 1");
  EXPECT_EQ(WindowText(shown, kDialogInside, 18), "  Diesen Eintrag ändern <J/N>?");

  // The second j opens the change screen.
  EXPECT_TRUE(LooksLike(waits[question + 2], "dialogs/screens/change_edit.screen"));
  // The capital P still costs a wait, but the prompt row stays empty.
  EXPECT_EQ(WindowText(waits[question + 3], kDialogInside, 8), "");  // P chose nothing

  const Screen& typing = waits[question + 4];
  EXPECT_EQ(WindowText(typing, kDialogInside, 8), "    Bitte schreiben Sie da neue Daten...");
  EXPECT_EQ(WindowText(typing, kDialogInside, 13), "         PLZ/Ort:");
  EXPECT_EQ(WindowText(typing, kDialogInside, 12), "         Strasse: Amselweg 1");
  EXPECT_TRUE(typing.CursorVisible());
  EXPECT_EQ(typing.CursorColumn(), 39);
  EXPECT_EQ(typing.CursorRow(), 17);

  // Back from the change screen, the window is cleared and the next address shown.
  const Screen& next = waits[question + 4 + 10];
  // The nine characters of "12345 Ort" and Enter each cost one wait after the typing screen, hence
  // + 10.
  EXPECT_EQ(WindowText(next, kDialogInside, 4), "  Satznummer : 2");
  EXPECT_EQ(WindowText(next, kDialogInside, 3), "");
  EXPECT_EQ(WindowText(next, kDialogInside, 8), "");
  EXPECT_FALSE(next.CursorVisible());
}

TEST(ChangeScreens, ByNameClearsEveryPositionThenShowsTheNotFoundMessage) {
  DialogDriver d(kTwo);
  OpenChange(d);
  d.Press(Char('n')).TypeLine("Zorn").Press(Char('x')).Run();
  // + 3 covers Down, Enter and n, which reach the name prompt.
  const Screen& prompt = d.Waits()[MenuIndex(MenuItem::kDeleteOrChange) + 3];
  EXPECT_EQ(WindowText(prompt, kDialogInside, 3), "  Geben Sie den zu ändernden Namen ein :");
  // The name field is drawn as four blanks followed by 25 dashes.
  EXPECT_EQ(WindowText(prompt, kDialogInside, 6), "    " + std::string(25, '-'));
  EXPECT_EQ(WindowText(prompt, kDialogArea, 1), TitledEdge(14, "<Adressenänderung>═══"));
  EXPECT_TRUE(prompt.CursorVisible());
  EXPECT_EQ(prompt.CursorColumn(), 26);
  EXPECT_EQ(prompt.CursorRow(), 9);

  // x is the last key and answers the message, so the message is the second-to-last wait.
  const Screen& message = d.Waits().at(d.Waits().size() - 2);
  // Every inside row except rows 3 and 18 must be empty.
  for (int row = 1; row <= 18; ++row) {
    std::string expected;
    if (row == 3) expected = "  Den Eintrag Zorn nicht gefunden.";
    if (row == 18) expected = "  Bitte Taste drücken...";
    EXPECT_EQ(WindowText(message, kDialogInside, row), expected) << "row " << row;
  }
  EXPECT_FALSE(message.CursorVisible());
}

}  // namespace
}  // namespace krt::testing
