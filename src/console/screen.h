// The 80x25 text screen as the console keeps it: cells of code page 437 bytes with their colour
// attribute, the current window, the cursor and the colours in effect, and the console's write
// rules. It knows nothing of terminals; every picture the program draws can be checked here.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace krt {

// The sixteen colours of the console. Each can be a foreground; a background keeps only the
// first eight, as the attribute has three bits for it.
enum class Colour : std::uint8_t {
  kBlack,
  kBlue,
  kGreen,
  kCyan,
  kRed,
  kMagenta,
  kBrown,
  kLightGrey,
  kDarkGrey,
  kLightBlue,
  kLightGreen,
  kLightCyan,
  kLightRed,
  kLightMagenta,
  kYellow,
  kWhite,
};

constexpr std::uint8_t kBlinkBit = 0x80;

// A cell's attribute: foreground bits 0-3, background bits 4-6, blink bit 7.
constexpr std::uint8_t Attribute(Colour foreground, Colour background) {
  return static_cast<std::uint8_t>(static_cast<int>(foreground) |
                                   (static_cast<int>(background) & 0x07) << 4);
}
constexpr std::uint8_t kPlainAttribute = Attribute(Colour::kLightGrey, Colour::kBlack);

struct Cell {
  std::uint8_t glyph = ' ';
  std::uint8_t attribute = kPlainAttribute;
  bool operator==(const Cell&) const = default;
};

// A rectangle in absolute, 1-based screen positions.
struct Window {
  int left = 1;
  int top = 1;
  int right = 80;
  int bottom = 25;
  constexpr int Width() const { return right - left + 1; }
  constexpr int Height() const { return bottom - top + 1; }
  bool operator==(const Window&) const = default;
};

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
  std::uint8_t Attribute() const { return attribute_; }
  bool CursorVisible() const { return cursorVisible_; }
  // Counts the bells written (byte 7): a terminal rings for those it has not rung yet.
  std::uint64_t Bells() const { return bells_; }

  void SetWindow(int left, int top, int right, int bottom);
  void MoveCursor(int column, int row);
  void ClearWindow();
  void InsertLine();
  // A colour as the console numbers it: 0 to 15, plus 16 or more (the console adds 128) for
  // blinking text; a background takes the low three bits.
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
  std::uint8_t attribute_ = kPlainAttribute;
  bool cursorVisible_ = true;
  std::uint64_t bells_ = 0;
};

// The whole screen as a window.
constexpr Window kWholeScreen{1, 1, Screen::kColumns, Screen::kRows};

}  // namespace krt
