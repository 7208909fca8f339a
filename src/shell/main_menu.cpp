#include "shell/main_menu.h"

#include <vector>

#include "dialogs/delete_or_change.h"
#include "dialogs/entry.h"
#include "dialogs/search.h"
#include "files/load_dialog.h"
#include "files/save_dialog.h"
#include "print/print_dialog.h"
#include "program/main_screen.h"
#include "shell/help_pages.h"
#include "ui/bar_menu.h"
#include "ui/writing.h"

namespace krt {

namespace {

// The main menu's bar over the items as the main screen shows them, from the item `index`.
BarMenu MainMenuBar(Console& console, int index) {
  std::vector<BarItem> items;
  for (int item = 1; item <= kMenuItemCount; ++item) {
    items.push_back({MenuItemText(item), MenuItemColumn(item)});
  }
  return BarMenu(console, std::move(items),
                 BarLayout{MenuItemRow(1), MenuItemRow(2) - MenuItemRow(1), LineEndAfterItem::kYes},
                 index);
}

// Runs the action of the item under the bar.
void DispatchHighlightedItem(Program& program) {
  switch (program.rememberedIndex) {
    case 1:
      RunLoadDialog(program);
      break;
    case 2:
      RunAddressEntry(program);
      break;
    case 3:
      RunAddressSearch(program);
      break;
    case 4:
      RunDeleteOrChange(program);
      break;
    case 5:
      PrintDialog(program);
      break;
    case 6:
      RunSaveDialog(program);
      RedrawStatusAndMenu(program);
      break;
    default:
      program.endChosen = true;
  }
}

}  // namespace

// One pass: the bar on the remembered item, keys until Enter or help, then that one action.
// The 0 that a cursor or function key sends first matches nothing; its key code acts on the
// next round, which is why the capitals H and P and ';' act like Up, Down and F1.
void RunMenuPass(Program& program) {
  BarMenu bar = MainMenuBar(program.console, program.rememberedIndex);
  bar.Highlight();
  const std::uint8_t code = bar.ReadUntil({keys::kEnter.code, keys::kF1.code});
  program.rememberedIndex = bar.Index();
  if (code == keys::kEnter.code) {
    DispatchHighlightedItem(program);
  } else {
    ShowHelpPages(program);
  }
}

void StartUp(Program& program) {
  program.currentFileName = "NONAME.KRT";
  program.endChosen = false;
  program.rememberedIndex = 1;
  program.table.ResetTable();
  program.NoteAddressesInFile();
  program.console.HideCursor();
  PaintInitialScreen(program);
}

void ShutDown(Program& program) {
  Console& console = program.console;
  console.SetWindow(1, 1, 80, 25);
  UseNormalColours(console);
  console.ShowCursor();
  console.ClearWindow();
}

void RunProgram(Program& program) {
  StartUp(program);
  do {
    RunMenuPass(program);
  } while (!program.endChosen);
  ShutDown(program);
}

}  // namespace krt
