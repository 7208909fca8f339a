// The main screen is painted by the console's own rules: the two InsertLine steps are what
// bring the lower band and the frame's bottom edge into their final rows without a write into
// a bottom-right cell scrolling the picture away.
#include "program/main_screen.h"

#include "text/cp437.h"
#include "ui/dialog_kit.h"

namespace krt {

namespace {

void WriteRepeated(Console& console, std::uint8_t glyph, int count) {
  for (int i = 0; i < count; ++i) console.WriteChar(glyph);
}

void WriteAt(Console& console, int column, int row, std::uint8_t glyph) {
  console.MoveCursor(column, row);
  console.WriteChar(glyph);
}

void PaintShadow(Console& console) {
  console.SetBackground(0);
  console.SetForeground(8);
  for (int row = 4; row <= 23; ++row) WriteAt(console, 79, row, glyph::kMediumShade);
  console.MoveCursor(4, 23);
  WriteRepeated(console, glyph::kMediumShade, 76);
}

void PaintMainFrame(Console& console) {
  console.SetBackground(0);
  console.SetForeground(15);
  console.SetWindow(3, 3, 78, 22);
  console.ClearWindow();
  console.MoveCursor(2, 1);
  WriteRepeated(console, glyph::kLightHorizontal, 74);
  console.MoveCursor(2, 19);
  WriteRepeated(console, glyph::kLightHorizontal, 74);
  for (int row = 2; row <= 19; ++row) {
    WriteAt(console, 1, row, glyph::kLightVertical);
    WriteAt(console, 76, row, glyph::kLightVertical);
  }
  WriteAt(console, 1, 1, glyph::kLightTopLeft);
  WriteAt(console, 76, 1, glyph::kLightTopRight);
  WriteAt(console, 1, 19, glyph::kLightBottomLeft);
  WriteAt(console, 76, 19, glyph::kLightBottomRight);
  console.MoveCursor(1, 15);
  console.InsertLine();
  console.WriteChar(glyph::kLightVertical);
  WriteAt(console, 76, 15, glyph::kLightVertical);
}

}  // namespace

void PaintBackground(Program& program) {
  Console& console = program.console;
  console.SetBackground(14);
  console.SetForeground(2);
  console.ClearWindow();
  WriteRepeated(console, glyph::kDarkShade, 2000);
  console.SetBackground(4);
  console.MoveCursor(2, 1);
  WriteRepeated(console, ' ', 78);
  console.MoveCursor(2, 24);
  WriteRepeated(console, ' ', 78);
  console.MoveCursor(1, 21);
  console.SetBackground(14);
  console.InsertLine();
  WriteRepeated(console, glyph::kDarkShade, 80);
  PaintShadow(console);
  PaintMainFrame(console);
  console.SetWindow(1, 1, 80, 25);
  console.SetForeground(1);
  console.SetBackground(4);
  console.MoveCursor(2, 1);
}

void PaintTitleAndHints(Program& program) {
  Console& console = program.console;
  console.MoveCursor(32, 1);
  console.WriteText("K.R.T.");
  console.MoveCursor(2, 25);
  console.WriteText("F1=Hilfe");
  console.MoveCursor(20, 25);
  console.WriteText("Sie können mit ["_cp);
  console.WriteChar(24);
  console.WriteText("],[");
  console.WriteChar(25);
  console.WriteText("] und [");
  console.WriteChar(17);
  console.WriteText("┘] wählen."_cp);
  console.MoveCursor(69, 25);
  console.WriteText("Version 3.3");
  console.SetBackground(0);
  console.SetForeground(7);
  SelectMainWindow(program);
}

void PaintInitialScreen(Program& program) {
  Console& console = program.console;
  PaintBackground(program);
  const Date date = console.GetDate();
  console.WriteText("DATUM : ");
  console.WriteNumber(date.day);
  console.WriteChar('.');
  console.WriteNumber(date.month);
  console.WriteChar('.');
  console.WriteNumber(date.year);
  PaintTitleAndHints(program);
  RedrawStatusAndMenu(program);
}

void PaintMenuItems(Program& program) {
  Console& console = program.console;
  console.MoveCursor(12, 3);
  console.WriteText(std::string(51, '-'));
  console.WriteLineEnd();
  for (int i = 1; i <= kMenuItemCount; ++i) {
    console.MoveCursor(program.menuColumns[i], 2 * i + 3);
    console.WriteText(program.menuItems[i]);
    console.WriteLineEnd();
  }
}

void RedrawStatusAndMenu(Program& program) {
  Console& console = program.console;
  console.WriteText("Aktuelle Datei : ");
  console.WriteText(program.currentFileName);
  console.WriteText("        Einträge : "_cp);
  console.WriteNumber(program.table.recordCount);
  PaintMenuItems(program);
}

void RedrawLowerFrame(Program& program) {
  Console& console = program.console;
  console.SetForeground(15);
  console.MoveCursor(2, 19);
  WriteRepeated(console, glyph::kLightHorizontal, 74);
  WriteAt(console, 1, 19, glyph::kLightBottomLeft);
  WriteAt(console, 76, 19, glyph::kLightBottomRight);
  console.MoveCursor(1, 18);
  console.InsertLine();
  console.WriteChar(glyph::kLightVertical);
  WriteAt(console, 76, 18, glyph::kLightVertical);
  console.SetBackground(0);
  console.SetForeground(8);
  console.SetWindow(1, 1, 80, 25);
  console.MoveCursor(4, 23);
  WriteRepeated(console, glyph::kMediumShade, 76);
  console.SetWindow(3, 3, 78, 22);
}

void SelectMainWindow(Program& program) {
  program.console.SetWindow(3, 3, 78, 22);
  program.console.MoveCursor(13, 2);
}

void ReturnToMainScreen(Program& program) {
  program.console.ClearWindow();
  SelectMainWindow(program);
  RedrawStatusAndMenu(program);
  RedrawLowerFrame(program);
}

void ShowNoAddressesBox(Program& program) {
  ShowMessage(program.console, 5, "Es sind keine Adressen vorhanden.");
  SelectMainWindow(program);
}

void ReportNoAddresses(Program& program) {
  ShowNoAddressesBox(program);
  RedrawStatusAndMenu(program);
  program.stateCode = kStateNoAddresses;
}

}  // namespace krt
