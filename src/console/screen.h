// The 80x25 text screen as the console keeps it: cells of code page 437 bytes with their colour
// attribute, the current window, the cursor and the colours in effect, and the console's write
// rules. It knows nothing of terminals; every picture the program draws can be checked here.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace krt {

struct Cell {
  std::uint8_t glyph = ' ';
  std::uint8_t attribute = 0x07;  // foreground bits 0-3, background bits 4-6, blink bit 7
  bool operator==(const Cell&) const = default;
};

// A rectangle in absolute, 1-based screen positions.
struct Window {
  int left = 1;
  int top = 1;
  int right = 80;
  int bottom = 25;
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
  bool operator==(const Window&) const = default;
};

constexpr std::uint8_t kBlinkBit = 0x80;

class Screen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  Screen();

  // Cells in absolute, 1-based positions; a position off the screen reads as a blank. Inline:
  // the terminal's writer reads every cell at each update.
  const Cell& At(int column, int row) const {
    if (!Inside(column, row)) return kOutside;
    return cells_[(row - 1) * kColumns + (column - 1)];
  }

  const Window& CurrentWindow() const { return window_; }
  // Cursor in absolute positions.
  int CursorColumn() const { return cursorColumn_; }
  int CursorRow() const { return cursorRow_; }
  // Cursor relative to the current window.
  int WhereX() const { return cursorColumn_ - window_.left + 1; }
  int WhereY() const { return cursorRow_ - window_.top + 1; }
  std::uint8_t Attribute() const { return attribute_; }
  bool CursorVisible() const { return cursorVisible_; }
  // Counts the bells written (byte 7): a terminal rings for those it has not rung yet.
  std::uint64_t Bells() const { return bells_; }

  void SetWindow(int left, int top, int right, int bottom);
  void MoveCursor(int column, int row);
  void ClearWindow();
  void InsertLine();
  void SetForeground(int colour);
  void SetBackground(int colour);
  void SetCursorVisible(bool visible) { cursorVisible_ = visible; }

  // Writes one byte by the console rules: 7 (bell), 8, 10 and 13 act as controls, every other
  // byte shows its glyph.
  void Write(std::uint8_t byte);
  void Write(std::string_view bytes);

 private:
  Cell& CellAt(int column, int row);
  void PutGlyph(std::uint8_t glyph);
  void LineFeed();
  void ScrollWindowUp();
  void BlankRow(int row);

  static constexpr bool Inside(int column, int row) {
    return column >= 1 && column <= kColumns && row >= 1 && row <= kRows;
  }

  static constexpr Cell kOutside{};

  std::array<Cell, kColumns * kRows> cells_{};
  Window window_{};
  int cursorColumn_ = 1;
  int cursorRow_ = 1;
  std::uint8_t attribute_ = 0x07;
  bool cursorVisible_ = true;
  std::uint64_t bells_ = 0;
};

}  // namespace krt
