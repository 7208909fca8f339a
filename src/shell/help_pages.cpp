// The help pages that F1 shows for the item under the bar, drawn in the dialog frame.
#include "shell/help_pages.h"

#include "program/main_screen.h"
#include "shell/help_texts.h"
#include "text/cp437.h"
#include "ui/dialog_kit.h"

namespace krt {

namespace {

constexpr Colour kTitleColour = Colour::kGreen;
constexpr int kItemTextShift = 14;
constexpr int kItemTextRow = 2;
constexpr int kPageStartRow = 2;

// The item's text stands in the title window, the page in the page window, both inside the
// dialog area's frame.
constexpr Window kTitleWindow{21, 5, 64, 23};
constexpr Window kPageWindow{22, 7, 63, 22};

// The item's own text in black on light grey, above the page window: its menu column shifted
// left, in row 2 (the bar's row less 2i + 1, which is 2 for every item).
void WriteItemText(Console& console, MenuItem item) {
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
  console.SetWindow(kTitleWindow);
  const MenuItem item = program.rememberedItem;
  WriteItemText(console, item);
  console.SetWindow(kPageWindow);
  UseNormalColours(console);
  bool firstPage = true;
  for (const HelpPage page : HelpPagesOfItem(item)) {
    if (!firstPage) console.ClearWindow();
    firstPage = false;
    WritePage(console, page);
    console.ReadKey();
  }
  console.SetForeground(Colour::kLightGrey);
  SelectDialogArea(console);
  ReturnToMainScreen(program);
}

}  // namespace krt
