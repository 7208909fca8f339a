// The deletion: all addresses at once, or one by one while paging through all of them or
// through those with a typed surname. Removals go through the table's removal operation;
// the numbers shown are the positions the addresses had when the run began.
#include "dialogs/deletion.h"

#include "dialogs/record_display.h"
#include "program/main_screen.h"
#include "text/cp437.h"
#include "ui/dialog_kit.h"

namespace krt {

namespace {

// Set once the second question is answered; the run by browsing ends with 0.
constexpr int kStateDeletionAnswered = 1000;
constexpr int kNotFoundTrailingBlanks = 14;

std::string DeleteQuestion() {
  return "Diesen Eintrag löschen <J/N>?"_cp;
}

// Removals are committed together at the end, so the run's positions stay those it began with.
void DeleteWhileBrowsing(Program& program) {
  AddressTable& table = program.table;
  table.BeginShowAllRun();
  for (program.loopIndex = 1; program.loopIndex <= table.browseTotal; ++program.loopIndex) {
    ClearNamePrompt(program);
    ShowAddress(program);
    AskAboutShownAddress(program, DeleteQuestion());
    if (program.lastKey == 'j') {
      table.RemoveShownAddress(program.loopIndex);
      ++table.hitCount;
    }
    ClearFieldValues(program);
    table.NextAddress();
  }
  table.CommitRemovals(table.hitCount);
  program.stateCode = 0;
  ReturnToMainScreen(program);
}

// Each removal is committed at once; moveLimit keeps the run's start count for the moves.
void DeleteByName(Program& program) {
  AddressTable& table = program.table;
  program.console.ShowCursor();
  table.editName = ReadRunName(program, "Geben Sie den zu löschenden Namen ein : "_cp);
  table.BeginNameRun();
  table.moveLimit = table.recordCount;
  const int lastPosition = table.recordCount;
  for (program.loopIndex = 1; program.loopIndex <= lastPosition; ++program.loopIndex) {
    if (table.SurnameMatches(table.editName)) {
      ClearNamePrompt(program);
      ++table.hitCount;
      ShowAddress(program);
      AskAboutShownAddress(program, DeleteQuestion());
      if (program.lastKey == 'j') {
        table.RemoveShownAddress(program.loopIndex);
        ++table.hitCount;
        table.CommitRemovals(1);
      }
      ClearFieldValues(program);
    }
    table.NextAddress();
  }
  if (table.hitCount == 0) {
    WriteBlanksAt(program.console, 5, 6, 39, true);
    WriteBlanksAt(program.console, 6, 5, 32, true);
    WriteNotFound(program, table.editName, kNotFoundTrailingBlanks);
    PromptForAnyKey(program, "Bitte Taste drücken..."_cp);
  }
  ReturnToMainScreen(program);
}

}  // namespace

void RunDeletion(Program& program) {
  Console& console = program.console;
  WriteTextAt(console, 13, 1, "< Adressentfernung >");
  WriteTextAt(console, 3, 3, "Wollen Sie alle Adressen löschen <J/N>?"_cp);
  program.lastKey = WaitForYesNo(program.console);
  if (program.lastKey == 'j') {
    program.table.ClearAllAddresses();
    ReturnToMainScreen(program);
    return;
  }
  WriteTextAt(console, 3, 3, "Sollen alle Adressen gezeigt werden, so daß"_cp);
  WriteTextAt(console, 3, 5, "man die Adressen, die gelöscht werden"_cp);
  WriteTextAt(console, 3, 7, "sollen, auswählen kann <J/N>? "_cp);
  program.lastKey = WaitForYesNo(program.console);
  ClearQuestion(program);
  program.stateCode = kStateDeletionAnswered;
  if (program.lastKey == 'j') {
    DeleteWhileBrowsing(program);
  } else {
    DeleteByName(program);
  }
}

}  // namespace krt
