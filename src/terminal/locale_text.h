// The locale's character set at the terminal, both ways: the glyphs written in it, and the
// typed bytes read in it. Needs LC_CTYPE set from the environment.
#pragma once

#include <string_view>

#include "console/key_decoder.h"
#include "terminal/glyph_table.h"

namespace krt {

bool LocaleSpeaksUtf8();

// The glyph table for the locale; `lineDrawingMap` is the terminal's acsc, empty where the
// terminal cannot switch to line drawing.
GlyphTable MakeLocaleGlyphTable(std::string_view lineDrawingMap);

// Reads typed characters in the locale's character set; empty (the decoder's UTF-8) in UTF-8.
CharacterReader MakeLocaleCharacterReader();

}  // namespace krt
