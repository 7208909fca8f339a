/*
 * Checks a Screen against a picture file and, on request, rewrites that file from the screen.
 * LooksLike resolves the path under the tests folder and parses it with ReadPicture into a
 * Picture. When KRT_UPDATE_SCREENS is 1 it writes the screen back with WritePicture; otherwise it
 * compares the file with the screen row by row. Glyph rows must match exactly, as Unicode text
 * converted from code page 437. Colour rows go through DigitsMatch, where a '.' on either side
 * skips the cell. Every differing row goes into one report, so a failure lists all mismatches, not
 * only the first.
 */
#include "support/screen_picture.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "text/cp437.h"
#include "text/utf8.h"

namespace krt::testing {

namespace {

constexpr int kRows = Screen::kRows;
constexpr int kColumns = Screen::kColumns;
// Marks a cell whose digit is not compared. It is used both in files and in the actual rows built
// below for blanks.
constexpr char kAny = '.';

// One parsed file. An optional member stays empty when the file lacks that section; that absence
// skips the comparison and is kept when the file is rewritten.
struct Picture {
  std::vector<std::string> comments;
  std::array<std::u32string, kRows> glyphs;
  std::optional<std::array<std::string, kRows>> foreground;
  std::optional<std::array<std::string, kRows>> background;
  std::optional<std::string> cursor;  // "hidden" or "C,R"
};

// Joins the name onto the folder given by KRT_TESTS_DIR with a '/'. The name is neither checked
// nor normalised.
std::string PathOf(std::string_view file) {
  return std::string(KRT_TESTS_DIR) + "/" + std::string(file);
}

// Only the space glyph counts as blank; for any other glyph the colours are written and compared
// in full.
bool IsBlank(const Cell& cell) {
  return cell.glyph == ' ';
}

char HexDigit(int value) {
  return "0123456789ABCDEF"[value & 0xF];
}

// One hex digit per column from the low nibble of the attribute, or '.' for a blank, so a blank's
// foreground never takes part; e.g. attribute 0x1E on a letter gives 'E'.
std::string ForegroundRow(const Screen& screen, int row) {
  std::string digits;
  for (int column = 1; column <= kColumns; ++column) {
    const Cell& cell = screen.At(column, row);
    digits += IsBlank(cell) ? kAny : HexDigit(cell.attribute & 0x0F);
  }
  return digits;
}

// Uses the high nibble, which is the background plus the blink bit. For a blank the blink bit is
// masked off: 0x9E on a space gives '1', while on a letter it gives '9'.
std::string BackgroundRow(const Screen& screen, int row) {
  std::string digits;
  for (int column = 1; column <= kColumns; ++column) {
    const Cell& cell = screen.At(column, row);
    const int high = cell.attribute >> 4;
    digits += HexDigit(IsBlank(cell) ? (high & 0x7) : high);
  }
  return digits;
}

// Yields exactly kColumns characters, one per cell, so the result compares directly with a parsed
// glyph row.
std::u32string GlyphRow(const Screen& screen, int row) {
  std::u32string glyphs;
  for (int column = 1; column <= kColumns; ++column) {
    glyphs += Cp437ToUnicode(screen.At(column, row).glyph);
  }
  return glyphs;
}

// A glyph row as the file writes it, between two '|' (built by appending, which keeps GCC's
// -Wrestrict quiet).
std::string BarredRow(const std::u32string& glyphs) {
  std::string row = "|";
  row += utf8::Encode(glyphs);
  row += '|';
  return row;
}

// Gives the same text a cursor line holds after "cursor ", column first. The comparison is plain
// string equality, so any extra spaces in the file make it differ.
std::string CursorOf(const Screen& screen) {
  if (!screen.CursorVisible()) return "hidden";
  return std::to_string(screen.CursorColumn()) + "," + std::to_string(screen.CursorRow());
}

// Reads a picture; a malformed file gives the reason.
std::optional<Picture> ReadPicture(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  std::vector<std::string> lines;
  // All lines are read up front so that `next` can name the failing line in an error.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  Picture picture;
  std::size_t next = 0;
  // Only leading '#' lines are comments; a '#' line after the glyph rows reaches the keyword loop
  // and fails as unknown.
  while (next < lines.size() && lines[next].starts_with("#")) {
    picture.comments.push_back(lines[next++]);
  }
  // `next` counts from 0, so +1 names the 1-based line at which parsing stopped.
  auto fail = [&](const std::string& why) {
    error = path + ":" + std::to_string(next + 1) + ": " + why;
    return std::nullopt;
  };
  for (int row = 0; row < kRows; ++row, ++next) {
    if (next >= lines.size()) return fail("25 glyph rows expected");
    const std::string& line = lines[next];
    // The size check rejects a lone '|', whose front and back would be the same character.
    if (line.size() < 2 || line.front() != '|' || line.back() != '|') {
      return fail("a glyph row stands between two '|'");
    }
    // Decoding must be strict and must give exactly kColumns code points, counted as characters
    // rather than bytes; 'ü', for instance, takes two UTF-8 bytes.
    const auto glyphs = utf8::DecodeStrict(std::string_view(line).substr(1, line.size() - 2));
    if (!glyphs || glyphs->size() != kColumns) return fail("a glyph row has 80 characters");
    picture.glyphs[row] = *glyphs;
  }
  // Takes the next kRows lines as they stand and checks only their byte length. A wrong digit
  // passes here and shows up later as a mismatch.
  auto readDigits = [&](std::optional<std::array<std::string, kRows>>& target) -> bool {
    std::array<std::string, kRows> rows;
    for (int row = 0; row < kRows; ++row, ++next) {
      if (next >= lines.size() || lines[next].size() != kColumns) return false;
      rows[row] = lines[next];
    }
    target = rows;
    return true;
  };
  // Sections may come in any order, a repeated section replaces the earlier one, and empty lines
  // are skipped.
  while (next < lines.size()) {
    const std::string keyword = lines[next++];
    if (keyword == "foreground") {
      if (!readDigits(picture.foreground)) return fail("25 rows of 80 colour digits expected");
    } else if (keyword == "background") {
      if (!readDigits(picture.background)) return fail("25 rows of 80 colour digits expected");
    } else if (keyword.starts_with("cursor ")) {
      picture.cursor = keyword.substr(7);
    } else if (!keyword.empty()) {
      // Steps back so the error names the unknown line itself rather than the line after it.
      --next;
      return fail("unknown line \"" + keyword + "\"");
    }
  }
  return picture;
}

// With an old picture, its comments are copied and only the sections it had are written. With
// none, because the file is missing or malformed, every section is written under a placeholder
// comment. The rows come from the same functions used in comparing, so blanks get '.'.
void WritePicture(const std::string& path, const Screen& screen, const Picture* old) {
  std::ofstream out(path);
  if (old != nullptr) {
    for (const std::string& comment : old->comments) out << comment << '\n';
  } else {
    out << "# (say what this screen shows)\n";
  }
  for (int row = 1; row <= kRows; ++row) out << BarredRow(GlyphRow(screen, row)) << '\n';
  if (old == nullptr || old->foreground) {
    out << "foreground\n";
    for (int row = 1; row <= kRows; ++row) out << ForegroundRow(screen, row) << '\n';
  }
  if (old == nullptr || old->background) {
    out << "background\n";
    for (int row = 1; row <= kRows; ++row) out << BackgroundRow(screen, row) << '\n';
  }
  if (old == nullptr || old->cursor) out << "cursor " << CursorOf(screen) << '\n';
}

// A '.' on either side makes a cell match. Both strings need at least kColumns characters, which
// ReadPicture and the row builders guarantee.
bool DigitsMatch(const std::string& expected, const std::string& actual) {
  for (int i = 0; i < kColumns; ++i) {
    if (expected[i] != kAny && actual[i] != kAny && expected[i] != actual[i]) return false;
  }
  return true;
}

// Appends the rows that differ, expected above actual.
void CompareRows(std::ostringstream& report, std::string_view what, int row,
                 const std::string& expected, const std::string& actual, bool differs) {
  // Callers decide `differs` themselves, because glyphs use exact equality and colours use
  // DigitsMatch.
  if (!differs) return;
  report << "row " << row << ", " << what << ":\n"
         << "  expected " << expected << "\n"
         << "  actual   " << actual << "\n";
}

}  // namespace

::testing::AssertionResult LooksLike(const Screen& screen, std::string_view file) {
  const std::string path = PathOf(file);
  std::string error;
  const std::optional<Picture> picture = ReadPicture(path, error);
  // The update check comes before the parse error, so an update run can create a missing file or
  // replace a broken one. Only the exact value "1" counts.
  const char* update = std::getenv("KRT_UPDATE_SCREENS");
  if (update != nullptr && std::string_view(update) == "1") {
    WritePicture(path, screen, picture ? &*picture : nullptr);
    return ::testing::AssertionFailure() << "wrote " << file << " (KRT_UPDATE_SCREENS=1)";
  }
  if (!picture) return ::testing::AssertionFailure() << error;

  std::ostringstream report;
  for (int row = 1; row <= kRows; ++row) {
    const std::u32string actual = GlyphRow(screen, row);
    const std::u32string& expected = picture->glyphs[row - 1];
    // Glyph rows are shown between bars so that trailing blanks stay visible in the report.
    CompareRows(report, "glyphs", row, BarredRow(expected), BarredRow(actual), expected != actual);
    if (picture->foreground) {
      const std::string& digits = (*picture->foreground)[row - 1];
      const std::string actualDigits = ForegroundRow(screen, row);
      CompareRows(report, "foreground", row, digits, actualDigits,
                  !DigitsMatch(digits, actualDigits));
    }
    if (picture->background) {
      const std::string& digits = (*picture->background)[row - 1];
      const std::string actualDigits = BackgroundRow(screen, row);
      CompareRows(report, "background", row, digits, actualDigits,
                  !DigitsMatch(digits, actualDigits));
    }
  }
  // The cursor is compared only when the file has a cursor line.
  if (picture->cursor && *picture->cursor != CursorOf(screen)) {
    report << "cursor: expected " << *picture->cursor << ", actual " << CursorOf(screen) << "\n";
  }
  const std::string differences = report.str();
  if (differences.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the screen differs from " << file << ":\n"
                                       << differences;
}

}  // namespace krt::testing
