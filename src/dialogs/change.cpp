// The change: while paging through all addresses or through those with a typed surname, the
// user picks addresses and replaces one text of each in place. The count never changes.
#include "dialogs/change.h"

#include <array>

#include "dialogs/record_display.h"
#include "program/main_screen.h"
#include "text/cp437.h"
#include "ui/dialog_kit.h"

namespace krt {

namespace {

// Set when the user chose the change by name; that run ends with 0.
constexpr int kStateChangeByName = 1234;
constexpr int kNotFoundTrailingBlanks = 10;
constexpr int kEditValueColumn = 19;
constexpr int kEditBlankWidth = 26;

struct EditKey {
  char key;
  int offset;  // an AddressTable::FieldOffset
  std::string_view label;
};

// Only the lowercase letters choose; the rows follow the order of the texts, from row 10.
constexpr std::array<EditKey, AddressTable::kFieldsPerAddress> kEditKeys = {{
    {'n', AddressTable::kSurname, "Name   : "},
    {'v', AddressTable::kFirstName, "Vorname: "},
    {'s', AddressTable::kStreet, "Strasse: "},
    {'p', AddressTable::kPostcodeCity, "PLZ/Ort: "},
    {'t', AddressTable::kPhone, "Telefon: "},
}};
constexpr int kFirstEditRow = 10;

std::string ChangeQuestion() {
  return "Diesen Eintrag ändern <J/N>?"_cp;
}

const EditKey* FindEditKey(std::uint8_t key) {
  for (const EditKey& edit : kEditKeys) {
    if (static_cast<std::uint8_t>(edit.key) == key) return &edit;
  }
  return nullptr;
}

void ChangeWhileBrowsing(Program& program) {
  AddressTable& table = program.table;
  ClearQuestion(program);
  table.BeginShowAllRun();
  SelectDialogInside(program.console);
  for (program.loopIndex = 1; program.loopIndex <= table.browseTotal; ++program.loopIndex) {
    ClearNamePrompt(program);
    ShowAddress(program);
    AskAboutShownAddress(program, ChangeQuestion());
    if (program.lastKey == 'j') {
      EditShownAddress(program);
      program.console.ClearWindow();
    }
    ClearFieldValues(program);
    table.NextAddress();
  }
  SelectDialogArea(program.console);
  ReturnToMainScreen(program);
}

// The run moves on after a change, so a changed surname is never tested again.
void ChangeByName(Program& program) {
  Console& console = program.console;
  AddressTable& table = program.table;
  SelectDialogInside(console);
  console.ClearWindow();
  console.ShowCursor();
  table.editName = ReadRunName(program, "Geben Sie den zu ändernden Namen ein : "_cp);
  table.BeginNameRun();
  const int lastPosition = table.recordCount;
  for (program.loopIndex = 1; program.loopIndex <= lastPosition; ++program.loopIndex) {
    if (table.SurnameMatches(table.editName)) {
      ClearNamePrompt(program);
      ++table.hitCount;
      ShowAddress(program);
      AskAboutShownAddress(program, ChangeQuestion());
      if (program.lastKey == 'j') {
        ++table.hitCount;
        EditShownAddress(program);
      }
      ClearFieldValues(program);
    }
    table.NextAddress();
    console.ClearWindow();
  }
  if (table.hitCount == 0) {
    WriteBlanksAt(console, 5, 6, 35, true);
    WriteBlanksAt(console, 6, 5, 32, true);
    WriteNotFound(program, table.editName, kNotFoundTrailingBlanks);
    PromptForAnyKey(program, "Bitte Taste drücken..."_cp);
  }
  program.stateCode = 0;
  SelectDialogArea(console);
  ReturnToMainScreen(program);
}

}  // namespace

void RunChange(Program& program) {
  Console& console = program.console;
  WriteTextAt(console, 14, 1, "<Adressenänderung>═══"_cp);
  SelectDialogInside(console);
  console.ClearWindow();
  SelectDialogArea(console);
  WriteTextAt(console, 3, 3, "Sollen alle Adressen gezeigt werden, so daß"_cp);
  WriteTextAt(console, 3, 5, "man die Adressen, die geändert werden"_cp);
  WriteTextAt(console, 3, 7, "sollen, auswählen kann <J/N>? "_cp);
  program.lastKey = WaitForYesNo(program.console);
  if (program.lastKey == 'j') {
    ChangeWhileBrowsing(program);
  } else {
    program.stateCode = kStateChangeByName;
    ChangeByName(program);
  }
}

void EditShownAddress(Program& program) {
  Console& console = program.console;
  AddressTable& table = program.table;
  console.ClearWindow();
  WriteTextAt(console, 2, 3, "Was möchten Sie an diesem Eintrag ändern ?"_cp);
  WriteTextAt(console, 3, 5, "(N für Name/V für Vorname/S für Strasse"_cp);
  console.WriteLineEnd();
  WriteTextAt(console, 4, 6, "P für PLZ/Ort/T für Telefon)"_cp);
  console.WriteLineEnd();
  for (int k = 0; k < AddressTable::kFieldsPerAddress; ++k) {
    WriteTextAt(console, 10, kFirstEditRow + k, kEditKeys[k].label);
    console.WriteText(table.Shown(kEditKeys[k].offset));
    console.WriteLineEnd();
  }
  const EditKey* chosen = nullptr;
  do {
    program.lastKey = console.ReadKey();
    chosen = FindEditKey(program.lastKey);
  } while (chosen == nullptr);
  WriteTextAt(console, 5, 8, "Bitte schreiben Sie da neue Daten...");
  const int row = kFirstEditRow + chosen->offset;
  const int field = table.browseCursor + chosen->offset;
  table.SetField(field, " ");
  WriteBlanksAt(console, kEditValueColumn, row, kEditBlankWidth, false);
  console.MoveCursor(kEditValueColumn, row);
  console.ShowCursor();
  table.SetField(field, console.ReadLine(AddressTable::kFieldLength));
  console.HideCursor();
}

}  // namespace krt
