// The search: pages through every address, or shows only those whose surname equals a typed
// name. It reads the table and changes nothing in it.
#include "dialogs/search.h"

#include "dialogs/record_display.h"
#include "program/main_screen.h"
#include "text/cp437.h"
#include "ui/dialog_kit.h"

namespace krt {

namespace {

// Set once the first question is answered; the show-all run ends with 0.
constexpr int kStateSearchAnswered = 1000;
constexpr int kNotFoundTrailingBlanks = 9;

std::string ReturnPrompt() {
  return "Bitte RETURN-Taste drücken..."_cp;
}

void ShowAllAddresses(Program& program) {
  AddressTable& table = program.table;
  program.console.HideCursor();
  program.stateCode = kStateSearchAnswered;
  ClearQuestion(program);
  table.BeginShowAllRun();
  for (program.loopIndex = 1; program.loopIndex <= table.browseTotal; ++program.loopIndex) {
    ClearNamePrompt(program);
    ShowAddress(program);
    PromptForAnyKey(program, ReturnPrompt());
    ClearFieldValues(program);
    table.NextAddress();
  }
  program.stateCode = 0;
  ReturnToMainScreen(program);
}

void ShowAddressesByName(Program& program) {
  AddressTable& table = program.table;
  program.stateCode = kStateSearchAnswered;
  ClearQuestion(program);
  table.searchName = ReadRunName(program, "Geben Sie einen Suchnamen ein : ");
  table.BeginNameRun();
  const int lastPosition = table.recordCount;
  for (program.loopIndex = 1; program.loopIndex <= lastPosition; ++program.loopIndex) {
    if (table.SurnameMatches(table.searchName)) {
      ClearPromptLines(program);
      ++table.hitCount;
      ShowAddress(program);
      PromptForAnyKey(program, ReturnPrompt());
      ClearFieldValues(program);
    }
    table.NextAddress();
  }
  if (table.hitCount == 0) {
    WriteBlanksAt(program.console, 5, 6, 32, true);
    WriteBlanksAt(program.console, 6, 5, 32, true);
    WriteNotFound(program, table.searchName, kNotFoundTrailingBlanks);
    PromptForAnyKey(program, ReturnPrompt());
  }
  ReturnToMainScreen(program);
}

}  // namespace

void RunAddressSearch(Program& program) {
  program.RememberBar();
  if (program.table.recordCount == 0) {
    ReportNoAddresses(program);
    return;
  }
  Console& console = program.console;
  DrawDialogFrame(program.console);
  WriteTextAt(console, 15, 1, "< Adressensuche >");
  console.ShowCursor();
  WriteTextAt(console, 3, 3, "Sollen alle Adressen gezeigt werden <J/N>?");
  program.lastKey = WaitForYesNo(program.console);
  if (program.lastKey == 'j') {
    ShowAllAddresses(program);
  } else {
    ShowAddressesByName(program);
  }
}

}  // namespace krt
