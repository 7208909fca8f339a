// The search: pages through every address, or shows only those whose surname equals a typed
// name. It reads the table and changes nothing in it.
#include "dialogs/search.h"

#include "book/address_run.h"
#include "dialogs/record_display.h"
#include "program/main_screen.h"
#include "text/cp437.h"
#include "ui/dialog_kit.h"

namespace krt {

namespace {

constexpr int kNotFoundTrailingBlanks = 9;

std::string ReturnPrompt() {
  return "Bitte RETURN-Taste drücken..."_cp;
}

// One page: the address in hand until any key.
void ShowPage(Console& console, const AddressRun& run) {
  ShowAddress(console, run.Position(), run.Address());
  PromptForAnyKey(console, kRunPromptAt, ReturnPrompt());
  ClearFieldValues(console);
}

void ShowAllAddresses(Program& program) {
  Console& console = program.console;
  console.HideCursor();
  ClearQuestion(console);
  for (AddressRun run = AddressRun::BeginShowAllRun(program.table); run.InRun();
       run.NextAddress()) {
    ClearNamePrompt(console);
    ShowPage(console, run);
  }
  ReturnToMainScreen(program);
}

void ShowAddressesByName(Program& program) {
  Console& console = program.console;
  ClearQuestion(console);
  const std::string name = ReadRunName(console, "Geben Sie einen Suchnamen ein : ");
  AddressRun run = AddressRun::BeginNameRun(program.table, name);
  for (; run.InRun(); run.NextAddress()) {
    if (!run.ShowsAddress()) continue;
    ClearPromptLines(console);
    ShowPage(console, run);
  }
  if (run.ShownCount() == 0) {
    ReportNameNotFound(console, name, 32, kNotFoundTrailingBlanks, ReturnPrompt());
  }
  ReturnToMainScreen(program);
}

}  // namespace

void RunAddressSearch(Program& program) {
  if (RefuseWithoutAddresses(program)) return;
  Console& console = program.console;
  DrawDialogFrame(console);
  WriteTextAt(console, 15, 1, "< Adressensuche >");
  console.ShowCursor();
  if (AskYesNoAt(console, At{3, 3}, "Sollen alle Adressen gezeigt werden <J/N>?") == 'j') {
    ShowAllAddresses(program);
  } else {
    ShowAddressesByName(program);
  }
}

}  // namespace krt
