// The deletion: all addresses at once, or one by one while paging through all of them or
// through those with a typed surname. The numbers shown are the positions the addresses had
// when the run began.
#include "dialogs/deletion.h"

#include "book/address_run.h"
#include "dialogs/record_display.h"
#include "program/main_screen.h"
#include "text/cp437.h"
#include "ui/dialog_kit.h"

namespace krt {

namespace {

constexpr int kNotFoundTrailingBlanks = 14;

std::string DeleteQuestion() {
  return "Diesen Eintrag löschen <J/N>?"_cp;
}

// Removals are committed together at the end; until then the table keeps its count.
void DeleteWhileBrowsing(Program& program) {
  Console& console = program.console;
  int removed = 0;
  for (AddressRun run = AddressRun::BeginShowAllRun(program.table); run.InRun();
       run.NextAddress()) {
    if (AskAboutShownAddress(console, run, DeleteQuestion())) {
      run.RemoveShownAddress();
      ++removed;
    }
    ClearFieldValues(console);
  }
  program.table.CommitRemovals(removed);
  ReturnToMainScreen(program);
}

// Each removal is committed at once.
void DeleteByName(Program& program) {
  Console& console = program.console;
  const std::string name = ReadRunName(console, "Geben Sie den zu löschenden Namen ein : "_cp);
  AddressRun run = AddressRun::BeginNameRun(program.table, name);
  for (; run.InRun(); run.NextAddress()) {
    if (!run.ShowsAddress()) continue;
    if (AskAboutShownAddress(console, run, DeleteQuestion())) {
      run.RemoveShownAddress();
      program.table.CommitRemovals(1);
    }
    ClearFieldValues(console);
  }
  if (run.ShownCount() == 0) {
    ReportNameNotFound(console, name, 39, kNotFoundTrailingBlanks, PressAnyKeyText());
  }
  ReturnToMainScreen(program);
}

}  // namespace

void RunDeletion(Program& program) {
  Console& console = program.console;
  WriteTextAt(console, 13, 1, "< Adressentfernung >");
  if (AskYesNoAt(console, At{3, 3}, "Wollen Sie alle Adressen löschen <J/N>?"_cp) == 'j') {
    program.table.ClearAllAddresses();
    ReturnToMainScreen(program);
    return;
  }
  const bool browse = AskToChooseWhileBrowsing(console, "man die Adressen, die gelöscht werden"_cp);
  ClearQuestion(console);
  if (browse) {
    DeleteWhileBrowsing(program);
  } else {
    DeleteByName(program);
  }
}

}  // namespace krt
