/*
 * Draws box frames cell by cell through WriteAt: the top edge and corners first, then the side
 * bars down to the bottom-edge row, then DrawFrameBottom. NeedsPush tells whether the box reaches
 * the current window's bottom-right cell. In that case the bottom edge is written one row higher,
 * and a line inserted at the push row moves it into the last row, so that cell is never written
 * directly.
 */
#include "ui/frames.h"

#include <algorithm>

#include "text/cp437.h"
#include "ui/writing.h"

namespace krt {

const FrameLines kDoubleLines = {glyph::kDoubleHorizontal, glyph::kDoubleVertical,
                                 glyph::kDoubleTopLeft,    glyph::kDoubleTopRight,
                                 glyph::kDoubleBottomLeft, glyph::kDoubleBottomRight};
const FrameLines kSingleLines = {glyph::kLightHorizontal, glyph::kLightVertical,
                                 glyph::kLightTopLeft,    glyph::kLightTopRight,
                                 glyph::kLightBottomLeft, glyph::kLightBottomRight};

namespace {

// This is DrawWindowFrame's push row; the window's height less one caps it, so in a short window
// the insert still comes above the bottom edge.
constexpr int kWindowFramePushRow = 6;

bool NeedsPush(const Console& console, const FrameBox& box) {
  const Window& window = console.GetScreen().CurrentWindow();
  return box.right == window.Width() && box.bottom == window.Height();
}

// The row the bottom edge is written in: one row high where it is pushed down afterwards.
int BottomEdgeRow(const Console& console, const FrameBox& box) {
  // Example: in a window 46 wide and 20 high, a box 1,1,46,20 gets its bottom edge in row 19.
  return NeedsPush(console, box) ? box.bottom - 1 : box.bottom;
}

}  // namespace

void DrawFrame(Console& console, const FrameBox& box, const FrameLines& lines, int pushRow) {
  for (int column = box.left + 1; column < box.right; ++column) {
    WriteAt(console, column, box.top, lines.horizontal);
  }
  WriteAt(console, box.left, box.top, lines.topLeft);
  WriteAt(console, box.right, box.top, lines.topRight);
  // The side bars stop above the bottom-edge row; for a pushed box, DrawFrameBottom gives the row
  // opened by InsertLine its bars.
  for (int row = box.top + 1; row < BottomEdgeRow(console, box); ++row) {
    WriteAt(console, box.left, row, lines.vertical);
    WriteAt(console, box.right, row, lines.vertical);
  }
  DrawFrameBottom(console, box, lines, pushRow);
}

void DrawFrameBottom(Console& console, const FrameBox& box, const FrameLines& lines, int pushRow) {
  const bool push = NeedsPush(console, box);
  const int row = BottomEdgeRow(console, box);
  for (int column = box.left + 1; column < box.right; ++column) {
    WriteAt(console, column, row, lines.horizontal);
  }
  WriteAt(console, box.left, row, lines.bottomLeft);
  WriteAt(console, box.right, row, lines.bottomRight);
  if (!push) return;
  console.MoveCursor(box.left, pushRow);
  console.InsertLine();
  console.WriteChar(lines.vertical);
  WriteAt(console, box.right, pushRow, lines.vertical);
}

void DrawWindowFrame(Console& console) {
  const Window& window = console.GetScreen().CurrentWindow();
  const FrameBox box{1, 1, window.Width(), window.Height()};
  DrawFrame(console, box, kDoubleLines, std::min(kWindowFramePushRow, window.Height() - 1));
}

}  // namespace krt
