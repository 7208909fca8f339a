// The print dialog. Lines go to the port one at a time and each says at once whether the
// printer took it. While it does not, the notice blinks and the same line is offered again
// every 200 ms, so nothing is printed twice and the processor is not kept busy; Esc gives up
// the run. A destination that cannot print at all ends the run, and why is shown before the
// dialog returns. The dialog never blocks on a print command: while one runs it reads keys,
// and Esc stops it.
#include "print/print_dialog.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "book/address_run.h"
#include "program/main_screen.h"
#include "text/cp437.h"
#include "ui/bar_menu.h"
#include "ui/dialog_kit.h"

namespace krt {

namespace {

constexpr int kPortColumn = 32;
constexpr int kRetryMilliseconds = 200;
// How often the dialog asks whether the port has finished while it reads keys, and after how
// long it says that it waits.
constexpr int kClosePollMilliseconds = 50;
constexpr int kPleaseWaitAfterMilliseconds = 200;
constexpr std::size_t kLabelWidth = 8;
constexpr At kAnyKeyPromptAt{3, 8};
constexpr NameInput kNameInput{{2, 2}, {3, 5}, {4, 4}};

constexpr std::array<std::string_view, 7> kPortNames = {"LPT1", "LPT2", "LPT3", "COM1",
                                                        "COM2", "COM3", "COM4"};

// "Bitte warten..." with eight blanks, which also cover the end of a notice left at (10,3).
void ShowPleaseWait(Console& console) {
  WriteTextAt(console, 10, 3, "Bitte warten...        ");
}

void SelectPrintWindow(Console& console) {
  console.SetWindow(kPrintWindow);
}

void ClearPrintWindow(Console& console) {
  SelectPrintWindow(console);
  console.ClearWindow();
}

// The print box over the main window; leaves the print window current, cleared,
// light grey on black. The first menu item, just above the box, is blanked meanwhile.
void DrawPrintMenuFrame(Console& console) {
  UseNormalColours(console);
  WriteBlanksAt(console, 25, 5, 29);
  DrawFramedWindow(console, kPrintBox);
  WriteTextAt(console, 16, 1, "< Druckmenü >"_cp);
  ClearPrintWindow(console);
}

// ---- Choosing the port --------------------------------------------------------------------

// The port list with its bar, which starts on LPT1 every time; gives the port chosen with Enter.
std::string ChoosePort(Console& console) {
  UseNormalColours(console);
  WriteTextAt(console, 5, 3, "Wo ist Ihr");
  WriteTextAt(console, 5, 4, "Drucker an-");
  WriteTextAt(console, 5, 5, "geschlossen ?");
  std::vector<BarItem> items;
  for (const std::string_view name : kPortNames) items.push_back({std::string(name), kPortColumn});
  BarMenu ports(console, std::move(items), BarLayout{2, 1});
  ports.Draw();
  ports.ReadUntil({keys::kEnter.code});
  return std::string(kPortNames[ports.Index() - 1]);
}

// ---- Printing -----------------------------------------------------------------------------

// The open port and whether the run has been given up.
struct PrintSession {
  Program& program;
  std::unique_ptr<PrinterChannel> printerChannel;
  bool abandoned = false;
};

// The blinking notice in the print window while the printer does not take output.
void ShowPrinterOffNotice(Console& console) {
  ClearPrintWindow(console);
  console.MoveCursor(10, 3);
  console.SetBlinkingForeground(Colour::kLightGrey);
  console.WriteText("DRUCKER EINSCHALTEN !");
  console.SetForeground(Colour::kLightGrey);
}

// After a refusal: a destination that cannot print ends the run; one that is not ready gets
// the notice and a short wait, during which Esc ends the run. Other keys are dropped, so that
// none of them answers a later question unseen.
void AwaitPrinter(PrintSession& session, const IoStatus& refusal) {
  if (refusal.code == kPrinterFailed) {
    session.abandoned = true;
    return;
  }
  ShowPrinterOffNotice(session.program.console);
  const std::optional<Key> key = session.program.console.PollKey(kRetryMilliseconds);
  if (key && *key == keys::kEscape) {
    // A print command that does not take its input is stopped now, not waited for.
    session.printerChannel->Abort();
    session.abandoned = true;
  }
}

// One line of the printout; a printer that stops in the middle of a run is waited for like one
// that was off, and then gets the line it refused, not the lines before it again.
bool SendLine(PrintSession& session, std::string_view line) {
  bool waited = false;
  for (;;) {
    const IoStatus status = session.printerChannel->WriteTextLine(line);
    if (status.Ok()) break;
    AwaitPrinter(session, status);
    if (session.abandoned) return false;
    waited = true;
  }
  if (waited) ShowPleaseWait(session.program.console);
  return true;
}

// The eight lines of the address in hand, numbered by its run position.
bool PrintAddress(PrintSession& session, const AddressRun& run) {
  // Built by appending, which keeps GCC's -Wrestrict quiet.
  std::string numberLine = " ";
  numberLine += kRecordNumberLabel;
  numberLine += std::to_string(run.Position());
  std::vector<std::string> lines = {numberLine};
  for (const std::string& text : run.Address()) lines.push_back("  " + text);
  lines.insert(lines.end(), {" ", " "});
  for (const std::string& line : lines) {
    if (!SendLine(session, line)) return false;
  }
  return true;
}

// The blank line sent before a printout, waited for like any other: a printer that is off
// refuses it before anything of the printout goes out. False when the run was given up.
bool ProbePrinter(PrintSession& session) {
  return SendLine(session, " ");
}

// The address in hand, numbered by its run position, with the question whether to print it.
void ShowRecordForPrint(Console& console, const AddressRun& run) {
  WriteTextAt(console, 1, 1, kRecordNumberLabel);
  console.WriteNumber(run.Position());
  for (int k = 0; k < AddressTable::kFieldsPerAddress; ++k) {
    WriteTextAt(console, 2, 2 + k, FieldLabel(k, kLabelWidth));
    console.WriteText(run.Address()[k]);
  }
  WriteTextAt(console, 1, 8, "Diesen Eintrag drucken <J/N>?");
}

// Shows the address in hand and prints it when the user says j.
void OfferShownAddress(PrintSession& session, const AddressRun& run) {
  Console& console = session.program.console;
  ClearPrintWindow(console);
  ShowRecordForPrint(console, run);
  if (WaitForYesNo(console) != 'j' || !ProbePrinter(session)) return;
  ClearPrintWindow(console);
  ShowPleaseWait(console);
  if (!PrintAddress(session, run)) return;
  WriteBlanksAt(console, 10, 3, 17);
}

// The choose run and the by-name run: each address the run shows is offered for printing.
void OfferAddressesOfRun(PrintSession& session, AddressRun& run) {
  for (; run.InRun(); run.NextAddress()) {
    if (!run.ShowsAddress()) continue;
    OfferShownAddress(session, run);
    if (session.abandoned) return;
  }
}

void RunPrintAll(PrintSession& session) {
  Program& program = session.program;
  Console& console = program.console;
  if (!ProbePrinter(session)) return;
  console.SetForeground(Colour::kLightGrey);
  WriteBlanksAt(console, 1, 2, 42);
  ShowPleaseWait(console);
  for (AddressRun run = AddressRun::BeginShowAllRun(program.table); run.InRun();
       run.NextAddress()) {
    if (!PrintAddress(session, run)) return;
  }
}

void RunChooseRun(PrintSession& session) {
  ClearPrintWindow(session.program.console);
  AddressRun run = AddressRun::BeginShowAllRun(session.program.table);
  OfferAddressesOfRun(session, run);
}

void RunByNameRun(PrintSession& session) {
  Console& console = session.program.console;
  ClearPrintWindow(console);
  const std::string name = ReadNameAt(
      console, kNameInput, "Geben Sie den zu druckenden Namen ein :", AddressTable::kFieldLength);
  AddressRun run = AddressRun::BeginNameRun(session.program.table, name);
  OfferAddressesOfRun(session, run);
  if (run.ShownCount() == 0) {
    ClearPrintWindow(console);
    WriteNotFound(console, At{2, 2}, name, 5);
    PromptForAnyKey(console, kAnyKeyPromptAt, PressAnyKeyText());
  }
}

// A German heading, the reason cut into lines of the print window, and a key to go on: one
// pressed after the report appeared, so that none typed while the program waited hides it.
void ReportPrinterFailure(Console& console, std::string_view reason) {
  UseNormalColours(console);
  ClearPrintWindow(console);
  WriteTextAt(console, 2, 1, "Fehler beim Drucken:");
  constexpr std::size_t kWidth = 40;
  constexpr int kFirstRow = 3;
  constexpr int kLastRow = 6;
  std::string text = Utf8ToCp437(reason);
  int row = kFirstRow;
  while (!text.empty() && row <= kLastRow) {
    std::size_t cut = text.size() <= kWidth ? text.size() : text.rfind(' ', kWidth);
    if (cut == std::string::npos || cut == 0) cut = kWidth;
    WriteTextAt(console, 2, row++, std::string_view(text).substr(0, cut));
    text.erase(0, std::min(text.size(), cut + (cut < text.size() && text[cut] == ' ')));
  }
  WriteTextAt(console, kAnyKeyPromptAt.column, kAnyKeyPromptAt.row, PressAnyKeyText());
  console.DiscardTypeahead();
  console.ReadKey();
}

// Waits for the port to take the rest and for a print command to end, reading keys meanwhile:
// Esc stops the command, other keys are dropped. A wait longer than a moment shows
// "Bitte warten..." alone in the print window.
IoStatus AwaitClose(PrintSession& session) {
  Console& console = session.program.console;
  PrinterChannel& channel = *session.printerChannel;
  for (int waitedMs = 0;; waitedMs += kClosePollMilliseconds) {
    if (const std::optional<IoStatus> closed = channel.PollClose()) return *closed;
    if (waitedMs == kPleaseWaitAfterMilliseconds) {
      ClearPrintWindow(console);
      ShowPleaseWait(console);
    }
    const std::optional<Key> key = console.PollKey(kClosePollMilliseconds);
    if (key && *key == keys::kEscape) channel.Abort();
  }
}

// Closing can fail (a print command that ended with an error or was stopped, a device that did
// not take the last line); that is shown in the box before it goes, and the program goes on.
void LeavePrintDialog(PrintSession& session) {
  Program& program = session.program;
  Console& console = program.console;
  const IoStatus closed = AwaitClose(session);
  if (!closed.Ok()) ReportPrinterFailure(console, closed.detail);
  console.SetWindow(kPrintBox);
  console.ClearWindow();
  SelectMainWindow(program.console);
  RedrawStatusAndMenu(program);
}

bool AskFirstQuestion(Console& console) {
  UseNormalColours(console);
  ClearPrintWindow(console);
  return AskYesNoAt(console, At{1, 2}, "Möchten Sie alle Adressen drucken <J/N> ?"_cp) == 'j';
}

bool AskSecondQuestion(Console& console) {
  UseNormalColours(console);
  ClearPrintWindow(console);
  WriteTextAt(console, 2, 2, "Sollen alle Adressen gezeigt werden, so");
  WriteTextAt(console, 2, 3, "daß man die Adressen, die gedruckt werden "_cp);
  return AskYesNoAt(console, At{2, 4}, "sollen, auswählen kann <J/N> ?"_cp) == 'j';
}

void RunPrintRuns(PrintSession& session) {
  Console& console = session.program.console;
  if (AskFirstQuestion(console)) {
    RunPrintAll(session);
  } else if (AskSecondQuestion(console)) {
    RunChooseRun(session);
  } else {
    RunByNameRun(session);
  }
  LeavePrintDialog(session);
}

}  // namespace

void PrintDialog(Program& program) {
  if (RefuseWithoutAddresses(program)) return;
  DrawPrintMenuFrame(program.console);
  const std::string chosenPort = ChoosePort(program.console);
  PrintSession session{program, program.ports.OpenTextWrite(chosenPort)};
  RunPrintRuns(session);
}

}  // namespace krt
