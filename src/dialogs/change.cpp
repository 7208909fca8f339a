// The change: while paging through all addresses or through those with a typed surname, the
// user picks addresses and replaces one text of each in place. The count never changes.
#include "dialogs/change.h"

#include <array>
#include <cstdint>
#include <optional>

#include "book/address_run.h"
#include "dialogs/record_display.h"
#include "program/main_screen.h"
#include "text/cp437.h"
#include "ui/dialog_kit.h"

namespace krt {

namespace {

constexpr int kNotFoundTrailingBlanks = 10;
constexpr int kLabelColumn = 10;
constexpr std::size_t kLabelWidth = 7;
constexpr int kEditValueColumn = 19;
constexpr int kEditBlankWidth = 26;
constexpr int kFirstEditRow = 10;

// The key that picks each text, in the order of the texts (and of their rows from row 10). Only
// the lowercase letters choose.
constexpr std::array<char, AddressTable::kFieldsPerAddress> kEditKeys = {'n', 'v', 's', 'p', 't'};

std::string ChangeQuestion() {
  return "Diesen Eintrag ändern <J/N>?"_cp;
}

// The text that a key picks, or none.
std::optional<int> FieldOfKey(std::uint8_t key) {
  for (int k = 0; k < AddressTable::kFieldsPerAddress; ++k) {
    if (static_cast<std::uint8_t>(kEditKeys[k]) == key) return k;
  }
  return std::nullopt;
}

// The change screen for the address in hand: one key (n, v, s, p or t) picks one of its five
// texts, which the typed line then replaces. Works in the inner window.
void EditShownAddress(Console& console, AddressRun& run) {
  console.ClearWindow();
  WriteTextAt(console, 2, 3, "Was möchten Sie an diesem Eintrag ändern ?"_cp);
  WriteTextAt(console, 3, 5, "(N für Name/V für Vorname/S für Strasse"_cp);
  console.WriteLineEnd();
  WriteTextAt(console, 4, 6, "P für PLZ/Ort/T für Telefon)"_cp);
  console.WriteLineEnd();
  for (int k = 0; k < AddressTable::kFieldsPerAddress; ++k) {
    WriteTextAt(console, kLabelColumn, kFirstEditRow + k, FieldLabel(k, kLabelWidth));
    console.WriteText(run.Address()[k]);
    console.WriteLineEnd();
  }
  std::optional<int> field;
  while (!field) field = FieldOfKey(console.ReadKey());
  WriteTextAt(console, 5, 8, "Bitte schreiben Sie da neue Daten...");
  const int row = kFirstEditRow + *field;
  run.SetText(*field, " ");
  WriteBlanksAt(console, kEditValueColumn, row, kEditBlankWidth);
  console.MoveCursor(kEditValueColumn, row);
  console.ShowCursor();
  run.SetText(*field, console.ReadLine(AddressTable::kFieldLength));
  console.HideCursor();
}

void ChangeWhileBrowsing(Program& program) {
  Console& console = program.console;
  ClearQuestion(console);
  AddressRun run = AddressRun::BeginShowAllRun(program.table);
  SelectDialogInside(console);
  for (; run.InRun(); run.NextAddress()) {
    if (AskAboutShownAddress(console, run, ChangeQuestion())) {
      EditShownAddress(console, run);
      console.ClearWindow();
    }
    ClearFieldValues(console);
  }
  SelectDialogArea(console);
  ReturnToMainScreen(program);
}

// The run moves on after a change, so a changed surname is never tested again. The window is
// cleared after every position, so the prompt and the typed name go after the first one.
void ChangeByName(Program& program) {
  Console& console = program.console;
  SelectDialogInside(console);
  console.ClearWindow();
  const std::string name = ReadRunName(console, "Geben Sie den zu ändernden Namen ein : "_cp);
  AddressRun run = AddressRun::BeginNameRun(program.table, name);
  for (; run.InRun(); run.NextAddress(), console.ClearWindow()) {
    if (!run.ShowsAddress()) continue;
    if (AskAboutShownAddress(console, run, ChangeQuestion())) EditShownAddress(console, run);
    ClearFieldValues(console);
  }
  if (run.ShownCount() == 0) {
    ReportNameNotFound(console, name, 35, kNotFoundTrailingBlanks, PressAnyKeyText());
  }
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
  if (AskToChooseWhileBrowsing(console, "man die Adressen, die geändert werden"_cp)) {
    ChangeWhileBrowsing(program);
  } else {
    ChangeByName(program);
  }
}

}  // namespace krt
