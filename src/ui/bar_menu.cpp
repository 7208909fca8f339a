/*
 * A highlight-bar menu over the console. Draw writes every item, and ReadUntil moves the bar with
 * MoveBarDown or MoveBarUp, each of which rewrites the old item plain and the new one in the bar
 * colours. Items are 1-based throughout, so item n is items_[n-1] and stands in row firstRow +
 * (n-1) * rowStep.
 */
#include "ui/bar_menu.h"

#include <algorithm>
#include <utility>

#include "ui/writing.h"

namespace krt {

BarMenu::BarMenu(Console& console, std::vector<BarItem> items, BarLayout layout, int index)
    : console_(console), items_(std::move(items)), layout_(layout), index_(index) {}

void BarMenu::WriteItem(int index, bool underBar) {
  if (underBar) {
    UseBarColours(console_);
  } else {
    UseNormalColours(console_);
  }
  const BarItem& item = items_[index - 1];
  console_.MoveCursor(item.column, layout_.firstRow + (index - 1) * layout_.rowStep);
  console_.WriteText(item.text);
  if (layout_.lineEnd == LineEnd::kAfter) console_.WriteLineEnd();
}

void BarMenu::Draw() {
  for (int index = 1; index <= static_cast<int>(items_.size()); ++index) {
    WriteItem(index, index == index_);
  }
}

void BarMenu::Highlight() {
  WriteItem(index_, true);
}

void BarMenu::MoveBarDown() {
  WriteItem(index_, false);
  // The bar wraps by modulo: with 4 items, index 4 gives 4 % 4 + 1 = 1, and index 2 gives 3.
  index_ = index_ % static_cast<int>(items_.size()) + 1;
  Highlight();
}

void BarMenu::MoveBarUp() {
  WriteItem(index_, false);
  index_ = index_ == 1 ? static_cast<int>(items_.size()) : index_ - 1;
  Highlight();
}

std::uint8_t BarMenu::ReadUntil(std::initializer_list<std::uint8_t> ends) {
  for (;;) {
    const std::uint8_t code = console_.ReadKey();
    if (code == keys::kDown.code) MoveBarDown();
    if (code == keys::kUp.code) MoveBarUp();
    // The end check comes after the moves, so an end code that is also Up or Down still moves the
    // bar before it is returned.
    if (std::find(ends.begin(), ends.end(), code) != ends.end()) return code;
  }
}

}  // namespace krt
