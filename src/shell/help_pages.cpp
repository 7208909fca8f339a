// The help pages that F1 shows for the item under the bar, drawn in the dialog frame.
#include "shell/help_pages.h"

#include "program/main_screen.h"
#include "shell/help_texts.h"
#include "text/cp437.h"
#include "ui/dialog_kit.h"

namespace krt {

namespace {

constexpr int kTitleColour = 2;  // green
constexpr int kItemTextShift = 14;
constexpr int kItemTextRow = 2;
constexpr int kPageStartRow = 2;

void SelectTitleWindow(Console& console) {
  console.SetWindow(21, 5, 64, 23);
}
void SelectPageWindow(Console& console) {
  console.SetWindow(22, 7, 63, 22);
}

// The item's own text in black on light grey, above the page window: its menu column shifted
// left, in row 2 (the bar's row less 2i + 1, which is 2 for every item).
void WriteItemText(Console& console, int item) {
  UseBarColours(console);
  WriteTextAt(console, MenuItemColumn(item) - kItemTextShift, kItemTextRow, MenuItemText(item));
}

void WritePage(Console& console, HelpPage page) {
  console.MoveCursor(1, kPageStartRow);
  for (const HelpText& text : page) {
    console.WriteText(Utf8ToCp437(text.utf8));
    if (text.lineEnd) console.WriteLineEnd();
  }
}

}  // namespace

// Any key turns the page. A cursor or function key ends a page with its leading 0; its key
// code then ends the next page, or reaches the menu after the last one.
void ShowHelpPages(Program& program) {
  Console& console = program.console;
  DrawDialogFrame(console);
  console.SetForeground(kTitleColour);
  WriteTextAt(console, 18, 1, "H I L F E");
  SelectTitleWindow(console);
  const int item = program.rememberedIndex;
  WriteItemText(console, item);
  SelectPageWindow(console);
  UseNormalColours(console);
  bool firstPage = true;
  for (const HelpPage page : HelpPagesOfItem(item)) {
    if (!firstPage) console.ClearWindow();
    firstPage = false;
    WritePage(console, page);
    console.ReadKey();
  }
  console.SetForeground(7);
  SelectDialogArea(console);
  ReturnToMainScreen(program);
}

}  // namespace krt
