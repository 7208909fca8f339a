// Writing at a position of the current window: the cursor moves there first, then the text goes
// out by the console's rules (it wraps at the window's right edge, and a line end or a write into
// the window's bottom-right cell scrolls the window).
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.h"

namespace krt {

// A position in the current window.
struct At {
  int column = 1;
  int row = 1;
};

enum class LineEnd { kNone, kAfter };

// Normal text is light grey on black; a highlight bar is black on light grey.
void UseNormalColours(Console& console);
void UseBarColours(Console& console);

void WriteAt(Console& console, int column, int row, std::uint8_t glyph);
void WriteTextAt(Console& console, int column, int row, std::string_view text);
// `count` blanks at (column, row), and a line end after them when asked.
void WriteBlanksAt(Console& console, int column, int row, int count,
                   LineEnd lineEnd = LineEnd::kNone);
// `count` copies of a glyph at the cursor.
void WriteRepeated(Console& console, std::uint8_t glyph, int count);

}  // namespace krt
