// The small submenu behind main-menu item 4: a boxed choice between deleting and changing,
// with a highlight bar that wraps at both ends.
#include "dialogs/delete_or_change.h"

#include <array>
#include <string>

#include "dialogs/change.h"
#include "dialogs/deletion.h"
#include "dialogs/record_display.h"
#include "program/main_screen.h"
#include "text/cp437.h"
#include "ui/dialog_kit.h"

namespace krt {

namespace {

constexpr int kItemColumn = 14;
constexpr int kFirstItemRow = 9;
constexpr int kLastItemRow = 11;
constexpr int kItemCount = 2;

// The bar's state while the submenu is open; items are indexed 1 and 2.
struct SubMenu {
  std::array<std::string, kItemCount + 1> subMenuItems;
  int subMenuRow = kFirstItemRow;
  int subMenuIndex = 1;
};

void WriteGlyphAt(Console& console, int column, int row, std::uint8_t glyph) {
  console.MoveCursor(column, row);
  console.WriteChar(glyph);
}

void DrawSubMenuBox(Console& console) {
  WriteGlyphAt(console, 12, 7, glyph::kLightTopLeft);
  for (int column = 13; column <= 34; ++column) {
    WriteGlyphAt(console, column, 7, glyph::kLightHorizontal);
    WriteGlyphAt(console, column, 13, glyph::kLightHorizontal);
  }
  for (int row = 8; row <= 12; ++row) {
    WriteGlyphAt(console, 12, row, glyph::kLightVertical);
    WriteGlyphAt(console, 35, row, glyph::kLightVertical);
  }
  WriteGlyphAt(console, 35, 7, glyph::kLightTopRight);
  WriteGlyphAt(console, 35, 13, glyph::kLightBottomRight);
  WriteGlyphAt(console, 12, 13, glyph::kLightBottomLeft);
}

void SetNormalColours(Console& console) {
  console.SetBackground(0);
  console.SetForeground(7);
}

void SetHighlightColours(Console& console) {
  console.SetBackground(7);
  console.SetForeground(0);
}

void WriteBarItem(Console& console, const SubMenu& menu) {
  WriteTextAt(console, kItemColumn, menu.subMenuRow, menu.subMenuItems[menu.subMenuIndex]);
}

void MoveSubMenuBarUp(Console& console, SubMenu& menu) {
  SetNormalColours(console);
  WriteBarItem(console, menu);
  menu.subMenuRow -= 2;
  if (menu.subMenuRow < kFirstItemRow) {
    menu.subMenuRow = kLastItemRow;
    menu.subMenuIndex = kItemCount + 1;
  }
  --menu.subMenuIndex;
  SetHighlightColours(console);
  WriteBarItem(console, menu);
}

void MoveSubMenuBarDown(Console& console, SubMenu& menu) {
  SetNormalColours(console);
  WriteBarItem(console, menu);
  menu.subMenuRow += 2;
  if (menu.subMenuRow > kLastItemRow) {
    menu.subMenuRow = kFirstItemRow;
    menu.subMenuIndex = 0;
  }
  ++menu.subMenuIndex;
  SetHighlightColours(console);
  WriteBarItem(console, menu);
}

// Draws the submenu and moves its bar until Enter; gives the index of the item chosen.
int ChooseFromSubMenu(Program& program) {
  Console& console = program.console;
  DrawDialogFrame(program.console);
  WriteTextAt(console, 16, 1, ")Bitte wählen...("_cp);
  DrawSubMenuBox(console);
  SubMenu menu;
  menu.subMenuItems[1] = "Löschen der Adressen"_cp;
  menu.subMenuItems[2] = "Ändern der Adressen"_cp;
  SetHighlightColours(console);
  WriteTextAt(console, kItemColumn, 9, menu.subMenuItems[1]);
  SetNormalColours(console);
  WriteTextAt(console, kItemColumn, 11, menu.subMenuItems[2]);
  do {
    program.lastKey = console.ReadKey();
    // The bar acts on the key codes alone, so the capitals H and P move it like Up and Down.
    if (program.lastKey == keys::kUp.code) MoveSubMenuBarUp(console, menu);
    if (program.lastKey == keys::kDown.code) MoveSubMenuBarDown(console, menu);
  } while (program.lastKey != keys::kEnter.code);
  return menu.subMenuIndex;
}

void EraseSubMenuBox(Console& console) {
  SetNormalColours(console);
  for (int row = 7; row <= 13; ++row) WriteBlanksAt(console, 12, row, 29, true);
}

}  // namespace

void RunDeleteOrChange(Program& program) {
  if (program.table.recordCount == 0) {
    ReportNoAddresses(program);
    return;
  }
  const int chosen = ChooseFromSubMenu(program);
  EraseSubMenuBox(program.console);
  if (chosen == 1) {
    RunDeletion(program);
  } else {
    RunChange(program);
  }
}

}  // namespace krt
