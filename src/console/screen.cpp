// Every function here keeps the cursor inside the current window; positions are absolute
// unless a name says otherwise.
#include "console/screen.h"

namespace krt {

namespace {
constexpr std::uint8_t kBell = 7;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kCarriageReturn = 13;
}  // namespace

Screen::Screen() = default;

Cell& Screen::CellAt(int column, int row) {
  return cells_[(row - 1) * kColumns + (column - 1)];
}

// Makes the rectangle the current window, unless it is empty or leaves the screen.
void Screen::SetWindow(int left, int top, int right, int bottom) {
  if (left > right || top > bottom) return;
  if (!Inside(left, top) || !Inside(right, bottom)) return;
  window_ = Window{left, top, right, bottom};
  cursorColumn_ = left;
  cursorRow_ = top;
}

// Moves the cursor to a window-relative cell, unless the cell lies outside the window.
void Screen::MoveCursor(int column, int row) {
  if (column < 1 || row < 1 || column > window_.Width() || row > window_.Height()) return;
  cursorColumn_ = window_.left + column - 1;
  cursorRow_ = window_.top + row - 1;
}

void Screen::BlankRow(int row) {
  for (int column = window_.left; column <= window_.right; ++column) {
    CellAt(column, row) = Cell{' ', attribute_};
  }
}

// Blanks the window in the current colours and homes the cursor.
void Screen::ClearWindow() {
  for (int row = window_.top; row <= window_.bottom; ++row) BlankRow(row);
  cursorColumn_ = window_.left;
  cursorRow_ = window_.top;
}

// Opens a blank row at the cursor row; the window's bottom row is lost.
void Screen::InsertLine() {
  for (int row = window_.bottom; row > cursorRow_; --row) {
    for (int column = window_.left; column <= window_.right; ++column) {
      CellAt(column, row) = CellAt(column, row - 1);
    }
  }
  BlankRow(cursorRow_);
}

void Screen::ScrollWindowUp() {
  for (int row = window_.top; row < window_.bottom; ++row) {
    for (int column = window_.left; column <= window_.right; ++column) {
      CellAt(column, row) = CellAt(column, row + 1);
    }
  }
  BlankRow(window_.bottom);
}

void Screen::SetForeground(int colour) {
  const bool blink = colour >= 16;
  const auto foreground = static_cast<std::uint8_t>(colour % 16);
  attribute_ =
      static_cast<std::uint8_t>((attribute_ & 0x70) | foreground | (blink ? kBlinkBit : 0));
}

void Screen::SetBackground(int colour) {
  attribute_ = static_cast<std::uint8_t>((attribute_ & 0x8F) | ((colour & 0x07) << 4));
}

void Screen::LineFeed() {
  if (cursorRow_ < window_.bottom) {
    ++cursorRow_;
  } else {
    ScrollWindowUp();
  }
}

// Puts a glyph at the cursor and moves on at once: the console wraps and scrolls when the
// character is written, not when the next one arrives.
void Screen::PutGlyph(std::uint8_t glyph) {
  CellAt(cursorColumn_, cursorRow_) = Cell{glyph, attribute_};
  if (cursorColumn_ < window_.right) {
    ++cursorColumn_;
    return;
  }
  cursorColumn_ = window_.left;
  LineFeed();
}

void Screen::Write(std::uint8_t byte) {
  switch (byte) {
    case kBell:
      ++bells_;
      return;
    case kBackspace:
      if (cursorColumn_ > window_.left) --cursorColumn_;
      return;
    case kLineFeed:
      LineFeed();
      return;
    case kCarriageReturn:
      cursorColumn_ = window_.left;
      return;
    default:
      PutGlyph(byte);
  }
}

void Screen::Write(std::string_view bytes) {
  for (const char byte : bytes) Write(static_cast<std::uint8_t>(byte));
}

}  // namespace krt
