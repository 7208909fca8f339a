// The print dialog driven through the menu with scripted keys, printing to a recording port.
#include "print/print_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/main_screen.h"
#include "support/screen_picture.h"
#include "support/test_program.h"
#include "text/cp437.h"

namespace krt {
namespace {

using namespace keys;
using testing::RecordingPrinterPorts;
using testing::RowText;
using testing::TestProgram;
using testing::WindowRowText;

constexpr std::uint8_t kNormal = 0x07;
constexpr std::uint8_t kBar = 0x70;

// What the user saw each time the program waited.
struct Snapshot {
  Screen screen;
  long elapsedMs;
};

// The eight printed lines of an address, as the printout is defined, in code page 437.
std::vector<std::string> Printed(int number, std::vector<std::string> fieldsUtf8) {
  std::vector<std::string> lines = {" Satznummer : " + std::to_string(number)};
  for (const std::string& field : fieldsUtf8) lines.push_back("  " + Utf8ToCp437(field));
  lines.insert(lines.end(), {" ", " "});
  return lines;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<std::string> kProbe = {" "};
const std::vector<std::string> kFirst = {"Meier", "Hans", "Wilhelm-Leuschner-Strasse 1234",
                                         "12345 Berlin", "030 1234"};
const std::vector<std::string> kSecond = {"Müller", "Jürgen", "Bahnhofstraße 22", "80331 München",
                                          "089 98765"};
const std::vector<std::string> kEmpty = {"", "", "", "", ""};

// The print-all run of the three addresses below: the probe, then eight lines for each.
const std::vector<std::string> kAllThree =
    kProbe + Printed(1, kFirst) + Printed(2, kSecond) + Printed(3, kEmpty);

// A row of the print window as UTF-8: blanks with UTF-8 texts at their columns.
std::string WindowLine(std::vector<std::pair<int, std::string>> texts) {
  std::string line(42, ' ');
  for (const auto& [column, text] : texts) {
    const std::string bytes = Utf8ToCp437(text);
    line.replace(column - 1, bytes.size(), bytes);
  }
  return Cp437ToUtf8(line);
}

class PrintDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.StartUp();
    t.AddAddress(kFirst[0], kFirst[1], kFirst[2], kFirst[3], kFirst[4]);
    t.AddAddress(kSecond[0], kSecond[1], kSecond[2], kSecond[3], kSecond[4]);
    t.AddAddress("");
    ShowCount();
    t.console.OnWait([this](const Screen& screen) {
      waits.push_back({screen, t.console.ElapsedMilliseconds()});
    });
  }

  // The status line shows the count, as it would after entering the addresses.
  void ShowCount() {
    SelectMainWindow(t.program.console);
    RedrawStatusAndMenu(t.program);
  }

  // Menu item 5 and the port under the bar after `portKeys`.
  void OpenDialog(const std::vector<Key>& portKeys = {}) {
    t.console.Press({kDown, kDown, kDown, kDown, kEnter});
    for (const Key key : portKeys) t.console.Press(key);
    t.console.Press(kEnter);
  }

  // Runs the menu until the script is used up; the menu is then waiting for its next key.
  void Run() { ASSERT_FALSE(t.RunMenuUntilKeysRunOut()); }

  const RecordingPrinterPorts::Port& OnlyPort() {
    EXPECT_EQ(t.ports.opened.size(), 1u);
    return t.ports.opened.front();
  }

  // The dialog has gone: the screen is the one the menu showed before Enter opened it, and the
  // port is closed.
  void ExpectDialogLeftCleanly() {
    ASSERT_GE(waits.size(), 5u);
    const Screen& before = waits[4].screen;  // the wait for the Enter that opened the dialog
    EXPECT_EQ(testing::FirstDifference(before, t.console.GetScreen()), "");
    for (const auto& port : t.ports.opened) EXPECT_TRUE(port.closed) << port.name;
  }

  // The first wait whose print window shows `text` in `row`.
  const Snapshot* FirstWaitShowing(int row, const std::string& textUtf8) {
    for (const Snapshot& snapshot : waits) {
      if (WindowRowText(snapshot.screen, kPrintWindow, row).find(textUtf8) != std::string::npos) {
        return &snapshot;
      }
    }
    return nullptr;
  }

  TestProgram t;
  std::vector<Snapshot> waits;
};

// ---- The print box and the port list ----------------------------------------------------

TEST_F(PrintDialogTest, DrawsThePrintBoxWithThePortList) {
  OpenDialog();
  Run();
  // The first wait of the port list.
  EXPECT_TRUE(testing::LooksLike(waits[5].screen, "print/screens/port_list.screen"));
}

struct PortCase {
  std::string name;
  std::vector<Key> keys;
  std::string port;
};
void PrintTo(const PortCase& c, std::ostream* out) {
  *out << c.name << ", port " << c.port;
}

class PortChoice : public PrintDialogTest, public ::testing::WithParamInterface<PortCase> {};

TEST_P(PortChoice, EnterOpensThePortUnderTheBar) {
  OpenDialog(GetParam().keys);
  Run();
  EXPECT_EQ(OnlyPort().name, GetParam().port);
  EXPECT_TRUE(OnlyPort().lines.empty());
  // The bar stood on that name alone when Enter was pressed.
  const Screen& atEnter = waits[waits.size() - 2].screen;
  for (int row = 2; row <= 8; ++row) {
    const bool barHere = WindowRowText(atEnter, kPrintWindow, row).substr(31, 4) == GetParam().port;
    EXPECT_EQ(atEnter.At(49, 8 + row).attribute, barHere ? kBar : kNormal) << "row " << row;
  }
  // Then the first question, with the port open.
  const Snapshot& question = waits.back();
  EXPECT_EQ(WindowRowText(question.screen, kPrintWindow, 2),
            WindowLine({{1, "Möchten Sie alle Adressen drucken <J/N> ?"}}));
}

const std::vector<Key> kSevenDowns(7, kDown);

INSTANTIATE_TEST_SUITE_P(
    Cases, PortChoice,
    ::testing::Values(PortCase{"BarStartsOnLpt1", {}, "LPT1"},
                      PortCase{"DownMovesDown", {kDown}, "LPT2"},
                      PortCase{"FourDownsReachCom2", {kDown, kDown, kDown, kDown}, "COM2"},
                      PortCase{"UpOnLpt1WrapsToCom4", {kUp}, "COM4"},
                      PortCase{"DownOnCom4WrapsToLpt1", {kUp, kDown}, "LPT1"},
                      PortCase{"SevenDownsComeBack", kSevenDowns, "LPT1"},
                      PortCase{"CapitalPActsLikeDown", {Char('P'), Char('P')}, "LPT3"},
                      PortCase{"CapitalHActsLikeUp", {Char('H'), Char('H')}, "COM3"},
                      PortCase{
                          "OtherKeysDoNothing",
                          {Char('p'), Char('h'), kEscape, kLeft, kRight, Char('1'), Char('x'), kF1},
                          "LPT1"}),
    [](const auto& info) { return info.param.name; });

TEST_F(PrintDialogTest, BarStartsOnLpt1AgainAfterAnotherPortWasChosen) {
  OpenDialog({kUp});
  t.console.Type("j");
  Run();
  t.console.Press({kEnter, kEnter});
  Run();
  ASSERT_EQ(t.ports.opened.size(), 2u);
  EXPECT_EQ(t.ports.opened[0].name, "COM4");
  EXPECT_EQ(t.ports.opened[1].name, "LPT1");
}

TEST_F(PrintDialogTest, WithNoAddressesOnlyTheBoxShowsAndNoPortOpens) {
  t.program.table.ResetTable();
  t.console.Press({kDown, kDown, kDown, kDown, kEnter});
  Run();
  EXPECT_TRUE(t.ports.opened.empty());
  bool boxShown = false;
  for (const Snapshot& snapshot : waits) {
    boxShown |= RowText(snapshot.screen, 12, 24, 56) == "Es sind keine Adressen vorhanden.";
  }
  EXPECT_TRUE(boxShown);
}

// ---- The runs ------------------------------------------------------------------------------

TEST_F(PrintDialogTest, PrintAllSendsTheProbeAndEightLinesPerAddress) {
  OpenDialog();
  t.console.Type("j");
  Run();
  EXPECT_EQ(OnlyPort().lines, kAllThree);
  ASSERT_EQ(OnlyPort().lines.size(), 25u);
  EXPECT_EQ(OnlyPort().lines[4].size(), 32u);  // a 30-character street
  EXPECT_EQ(OnlyPort().lines[19], "  ");       // an empty first name
  ExpectDialogLeftCleanly();
}

TEST_F(PrintDialogTest, SecondQuestionFollowsTheFirstAnsweredN) {
  OpenDialog();
  t.console.Type("n");
  Run();
  const Snapshot& second = waits.back();
  EXPECT_EQ(WindowRowText(second.screen, kPrintWindow, 2),
            WindowLine({{2, "Sollen alle Adressen gezeigt werden, so"}}));
  // The second line fills the row to its end; its trailing blank wraps into the next row.
  EXPECT_EQ(WindowRowText(second.screen, kPrintWindow, 3),
            WindowLine({{2, "daß man die Adressen, die gedruckt werden"}}));
  EXPECT_EQ(WindowRowText(second.screen, kPrintWindow, 4),
            WindowLine({{2, "sollen, auswählen kann <J/N> ?"}}));
}

TEST_F(PrintDialogTest, ChooseRunShowsEachAddressAndPrintsThoseAnsweredJ) {
  OpenDialog();
  t.console.Type("njnjn");
  Run();
  EXPECT_EQ(OnlyPort().lines, kProbe + Printed(2, kSecond));
  // The questions showed the addresses in table order.
  const Snapshot* shown = FirstWaitShowing(1, "Satznummer : 2");
  ASSERT_NE(shown, nullptr);
  const std::vector<std::string> expected = {WindowLine({{1, "Satznummer : 2"}}),
                                             WindowLine({{2, "Name    : Müller"}}),
                                             WindowLine({{2, "Vorname : Jürgen"}}),
                                             WindowLine({{2, "Strasse : Bahnhofstraße 22"}}),
                                             WindowLine({{2, "PLZ/Ort : 80331 München"}}),
                                             WindowLine({{2, "Telefon : 089 98765"}}),
                                             WindowLine({}),
                                             WindowLine({{1, "Diesen Eintrag drucken <J/N>?"}})};
  for (int row = 1; row <= 8; ++row) {
    EXPECT_EQ(WindowRowText(shown->screen, kPrintWindow, row), expected[row - 1]) << row;
  }
  ExpectDialogLeftCleanly();
}

TEST_F(PrintDialogTest, ChooseRunAnsweredNEverywhereSendsNothing) {
  OpenDialog();
  t.console.Type("njnnn");
  Run();
  EXPECT_EQ(OnlyPort().writesAttempted, 0);
  ExpectDialogLeftCleanly();
}

TEST_F(PrintDialogTest, ByNamePrintingTheSeventhAddressNumbersIt7) {
  for (const char* name : {"Adam", "Zander", "Berg"}) t.AddAddress(name, "x");
  t.AddAddress("Zander", "Anna", "Ring 7", "10115 Berlin", "030 7777");
  ShowCount();
  OpenDialog();
  t.console.Type("nnZander\rnj");
  Run();
  EXPECT_EQ(OnlyPort().lines,
            kProbe + Printed(7, {"Zander", "Anna", "Ring 7", "10115 Berlin", "030 7777"}));
  const Snapshot* prompt = FirstWaitShowing(2, "Geben Sie den zu druckenden Namen ein :");
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(WindowRowText(prompt->screen, kPrintWindow, 5),
            WindowLine({{3, "-------------------------"}}));
  ExpectDialogLeftCleanly();
}

struct NameCase {
  std::string name;
  std::string typed;  // UTF-8, Enter added
  bool found;
};
void PrintTo(const NameCase& c, std::ostream* out) {
  *out << c.name << ": " << ::testing::PrintToString(c.typed)
       << (c.found ? " is found" : " is not found");
}

class ByNameMatching : public PrintDialogTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ByNameMatching, FindsOnlyTheSameBytes) {
  OpenDialog();
  t.console.Type("nn").TypeUtf8(GetParam().typed).Press(kEnter);
  // Found: answer j to print it. Not found: the key that ends the message.
  t.console.Type(GetParam().found ? "j" : "x");
  Run();
  EXPECT_EQ(OnlyPort().lines.empty(), !GetParam().found);
  ExpectDialogLeftCleanly();
}

INSTANTIATE_TEST_SUITE_P(Cases, ByNameMatching,
                         ::testing::Values(NameCase{"SameName", "Müller", true},
                                           NameCase{"OneLetterInOtherCase", "müller", false},
                                           NameCase{"TrailingBlank", "Müller ", false},
                                           NameCase{"EnterAloneFindsEmptySurname", "", true},
                                           NameCase{"Prefix", "Müll", false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(PrintDialogTest, ByNameWithoutMatchSaysSoAndWaitsForAKey) {
  OpenDialog();
  t.console.Type("nnNobody\rx");
  Run();
  const Snapshot* shown = FirstWaitShowing(8, "Bitte Taste drücken...");
  ASSERT_NE(shown, nullptr);
  const Screen& message = shown->screen;
  EXPECT_EQ(WindowRowText(message, kPrintWindow, 2),
            WindowLine({{2, " Den Eintrag Nobody nicht gefunden.     "}}));
  EXPECT_EQ(WindowRowText(message, kPrintWindow, 8), WindowLine({{3, "Bitte Taste drücken..."}}));
  EXPECT_EQ(OnlyPort().writesAttempted, 0);
  ExpectDialogLeftCleanly();
}

// ---- A printer that is not ready -----------------------------------------------------------

TEST_F(PrintDialogTest, NotReadyNoticeBlinksAndPrintingStartsWhenReady) {
  t.ports.FailWrites(1, 3);
  std::vector<std::string> windowWhenPrinting;
  t.ports.onWrite = [&] {
    windowWhenPrinting.push_back(WindowRowText(t.console.GetScreen(), kPrintWindow, 3));
  };
  OpenDialog();
  t.console.Type("j");
  Run();
  const Snapshot* notice = FirstWaitShowing(3, "DRUCKER EINSCHALTEN !");
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(testing::LooksLike(notice->screen, "print/screens/printer_off.screen"));
  // No key was needed, no probe was printed twice, and the printer was asked about every 200 ms.
  EXPECT_EQ(OnlyPort().lines, kAllThree);
  EXPECT_EQ(OnlyPort().writesAttempted, 28);
  const long waited = waits.back().elapsedMs - notice->elapsedMs;
  EXPECT_EQ(waited, 3 * 200);
  // "Bitte warten..." replaced the notice while the addresses went out.
  ASSERT_EQ(windowWhenPrinting.size(), 28u);
  EXPECT_EQ(windowWhenPrinting[4], WindowLine({{10, "Bitte warten..."}}));
  ExpectDialogLeftCleanly();
}

TEST_F(PrintDialogTest, EscWhileTheNoticeShowsAbandonsTheRun) {
  t.ports.FailWrites(1, 1'000'000);
  OpenDialog();
  t.console.Type("j").PressAfter(1000, kEscape);
  Run();
  EXPECT_TRUE(OnlyPort().lines.empty());
  EXPECT_EQ(OnlyPort().writesAttempted, 5);  // at 0, 200, 400, 600 and 800 ms
  ExpectDialogLeftCleanly();
  // A second print dialog works.
  t.ports.failures.clear();
  t.console.Press({kEnter, kEnter}).Type("j");
  Run();
  ASSERT_EQ(t.ports.opened.size(), 2u);
  EXPECT_EQ(t.ports.opened[1].lines, kAllThree);
  EXPECT_TRUE(t.ports.opened[1].closed);
}

TEST_F(PrintDialogTest, OtherKeysWhileTheNoticeShowsNeitherAbandonNorAnswer) {
  t.ports.FailWrites(1, 4);
  OpenDialog();
  t.console.Type("njj").PressAfter(100, Char('n'));
  Run();
  // Address 1 was printed, and the question for address 2 waits for its own answer.
  EXPECT_EQ(OnlyPort().lines, kProbe + Printed(1, kFirst));
  EXPECT_EQ(WindowRowText(waits.back().screen, kPrintWindow, 1),
            WindowLine({{1, "Satznummer : 2"}}));
}

TEST_F(PrintDialogTest, EscInTheChooseRunEndsTheWholeRun) {
  t.ports.FailWrites(1, 1'000'000);
  OpenDialog();
  t.console.Type("njj").PressAfter(500, kEscape);
  Run();
  EXPECT_EQ(FirstWaitShowing(1, "Satznummer : 2"), nullptr);
  ExpectDialogLeftCleanly();
}

TEST_F(PrintDialogTest, PrinterStoppingMidRunResumesAtTheRefusedLine) {
  t.ports.FailWrites(5, 2);  // the street of address 1, twice
  std::vector<std::string> windowWhenPrinting;
  t.ports.onWrite = [&] {
    windowWhenPrinting.push_back(WindowRowText(t.console.GetScreen(), kPrintWindow, 3));
  };
  OpenDialog();
  t.console.Type("j");
  Run();
  EXPECT_EQ(OnlyPort().lines, kAllThree);
  const Snapshot* notice = FirstWaitShowing(3, "DRUCKER EINSCHALTEN !");
  ASSERT_NE(notice, nullptr);
  ASSERT_EQ(windowWhenPrinting.size(), 27u);
  EXPECT_EQ(windowWhenPrinting[7], WindowLine({{10, "Bitte warten..."}}));
  ExpectDialogLeftCleanly();
}

TEST_F(PrintDialogTest, EscWhenThePrinterStopsMidRunKeepsWhatWasPrinted) {
  t.ports.FailWrites(12, 1'000'000);
  OpenDialog();
  t.console.Type("j").PressAfter(400, kEscape);
  Run();
  const std::vector<std::string> firstEleven(kAllThree.begin(), kAllThree.begin() + 11);
  EXPECT_EQ(OnlyPort().lines, firstEleven);
  ExpectDialogLeftCleanly();
}

// ---- A print command that runs on ----------------------------------------------------------

// While the command finishes, keys are read and dropped (this P would move the menu's bar), and
// a wait longer than a moment says so.
TEST_F(PrintDialogTest, CommandThatRunsOnIsWaitedForWhileKeysAreRead) {
  t.ports.runningPolls = 10;
  OpenDialog();
  t.console.Type("njnjn").PressAfter(100, Char('P'));
  Run();
  EXPECT_EQ(OnlyPort().lines, kProbe + Printed(2, kSecond));
  EXPECT_EQ(OnlyPort().pollsWhileRunning, 10);
  EXPECT_FALSE(OnlyPort().aborted);
  const Snapshot* waiting = FirstWaitShowing(3, "Bitte warten...");
  ASSERT_NE(waiting, nullptr);
  for (int row = 1; row <= 8; ++row) {
    EXPECT_EQ(WindowRowText(waiting->screen, kPrintWindow, row),
              row == 3 ? WindowLine({{10, "Bitte warten..."}}) : WindowLine({}))
        << row;
  }
  EXPECT_EQ(FirstWaitShowing(1, "Fehler beim Drucken:"), nullptr);
  EXPECT_EQ(waits.back().elapsedMs, 10 * 50);
  ExpectDialogLeftCleanly();
}

// Esc stops a command that would never end; the report says so and stays until a key pressed
// after it appeared: the y typed before is dropped, and the P answers the report instead of
// moving the menu's bar.
TEST_F(PrintDialogTest, EscStopsACommandThatNeverEndsAndTheReportStaysUntilAKey) {
  t.ports.runningPolls = -1;
  t.ports.abortResult = IoStatus{kPrinterFailed, "Der Druckbefehl sleep wurde abgebrochen."};
  OpenDialog();
  t.console.Type("j").PressAfter(1000, kEscape).PressAfter(0, Char('y')).Type("P");
  Run();
  EXPECT_TRUE(OnlyPort().aborted);
  EXPECT_EQ(OnlyPort().lines, kAllThree);
  const Snapshot* report = FirstWaitShowing(1, "Fehler beim Drucken:");
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(WindowRowText(report->screen, kPrintWindow, 3),
            WindowLine({{2, "Der Druckbefehl sleep wurde abgebrochen."}}));
  EXPECT_EQ(WindowRowText(report->screen, kPrintWindow, 8),
            WindowLine({{3, "Bitte Taste drücken..."}}));
  EXPECT_EQ(report->elapsedMs, 1000);
  ExpectDialogLeftCleanly();
}

// A command that does not take its input shows the notice; Esc there stops it at once.
TEST_F(PrintDialogTest, EscOnTheNoticeStopsACommandAtOnce) {
  t.ports.FailWrites(1, 1'000'000);
  t.ports.runningPolls = -1;
  t.ports.abortResult = IoStatus{kPrinterFailed, "Der Druckbefehl cat wurde abgebrochen."};
  OpenDialog();
  t.console.Type("j").PressAfter(1000, kEscape).Type("x");
  Run();
  EXPECT_TRUE(OnlyPort().aborted);
  EXPECT_EQ(OnlyPort().pollsWhileRunning, 0);
  const Snapshot* report = FirstWaitShowing(3, "Der Druckbefehl cat wurde abgebrochen.");
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->elapsedMs, 1000);
  ExpectDialogLeftCleanly();
}

// ---- Destinations that cannot print --------------------------------------------------------

TEST_F(PrintDialogTest, FailedDestinationEndsTheRunAndItsReasonIsShown) {
  t.ports.FailWrites(1, 1, kPrinterFailed);
  t.ports.closeResult = IoStatus{kPrinterFailed,
                                 "Der Druckbefehl lp endete mit Status 1: lp: Error - The "
                                 "printer or class does not exist."};
  OpenDialog();
  t.console.Type("jx");
  Run();
  EXPECT_EQ(OnlyPort().writesAttempted, 1);
  const Snapshot* shown = FirstWaitShowing(1, "Fehler beim Drucken:");
  ASSERT_NE(shown, nullptr);
  const Screen& report = shown->screen;
  const std::vector<std::string> expected = {
      WindowLine({{2, "Fehler beim Drucken:"}}),
      WindowLine({}),
      WindowLine({{2, "Der Druckbefehl lp endete mit Status 1:"}}),
      WindowLine({{2, "lp: Error - The printer or class does"}}),
      WindowLine({{2, "not exist."}}),
      WindowLine({}),
      WindowLine({}),
      WindowLine({{3, "Bitte Taste drücken..."}})};
  for (int row = 1; row <= 8; ++row) {
    EXPECT_EQ(WindowRowText(report, kPrintWindow, row), expected[row - 1]) << row;
  }
  ExpectDialogLeftCleanly();
}

TEST_F(PrintDialogTest, FailingCloseIsReportedAndTheProgramGoesOn) {
  t.ports.closeResult = IoStatus{kPrinterFailed, "Schließen fehlgeschlagen."};
  OpenDialog();
  t.console.Type("jx");
  Run();
  EXPECT_EQ(OnlyPort().lines, kAllThree);
  EXPECT_NE(FirstWaitShowing(3, "Schließen fehlgeschlagen."), nullptr);
  ExpectDialogLeftCleanly();
}

}  // namespace
}  // namespace krt
