#include "ui/dialog_kit.h"

#include <algorithm>

#include "text/cp437.h"

namespace krt {

namespace {

void WriteAt(Console& console, int column, int row, std::uint8_t glyph) {
  console.MoveCursor(column, row);
  console.WriteChar(glyph);
}
}  // namespace

// The bottom edge is drawn one row high and pushed down by InsertLine: writing the window's
// bottom-right corner directly would scroll the whole frame up.
void DrawDoubleFrame(Console& console) {
  const Window& window = console.GetScreen().CurrentWindow();
  const int width = window.Width();
  const int height = window.Height();
  for (int column = 2; column <= width - 1; ++column) {
    WriteAt(console, column, 1, glyph::kDoubleHorizontal);
    WriteAt(console, column, height - 1, glyph::kDoubleHorizontal);
  }
  for (int row = 2; row <= height - 2; ++row) {
    WriteAt(console, 1, row, glyph::kDoubleVertical);
    WriteAt(console, width, row, glyph::kDoubleVertical);
  }
  WriteAt(console, 1, 1, glyph::kDoubleTopLeft);
  WriteAt(console, width, 1, glyph::kDoubleTopRight);
  WriteAt(console, 1, height - 1, glyph::kDoubleBottomLeft);
  WriteAt(console, width, height - 1, glyph::kDoubleBottomRight);
  const int insertRow = std::min(6, height - 1);
  console.MoveCursor(1, insertRow);
  console.InsertLine();
  console.WriteChar(glyph::kDoubleVertical);
  WriteAt(console, width, insertRow, glyph::kDoubleVertical);
}

void SelectDialogArea(Console& console) {
  console.SetWindow(20, 4, 65, 23);
}

void SelectDialogInside(Console& console) {
  console.SetWindow(21, 5, 64, 22);
}

void DrawDialogFrame(Console& console) {
  SelectDialogArea(console);
  console.SetBackground(0);
  console.SetForeground(7);
  console.ClearWindow();
  DrawDoubleFrame(console);
}

void DrawSmallBox(Console& console, int width) {
  for (int column = 2; column <= width - 1; ++column) {
    WriteAt(console, column, 1, glyph::kDoubleHorizontal);
    WriteAt(console, column, 3, glyph::kDoubleHorizontal);
  }
  WriteAt(console, 1, 2, glyph::kDoubleVertical);
  WriteAt(console, width, 2, glyph::kDoubleVertical);
  WriteAt(console, 1, 1, glyph::kDoubleTopLeft);
  WriteAt(console, 1, 3, glyph::kDoubleBottomLeft);
  WriteAt(console, width, 1, glyph::kDoubleTopRight);
  WriteAt(console, width, 3, glyph::kDoubleBottomRight);
}

void DrawMessageBox(Console& console) {
  console.SetWindow(20, 11, 58, 14);
  console.SetBackground(0);
  console.SetForeground(7);
  console.ClearWindow();
  DrawSmallBox(console, 39);
}

void ShowMessage(Console& console, int column, std::string_view text) {
  DrawMessageBox(console);
  console.MoveCursor(column, 2);
  console.WriteText(text);
  console.Pause(kMessageMilliseconds);
  console.ClearWindow();
}

std::uint8_t WaitForYesNo(Console& console) {
  for (;;) {
    const std::uint8_t key = console.ReadKey();
    if (key == 'j' || key == 'n') return key;
  }
}

}  // namespace krt
