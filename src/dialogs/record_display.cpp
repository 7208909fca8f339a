#include "dialogs/record_display.h"

#include <array>

#include "ui/dialog_kit.h"

namespace krt {

namespace {

constexpr int kValueColumn = 13;
constexpr int kFirstValueRow = 7;

}  // namespace

void WriteTextAt(Console& console, int column, int row, std::string_view text) {
  console.MoveCursor(column, row);
  console.WriteText(text);
}

void WriteBlanksAt(Console& console, int column, int row, int count, bool lineEnd) {
  console.MoveCursor(column, row);
  console.WriteText(std::string(count, ' '));
  if (lineEnd) console.WriteLineEnd();
}

void ShowAddress(Program& program) {
  Console& console = program.console;
  WriteTextAt(console, 3, 4, "Satznummer : ");
  console.WriteNumber(program.loopIndex);
  for (int k = 0; k < AddressTable::kFieldsPerAddress; ++k) {
    WriteTextAt(console, 3, kFirstValueRow + 2 * k, kFieldLabels[k]);
    console.WriteText(program.table.Shown(k));
  }
}

void ClearPromptLines(Program& program) {
  Console& console = program.console;
  WriteBlanksAt(console, 3, 3, 32, true);
  WriteBlanksAt(console, 5, 6, 32, true);
  WriteBlanksAt(console, 6, 5, 32, true);
}

void ClearFieldValues(Program& program) {
  for (int k = 0; k < AddressTable::kFieldsPerAddress; ++k) {
    WriteBlanksAt(program.console, kValueColumn, kFirstValueRow + 2 * k, 22, true);
  }
}

void ClearQuestion(Program& program) {
  for (const int row : {3, 5, 7}) WriteBlanksAt(program.console, 3, row, 43, false);
}

void ClearNamePrompt(Program& program) {
  Console& console = program.console;
  WriteBlanksAt(console, 3, 3, 39, true);
  WriteBlanksAt(console, 5, 6, 32, true);
  WriteBlanksAt(console, 6, 5, 32, true);
}

std::string ReadRunName(Program& program, std::string_view prompt) {
  Console& console = program.console;
  WriteTextAt(console, 3, 3, prompt);
  WriteTextAt(console, 5, 6, std::string(25, '-'));
  console.WriteLineEnd();
  console.MoveCursor(6, 5);
  std::string name = console.ReadLine(AddressTable::kFieldLength);
  console.HideCursor();
  return name;
}

void WriteNotFound(Program& program, std::string_view name, int trailingBlanks) {
  Console& console = program.console;
  WriteTextAt(console, 2, 3, " Den Eintrag ");
  console.WriteText(name);
  console.WriteText(" nicht gefunden.");
  console.WriteText(std::string(trailingBlanks, ' '));
  console.WriteLineEnd();
}

void PromptForAnyKey(Program& program, std::string_view prompt) {
  WriteTextAt(program.console, 3, 18, prompt);
  program.lastKey = program.console.ReadKey();
}

void AskAboutShownAddress(Program& program, std::string_view question) {
  WriteTextAt(program.console, 3, 18, question);
  program.lastKey = WaitForYesNo(program.console);
}

}  // namespace krt
