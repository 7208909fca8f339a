// The help pages on screen: every page of every item as the user reads it, the frame around
// them, the way back to the menu, and what the second code of a cursor or function key does.
#include "shell/help_pages.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "support/screen_picture.h"
#include "support/test_program.h"

namespace krt {
namespace {

using testing::FirstDifference;
using testing::RowText;
using testing::SameCells;
using testing::TestProgram;

// Rows 2 to 16 of the page window (22,7)-(63,22), as the user reads them.
using PageRows = std::array<std::string_view, 15>;

struct HelpCase {
  int item;
  int titleColumn;  // of the item text, in the window (21,5)-(64,23)
  std::string_view title;
  std::vector<PageRows> pages;
};

void PrintTo(const HelpCase& help, std::ostream* out) {
  *out << "item " << help.item;
}

const std::vector<HelpCase>& HelpCases() {
  // clang-format off
  static const std::vector<HelpCase> cases = {
      HelpCase{1, 11, "Einlesen alter Adressen", {
          PageRows{
              "Wählen Sie diesen Menüpunkt, so können Sie",
              "alte, gespeicherte Adressen laden, d.h.",
              "Sie können die alten Adressen wieder in",
              "dem Speicher des Computers rufen und be-",
              "liebig bearbeiten.",
              "Zu Beginn werden Sie hier aufgefordert ei-",
              "nen Dateinamen einzugeben. Geben Sie nur",
              "Dateinamen ein, unter denen zuvor Adres-",
              "sen von Ihnen gespeichert wurden. Ob und",
              "welche *.KRT Dateien vorhanden sind, sehen",
              "Sie unterhalb Ihrer Eingabe. Dort befindet",
              R"(sich nämlich ein kleine "Inhaltsangabe")",
              "Ihrer vorhandenen Diskette.",
              "",
              "              <  Return  >",
          },
          PageRows{
              "Sollten Sie einen falschen- oder einen",
              "nicht vorhandenen Dateinamen eingeben,",
              "so erscheint eine entsprechende Meldung.",
              R"(Bitte "hauen" Sie dann nicht auf Ihren)",
              "Tasten herum, denn die Meldung ver-",
              "schwindet nach einigen Sekunden von",
              "allein.",
              "Falls es mal vorkommen sollte, daß Sie",
              "sich in diesem Auswahlmenü verirrt haben,",
              "oder keine Datei laden wollen, weil die",
              "eben eingegebenen Daten noch nicht ge-",
              "sichert worden sind, so kann man mit der",
              "Eingabe eines <*> zurück zum Hauptmenü ge-",
              "langen.",
              "              <  Return  >",
          },
      }},
      HelpCase{2, 6, "Adressen eingeben bzw. hinzufügen", {
          PageRows{
              "Hier können Sie Ihre momentan im Speicher",
              "befindlichen Adressen erweitern. Im Hin-",
              "tergrund des Anzeigefenster befindet sich",
              "die Angabe der Satznummer. Die Satznummer",
              "gibt an, welchen Eintrag Sie gerade bear-",
              "beiten, z.B. Satznummer : 10 ─> 10.Ein-",
              "trag. In demselben Anzeigefenster können",
              "Sie unter der Angabe der Satznummer Ihre",
              "Einträge eingeben. Als Hilfe dazu steht in",
              "jeder Zeile zu Beginn ein Hilfswort.",
              R"(Beginnend mit "Name" über "Vorname",)",
              R"("Strasse","PLZ/Ort" bis hin zu "Telefon".)",
              "",
              "",
              "              <  Return  >",
          },
          PageRows{
              "Nach Ihrer Eingabe wird gefragt, ob die",
              "Eingabe dieser Adresse wiederholt werden",
              R"(soll. Antworten Sie mit "J", wenn Sie et-)",
              "was verkehrt eingegeben haben. Dann werden",
              "die eben eingegebenen Daten sofort ge-",
              "löscht und Sie haben die Möglichkeit die",
              "richtigen Daten hinzuzufügen.",
              "Falls Ihre Eingabe vorher jedoch schon",
              R"(richtig war, so geben Sie "N" ein.)",
              "Nach dieser Prüfroutine werden Sie zuletzt",
              "noch gefragt, ob Sie weitere Einträge ein-",
              "tippen wollen. Wollen Sie das, so geben",
              R"(Sie "J" ein. Andernfalls "N".)",
              "",
              "              <  Return  >",
          },
      }},
      HelpCase{3, 8, "Nach bestimmten Adressen suchen", {
          PageRows{
              R"(Der Menüpunkt "Nach bestimmten Adressen)",
              R"(suchen" hilft Ihnen bei der Suche nach)",
              "bestimmten Einträgen. Sind bei der Anwahl",
              "dieses Menüs keine Adressen vorhanden, so",
              "wird es sofort groß angezeigt. Ist dies",
              "aber nicht der Fall, also es sind Adres-",
              "sen vorhanden, werden Sie gefragt, ob",
              "alle Einträge gezeigt werden sollen. Wenn",
              R"(Sie mit "J" antworten, fängt der Computer)",
              "an, eine Adresse nach der anderen aufzu-",
              "listen. Suchen Sie allerdings nur be-",
              "stimmte Einträge, wäre es besser, die",
              R"(erste Frage mit "N" abzuschicken. Jetzt)",
              "",
              "              <  Return  >",
          },
          PageRows{
              "werden Sie aufgefordert einen Suchnamen",
              "einzugeben. Damit ist gemeint, daß Sie",
              "den Nachnamen der zu suchenden Person",
              "nennen sollen. Haben Sie den Namen einge-",
              "tippt, beenden Sie Ihre Eingabe mit",
              "<Return> und warten die nächste Meldung",
              "ab. Entweder erscheint der gesuchte Ein-",
              "trag in dem Fenster, oder Sie sehen die",
              "Nachricht, daß es einen solchen Eintrag",
              "nicht gibt. An dieser Stelle sollten Sie",
              "es noch einmal versuchen, da Sie sich",
              "verschrieben haben könnten.",
              "",
              "",
              "              <  Return  >",
          },
      }},
      HelpCase{4, 6, "Löschen oder ändern einiger Adressen", {
          PageRows{
              "Bei der Anwahl dieses Menüs erscheint ein",
              "kleines Untermenü, falls sich mindestens",
              "eine Adresse im Speicher befindet. Andern-",
              R"(falls tritt die Meldung "Keine Adressen)",
              R"(vorhanden " auf.)",
              "Sie haben hier die Möglichkeit, Adressen",
              "zu löschen bzw. zu ändern. Begeben Sie",
              R"(in das erste Untermenü "Löschen der)",
              R"(Adressen ", so wird Ihnen die Frage ge-)",
              "stellt, ob Sie alle Adressen löschen",
              "wollen oder nicht. Antworten Sie mit nein,",
              "so können Sie sich alle Adressen anzeigen",
              "lassen, um dann die zu löschenden auszu-",
              "",
              "              <  Return  >",
          },
          PageRows{
              "wählen. Wollen Sie sich allerdings nicht",
              "erst alle Adressen ansehen, so können Sie",
              "zuletzt den Namen des Eintrages eingeben,",
              "der zerstört werden soll.",
              "Begeben Sie sich in das zweite Untermenü",
              R"("Ändern der Adressen", fragt man Sie, ob)",
              "wieder einmal alle Adressen angezeigt",
              "werden sollen, so daß Sie nur auswählen",
              "müssen, um bestimmte Einträge zu ändern.",
              "Kennen Sie auch in diesem Fall genau den",
              "Namen des Eintrages, so geben Sie ihn",
              "einfach ein und ändern ihn wie Sie",
              "möchten.",
              "",
              "              <  Return  >",
          },
      }},
      HelpCase{5, 12, "Adressen ausdrucken", {
          PageRows{
              "In diesem sogenannten Druckmenü können Sie",
              "alle bzw. bestimmte Adressen ausdrucken",
              "lassen. Zuerst müssen Sie die Bezeichnung",
              "für ihren Druckerport auswählen. Im",
              "Normalfall ist dies LPT1. Danach können",
              "Sie das Druckmenü wie das Suchmenü betä-",
              "tigen, d.h. alle Funktionen sind genauso",
              "wie beim Adressensuchen, mit einer Aus-",
              "nahme, daß die ausgewählten Adressen",
              "nicht nur auf dem Bildschirm abgebildet",
              "werden, sondern auch auf einem vor-",
              "handenen Drucker.",
              "",
              "",
              "              <  Return  >",
          },
      }},
      HelpCase{6, 6, "Speichern der vorhandenen Adressen", {
          PageRows{
              "Bevor Sie K.R.T. beenden, sollten Sie hier",
              "ihre Daten sichern. Sie müssen einfach",
              "einen Dateinamen eingeben (ohne die",
              "Endung .KRT) und RETURN drücken. Die",
              "Datei wird in dem Verzeichnis, in dem",
              "sich das Hauptprogramm befindet abgela-",
              "gert. Um die gesicherten Daten wieder zu",
              "bearbeiten, können Sie sie mit dem Menü",
              R"(" Einlesen alter Adressen " in dem)",
              R"(Speicher des Computers "zurückholen".)",
              "Falls Sie sich in diesem Menü verirrt",
              "haben, gehen Sie einfach mit <*> wieder",
              "zurück.",
              "",
              "              <  Retrun  >",
          },
      }},
      HelpCase{7, 13, "K.R.T. abschließen", {
          PageRows{
              "Diesen Menüpunkt sollten Sie wählen, wenn",
              "Sie K.R.T. beenden möchten. Aber beachten",
              "Sie bitte folgendes:",
              "",
              " ACHTUNG!!!!!  ACHTUNG!!!!!  ACHTUNG!!!!!",
              "",
              "Haben Sie Ihre Adressen abgespeichert????",
              "Verlust bei Programmbeendigung...........",
              "",
              " ACHTUNG!!!!!  ACHTUNG!!!!!  ACHTUNG!!!!!",
              "",
              "",
              "",
              "",
              "              <  Return  >",
          },
      }},
  };
  // clang-format on
  return cases;
}

constexpr std::array<int, 8> kMenuColumns = {0, 25, 20, 22, 20, 26, 20, 27};
constexpr std::uint8_t kPlain = 0x07;
constexpr std::uint8_t kHighlight = 0x70;
constexpr std::uint8_t kGreenOnBlack = 0x02;

// The dialog area (20,4)-(65,23), the page window (22,7)-(63,22), in absolute positions.
constexpr Window kArea{20, 4, 65, 23};
constexpr Window kPageWindow{22, 7, 63, 22};

std::size_t Utf8Length(std::string_view text) {
  std::size_t length = 0;
  for (const char byte : text) {
    if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++length;
  }
  return length;
}

std::string Padded(std::string_view text, std::size_t width) {
  return std::string(text) + std::string(width - Utf8Length(text), ' ');
}

std::string Repeated(std::string_view piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

// What the dialog area shows while a page waits for its key, row by row from row 4.
std::vector<std::string> ExpectedArea(const HelpCase& help, const PageRows& rows) {
  std::vector<std::string> area;
  area.push_back("╔" + Repeated("═", 16) + "H I L F E" + Repeated("═", 19) + "╗");
  area.push_back("║" + Padded("", 44) + "║");
  area.push_back(
      "║" + Padded(std::string(help.titleColumn - 1, ' ') + std::string(help.title), 44) + "║");
  area.push_back("║ " + Padded("", 42) + " ║");  // row 1 of the page window stays empty
  for (const std::string_view row : rows) area.push_back("║ " + Padded(row, 42) + " ║");
  area.push_back("╚" + Repeated("═", 44) + "╝");
  return area;
}

void ExpectLooksSame(const Screen& actual, const Screen& expected, std::string_view what) {
  EXPECT_TRUE(SameCells(actual, expected))
      << what << ": first cell that differs " << FirstDifference(actual, expected);
}

bool Inside(const Window& window, int column, int row) {
  return column >= window.left && column <= window.right && row >= window.top &&
         row <= window.bottom;
}

// The item whose menu text stands in black on light grey, or 0.
int HighlightedItem(const Screen& screen) {
  int found = 0;
  for (int item = 1; item <= 7; ++item) {
    if (screen.At(kMenuColumns[item] + 2, 2 * item + 5).attribute == kHighlight) {
      if (found != 0) return -1;
      found = item;
    }
  }
  return found;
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

std::vector<Key> Downs(int count) {
  return std::vector<Key>(count, keys::kDown);
}

std::vector<Key> Joined(std::vector<Key> first, const std::vector<Key>& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

class HelpPagesTest : public ::testing::Test {
 protected:
  std::vector<Screen> Run(const std::vector<Key>& keys) { return RunMenu(test_, keys); }

  TestProgram test_;
};

void ExpectPage(const Screen& page, const Screen& menuBefore, const HelpCase& help,
                const PageRows& rows) {
  const std::vector<std::string> area = ExpectedArea(help, rows);
  for (int row = kArea.top; row <= kArea.bottom; ++row) {
    EXPECT_EQ(RowText(page, row, kArea.left, kArea.right), area[row - kArea.top])
        << "screen row " << row;
  }
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      if (Inside(kArea, column, row)) continue;
      ASSERT_EQ(page.At(column, row), menuBefore.At(column, row))
          << "outside the dialog area at " << column << "," << row;
    }
  }
  for (int column = 37; column <= 45; ++column) {
    EXPECT_EQ(page.At(column, 4).attribute, kGreenOnBlack) << "H I L F E, column " << column;
  }
  const int titleLeft = kArea.left + help.titleColumn;
  for (int column = titleLeft; column < titleLeft + static_cast<int>(Utf8Length(help.title));
       ++column) {
    EXPECT_EQ(page.At(column, 6).attribute, kHighlight) << "item text, column " << column;
  }
  EXPECT_EQ(page.At(titleLeft - 1, 6).attribute, kPlain);
  for (int row = kPageWindow.top; row <= kPageWindow.bottom; ++row) {
    for (int column = kPageWindow.left; column <= kPageWindow.right; ++column) {
      ASSERT_EQ(page.At(column, row).attribute, kPlain) << "page cell " << column << "," << row;
    }
  }
  // Nothing follows the prompt: the cursor waits right after it, on the window's last row.
  EXPECT_EQ(page.CursorColumn(), kPageWindow.left + 26);
  EXPECT_EQ(page.CursorRow(), kPageWindow.bottom);
}

class EveryItemTest : public HelpPagesTest, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(EveryItemTest, ShowsEachPageInTheFrameAndReturnsToTheSameMenu) {
  const HelpCase& help = GetParam();
  const int pageCount = static_cast<int>(help.pages.size());
  const std::vector<Key> pageKeys(help.pages.size(), keys::kEnter);
  const std::vector<Screen> screens =
      Run(Joined(Joined(Downs(help.item - 1), {keys::kF1}), pageKeys));

  ASSERT_EQ(screens.size(), static_cast<std::size_t>(help.item + pageCount + 1));
  const Screen& menuBefore = screens[help.item - 1];
  ASSERT_EQ(HighlightedItem(menuBefore), help.item);
  for (int page = 1; page <= pageCount; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    ExpectPage(screens[help.item - 1 + page], menuBefore, help, help.pages[page - 1]);
  }
  const Screen& menuAfter = screens.back();
  ExpectLooksSame(menuAfter, menuBefore, "the menu after the help");
  EXPECT_EQ(HighlightedItem(menuAfter), help.item);
  EXPECT_EQ(MenuIndex(test_.program.rememberedItem), help.item);
}

INSTANTIATE_TEST_SUITE_P(HelpPages, EveryItemTest, ::testing::ValuesIn(HelpCases()),
                         [](const ::testing::TestParamInfo<HelpCase>& info) {
                           return "Item" + std::to_string(info.param.item);
                         });

// The first page of item 1 as the user sees it: the frame with the green title, the item's
// text on the bar colours, the page and its prompt.
TEST_F(HelpPagesTest, FirstPageOfTheFirstItemIsThePicture) {
  const std::vector<Screen> screens = Run({keys::kF1});
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_TRUE(testing::LooksLike(screens[1], "shell/screens/help_item1_page1.screen"));
}

// A cursor or function key gives two codes: its 0 ends the page, its key code ends the next
// page or, after the last page, acts in the menu.
TEST_F(HelpPagesTest, AKeyWithTwoCodesOnTheFirstOfTwoPagesEndsBothPagesAndLeavesTheBar) {
  for (const Key key : {keys::kDown, keys::kF1}) {
    SCOPED_TRACE("key code " + std::to_string(key.code));
    TestProgram test;
    const std::vector<Screen> screens = RunMenu(test, {keys::kF1, key});
    ASSERT_EQ(screens.size(), 3u) << "the second page must end without a key of its own";
    ExpectLooksSame(screens[2], screens[0], "the menu after the help");
    EXPECT_EQ(HighlightedItem(screens[2]), 1);
  }
}

TEST_F(HelpPagesTest, DownOnTheLastPageMovesTheBarDown) {
  struct Case {
    int item;
    std::vector<Key> pageKeys;
    int itemAfter;
  };
  const Case cases[] = {
      {1, {keys::kEnter, keys::kDown}, 2},
      {5, {keys::kDown}, 6},
      {7, {keys::kDown}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("item " + std::to_string(c.item));
    TestProgram test;
    const std::vector<Screen> screens =
        RunMenu(test, Joined(Joined(Downs(c.item - 1), {keys::kF1}), c.pageKeys));
    // The menu as the same number of Downs gives it without the help in between.
    TestProgram reference;
    const std::vector<Screen> referenceScreens = RunMenu(reference, Downs(c.item));

    EXPECT_EQ(HighlightedItem(screens.back()), c.itemAfter);
    ExpectLooksSame(screens.back(), referenceScreens.back(), "the menu after the help");
  }
}

TEST_F(HelpPagesTest, F1OnTheLastPageOpensTheHelpAgain) {
  const std::vector<Screen> screens = Run(Joined(Downs(5), {keys::kF1, keys::kF1, keys::kEnter}));
  ASSERT_EQ(screens.size(), 9u);
  EXPECT_EQ(RowText(screens[6], 22, 22, 63), Padded("              <  Retrun  >", 42));
  ExpectLooksSame(screens[7], screens[6], "the same page again");
  ExpectLooksSame(screens[8], screens[5], "then the menu as before");
  EXPECT_EQ(HighlightedItem(screens[8]), 6);
}

TEST_F(HelpPagesTest, SemicolonOpensTheHelpLikeF1) {
  const std::vector<Screen> screens =
      Run({keys::kDown, keys::Char(';'), keys::kEnter, keys::Char('x')});
  ASSERT_EQ(screens.size(), 5u);
  EXPECT_EQ(RowText(screens[2], 6, 21, 64), Padded("     Adressen eingeben bzw. hinzufügen", 44));
  EXPECT_EQ(RowText(screens[3], 8, 22, 63), Padded("Nach Ihrer Eingabe wird gefragt, ob die", 42))
      << "second page after one key";
  ExpectLooksSame(screens[4], screens[1], "the menu after the help");
}

}  // namespace
}  // namespace krt
