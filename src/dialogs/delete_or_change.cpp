// The small submenu behind MenuItem::kDeleteOrChange: a boxed choice between deleting and changing,
// with a highlight bar that wraps at both ends.
#include "dialogs/delete_or_change.h"

#include "dialogs/change.h"
#include "dialogs/deletion.h"
#include "program/main_screen.h"
#include "text/cp437.h"
#include "ui/bar_menu.h"
#include "ui/dialog_kit.h"
#include "ui/frames.h"

namespace krt {

namespace {

constexpr int kDeleteItem = 1;
constexpr FrameBox kSubMenuBox{12, 7, 35, 13};

// Draws the submenu and moves its bar until Enter; gives the item chosen.
int ChooseFromSubMenu(Console& console) {
  DrawDialogFrame(console);
  WriteTextAt(console, 16, 1, ")Bitte wählen...("_cp);
  DrawFrame(console, kSubMenuBox, kSingleLines);
  BarMenu menu(console, {{"Löschen der Adressen"_cp, 14}, {"Ändern der Adressen"_cp, 14}},
               BarLayout{9, 2});
  menu.Draw();
  menu.ReadUntil({keys::kEnter.code});
  return menu.Index();
}

void EraseSubMenuBox(Console& console) {
  UseNormalColours(console);
  for (int row = kSubMenuBox.top; row <= kSubMenuBox.bottom; ++row) {
    WriteBlanksAt(console, kSubMenuBox.left, row, 29, LineEnd::kAfter);
  }
}

}  // namespace

void RunDeleteOrChange(Program& program) {
  if (RefuseWithoutAddresses(program)) return;
  const int chosen = ChooseFromSubMenu(program.console);
  EraseSubMenuBox(program.console);
  if (chosen == kDeleteItem) {
    RunDeletion(program);
  } else {
    RunChange(program);
  }
}

}  // namespace krt
