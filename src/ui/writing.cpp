/*
 * Thin helpers over the console. Each writer moves the cursor first and then writes. The two
 * colour setters fix the background and foreground for every write that follows, until the next
 * call.
 */
#include "ui/writing.h"

#include <string>

namespace krt {

void UseNormalColours(Console& console) {
  console.SetBackground(Colour::kBlack);
  console.SetForeground(Colour::kLightGrey);
}

void UseBarColours(Console& console) {
  console.SetBackground(Colour::kLightGrey);
  console.SetForeground(Colour::kBlack);
}

void WriteAt(Console& console, int column, int row, std::uint8_t glyph) {
  console.MoveCursor(column, row);
  console.WriteChar(glyph);
}

void WriteTextAt(Console& console, int column, int row, std::string_view text) {
  console.MoveCursor(column, row);
  console.WriteText(text);
}

void WriteBlanksAt(Console& console, int column, int row, int count, LineEnd lineEnd) {
  // The blanks go through WriteTextAt, so they wrap and scroll like any other text.
  WriteTextAt(console, column, row, std::string(count, ' '));
  if (lineEnd == LineEnd::kAfter) console.WriteLineEnd();
}

void WriteRepeated(Console& console, std::uint8_t glyph, int count) {
  for (int i = 0; i < count; ++i) console.WriteChar(glyph);
}

}  // namespace krt
