// The print dialog. Lines go to the port one at a time and each says at once whether the
// printer took it. While it does not, the notice blinks and the same line is offered again
// every 200 ms, so nothing is printed twice and the processor is not kept busy; Esc gives up
// the run. A destination that cannot print at all ends the run, and why is shown before the
// dialog returns.
#include "print/print_dialog.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "program/main_screen.h"
#include "text/cp437.h"
#include "ui/dialog_kit.h"

namespace krt {

namespace {

// stateCode values of the dialog: the port chosen, the first question answered n, and an
// attempt that has printed; the second question answered n.
constexpr int kStatePrinted = 1254;
constexpr int kStateByName = 123;

constexpr int kPortCount = 7;
constexpr int kFirstPortRow = 2;
constexpr int kLastPortRow = 8;
constexpr int kPortColumn = 32;
constexpr int kRetryMilliseconds = 200;

constexpr std::array<std::string_view, kPortCount> kPortNames = {"LPT1", "LPT2", "LPT3", "COM1",
                                                                 "COM2", "COM3", "COM4"};
constexpr std::string_view kPleaseWait = "Bitte warten...        ";

void WriteAt(Console& console, int column, int row, std::string_view text) {
  console.MoveCursor(column, row);
  console.WriteText(text);
}

void SelectPrintWindow(Console& console) {
  console.SetWindow(18, 9, 59, 16);
}

void ClearPrintWindow(Console& console) {
  SelectPrintWindow(console);
  console.ClearWindow();
}

void UseNormalColours(Console& console) {
  console.SetBackground(0);
  console.SetForeground(7);
}

// The box (17,8)-(60,17), framed like every dialog.
void DrawPrintBox(Console& console) {
  console.SetWindow(17, 8, 60, 17);
  console.ClearWindow();
  DrawDoubleFrame(console);
  WriteAt(console, 16, 1, "< Druckmenü >"_cp);
}

// ---- Choosing the port --------------------------------------------------------------------

struct PortBar {
  int portRow = kFirstPortRow;
  int portIndex = 1;
};

void WritePortName(Console& console, const PortBar& bar, int background, int foreground) {
  console.SetBackground(background);
  console.SetForeground(foreground);
  WriteAt(console, kPortColumn, bar.portRow, kPortNames[bar.portIndex - 1]);
}

void ShowPortList(Console& console) {
  UseNormalColours(console);
  WriteAt(console, 5, 3, "Wo ist Ihr");
  WriteAt(console, 5, 4, "Drucker an-");
  WriteAt(console, 5, 5, "geschlossen ?");
  WritePortName(console, PortBar{}, 7, 0);
  UseNormalColours(console);
  for (int index = 2; index <= kPortCount; ++index) {
    WriteAt(console, kPortColumn, index + 1, kPortNames[index - 1]);
  }
}

void MovePortBarDown(Console& console, PortBar& bar) {
  WritePortName(console, bar, 0, 7);
  if (++bar.portRow > kLastPortRow) {
    bar.portRow = kFirstPortRow;
    bar.portIndex = 0;
  }
  ++bar.portIndex;
  WritePortName(console, bar, 7, 0);
}

void MovePortBarUp(Console& console, PortBar& bar) {
  WritePortName(console, bar, 0, 7);
  if (--bar.portRow < kFirstPortRow) {
    bar.portRow = kLastPortRow;
    bar.portIndex = kPortCount + 1;
  }
  --bar.portIndex;
  WritePortName(console, bar, 7, 0);
}

// The key codes act alone, so the 0 before a cursor key's code does nothing and the capitals
// P and H move the bar like Down and Up.
std::string ChoosePort(Program& program) {
  Console& console = program.console;
  PortBar bar;
  for (;;) {
    program.lastKey = console.ReadKey();
    if (program.lastKey == keys::kDown.code) MovePortBarDown(console, bar);
    if (program.lastKey == keys::kUp.code) MovePortBarUp(console, bar);
    if (program.lastKey == keys::kEnter.code) {
      program.stateCode = kStatePrinted;
      return std::string(kPortNames[bar.portIndex - 1]);
    }
  }
}

// ---- Printing -----------------------------------------------------------------------------

// The open port and whether the run has been given up.
struct PrintSession {
  Program& program;
  std::unique_ptr<PrinterChannel> printerChannel;
  bool abandoned = false;
};

// After a refusal: a destination that cannot print ends the run; one that is not ready gets
// the notice and a short wait, during which Esc ends the run. Other keys are dropped, so that
// none of them answers a later question unseen.
void AwaitPrinter(PrintSession& session, const IoStatus& refusal) {
  if (refusal.code == kPrinterFailed) {
    session.abandoned = true;
    return;
  }
  ShowPrinterOffNotice(session.program);
  const std::optional<Key> key = session.program.console.PollKey(kRetryMilliseconds);
  if (key && *key == keys::kEscape) session.abandoned = true;
}

IoStatus ProbePrinter(PrintSession& session) {
  return session.printerChannel->WriteTextLine(" ");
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
  if (waited) WriteAt(session.program.console, 10, 3, kPleaseWait);
  return true;
}

// The eight lines of the address at browseCursor, numbered loopIndex.
bool PrintAddress(PrintSession& session) {
  const AddressTable& table = session.program.table;
  std::vector<std::string> lines = {" Satznummer : " + std::to_string(session.program.loopIndex)};
  for (int offset = 0; offset < AddressTable::kFieldsPerAddress; ++offset) {
    lines.push_back("  " + table.Shown(offset));
  }
  lines.insert(lines.end(), {" ", " "});
  for (const std::string& line : lines) {
    if (!SendLine(session, line)) return false;
  }
  return true;
}

// Print attempts until one succeeds: the probe line, and once the printer took it, `print`.
template <typename Print>
void PrintWhenReady(PrintSession& session, bool clearStateEachAttempt, Print print) {
  for (;;) {
    if (clearStateEachAttempt) session.program.stateCode = 0;
    const IoStatus probe = ProbePrinter(session);
    if (probe.Ok()) {
      print();
      return;
    }
    AwaitPrinter(session, probe);
    if (session.abandoned) return;
  }
}

// The attempts for one address of the choose and by-name runs.
void PrintShownAddress(PrintSession& session, bool clearStateEachAttempt) {
  Program& program = session.program;
  PrintWhenReady(session, clearStateEachAttempt, [&] {
    ClearPrintWindow(program.console);
    WriteAt(program.console, 10, 3, kPleaseWait);
    if (!PrintAddress(session)) return;
    WriteAt(program.console, 10, 3, std::string(17, ' '));
    program.stateCode = kStatePrinted;
  });
  program.stateCode = 0;
}

// Shows the address in hand and prints it when the user says j.
void OfferShownAddress(PrintSession& session, bool clearStateEachAttempt) {
  Program& program = session.program;
  ShowRecordForPrint(program);
  program.lastKey = WaitForYesNo(program.console);
  if (program.lastKey == 'j') PrintShownAddress(session, clearStateEachAttempt);
}

void RunPrintAll(PrintSession& session) {
  Program& program = session.program;
  Console& console = program.console;
  PrintWhenReady(session, false, [&] {
    console.SetForeground(7);
    WriteAt(console, 1, 2, std::string(42, ' '));
    WriteAt(console, 10, 3, kPleaseWait);
    program.table.browseCursor = 1;
    for (program.loopIndex = 1; program.loopIndex <= program.table.recordCount;
         ++program.loopIndex) {
      if (!PrintAddress(session)) return;
      program.table.NextAddress();
    }
    program.stateCode = kStatePrinted;
  });
  program.stateCode = 0;
}

void RunChooseRun(PrintSession& session) {
  Program& program = session.program;
  ClearPrintWindow(program.console);
  program.table.BeginShowAllRun();
  for (program.loopIndex = 1; program.loopIndex <= program.table.browseTotal; ++program.loopIndex) {
    ClearPrintWindow(program.console);
    OfferShownAddress(session, true);
    if (session.abandoned) return;
    program.table.NextAddress();
  }
}

void ShowNameNotFound(Program& program) {
  Console& console = program.console;
  ClearPrintWindow(console);
  console.MoveCursor(2, 2);
  console.WriteText(" Den Eintrag ");
  console.WriteText(program.table.searchName);
  console.WriteText(" nicht gefunden.     ");
  console.WriteLineEnd();
  WriteAt(console, 3, 8, "Bitte Taste drücken..."_cp);
  program.lastKey = console.ReadKey();
}

void RunByNameRun(PrintSession& session) {
  Program& program = session.program;
  Console& console = program.console;
  AddressTable& table = program.table;
  ClearPrintWindow(console);
  WriteAt(console, 2, 2, "Geben Sie den zu druckenden Namen ein :");
  WriteAt(console, 3, 5, std::string(25, '-'));
  console.WriteLineEnd();
  console.ShowCursor();
  console.MoveCursor(4, 4);
  table.searchName = console.ReadLine(AddressTable::kFieldLength);
  console.HideCursor();
  table.BeginNameRun();
  for (program.loopIndex = 1; program.loopIndex <= table.recordCount; ++program.loopIndex) {
    if (table.SurnameMatches(table.searchName)) {
      ClearPrintWindow(console);
      ++table.hitCount;
      OfferShownAddress(session, false);
      if (session.abandoned) return;
    }
    table.NextAddress();
  }
  if (table.hitCount == 0) ShowNameNotFound(program);
}

// A German heading, the reason cut into lines of the print window, and a key to go on.
void ReportPrinterFailure(Program& program, std::string_view reason) {
  Console& console = program.console;
  UseNormalColours(console);
  ClearPrintWindow(console);
  WriteAt(console, 2, 1, "Fehler beim Drucken:");
  constexpr std::size_t kWidth = 40;
  constexpr int kFirstRow = 3;
  constexpr int kLastRow = 6;
  std::string text = Utf8ToCp437(reason);
  int row = kFirstRow;
  while (!text.empty() && row <= kLastRow) {
    std::size_t cut = text.size() <= kWidth ? text.size() : text.rfind(' ', kWidth);
    if (cut == std::string::npos || cut == 0) cut = kWidth;
    WriteAt(console, 2, row++, std::string_view(text).substr(0, cut));
    text.erase(0, std::min(text.size(), cut + (cut < text.size() && text[cut] == ' ')));
  }
  WriteAt(console, 3, 8, "Bitte Taste drücken..."_cp);
  program.lastKey = console.ReadKey();
}

// Closing can fail (a print command that ended with an error, a device that did not take the
// last line); that is shown in the box before it goes, and the program goes on.
void LeavePrintDialog(PrintSession& session) {
  Program& program = session.program;
  Console& console = program.console;
  const IoStatus closed = session.printerChannel->Close();
  if (!closed.Ok()) ReportPrinterFailure(program, closed.detail);
  console.SetWindow(17, 8, 60, 17);
  console.ClearWindow();
  SelectMainWindow(program);
  RedrawStatusAndMenu(program);
}

bool AskFirstQuestion(Program& program) {
  Console& console = program.console;
  UseNormalColours(console);
  ClearPrintWindow(console);
  WriteAt(console, 1, 2, "Möchten Sie alle Adressen drucken <J/N> ?"_cp);
  program.lastKey = WaitForYesNo(program.console);
  return program.lastKey == 'j';
}

bool AskSecondQuestion(Program& program) {
  Console& console = program.console;
  UseNormalColours(console);
  ClearPrintWindow(console);
  WriteAt(console, 2, 2, "Sollen alle Adressen gezeigt werden, so");
  WriteAt(console, 2, 3, "daß man die Adressen, die gedruckt werden "_cp);
  WriteAt(console, 2, 4, "sollen, auswählen kann <J/N> ?"_cp);
  program.lastKey = WaitForYesNo(program.console);
  return program.lastKey == 'j';
}

void RunPrintRuns(PrintSession& session) {
  Program& program = session.program;
  if (AskFirstQuestion(program)) {
    RunPrintAll(session);
  } else {
    program.stateCode = kStatePrinted;
    if (AskSecondQuestion(program)) {
      RunChooseRun(session);
    } else {
      program.stateCode = kStateByName;
      RunByNameRun(session);
    }
  }
  LeavePrintDialog(session);
}

}  // namespace

void DrawPrintMenuFrame(Program& program) {
  Console& console = program.console;
  UseNormalColours(console);
  WriteAt(console, 25, 5, std::string(29, ' '));
  DrawPrintBox(console);
  ClearPrintWindow(console);
}

void ShowPrinterOffNotice(Program& program) {
  Console& console = program.console;
  ClearPrintWindow(console);
  console.MoveCursor(10, 3);
  console.SetForeground(135);
  console.WriteText("DRUCKER EINSCHALTEN !");
  console.SetForeground(7);
}

void ShowRecordForPrint(Program& program) {
  Console& console = program.console;
  const AddressTable& table = program.table;
  console.MoveCursor(1, 1);
  console.WriteText("Satznummer : ");
  console.WriteNumber(program.loopIndex);
  for (int offset = 0; offset < AddressTable::kFieldsPerAddress; ++offset) {
    WriteAt(console, 2, 2 + offset, kFieldLabels[offset]);
    console.WriteText(table.Shown(offset));
  }
  WriteAt(console, 1, 8, "Diesen Eintrag drucken <J/N>?");
}

void PrintDialog(Program& program) {
  program.RememberBar();
  if (program.table.recordCount == 0) {
    ReportNoAddresses(program);
    return;
  }
  DrawPrintMenuFrame(program);
  ShowPortList(program.console);
  const std::string chosenPort = ChoosePort(program);
  PrintSession session{program, program.ports.OpenTextWrite(chosenPort)};
  program.stateCode = 0;
  RunPrintRuns(session);
}

}  // namespace krt
