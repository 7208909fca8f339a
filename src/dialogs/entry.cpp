// The entry: one form after another, each appended to the table as it opens, until the user
// wants no more.
#include "dialogs/entry.h"

#include "program/main_screen.h"
#include "text/cp437.h"
#include "ui/dialog_kit.h"

namespace krt {

namespace {

constexpr std::size_t kLabelWidth = 8;
constexpr At kQuestion{3, 17};

// Reads the five texts of the address just appended, each cut to 30 characters.
void ReadFormFields(Program& program) {
  Console& console = program.console;
  AddressTable& table = program.table;
  for (int k = 0; k < AddressTable::kFieldsPerAddress; ++k) {
    WriteTextAt(console, 3, 6 + 2 * k, FieldLabel(k, kLabelWidth));
    table.SetText(table.RecordCount(), k, console.ReadLine(AddressTable::kFieldLength));
  }
}

// The table never grows past its capacity: instead of a 401st form the user is told so, and
// every address typed so far stays.
void RefuseFullTable(Console& console) {
  console.HideCursor();
  ShowMessage(console, 4, "Mehr als 400 Adressen gehen nicht.");
}

// One form: append, number, five texts, then the questions. True when another form follows:
// the same one typed again, or the next.
bool RunForm(Program& program) {
  Console& console = program.console;
  SelectDialogInside(console);
  console.ClearWindow();
  console.ShowCursor();
  program.table.AppendAddress();
  program.entryFormOpen = true;
  WriteTextAt(console, 3, 3, kRecordNumberLabel);
  console.WriteNumber(program.table.RecordCount());
  ReadFormFields(program);
  program.entryFormOpen = false;
  console.HideCursor();
  if (AskYesNoAt(console, kQuestion, "Eingabe wiederholen <J/N>?") == 'j') {
    program.table.DiscardLastAddress();
    return true;
  }
  return AskYesNoAt(console, kQuestion, "Weitere Adresseneingabe <J/N>?") == 'j';
}

}  // namespace

void RunAddressEntry(Program& program) {
  Console& console = program.console;
  DrawDialogFrame(console);
  WriteTextAt(console, 14, 1, "< Adresseneingabe >");
  bool another = true;
  while (another) {
    if (program.table.IsFull()) {
      RefuseFullTable(console);
      another = false;
    } else {
      another = RunForm(program);
    }
    SelectDialogArea(console);
  }
  ReturnToMainScreen(program);
}

}  // namespace krt
