// The help page texts, as the user reads them in the page window of 42 columns by 16 rows.
// A text of exactly 42 characters ends its row by itself, because the console moves the
// cursor to the next row after writing the last column; a line end after it would leave an
// empty row. Every page ends with its prompt on row 16, so the window never scrolls.
#include "shell/help_texts.h"

#include <array>

namespace krt {

namespace {

// A text with this flag is followed by WritePage's WriteLineEnd, which moves the cursor to the
// start of the next row.
constexpr bool kLineEnd = true;
// Counted in code page 437 characters after conversion, so ä or ü count once: "Wählen Sie diesen
// Menüpunkt, so können Sie" has 42, and the cursor already stands on the next row.
constexpr bool kFillsRow = false;  // 42 characters: the row ends by itself
// Has the same value as kFillsRow; only the reader sees the difference: here the row is not full
// and the next text continues after this one.
constexpr bool kSameRow = false;   // the next text follows on the same row

// An empty text with a line end leaves one blank row, used to pad a page so that its prompt lands
// on row 16.
constexpr HelpText kEmptyRow{"", kLineEnd};
// Has no line end because it is written on the window's last row, where a line end would scroll
// the page up.
constexpr HelpText kReturnPrompt{"              <  Return  >", false};
// The save item's page shows its prompt with this spelling.
constexpr HelpText kRetrunPrompt{"              <  Retrun  >", false};

// WritePage starts at row 2, so the page's rows are 2 to 16; "Sie unterhalb Ihrer Eingabe." is 28
// characters on row 12 with no line end, which is why the next text starts at column 29 and its
// first 42 − 28 = 14 characters complete that row.
constexpr HelpText kLoadPage1[] = {
    {"Wählen Sie diesen Menüpunkt, so können Sie", kFillsRow},
    {"alte, gespeicherte Adressen laden, d.h. ", kLineEnd},
    {"Sie können die alten Adressen wieder in ", kLineEnd},
    {"dem Speicher des Computers rufen und be-", kLineEnd},
    {"liebig bearbeiten.", kLineEnd},
    {"Zu Beginn werden Sie hier aufgefordert ei-", kFillsRow},
    {"nen Dateinamen einzugeben. Geben Sie nur", kLineEnd},
    {"Dateinamen ein, unter denen zuvor Adres-", kLineEnd},
    {"sen von Ihnen gespeichert wurden. Ob und", kLineEnd},
    {"welche *.KRT Dateien vorhanden sind, sehen", kFillsRow},
    {"Sie unterhalb Ihrer Eingabe.", kSameRow},
    // Starts at column 29 of row 12 and wraps after its first 14 characters.
    {R"( Dort befindetsich nämlich ein kleine "Inhaltsangabe")", kLineEnd},
    {"Ihrer vorhandenen Diskette.", kLineEnd},
    kEmptyRow,
    kReturnPrompt,
};

// Thirteen rows of text end with a 42-character row and "langen." on row 15, so the prompt follows
// on row 16 without an empty row.
constexpr HelpText kLoadPage2[] = {
    {"Sollten Sie einen falschen- oder einen", kLineEnd},
    {"nicht vorhandenen Dateinamen eingeben,", kLineEnd},
    {"so erscheint eine entsprechende Meldung.", kLineEnd},
    {R"(Bitte "hauen" Sie dann nicht auf Ihren)", kLineEnd},
    {"Tasten herum, denn die Meldung ver-", kLineEnd},
    {"schwindet nach einigen Sekunden von", kLineEnd},
    {"allein. ", kLineEnd},
    {"Falls es mal vorkommen sollte, daß Sie ", kLineEnd},
    {"sich in diesem Auswahlmenü verirrt haben,", kLineEnd},
    {"oder keine Datei laden wollen, weil die", kLineEnd},
    {"eben eingegebenen Daten noch nicht ge-", kLineEnd},
    {"sichert worden sind, so kann man mit der", kLineEnd},
    {"Eingabe eines <*> zurück zum Hauptmenü ge-", kFillsRow},
    {"langen.", kLineEnd},
    kReturnPrompt,
};

// Twelve rows of text, the ninth filling its row by itself, then two empty rows bring the prompt
// to row 16.
constexpr HelpText kEntryPage1[] = {
    {"Hier können Sie Ihre momentan im Speicher", kLineEnd},
    {"befindlichen Adressen erweitern. Im Hin-", kLineEnd},
    {"tergrund des Anzeigefenster befindet sich", kLineEnd},
    {"die Angabe der Satznummer. Die Satznummer", kLineEnd},
    {"gibt an, welchen Eintrag Sie gerade bear-", kLineEnd},
    {"beiten, z.B. Satznummer : 10 ─> 10.Ein-", kLineEnd},
    {"trag. In demselben Anzeigefenster können", kLineEnd},
    {"Sie unter der Angabe der Satznummer Ihre", kLineEnd},
    {"Einträge eingeben. Als Hilfe dazu steht in", kFillsRow},
    {"jeder Zeile zu Beginn ein Hilfswort. ", kLineEnd},
    {R"(Beginnend mit "Name" über "Vorname",)", kLineEnd},
    {R"("Strasse","PLZ/Ort" bis hin zu "Telefon".)", kLineEnd},
    kEmptyRow,
    kEmptyRow,
    kReturnPrompt,
};

// Two full rows follow each other here; each ends its row by its own width, so neither has a line
// end.
constexpr HelpText kEntryPage2[] = {
    {"Nach Ihrer Eingabe wird gefragt, ob die", kLineEnd},
    {"Eingabe dieser Adresse wiederholt werden", kLineEnd},
    {R"(soll. Antworten Sie mit "J", wenn Sie et-)", kLineEnd},
    {"was verkehrt eingegeben haben. Dann werden", kFillsRow},
    {"die eben eingegebenen Daten sofort ge-", kLineEnd},
    {"löscht und Sie haben die Möglichkeit die", kLineEnd},
    {"richtigen Daten hinzuzufügen.", kLineEnd},
    {"Falls Ihre Eingabe vorher jedoch schon ", kLineEnd},
    {R"(richtig war, so geben Sie "N" ein.)", kLineEnd},
    {"Nach dieser Prüfroutine werden Sie zuletzt", kFillsRow},
    {"noch gefragt, ob Sie weitere Einträge ein-", kFillsRow},
    {"tippen wollen. Wollen Sie das, so geben", kLineEnd},
    {R"(Sie "J" ein. Andernfalls "N".)", kLineEnd},
    kEmptyRow,
    kReturnPrompt,
};

constexpr HelpText kSearchPage1[] = {
    {R"(Der Menüpunkt "Nach bestimmten Adressen )", kLineEnd},
    {R"(suchen" hilft Ihnen bei der Suche nach )", kLineEnd},
    {"bestimmten Einträgen. Sind bei der Anwahl", kLineEnd},
    {"dieses Menüs keine Adressen vorhanden, so", kLineEnd},
    {"wird es sofort groß angezeigt. Ist dies", kLineEnd},
    {"aber nicht der Fall, also es sind Adres-", kLineEnd},
    {"sen vorhanden, werden Sie gefragt, ob ", kLineEnd},
    {"alle Einträge gezeigt werden sollen. Wenn", kLineEnd},
    {R"(Sie mit "J" antworten, fängt der Computer)", kLineEnd},
    {"an, eine Adresse nach der anderen aufzu-", kLineEnd},
    {"listen. Suchen Sie allerdings nur be-", kLineEnd},
    {"stimmte Einträge, wäre es besser, die", kLineEnd},
    {R"(erste Frage mit "N" abzuschicken. Jetzt)", kLineEnd},
    kEmptyRow,
    kReturnPrompt,
};

constexpr HelpText kSearchPage2[] = {
    {"werden Sie aufgefordert einen Suchnamen", kLineEnd},
    {"einzugeben. Damit ist gemeint, daß Sie", kLineEnd},
    {"den Nachnamen der zu suchenden Person ", kLineEnd},
    {"nennen sollen. Haben Sie den Namen einge-", kLineEnd},
    {"tippt, beenden Sie Ihre Eingabe mit ", kLineEnd},
    {"<Return> und warten die nächste Meldung", kLineEnd},
    {"ab. Entweder erscheint der gesuchte Ein-", kLineEnd},
    {"trag in dem Fenster, oder Sie sehen die", kLineEnd},
    {"Nachricht, daß es einen solchen Eintrag", kLineEnd},
    {"nicht gibt. An dieser Stelle sollten Sie", kLineEnd},
    {"es noch einmal versuchen, da Sie sich ", kLineEnd},
    {"verschrieben haben könnten.", kLineEnd},
    kEmptyRow,
    kEmptyRow,
    kReturnPrompt,
};

// Two full rows of 42 characters, each without a line end; the page again ends with one empty row
// and the prompt.
constexpr HelpText kDeleteOrChangePage1[] = {
    {"Bei der Anwahl dieses Menüs erscheint ein", kLineEnd},
    {"kleines Untermenü, falls sich mindestens", kLineEnd},
    {"eine Adresse im Speicher befindet. Andern-", kFillsRow},
    {R"(falls tritt die Meldung "Keine Adressen )", kLineEnd},
    {R"(vorhanden " auf.)", kLineEnd},
    {"Sie haben hier die Möglichkeit, Adressen ", kLineEnd},
    {"zu löschen bzw. zu ändern. Begeben Sie ", kLineEnd},
    {R"(in das erste Untermenü "Löschen der )", kLineEnd},
    {R"(Adressen ", so wird Ihnen die Frage ge-)", kLineEnd},
    {"stellt, ob Sie alle Adressen löschen ", kLineEnd},
    {"wollen oder nicht. Antworten Sie mit nein,", kFillsRow},
    {"so können Sie sich alle Adressen anzeigen", kLineEnd},
    {"lassen, um dann die zu löschenden auszu-", kLineEnd},
    kEmptyRow,
    kReturnPrompt,
};

constexpr HelpText kDeleteOrChangePage2[] = {
    {"wählen. Wollen Sie sich allerdings nicht ", kLineEnd},
    {"erst alle Adressen ansehen, so können Sie", kLineEnd},
    {"zuletzt den Namen des Eintrages eingeben,", kLineEnd},
    {"der zerstört werden soll.", kLineEnd},
    {"Begeben Sie sich in das zweite Untermenü", kLineEnd},
    {R"("Ändern der Adressen", fragt man Sie, ob)", kLineEnd},
    {"wieder einmal alle Adressen angezeigt ", kLineEnd},
    {"werden sollen, so daß Sie nur auswählen", kLineEnd},
    {"müssen, um bestimmte Einträge zu ändern.", kLineEnd},
    {"Kennen Sie auch in diesem Fall genau den", kLineEnd},
    {"Namen des Eintrages, so geben Sie ihn", kLineEnd},
    {"einfach ein und ändern ihn wie Sie ", kLineEnd},
    {"möchten. ", kLineEnd},
    kEmptyRow,
    kReturnPrompt,
};

// The item's only page; ShowHelpPages returns to the menu after the one key press that follows it.
constexpr HelpText kPrintPage1[] = {
    {"In diesem sogenannten Druckmenü können Sie", kFillsRow},
    {"alle bzw. bestimmte Adressen ausdrucken ", kLineEnd},
    {"lassen. Zuerst müssen Sie die Bezeichnung", kLineEnd},
    {"für ihren Druckerport auswählen. Im ", kLineEnd},
    {"Normalfall ist dies LPT1. Danach können ", kLineEnd},
    {"Sie das Druckmenü wie das Suchmenü betä-", kLineEnd},
    {"tigen, d.h. alle Funktionen sind genauso", kLineEnd},
    {"wie beim Adressensuchen, mit einer Aus-", kLineEnd},
    {"nahme, daß die ausgewählten Adressen ", kLineEnd},
    {"nicht nur auf dem Bildschirm abgebildet", kLineEnd},
    {"werden, sondern auch auf einem vor-", kLineEnd},
    {"handenen Drucker.", kLineEnd},
    kEmptyRow,
    kEmptyRow,
    kReturnPrompt,
};

constexpr HelpText kSavePage1[] = {
    {"Bevor Sie K.R.T. beenden, sollten Sie hier", kFillsRow},
    {"ihre Daten sichern. Sie müssen einfach ", kLineEnd},
    {"einen Dateinamen eingeben (ohne die ", kLineEnd},
    {"Endung .KRT) und RETURN drücken. Die ", kLineEnd},
    {"Datei wird in dem Verzeichnis, in dem", kLineEnd},
    {"sich das Hauptprogramm befindet abgela-", kLineEnd},
    {"gert. Um die gesicherten Daten wieder zu", kLineEnd},
    {"bearbeiten, können Sie sie mit dem Menü", kLineEnd},
    {R"(" Einlesen alter Adressen " in dem )", kLineEnd},
    {R"(Speicher des Computers "zurückholen".)", kLineEnd},
    {"Falls Sie sich in diesem Menü verirrt", kLineEnd},
    {"haben, gehen Sie einfach mit <*> wieder", kLineEnd},
    {"zurück.", kLineEnd},
    kEmptyRow,
    kRetrunPrompt,
};

// The warning rows are 41 characters, e.g. " ACHTUNG!!!!!  ACHTUNG!!!!!  ACHTUNG!!!!!", one short
// of the width, so they need kLineEnd; four empty rows then bring the prompt to row 16.
constexpr HelpText kQuitPage1[] = {
    {"Diesen Menüpunkt sollten Sie wählen, wenn", kLineEnd},
    {"Sie K.R.T. beenden möchten. Aber beachten", kLineEnd},
    {"Sie bitte folgendes:", kLineEnd},
    kEmptyRow,
    {" ACHTUNG!!!!!  ACHTUNG!!!!!  ACHTUNG!!!!!", kLineEnd},
    kEmptyRow,
    {"Haben Sie Ihre Adressen abgespeichert????", kLineEnd},
    {"Verlust bei Programmbeendigung...........", kLineEnd},
    kEmptyRow,
    {" ACHTUNG!!!!!  ACHTUNG!!!!!  ACHTUNG!!!!!", kLineEnd},
    kEmptyRow,
    kEmptyRow,
    kEmptyRow,
    kEmptyRow,
    kReturnPrompt,
};

// Each array lists an item's pages in display order, and ShowHelpPages waits for one key after
// each, so its length is the number of key presses the help takes.
constexpr HelpPage kLoadPages[] = {kLoadPage1, kLoadPage2};
constexpr HelpPage kEntryPages[] = {kEntryPage1, kEntryPage2};
constexpr HelpPage kSearchPages[] = {kSearchPage1, kSearchPage2};
constexpr HelpPage kDeleteOrChangePages[] = {kDeleteOrChangePage1, kDeleteOrChangePage2};
constexpr HelpPage kPrintPages[] = {kPrintPage1};
constexpr HelpPage kSavePages[] = {kSavePage1};
constexpr HelpPage kQuitPages[] = {kQuitPage1};

// Pairs an item with a view of its page array; the arrays are constexpr objects in this file, so
// the view stays valid for the whole run.
struct ItemHelp {
  MenuItem item;
  std::span<const HelpPage> pages;
};

// Must list the items in MenuItem order, as HelpPagesOfItem indexes by the item's number.
constexpr std::array<ItemHelp, kMenuItemCount> kHelpItems = {{
    {MenuItem::kLoad, kLoadPages},
    {MenuItem::kEntry, kEntryPages},
    {MenuItem::kSearch, kSearchPages},
    {MenuItem::kDeleteOrChange, kDeleteOrChangePages},
    {MenuItem::kPrint, kPrintPages},
    {MenuItem::kSave, kSavePages},
    {MenuItem::kQuit, kQuitPages},
}};

// Each item's help stands at its bar index, so that it is found by the index.
constexpr bool EachHelpAtItsIndex() {
  // Position i must hold the item numbered i + 1, since MenuItem starts at 1.
  for (std::size_t i = 0; i < kHelpItems.size(); ++i) {
    if (MenuIndex(kHelpItems[i].item) != static_cast<int>(i) + 1) return false;
  }
  return true;
}
// Reordering the table stops the build rather than showing one item's help for another.
static_assert(EachHelpAtItsIndex(), "kHelpItems must list the items in the order of MenuItem");

}  // namespace

// Index is MenuIndex − 1, e.g. kSearch (3) gives element 2 and its two pages; at() throws
// std::out_of_range for a value outside 1..7.
std::span<const HelpPage> HelpPagesOfItem(MenuItem item) {
  return kHelpItems.at(static_cast<std::size_t>(MenuIndex(item) - 1)).pages;
}

}  // namespace krt
