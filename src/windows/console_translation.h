// What the Windows console delivers and takes, in the console layer's terms: key events become
// the keys the key decoder gives on a terminal, cells become the console's character cells.
#pragma once

#include "windows/windows_api.h"

#include <optional>

#include "console/console.h"
#include "console/screen.h"

namespace krt {

// The key of one key event, if it is one the program reads. Characters come as their code page
// 437 byte (typed with AltGr or after a dead key alike), control characters as they are (Enter
// 13, Backspace 8); cursor and function keys as their extended codes, which are the keyboard's
// scan codes (Up 72, F1 59); Esc by its virtual key. A character entered with Alt and the
// number pad arrives when Alt is let go.
std::optional<Key> TranslateKeyEvent(const KEY_EVENT_RECORD& event);

// The console cell showing a screen cell: the glyph through the code page 437 table, the
// colour attribute as it is (the console's colour bits are the same as the screen's); blink,
// which the console cannot show, is left out, or the console would take it for a light
// background.
CHAR_INFO ConsoleCellOf(const Cell& cell);

}  // namespace krt
