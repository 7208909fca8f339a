#include "dialogs/entry.h"

#include <array>

#include "program/main_screen.h"
#include "text/cp437.h"
#include "ui/dialog_kit.h"

namespace krt {

namespace {

constexpr int kStateRetype = 300;
constexpr int kStateKept = 301;
constexpr int kStateEntryDone = 200;

// Reads the five texts of the address just appended, each cut to 30 characters.
void ReadFormFields(Program& program) {
  Console& console = program.console;
  AddressTable& table = program.table;
  for (int k = 0; k < AddressTable::kFieldsPerAddress; ++k) {
    console.MoveCursor(3, 6 + 2 * k);
    console.WriteText(kFieldLabels[k]);
    table.SetField(table.lastFieldIndex + k, console.ReadLine(AddressTable::kFieldLength));
  }
}

void AskYesNo(Program& program, std::string_view question) {
  program.console.MoveCursor(3, 17);
  program.console.WriteText(question);
  program.lastKey = WaitForYesNo(program.console);
}

// The table never grows past its capacity: instead of a 401st form the user is told so, and
// every address typed so far stays.
void RefuseFullTable(Program& program) {
  ShowMessage(program.console, 4, "Mehr als 400 Adressen gehen nicht.");
  program.stateCode = kStateEntryDone;
}

// One form: append, number, five texts, then the two questions.
void RunForm(Program& program) {
  Console& console = program.console;
  SelectDialogInside(console);
  console.ClearWindow();
  console.ShowCursor();
  program.table.AppendAddress();
  console.MoveCursor(3, 3);
  console.WriteText("Satznummer : ");
  console.WriteNumber(program.table.recordCount);
  ReadFormFields(program);
  console.HideCursor();
  AskYesNo(program, "Eingabe wiederholen <J/N>?");
  if (program.lastKey == 'j') {
    program.table.DiscardLastAddress();
    program.stateCode = kStateRetype;
  } else {
    program.stateCode = kStateKept;
  }
  if (program.stateCode != kStateRetype) {
    AskYesNo(program, "Weitere Adresseneingabe <J/N>?");
    if (program.lastKey == 'n') program.stateCode = kStateEntryDone;
  }
}

}  // namespace

void RunAddressEntry(Program& program) {
  Console& console = program.console;
  DrawDialogFrame(program.console);
  console.MoveCursor(14, 1);
  console.WriteText("< Adresseneingabe >");
  do {
    if (program.table.IsFull()) {
      console.HideCursor();
      RefuseFullTable(program);
    } else {
      RunForm(program);
    }
    SelectDialogArea(console);
  } while (program.stateCode != kStateEntryDone);
  ReturnToMainScreen(program);
}

}  // namespace krt
