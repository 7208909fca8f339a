/*
 * Screen pieces shared by the search, deletion and change dialogs. ShowAddress draws the address
 * in hand, the Clear functions blank the places it and the name prompt wrote, and
 * AskAboutShownAddress chains ClearNamePrompt, ShowAddress and a yes/no question. ReadRunName,
 * ClearPrompt and ReportNameNotFound work on the same three spots: the prompt, the underline and
 * the typed name.
 */
#include "dialogs/record_display.h"

#include "text/cp437.h"
#include "ui/dialog_kit.h"

namespace krt {

namespace {

constexpr int kLabelColumn = 3;
constexpr int kValueColumn = 13;
constexpr int kFirstValueRow = 7;
constexpr std::size_t kLabelWidth = 8;
// Prompt at (3,3), underline at (5,6), typed name at (6,5); ClearPrompt blanks exactly these
// spots.
constexpr NameInput kNameInput{{3, 3}, {5, 6}, {6, 5}};

// Only the first row's width varies: 32 from ClearPromptLines, 39 from ClearNamePrompt.
void ClearPrompt(Console& console, int promptBlanks) {
  WriteBlanksAt(console, 3, 3, promptBlanks, LineEnd::kAfter);
  WriteBlanksAt(console, 5, 6, 32, LineEnd::kAfter);
  WriteBlanksAt(console, 6, 5, 32, LineEnd::kAfter);
}

}  // namespace

void ShowAddress(Console& console, int number, AddressTable::Texts texts) {
  WriteTextAt(console, 3, 4, kRecordNumberLabel);
  console.WriteNumber(number);
  for (int k = 0; k < AddressTable::kFieldsPerAddress; ++k) {
    // The texts go on every second row, so k = 0 to 4 lands on rows 7, 9, 11, 13 and 15.
    WriteTextAt(console, kLabelColumn, kFirstValueRow + 2 * k, FieldLabel(k, kLabelWidth));
    console.WriteText(texts[k]);
  }
}

void ClearPromptLines(Console& console) {
  ClearPrompt(console, 32);
}

void ClearNamePrompt(Console& console) {
  ClearPrompt(console, 39);
}

void ClearFieldValues(Console& console) {
  for (int k = 0; k < AddressTable::kFieldsPerAddress; ++k) {
    // Only the values are blanked; the labels at column 3 stay for the next address.
    WriteBlanksAt(console, kValueColumn, kFirstValueRow + 2 * k, 22, LineEnd::kAfter);
  }
}

void ClearQuestion(Console& console) {
  for (const int row : {3, 5, 7}) WriteBlanksAt(console, 3, row, 43);
}

std::string ReadRunName(Console& console, std::string_view prompt) {
  return ReadNameAt(console, kNameInput, prompt, AddressTable::kFieldLength);
}

bool AskToChooseWhileBrowsing(Console& console, std::string_view secondLine) {
  WriteTextAt(console, 3, 3, "Sollen alle Adressen gezeigt werden, so daß"_cp);
  WriteTextAt(console, 3, 5, secondLine);
  return AskYesNoAt(console, At{3, 7}, "sollen, auswählen kann <J/N>? "_cp) == 'j';
}

bool AskAboutShownAddress(Console& console, const AddressRun& run, std::string_view question) {
  ClearNamePrompt(console);
  ShowAddress(console, run.Position(), run.Address());
  // Any answer other than j counts as no.
  return AskYesNoAt(console, kRunPromptAt, question) == 'j';
}

void ReportNameNotFound(Console& console, std::string_view name, int underlineBlanks,
                        int trailingBlanks, std::string_view prompt) {
  // The underline's width comes from the caller because each dialog's prompt differs in length.
  WriteBlanksAt(console, 5, 6, underlineBlanks, LineEnd::kAfter);
  WriteBlanksAt(console, 6, 5, 32, LineEnd::kAfter);
  WriteNotFound(console, At{2, 3}, name, trailingBlanks);
  PromptForAnyKey(console, kRunPromptAt, prompt);
}

}  // namespace krt
