// The main screen is painted by the console's own rules: the two InsertLine steps are what
// bring the lower band and the frame's bottom edge into their final rows without a write into
// a bottom-right cell scrolling the picture away.
#include "program/main_screen.h"

#include <array>
#include <string_view>

#include "text/cp437.h"
#include "ui/dialog_kit.h"
#include "ui/frames.h"
#include "ui/writing.h"

namespace krt {

namespace {

struct MenuItem {
  std::string_view text;  // UTF-8
  int column;
};

constexpr std::array<MenuItem, kMenuItemCount> kMenuItems = {{
    {"Einlesen alter Adressen", 25},
    {"Adressen eingeben bzw. hinzufügen", 20},
    {"Nach bestimmten Adressen suchen", 22},
    {"Löschen oder ändern einiger Adressen", 20},
    {"Adressen ausdrucken", 26},
    {"Speichern der vorhandenen Adressen", 20},
    {"K.R.T. abschließen", 27},
}};

// The main window's frame, in the main window (3,3)-(78,22).
constexpr FrameBox kMainFrame{1, 1, 76, 20};
// Where InsertLine pushes the frame's bottom edge down: when it is painted, and when it is
// drawn again under rows that must stay.
constexpr int kPaintPushRow = 15;
constexpr int kRepairPushRow = 18;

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
  DrawFrame(console, kMainFrame, kSingleLines, kPaintPushRow);
}

}  // namespace

std::string MenuItemText(int item) {
  return Utf8ToCp437(kMenuItems.at(static_cast<std::size_t>(item - 1)).text);
}

int MenuItemColumn(int item) {
  return kMenuItems.at(static_cast<std::size_t>(item - 1)).column;
}

int MenuItemRow(int item) {
  return 2 * item + 3;
}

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
  UseNormalColours(console);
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
  for (int item = 1; item <= kMenuItemCount; ++item) {
    console.MoveCursor(MenuItemColumn(item), MenuItemRow(item));
    console.WriteText(MenuItemText(item));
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
  DrawFrameBottom(console, kMainFrame, kSingleLines, kRepairPushRow);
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
}

bool RefuseWithoutAddresses(Program& program) {
  if (program.table.recordCount != 0) return false;
  ReportNoAddresses(program);
  return true;
}

}  // namespace krt
