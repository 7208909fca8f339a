// Whole screens as pictures: an expected screen is a text file next to the test that uses it,
// read and compared here; on a mismatch the failure shows expected against actual row by row.
//
// A picture file (NAME.screen) holds, in this order:
//   - comment lines starting with '#': what the picture shows and how it came about;
//   - 25 glyph rows, each the 80 cells of one screen row as UTF-8 between two '|', so that
//     trailing blanks survive editors;
//   - optionally the line "foreground" and 25 rows of 80 hex digits, the foreground colour of
//     each cell (0 black, 1 blue, 2 green, 4 red, 7 light grey, 8 dark grey, F white, ...);
//   - optionally the line "background" and 25 rows of 80 hex digits, the background colour of
//     each cell (0-7), plus 8 where the cell's text blinks (F is blinking text on light grey);
//   - optionally the line "cursor hidden", or "cursor C,R" for a visible cursor at absolute
//     column C and row R.
// A '.' in a colour row is not compared; so is a blank's foreground and blink, which do not
// show. Without colour rows only the glyphs are compared, without a cursor line not the cursor.
//
// Setting KRT_UPDATE_SCREENS=1 writes the actual screen into the file, keeping its comments and
// its choice of colour rows and cursor line (a new file gets all of them), and fails the check,
// so that a run that writes pictures never passes.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "console/screen.h"

namespace krt::testing {

// True when the screen looks like the picture in `file`, a path relative to the tests folder
// ("dialogs/screens/entry_form.screen").
::testing::AssertionResult LooksLike(const Screen& screen, std::string_view file);

}  // namespace krt::testing
