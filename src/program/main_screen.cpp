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

// One menu item's look: the item, its label in UTF-8 (converted to code page 437 each time it is
// written), and its column in the main window; its row is not stored but computed from the item by
// MenuItemRow.
struct MenuItemLook {
  MenuItem item;
  std::string_view text;  // UTF-8
  int column;
};

// The order of this array must follow the MenuItem values 1 to 7, because LookOf finds an entry by
// the item's number rather than by searching.
constexpr std::array<MenuItemLook, kMenuItemCount> kMenuItems = {{
    {MenuItem::kLoad, "Einlesen alter Adressen", 25},
    {MenuItem::kEntry, "Adressen eingeben bzw. hinzufügen", 20},
    {MenuItem::kSearch, "Nach bestimmten Adressen suchen", 22},
    {MenuItem::kDeleteOrChange, "Löschen oder ändern einiger Adressen", 20},
    {MenuItem::kPrint, "Adressen ausdrucken", 26},
    {MenuItem::kSave, "Speichern der vorhandenen Adressen", 20},
    {MenuItem::kQuit, "K.R.T. abschließen", 27},
}};

// Each item's look stands at its bar index, so that the look of an item is found by its index.
constexpr bool EachLookAtItsIndex() {
  // MenuItem starts at 1, so position i must hold the item numbered i + 1, e.g. kPrint (5) at
  // position 4.
  for (std::size_t i = 0; i < kMenuItems.size(); ++i) {
    if (MenuIndex(kMenuItems[i].item) != static_cast<int>(i) + 1) return false;
  }
  return true;
}
// Reordering the array or the enum without the other stops the build here rather than giving an
// item another item's label.
static_assert(EachLookAtItsIndex(), "kMenuItems must list the items in the order of MenuItem");

// Index is MenuIndex − 1, e.g. kSave (6) gives element 5; at() throws std::out_of_range for a
// value outside 1..7, such as one made by MenuItemAt(0).
const MenuItemLook& LookOf(MenuItem item) {
  return kMenuItems.at(static_cast<std::size_t>(MenuIndex(item) - 1));
}

// The main window's frame, along its edges.
constexpr FrameBox kMainFrame{1, 1, 76, 20};
// Where InsertLine pushes the frame's bottom edge down: when it is painted, and when it is
// drawn again under rows that must stay.
constexpr int kPaintPushRow = 15;
// Used by RedrawLowerFrame, which draws the bottom edge again below rows that must be kept.
constexpr int kRepairPushRow = 18;

// Called while the whole screen is the window: a shade column at column 79 over rows 4 to 23, and
// row 23 from column 4 for 76 cells (columns 4 to 79), one cell right of and below the main
// window.
void PaintShadow(Console& console) {
  console.SetBackground(Colour::kBlack);
  console.SetForeground(Colour::kDarkGrey);
  for (int row = 4; row <= 23; ++row) WriteAt(console, 79, row, glyph::kMediumShade);
  console.MoveCursor(4, 23);
  WriteRepeated(console, glyph::kMediumShade, 76);
}

// Clearing the main window in black before DrawFrame gives the frame an empty inside; the frame's
// coordinates are relative to the main window.
void PaintMainFrame(Console& console) {
  console.SetBackground(Colour::kBlack);
  console.SetForeground(Colour::kWhite);
  console.SetWindow(kMainWindow);
  console.ClearWindow();
  DrawFrame(console, kMainFrame, kSingleLines, kPaintPushRow);
}

}  // namespace

std::string MenuItemText(MenuItem item) {
  return Utf8ToCp437(LookOf(item).text);
}

int MenuItemColumn(MenuItem item) {
  return LookOf(item).column;
}

// Leaves a blank row between items, e.g. kLoad (1) on row 5 and kQuit (7) on row 17, below the
// separator on row 3.
int MenuItemRow(MenuItem item) {
  return 2 * MenuIndex(item) + 3;
}

// The 2000 shade cells are the 80 × 25 screen; the red band written on row 24 is pushed to row 25
// by the InsertLine at row 21, and the row that opens at 21 is filled again with 80 shade cells.
void PaintBackground(Console& console) {
  console.SetBackground(Colour::kBrown);
  console.SetForeground(Colour::kGreen);
  console.ClearWindow();
  WriteRepeated(console, glyph::kDarkShade, 2000);
  console.SetBackground(Colour::kRed);
  console.MoveCursor(2, 1);
  WriteRepeated(console, ' ', 78);
  console.MoveCursor(2, 24);
  WriteRepeated(console, ' ', 78);
  console.MoveCursor(1, 21);
  console.SetBackground(Colour::kBrown);
  console.InsertLine();
  WriteRepeated(console, glyph::kDarkShade, 80);
  PaintShadow(console);
  PaintMainFrame(console);
  // The cursor is left at column 2 of the top band with blue on red, so PaintInitialScreen writes
  // the date there.
  console.SetWindow(kWholeScreen);
  console.SetForeground(Colour::kBlue);
  console.SetBackground(Colour::kRed);
  console.MoveCursor(2, 1);
}

// Coordinates here are whole-screen ones, so this relies on PaintBackground having left the whole
// screen as the window; at the end the normal colours and the main window are selected again.
void PaintTitleAndHints(Console& console) {
  console.MoveCursor(32, 1);
  console.WriteText("K.R.T.");
  console.MoveCursor(2, 25);
  console.WriteText("F1=Hilfe");
  console.MoveCursor(20, 25);
  console.WriteText("Sie können mit ["_cp);
  console.WriteChar(glyph::kUpArrow);
  console.WriteText("],[");
  console.WriteChar(glyph::kDownArrow);
  console.WriteText("] und [");
  console.WriteChar(glyph::kLeftPointer);
  console.WriteText("┘] wählen."_cp);
  console.MoveCursor(69, 25);
  console.WriteText("Version 3.3");
  UseNormalColours(console);
  SelectMainWindow(console);
}

void PaintInitialScreen(Program& program) {
  Console& console = program.console;
  PaintBackground(program.console);
  // Day, month and year are written without padding, so a one-digit day or month takes one cell.
  const Date date = console.GetDate();
  console.WriteText("DATUM : ");
  console.WriteNumber(date.day);
  console.WriteChar('.');
  console.WriteNumber(date.month);
  console.WriteChar('.');
  console.WriteNumber(date.year);
  PaintTitleAndHints(program.console);
  RedrawStatusAndMenu(program);
}

void PaintMenuItems(Console& console) {
  console.MoveCursor(12, 3);
  console.WriteText(std::string(51, '-'));
  console.WriteLineEnd();
  for (const MenuItemLook& look : kMenuItems) {
    console.MoveCursor(look.column, MenuItemRow(look.item));
    console.WriteText(Utf8ToCp437(look.text));
    console.WriteLineEnd();
  }
}

// Writes the status at the cursor, so callers first move it to column 13, row 2 of the main window
// through SelectMainWindow; the menu's separator and items then go to fixed places.
void RedrawStatusAndMenu(Program& program) {
  Console& console = program.console;
  console.WriteText("Aktuelle Datei : ");
  console.WriteText(program.currentFileName);
  console.WriteText("        Einträge : "_cp);
  console.WriteNumber(program.table.RecordCount());
  PaintMenuItems(program.console);
}

// The shadow row is in whole-screen coordinates, so the window is switched for it and then set
// back to the main window; black and dark grey stay selected afterwards.
void RedrawLowerFrame(Console& console) {
  console.SetForeground(Colour::kWhite);
  DrawFrameBottom(console, kMainFrame, kSingleLines, kRepairPushRow);
  console.SetBackground(Colour::kBlack);
  console.SetForeground(Colour::kDarkGrey);
  console.SetWindow(kWholeScreen);
  console.MoveCursor(4, 23);
  WriteRepeated(console, glyph::kMediumShade, 76);
  console.SetWindow(kMainWindow);
}

void SelectMainWindow(Console& console) {
  console.SetWindow(kMainWindow);
  console.MoveCursor(13, 2);
}

// The clear comes first because it wipes the dialog's remains from the main window; the menu is
// then rewritten and the frame's bottom edge and shadow drawn again.
void ReturnToMainScreen(Program& program) {
  program.console.ClearWindow();
  SelectMainWindow(program.console);
  RedrawStatusAndMenu(program);
  RedrawLowerFrame(program.console);
}

void ShowNoAddressesBox(Console& console) {
  ShowMessage(console, 5, "Es sind keine Adressen vorhanden.");
  SelectMainWindow(console);
}

void ReportNoAddresses(Program& program) {
  ShowNoAddressesBox(program.console);
  RedrawStatusAndMenu(program);
}

// True means the dialog must stop; the box and the repainted status and menu have already been
// shown.
bool RefuseWithoutAddresses(Program& program) {
  if (program.table.RecordCount() != 0) return false;
  ReportNoAddresses(program);
  return true;
}

}  // namespace krt
