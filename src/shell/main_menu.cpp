#include "shell/main_menu.h"

#include <string_view>

#include "dialogs/delete_or_change.h"
#include "dialogs/entry.h"
#include "dialogs/search.h"
#include "files/load_dialog.h"
#include "files/save_dialog.h"
#include "print/print_dialog.h"
#include "program/main_screen.h"
#include "shell/help_pages.h"
#include "text/cp437.h"

namespace krt {

namespace {

struct MenuItem {
  std::string_view text;  // UTF-8
  int column;
};

constexpr std::array<MenuItem, kMenuItemCount> kMenu = {{
    {"Einlesen alter Adressen", 25},
    {"Adressen eingeben bzw. hinzufügen", 20},
    {"Nach bestimmten Adressen suchen", 22},
    {"Löschen oder ändern einiger Adressen", 20},
    {"Adressen ausdrucken", 26},
    {"Speichern der vorhandenen Adressen", 20},
    {"K.R.T. abschließen", 27},
}};

constexpr int kFirstBarRow = 5;
constexpr int kLastBarRow = 17;

void PaintBarItem(Program& program, int background, int foreground) {
  Console& console = program.console;
  console.MoveCursor(program.menuColumns[program.barIndex], program.barRow);
  console.SetBackground(background);
  console.SetForeground(foreground);
  console.WriteText(program.menuItems[program.barIndex]);
  console.WriteLineEnd();
}

void HighlightBarItem(Program& program) {
  PaintBarItem(program, 7, 0);
}
void PaintBarItemPlain(Program& program) {
  PaintBarItem(program, 0, 7);
}

// Runs the action of the highlighted item, found by comparing its text as the menu always has.
void DispatchHighlightedItem(Program& program) {
  int item = 1;
  while (item < kMenuItemCount && program.menuItems[program.barIndex] != program.menuItems[item]) {
    ++item;
  }
  switch (item) {
    case 1:
      program.RememberBar();
      program.previousFileName = program.currentFileName;
      RunLoadDialog(program);
      break;
    case 2:
      program.RememberBar();
      RunAddressEntry(program);
      break;
    case 3:
      RunAddressSearch(program);
      break;
    case 4:
      program.RememberBar();
      RunDeleteOrChange(program);
      break;
    case 5:
      PrintDialog(program);
      break;
    case 6:
      program.RememberBar();
      RunSaveDialog(program);
      RedrawStatusAndMenu(program);
      break;
    default:
      program.RememberBar();
      program.stateCode = kStateEndProgram;
  }
}

}  // namespace

void SetMenuItems(Program& program) {
  for (int i = 1; i <= kMenuItemCount; ++i) {
    program.menuItems[i] = Utf8ToCp437(kMenu[i - 1].text);
    program.menuColumns[i] = kMenu[i - 1].column;
  }
}

void MoveBarDown(Program& program) {
  PaintBarItemPlain(program);
  program.barRow += 2;
  if (program.barRow > kLastBarRow) {
    program.barRow = kFirstBarRow;
    program.barIndex = 0;
  }
  ++program.barIndex;
  HighlightBarItem(program);
}

void MoveBarUp(Program& program) {
  PaintBarItemPlain(program);
  program.barRow -= 2;
  if (program.barRow < kFirstBarRow) {
    program.barRow = kLastBarRow;
    program.barIndex = kMenuItemCount + 1;
  }
  --program.barIndex;
  HighlightBarItem(program);
}

// One pass: the bar on the remembered item, keys until Enter or help, then that one action.
// The 0 that a cursor or function key sends first matches nothing; its key code acts on the
// next round, which is why the capitals H and P and ';' act like Up, Down and F1.
void RunMenuPass(Program& program) {
  SetMenuItems(program);
  program.barRow = program.rememberedRow;
  program.barIndex = program.rememberedIndex;
  HighlightBarItem(program);
  for (;;) {
    program.lastKey = program.console.ReadKey();
    if (program.lastKey == keys::kDown.code) MoveBarDown(program);
    if (program.lastKey == keys::kUp.code) MoveBarUp(program);
    if (program.lastKey == keys::kEnter.code) {
      DispatchHighlightedItem(program);
      return;
    }
    if (program.lastKey == keys::kF1.code) {
      ShowHelpPages(program);
      return;
    }
  }
}

void StartUp(Program& program) {
  program.currentFileName = "NONAME.KRT";
  program.stateCode = 0;
  program.rememberedRow = kFirstBarRow;
  program.rememberedIndex = 1;
  program.table.ResetTable();
  SetMenuItems(program);
  program.console.HideCursor();
  PaintInitialScreen(program);
}

void ShutDown(Program& program) {
  Console& console = program.console;
  console.SetWindow(1, 1, 80, 25);
  console.SetBackground(0);
  console.SetForeground(7);
  console.ShowCursor();
  console.ClearWindow();
}

void RunProgram(Program& program) {
  StartUp(program);
  do {
    RunMenuPass(program);
  } while (program.stateCode != kStateEndProgram);
  ShutDown(program);
}

}  // namespace krt
