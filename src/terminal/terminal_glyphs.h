// How each code page 437 byte is shown on this terminal: its Unicode glyph where the locale
// speaks UTF-8, otherwise the terminal's line-drawing set for frames, shades and arrows and a
// plain ASCII stand-in for the rest.
#pragma once

#include <curses.h>

#include <array>
#include <cstdint>

namespace krt {

struct TerminalGlyph {
  wchar_t character = L' ';
  attr_t attributes = A_NORMAL;  // A_ALTCHARSET for line-drawing characters
};

using TerminalGlyphTable = std::array<TerminalGlyph, 256>;

// Needs an initialised curses screen: the line-drawing set is the terminal's.
TerminalGlyphTable MakeGlyphTable(bool unicode);

}  // namespace krt
