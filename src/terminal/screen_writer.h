// The bytes that bring a terminal from the picture it shows to the next one. The writer keeps
// what the terminal shows (cells, cursor, attributes, character set) and sends only the cells
// that look different, each run reached with a cheap cursor movement the terminal offers
// (relative, absolute, or writing on over cells that stay), one combined attribute change per
// change of colour, erase-characters for blank runs where the terminal erases in the current
// background. Pure: the terminal's strings and the glyph table come in, bytes go out.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/screen.h"
#include "terminal/glyph_table.h"
#include "terminal/terminal_codes.h"

namespace krt {

// A cell position, 1-based, as the console counts.
struct Position {
  int column = 1;
  int row = 1;
  bool operator==(const Position&) const = default;
};

// How console colours are shown: 16 colours; 8 colours with bold for the bright foregrounds;
// none, with bold for bright foregrounds and reverse for every coloured background.
enum class ColourMode { kSixteen, kEightWithBold, kMonochrome };

// The attributes in effect at the terminal. Colours are ANSI numbers, -1 for none.
struct Pen {
  std::int8_t foreground = -1;
  std::int8_t background = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool operator==(const Pen&) const = default;
};

class ScreenWriter {
 public:
  ScreenWriter(TerminalCodes codes, GlyphTable glyphs);

  ColourMode Mode() const { return mode_; }

  // The terminal's size in cells; the picture stands in its top-left corner. A new size
  // forgets what the terminal shows.
  void SetTerminalSize(int columns, int rows);

  // What the terminal shows is no longer known (at start, after a resize or a stop): the next
  // update clears it and draws everything.
  void Forget();

  // Bytes that make the terminal show the screen: its cells, its cursor, and the bell if a bell
  // was written since the last update. Empty when the terminal already shows it all.
  std::string Update(const Screen& screen);

  // Bytes that show one line of code page 437 text alone on the cleared terminal, without a
  // cursor (the notice of a terminal too small for the picture).
  std::string Notice(std::string_view text);

 private:
  using Look = std::uint32_t;
  static constexpr Look kUnknownLook = 0x10000;
  static constexpr int kCells = Screen::kColumns * Screen::kRows;

  // How a cell appears: its glyph and the attributes visible on it (only the background on
  // a blank). Cells of the same look need not be written again.
  Look LookOf(const Cell& cell) const;
  bool IsBlank(std::uint8_t glyph) const { return blank_[glyph]; }
  Pen PenOf(std::uint8_t attribute) const;
  // The pen to write a cell with: a blank keeps the foreground and attributes in effect.
  Pen PenFor(const Cell& cell) const;

  struct BlankRun {
    int last;        // the last blank of the run's background on the row
    int lastChange;  // the last of them that looks different from what is shown
  };

  void SplitReset();
  void ClearAll(std::string& out, const Screen& screen);
  // Brings the changed cell at `at` up to date, and maybe the cells after it; gives how many
  // it dealt with.
  int WriteChange(std::string& out, const Screen& screen, Position at);
  void WriteCell(std::string& out, const Cell& cell, Position at);
  void WriteBottomRightCell(std::string& out, const Screen& screen);
  void InsertIntoTheCorner(std::string& out, const Screen& screen);
  BlankRun BlankRunAt(const Screen& screen, Position at) const;
  // Writes the blank run that starts at the cursor with erase-characters or clear-to-line-end
  // where that is shorter than writing it; gives the number of cells it covered, or 0.
  int EraseBlankRun(std::string& out, const Screen& screen, Position at);
  void PlaceCursor(std::string& out, const Screen& screen);

  // Moves the cursor to `to`; with `forGlyph`, a glyph written next may also get there by
  // wrapping from the right margin.
  void MoveTo(std::string& out, const Screen& screen, Position to, bool forGlyph);
  // The movement from `from` (unknown: only an absolute one) to `to`.
  std::string Move(const Screen& screen, std::optional<Position> from, Position to) const;
  // A movement along the row from column `fromColumn` to `to`'s column, if the terminal has
  // one.
  std::optional<std::string> AlongRow(const Screen& screen, int fromColumn, Position to) const;
  // Bytes that rewrite the cells left of `to` on its row from column `fromColumn` with the pen
  // and character set in effect, if they all can be; what the terminal shows stays the same.
  std::optional<std::string> Rewrite(const Screen& screen, int fromColumn, Position to) const;
  // The cursor after a glyph was written at `at`.
  void Advance(Position at);
  // The first cell at or after `from` (reading order) that looks different from what is shown;
  // `from` may stand one column beyond the last.
  std::optional<Position> NextChange(const Screen& screen, Position from) const;

  void SetPen(std::string& out, const Pen& pen);
  static bool NeedsReset(const std::optional<Pen>& from, const Pen& to);
  std::string PenChange(const std::optional<Pen>& from, const Pen& to) const;
  // The pieces as one SGR where they all are plain SGR strings, after sgr0 if `reset`.
  std::string CombinedSgr(std::span<const std::string* const> pieces, bool reset,
                          bool switches) const;
  void SetLineDrawing(std::string& out, bool on);

  bool IsBottomRight(Position at) const;
  // True where the bottom-right cell is put in place by inserting the cell left of it.
  bool InsertsIntoTheCorner() const;
  bool CanErase() const;
  Look& Shown(Position at) { return shown_[(at.row - 1) * Screen::kColumns + at.column - 1]; }
  Look ShownAt(Position at) const {
    return shown_[(at.row - 1) * Screen::kColumns + at.column - 1];
  }

  TerminalCodes codes_;
  GlyphTable glyphs_;
  ColourMode mode_;
  std::array<bool, 256> blank_{};  // glyphs written as a plain blank
  bool usesLineDrawing_ = false;
  // sgr0 split into its character-set switches and its SGR parameters, where it has them.
  std::string resetSwitches_;
  std::optional<std::string> resetParameters_;
  bool resetEndsLineDrawing_ = false;

  int columns_ = Screen::kColumns;
  int rows_ = Screen::kRows;
  bool known_ = false;
  std::array<Look, kCells> shown_{};
  std::optional<Position> cursor_;
  // Where the next glyph lands while the cursor waits at the right margin to wrap.
  std::optional<Position> wrapTarget_;
  std::optional<Pen> pen_;
  std::optional<bool> lineDrawing_;
  std::optional<bool> cursorVisible_;
  std::uint64_t bellsRung_ = 0;
};

}  // namespace krt
