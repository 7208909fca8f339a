// The highlight-bar menu of the main menu, the delete-or-change submenu and the print dialog's
// port list: items one under another, the one under the bar in black on light grey, a bar that
// wraps at both ends.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "console/console.h"
#include "ui/writing.h"

namespace krt {

// One item: its text (code page 437) and the column it stands at in the current window.
struct BarItem {
  std::string text;
  int column = 1;
};

// Where the items stand: item 1 in `firstRow`, each next one `rowStep` rows lower.
struct BarLayout {
  int firstRow = 1;
  int rowStep = 1;
  // The main menu ends each item it writes with a line end.
  LineEnd lineEnd = LineEnd::kNone;
};

class BarMenu {
 public:
  // The bar stands on item `index` (1-based); nothing is written yet.
  BarMenu(Console& console, std::vector<BarItem> items, BarLayout layout, int index = 1);

  // Writes every item, the one under the bar in the bar colours, the others in light grey on
  // black.
  void Draw();
  // Writes the item under the bar in the bar colours, which stay in effect.
  void Highlight();
  // Reads keys until one whose code is in `ends`, moving the bar on the codes of Up and Down,
  // and gives that code. The codes act alone: the 0 before a cursor key's code does nothing, so
  // the capitals H and P move the bar like Up and Down.
  std::uint8_t ReadUntil(std::initializer_list<std::uint8_t> ends);

  // The item under the bar, 1-based.
  int Index() const { return index_; }

 private:
  // The item under the bar written plain, the bar moved, wrapping at the ends, and its new item
  // highlighted.
  void MoveBarDown();
  void MoveBarUp();
  void WriteItem(int index, bool underBar);

  Console& console_;
  std::vector<BarItem> items_;
  BarLayout layout_;
  int index_;
};

}  // namespace krt
