#include "files/file_dialog.h"

#include <cstdint>
#include <string>

#include "ui/dialog_kit.h"
#include "ui/writing.h"

namespace krt {

namespace {

constexpr int kWidth = kFileDialog.Width();

constexpr std::size_t kDirectoryShown = 30;
constexpr int kListingFirstColumn = 3;
constexpr int kListingColumnStep = 18;
constexpr int kListingFirstRow = 6;
constexpr int kListingEndRow = 16;  // one past the last row of a column

// A name as the file system gives it may hold any byte; the console would act on a control
// byte (a line feed moves the cursor, a backspace steps back over the frame), so each one shows
// as '?', as a byte that is no UTF-8 does.
std::string Shown(std::string_view name) {
  std::string shown(name);
  for (char& byte : shown) {
    const auto code = static_cast<std::uint8_t>(byte);
    if (code < 32 || code == 127) byte = '?';
  }
  return shown;
}

// Writes a listed name no further than the frame's inner edge, so that a long name neither
// overwrites the frame nor wraps into the next row.
void WriteListedName(Console& console, int column, int row, std::string_view name) {
  WriteTextAt(console, column, row,
              Shown(name.substr(0, static_cast<std::size_t>(kWidth - column))));
}

}  // namespace

void SelectFileDialogWindow(Console& console) {
  console.SetWindow(kFileDialog);
}

void DrawFileDialogFrame(Console& console, std::string_view title) {
  DrawFramedWindow(console, kFileDialog);
  WriteTextAt(console, 24, 1, title);
}

void ShowDirectoryAndListing(Program& program) {
  Console& console = program.console;
  WriteTextAt(console, 3, 5, Shown(program.files.GetCurrentDirectory().substr(0, kDirectoryShown)));
  int column = kListingFirstColumn;
  int row = kListingFirstRow - 1;
  bool anyFound = false;
  for (const std::string& name : program.files.FindAddressFiles()) {
    anyFound = true;
    if (++row == kListingEndRow) {
      column += kListingColumnStep;
      if (column > kWidth) column = kListingFirstColumn;
      row = kListingFirstRow;
    }
    WriteListedName(console, column, row, name);
  }
  if (!anyFound) WriteTextAt(console, 5, 6, "Keine *.KRT Dateien vorhanden.");
}

void ShowNameInput(Console& console) {
  WriteTextAt(console, 3, 4, std::string(33, '-'));
  WriteTextAt(console, 3, 3, "Dateiname: ");
}

std::string ReadTypedName(Console& console) {
  console.ShowCursor();
  console.MoveCursor(15, 3);
  std::string name = console.ReadLine(kTypedNameLength);
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

void ShowCentredMessage(Console& console, std::string_view text) {
  constexpr int kInside = 37;
  const int column = 2 + (kInside - static_cast<int>(text.size())) / 2;
  ShowMessage(console, column < 2 ? 2 : column, text);
}

void ShowWrongName(Console& console) {
  ShowMessage(console, 5, "Dateiname falsch eingegeben.");
}

}  // namespace krt
