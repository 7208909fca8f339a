// How each code page 437 byte is written to this terminal: as its glyph in the locale's
// character set where the set has it (all of them in UTF-8), else with the terminal's
// line-drawing set for frames, shades and arrows, else as a plain ASCII stand-in.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace krt {

struct OutputGlyph {
  std::string bytes;         // what the terminal receives for the glyph
  bool lineDrawing = false;  // true: written while the line-drawing set is switched in
};

using GlyphTable = std::array<OutputGlyph, 256>;

// The bytes of a character in the locale's character set, if the set has it.
using CharacterEncoder = std::function<std::optional<std::string>(char32_t)>;

// A table for a UTF-8 terminal: every glyph as its UTF-8 bytes.
GlyphTable MakeUtf8GlyphTable();

// A table for a terminal of another character set. `lineDrawingMap` is the terminal's acsc
// (VT100 letter, own character pairs); empty where it cannot switch to line drawing.
GlyphTable MakeGlyphTable(const CharacterEncoder& encode, std::string_view lineDrawingMap);

}  // namespace krt
