// The one box writer: every frame on the screen (the dialog area, the message box, the file
// dialogs, the print box, the submenu's box and the main window) is drawn here.
#pragma once

#include <cstdint>

#include "console/console.h"

namespace krt {

// The glyphs a frame is drawn with.
struct FrameLines {
  std::uint8_t horizontal;
  std::uint8_t vertical;
  std::uint8_t topLeft;
  std::uint8_t topRight;
  std::uint8_t bottomLeft;
  std::uint8_t bottomRight;
};

extern const FrameLines kDoubleLines;
extern const FrameLines kSingleLines;

// Where a frame's corners stand in the current window.
struct FrameBox {
  int left = 1;
  int top = 1;
  int right = 1;
  int bottom = 1;
};

// Draws a frame in the colours in effect; nothing inside it is written. A frame whose
// bottom-right corner is the window's bottom-right cell cannot be written there, as that write
// scrolls the window: it is drawn one row higher and pushed down by InsertLine at `pushRow`,
// which opens a row with its two side bars and moves the rows below it down by one.
void DrawFrame(Console& console, const FrameBox& box, const FrameLines& lines, int pushRow = 0);
// The bottom edge and corners of such a frame drawn again, pushed down the same way; the rows
// above `pushRow` stay as they are.
void DrawFrameBottom(Console& console, const FrameBox& box, const FrameLines& lines,
                     int pushRow = 0);
// A double frame along the edges of the current window, pushed down at row 6: the dialog area,
// the file dialogs and the print box.
void DrawWindowFrame(Console& console);

}  // namespace krt
