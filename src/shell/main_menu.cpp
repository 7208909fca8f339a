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

// The main menu's bar over the items as the main screen shows them, from `item`.
BarMenu MainMenuBar(Console& console, MenuItem item) {
  std::vector<BarItem> items;
  for (int index = 1; index <= kMenuItemCount; ++index) {
    items.push_back({MenuItemText(MenuItemAt(index)), MenuItemColumn(MenuItemAt(index))});
  }
  const int firstRow = MenuItemRow(MenuItemAt(1));
  return BarMenu(console, std::move(items),
                 BarLayout{firstRow, MenuItemRow(MenuItemAt(2)) - firstRow, LineEnd::kAfter},
                 MenuIndex(item));
}

// Runs the action of the item under the bar.
void DispatchHighlightedItem(Program& program) {
  switch (program.rememberedItem) {
    case MenuItem::kLoad:
      RunLoadDialog(program);
      break;
    case MenuItem::kEntry:
      RunAddressEntry(program);
      break;
    case MenuItem::kSearch:
      RunAddressSearch(program);
      break;
    case MenuItem::kDeleteOrChange:
      RunDeleteOrChange(program);
      break;
    case MenuItem::kPrint:
      PrintDialog(program);
      break;
    case MenuItem::kSave:
      RunSaveDialog(program);
      RedrawStatusAndMenu(program);
      break;
    case MenuItem::kQuit:
      program.endChosen = true;
      break;
  }
}

}  // namespace

// One pass: the bar on the remembered item, keys until Enter or help, then that one action.
// The 0 that a cursor or function key sends first matches nothing; its key code acts on the
// next round, which is why the capitals H and P and ';' act like Up, Down and F1.
void RunMenuPass(Program& program) {
  BarMenu bar = MainMenuBar(program.console, program.rememberedItem);
  bar.Highlight();
  const std::uint8_t code = bar.ReadUntil({keys::kEnter.code, keys::kF1.code});
  program.rememberedItem = MenuItemAt(bar.Index());
  if (code == keys::kEnter.code) {
    DispatchHighlightedItem(program);
  } else {
    ShowHelpPages(program);
  }
}

void StartUp(Program& program) {
  program.currentFileName = kUnnamedFile;
  program.endChosen = false;
  program.rememberedItem = MenuItem::kLoad;
  program.table.ResetTable();
  program.NoteAddressesInFile();
  program.console.HideCursor();
  PaintInitialScreen(program);
}

void ShutDown(Console& console) {
  console.SetWindow(kWholeScreen);
  UseNormalColours(console);
  console.ShowCursor();
  console.ClearWindow();
}

void RunProgram(Program& program) {
  StartUp(program);
  do {
    RunMenuPass(program);
  } while (!program.endChosen);
  ShutDown(program.console);
}

}  // namespace krt
