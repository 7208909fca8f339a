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

// The code page 437 bytes that each VT100 line-drawing letter shows where the locale's
// character set lacks their glyphs: single and double lines alike, shades as the checker
// board, blocks as the solid block, arrows, bullets and a few signs as themselves.
struct LineDrawingLetter {
  char letter;
  std::string_view bytes;
};

inline constexpr std::array<LineDrawingLetter, 24> kLineDrawingLetters = {{
    {'x', "\xB3\xBA"},                  // vertical
    {'q', "\xC4\xCD"},                  // horizontal
    {'l', "\xDA\xC9\xD5\xD6"},          // corner down and right
    {'k', "\xBF\xBB\xB7\xB8"},          // corner down and left
    {'m', "\xC0\xC8\xD3\xD4"},          // corner up and right
    {'j', "\xD9\xBC\xBD\xBE"},          // corner up and left
    {'t', "\xC3\xC6\xC7\xCC"},          // tee to the right
    {'u', "\xB4\xB5\xB6\xB9"},          // tee to the left
    {'w', "\xC2\xCB\xD1\xD2"},          // tee down
    {'v', "\xC1\xCA\xCF\xD0"},          // tee up
    {'n', "\xC5\xCE\xD7\xD8"},          // cross
    {'a', "\xB0\xB1\xB2"},              // shades
    {'0', "\xDB\xDC\xDD\xDE\xDF\xFE"},  // blocks
    {'+', "\x10\x1A"},                  // arrow right
    {',', "\x11\x1B"},                  // arrow left
    {'-', "\x18\x1E"},                  // arrow up
    {'.', "\x19\x1F"},                  // arrow down
    {'~', "\x07\xF9\xFA"},              // bullet
    {'f', "\xF8"},                      // degree
    {'g', "\xF1"},                      // plus-minus
    {'z', "\xF2"},                      // greater or equal
    {'y', "\xF3"},                      // less or equal
    {'{', "\xE3"},                      // pi
    {'}', "\x9C"},                      // pound
}};

// The bytes of a character in the locale's character set, if the set has it.
using CharacterEncoder = std::function<std::optional<std::string>(char32_t)>;

// A table for a UTF-8 terminal: every glyph as its UTF-8 bytes.
GlyphTable MakeUtf8GlyphTable();

// A table for a terminal of another character set. `lineDrawingMap` is the terminal's acsc
// (VT100 letter, own character pairs); empty where it cannot switch to line drawing.
GlyphTable MakeGlyphTable(const CharacterEncoder& encode, std::string_view lineDrawingMap);

}  // namespace krt
