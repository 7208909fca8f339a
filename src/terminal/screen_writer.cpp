// Why the writer is built this way.
//
// The program draws into a Screen, the 80x25 picture of a text console, and waits for a key;
// only then does the terminal need to show it. So the writer keeps what the terminal shows and
// sends the difference, in one write per update: a key press changes a few cells, and on a
// remote or serial line the bytes are the delay the user feels (bench/ counts them for every
// update beside the least a renderer could send). It is our own rather than a curses library
// because the picture has needs of its own, all met here in one place: code page 437 glyphs
// through the locale or the line-drawing set, the bottom-right cell, which must not scroll, a
// picture in the top-left of a larger terminal, a cursor parked where it cannot be hidden;
// and because, being pure, its exact bytes are tested for any terminal the tests describe.
//
// A cursor movement is the first case of a short ladder that the terminal has: home; along the
// row (a carriage return, one step, the cells between written again where that is shorter, a
// one-byte step repeated, the column address where its number is the smaller, a counted move);
// the same along the column; down one row and then along it; else the absolute address. Most
// movements between changes are a few cells along a row or to the next row, where the ladder
// finds the shortest. Weighing every combination of strings for the shortest movement instead
// saves 15 of 1679 bytes over 20 bar moves and none on the other updates of the bench, and
// reads as a search where the ladder reads as rules in the order they are tried.
//
// Erasing (ECH, EL) and writing blanks are compared by length, since which is shorter depends
// on the run, the background and where the next change is. Attributes go out as one combined
// SGR: terminfo has no string to switch bold, blink or reverse off alone, so those take sgr0
// and everything that stays set again.
//
// Positions here are those of the picture, which stands in the terminal's top-left corner:
// the terminal's own cursor strings count from 0 and are called with position - 1.
#include "terminal/screen_writer.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

namespace krt {

namespace {

// Console colours 0-7 in ANSI order; 8-15 are the bright versions in the same order.
constexpr std::array<std::int8_t, 8> kAnsiOfConsoleColour = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::uint8_t kBackgroundBits = 0x70;
constexpr std::uint8_t kBrightBit = 0x08;
// Cells rewritten to move the cursor right: beyond this a movement string is always shorter.
constexpr int kLongestRewrite = 8;

std::int8_t AnsiColour(int consoleColour) {
  return static_cast<std::int8_t>(kAnsiOfConsoleColour[consoleColour & 7] + (consoleColour & 8));
}

// The parameters of a plain SGR string "ESC [ parameters m"; nothing for any other string.
std::optional<std::string_view> SgrParameters(std::string_view text) {
  if (text.size() < 3 || text.substr(0, 2) != "\x1b[" || text.back() != 'm') return std::nullopt;
  const std::string_view parameters = text.substr(2, text.size() - 3);
  const bool plain = std::all_of(parameters.begin(), parameters.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == ';' || c == ':';
  });
  if (!plain) return std::nullopt;
  return parameters;
}

template <std::size_t N>
bool HasAll(const std::array<std::string, N>& strings, std::size_t count) {
  return std::all_of(strings.begin(), strings.begin() + count,
                     [](const std::string& s) { return !s.empty(); });
}

ColourMode ModeOf(const TerminalCodes& codes) {
  if (codes.colours >= 16 && HasAll(codes.foreground, 16) && HasAll(codes.background, 8)) {
    return ColourMode::kSixteen;
  }
  if (codes.colours >= 8 && HasAll(codes.foreground, 8) && HasAll(codes.background, 8)) {
    return ColourMode::kEightWithBold;
  }
  return ColourMode::kMonochrome;
}

std::string Repeat(const std::string& step, int count) {
  std::string out;
  out.reserve(step.size() * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) out += step;
  return out;
}

// The cursor moved `distance` cells along one axis: one step for one cell, a step of one byte
// (backspace, line feed) repeated while that is no longer than the counted form, the absolute
// position where its number is the smaller, else the counted form; nothing where the terminal
// has none of them.
std::optional<std::string> AxisMove(int distance, const std::string& forwardOne,
                                    const ParameterString& forward, const std::string& backOne,
                                    const ParameterString& back, const ParameterString& address,
                                    int target) {
  if (distance == 0) return std::string();
  const int steps = std::abs(distance);
  const std::string& one = distance > 0 ? forwardOne : backOne;
  const ParameterString& counted = distance > 0 ? forward : back;
  if (steps == 1 && !one.empty()) return one;
  if (one.size() == 1 &&
      (!counted.Present() || static_cast<std::size_t>(steps) <= counted.Length(steps))) {
    return Repeat(one, steps);
  }
  if (address.Present() && (steps > target || !counted.Present())) return address.Format(target);
  if (counted.Present()) return counted.Format(steps);
  return std::nullopt;
}

}  // namespace

ScreenWriter::ScreenWriter(TerminalCodes codes, GlyphTable glyphs)
    : codes_(std::move(codes)), glyphs_(std::move(glyphs)), mode_(ModeOf(codes_)) {
  for (int byte = 0; byte < 256; ++byte) {
    blank_[byte] = glyphs_[byte].bytes == " " && !glyphs_[byte].lineDrawing;
    usesLineDrawing_ = usesLineDrawing_ || glyphs_[byte].lineDrawing;
  }
  const std::string& reset = codes_.resetAttributes;
  resetEndsLineDrawing_ =
      !codes_.lineDrawingOff.empty() && reset.find(codes_.lineDrawingOff) != std::string::npos;
  SplitReset();
}

// sgr0 often carries a character-set switch beside its SGR ("ESC ( B ESC [ m"); the switch
// goes first so that the SGR can take the new attributes along.
void ScreenWriter::SplitReset() {
  const std::string& reset = codes_.resetAttributes;
  for (std::size_t start = reset.find("\x1b["); start != std::string::npos;
       start = reset.find("\x1b[", start + 1)) {
    const std::size_t end = reset.find('m', start);
    if (end == std::string::npos) return;
    if (const auto parameters =
            SgrParameters(std::string_view(reset).substr(start, end + 1 - start))) {
      resetParameters_ = parameters->empty() ? "0" : std::string(*parameters);
      resetSwitches_ = reset.substr(0, start) + reset.substr(end + 1);
      return;
    }
  }
}

void ScreenWriter::SetTerminalSize(int columns, int rows) {
  if (columns == columns_ && rows == rows_) return;
  columns_ = columns;
  rows_ = rows;
  Forget();
}

void ScreenWriter::Forget() {
  known_ = false;
  cursor_.reset();
  wrapTarget_.reset();
  pen_.reset();
  lineDrawing_.reset();
  cursorVisible_.reset();
}

ScreenWriter::Look ScreenWriter::LookOf(const Cell& cell) const {
  const bool blank = IsBlank(cell.glyph);
  const Look glyph = blank ? ' ' : cell.glyph;
  const std::uint8_t background = cell.attribute & kBackgroundBits;
  std::uint8_t visible = 0;
  if (mode_ == ColourMode::kMonochrome) {
    const Pen pen = PenOf(cell.attribute);
    visible = blank ? pen.reverse
                    : static_cast<std::uint8_t>(pen.reverse | pen.bold << 1 | pen.blink << 2);
  } else {
    visible = blank ? background : cell.attribute;
  }
  return glyph << 8 | visible;
}

Pen ScreenWriter::PenOf(std::uint8_t attribute) const {
  const int foreground = attribute & 0x0F;
  const int background = (attribute & kBackgroundBits) >> 4;
  const bool blink = (attribute & kBlinkBit) != 0;
  switch (mode_) {
    case ColourMode::kSixteen:
      return Pen{AnsiColour(foreground), AnsiColour(background), false, blink, false};
    case ColourMode::kEightWithBold:
      return Pen{AnsiColour(foreground & 7), AnsiColour(background), (foreground & kBrightBit) != 0,
                 blink, false};
    case ColourMode::kMonochrome:
      break;
  }
  return Pen{-1, -1, (foreground & kBrightBit) != 0, blink, background != 0};
}

Pen ScreenWriter::PenFor(const Cell& cell) const {
  const Pen wanted = PenOf(cell.attribute);
  if (!IsBlank(cell.glyph) || !pen_) return wanted;
  Pen pen = *pen_;
  if (mode_ != ColourMode::kMonochrome) {
    pen.background = wanted.background;
    return pen;
  }
  if (wanted.reverse == pen.reverse) return pen;
  if (wanted.reverse) {
    pen.reverse = true;
    return pen;
  }
  return Pen{};
}

// The terminal's own bottom-right cell, where the picture reaches it.
bool ScreenWriter::IsBottomRight(Position at) const {
  return codes_.autoMargin && at.column == columns_ && at.row == rows_ &&
         at.column <= Screen::kColumns;
}

bool ScreenWriter::InsertsIntoTheCorner() const {
  const bool marginsSwitch = !codes_.autoMarginOff.empty() && !codes_.autoMarginOn.empty();
  const bool insertMode = !codes_.insertModeOn.empty() && !codes_.insertModeOff.empty();
  const bool insertOne = !codes_.insertCharacter.empty() || codes_.insertCharacters.Present();
  return codes_.autoMargin && !marginsSwitch && (insertMode || insertOne) && columns_ >= 2;
}

bool ScreenWriter::CanErase() const {
  return codes_.backgroundColourErase && codes_.eraseCharacters.Present() &&
         mode_ != ColourMode::kMonochrome;
}

std::string ScreenWriter::Update(const Screen& screen) {
  std::string out;
  if (!screen.CursorVisible() && cursorVisible_ != false) {
    out += codes_.cursorHidden;
    cursorVisible_ = false;
  }
  if (!known_) ClearAll(out, screen);
  for (std::optional<Position> at = NextChange(screen, Position{1, 1}); at;) {
    const int covered = WriteChange(out, screen, *at);
    at = NextChange(screen, Position{at->column + covered, at->row});
  }
  if (screen.Bells() != bellsRung_) {
    out += codes_.ringBell.empty() ? std::string("\a") : codes_.ringBell;
    bellsRung_ = screen.Bells();
  }
  PlaceCursor(out, screen);
  return out;
}

std::string ScreenWriter::Notice(std::string_view text) {
  std::string out;
  if (cursorVisible_ != false) {
    out += codes_.cursorHidden;
    cursorVisible_ = false;
  }
  SetPen(out, PenOf(0x07));
  if (codes_.clearScreen.empty()) {
    out += Move(Screen{}, std::nullopt, Position{1, 1});
  } else {
    out += codes_.clearScreen;
  }
  const std::size_t length = std::min<std::size_t>(text.size(), static_cast<std::size_t>(columns_));
  for (std::size_t i = 0; i < length; ++i) {
    const OutputGlyph& glyph = glyphs_[static_cast<std::uint8_t>(text[i])];
    SetLineDrawing(out, glyph.lineDrawing);
    out += glyph.bytes;
  }
  known_ = false;
  cursor_.reset();
  wrapTarget_.reset();
  return out;
}

// Clears the terminal in the background most blanks of the picture have, where the terminal
// erases in the current background; then only the other cells need writing.
void ScreenWriter::ClearAll(std::string& out, const Screen& screen) {
  Look cleared = kUnknownLook;
  if (mode_ == ColourMode::kMonochrome) {
    if (!pen_ || pen_->reverse) SetPen(out, Pen{});
    cleared = LookOf(Cell{' ', 0x07});
  } else if (codes_.backgroundColourErase) {
    std::array<int, 8> blanks{};
    for (int row = 1; row <= Screen::kRows; ++row) {
      for (int column = 1; column <= Screen::kColumns; ++column) {
        const Cell& cell = screen.At(column, row);
        if (IsBlank(cell.glyph)) ++blanks[(cell.attribute & kBackgroundBits) >> 4];
      }
    }
    const auto background = static_cast<std::uint8_t>(
        (std::max_element(blanks.begin(), blanks.end()) - blanks.begin()) << 4);
    const Cell blank{' ', static_cast<std::uint8_t>(background | 0x07)};
    SetPen(out, PenFor(blank));
    cleared = LookOf(blank);
  }
  wrapTarget_.reset();
  if (codes_.clearScreen.empty()) {
    cleared = kUnknownLook;
    cursor_.reset();
  } else {
    out += codes_.clearScreen;
    cursor_ = Position{1, 1};
  }
  shown_.fill(cleared);
  known_ = true;
}

int ScreenWriter::WriteChange(std::string& out, const Screen& screen, Position at) {
  if (IsBottomRight(at)) {
    WriteBottomRightCell(out, screen);
    return 1;
  }
  const Position right{at.column + 1, at.row};
  if (InsertsIntoTheCorner() && IsBottomRight(right) &&
      LookOf(screen.At(right.column, right.row)) != ShownAt(right)) {
    return 1;  // the corner's insertion writes this cell too
  }
  MoveTo(out, screen, at, true);
  if (const int covered = EraseBlankRun(out, screen, at); covered > 0) return covered;
  WriteCell(out, screen.At(at.column, at.row), at);
  return 1;
}

void ScreenWriter::WriteCell(std::string& out, const Cell& cell, Position at) {
  const OutputGlyph& glyph = glyphs_[cell.glyph];
  SetPen(out, PenFor(cell));
  SetLineDrawing(out, glyph.lineDrawing);
  out += glyph.bytes;
  Shown(at) = LookOf(cell);
  Advance(at);
}

// Writing the terminal's bottom-right cell with automatic margins would scroll the whole
// terminal. Where the margins can be switched off, they are, for that one cell; otherwise the
// cell's glyph is written one column to the left and pushed into place by inserting the glyph
// of that column before it; a terminal that can do neither keeps what it shows there.
void ScreenWriter::WriteBottomRightCell(std::string& out, const Screen& screen) {
  const Position corner{columns_, rows_};
  const Cell& cell = screen.At(corner.column, corner.row);
  Shown(corner) = LookOf(cell);
  if (!codes_.autoMarginOff.empty() && !codes_.autoMarginOn.empty()) {
    MoveTo(out, screen, corner, false);
    SetPen(out, PenFor(cell));
    const OutputGlyph& glyph = glyphs_[cell.glyph];
    SetLineDrawing(out, glyph.lineDrawing);
    out += codes_.autoMarginOff;
    out += glyph.bytes;
    out += codes_.autoMarginOn;
    cursor_.reset();
  } else if (InsertsIntoTheCorner()) {
    InsertIntoTheCorner(out, screen);
  }
}

void ScreenWriter::InsertIntoTheCorner(std::string& out, const Screen& screen) {
  const Position corner{columns_, rows_};
  const Cell& cell = screen.At(corner.column, corner.row);
  const OutputGlyph& glyph = glyphs_[cell.glyph];
  const bool insertOne = !codes_.insertCharacter.empty() || codes_.insertCharacters.Present();
  const Position left{corner.column - 1, corner.row};
  const Cell& leftCell = screen.At(left.column, left.row);
  const OutputGlyph& leftGlyph = glyphs_[leftCell.glyph];
  MoveTo(out, screen, left, true);
  SetPen(out, PenFor(cell));
  SetLineDrawing(out, glyph.lineDrawing);
  out += glyph.bytes;
  Advance(left);
  MoveTo(out, screen, left, false);
  if (insertOne) {
    out +=
        codes_.insertCharacter.empty() ? codes_.insertCharacters.Format(1) : codes_.insertCharacter;
  }
  SetPen(out, PenFor(leftCell));
  SetLineDrawing(out, leftGlyph.lineDrawing);
  if (!insertOne) out += codes_.insertModeOn;
  out += leftGlyph.bytes;
  if (!insertOne) out += codes_.insertModeOff;
  Shown(left) = LookOf(leftCell);
  Advance(left);
}

ScreenWriter::BlankRun ScreenWriter::BlankRunAt(const Screen& screen, Position at) const {
  const std::uint8_t background = screen.At(at.column, at.row).attribute & kBackgroundBits;
  BlankRun run{at.column, at.column};
  for (int column = at.column + 1; column <= Screen::kColumns; ++column) {
    const Cell& cell = screen.At(column, at.row);
    if (!IsBlank(cell.glyph) || (cell.attribute & kBackgroundBits) != background) break;
    run.last = column;
    if (LookOf(cell) != ShownAt(Position{column, at.row})) run.lastChange = column;
  }
  return run;
}

int ScreenWriter::EraseBlankRun(std::string& out, const Screen& screen, Position at) {
  if (!CanErase() || cursor_ != at) return 0;
  const Cell& first = screen.At(at.column, at.row);
  if (!IsBlank(first.glyph)) return 0;
  const auto [last, lastChange] = BlankRunAt(screen, at);
  const int count = lastChange - at.column + 1;
  if (count < 2) return 0;
  SetPen(out, PenFor(first));  // both ways need the background
  const std::optional<Position> next = NextChange(screen, Position{lastChange + 1, at.row});
  const auto moveFrom = [&](std::optional<Position> from, std::optional<Position> wrap) {
    if (!next || from == next || wrap == next) return std::size_t{0};
    return Move(screen, from, *next).size();
  };
  // Writing the blanks leaves the cursor behind them; erasing leaves it where it is.
  std::optional<Position> afterBlanks;
  std::optional<Position> wrapAfterBlanks;
  if (lastChange < columns_) {
    afterBlanks = Position{lastChange + 1, at.row};
  } else if (codes_.autoMargin && codes_.eatsNewline && at.row < rows_) {
    wrapAfterBlanks = Position{1, at.row + 1};
  }
  const std::size_t writing =
      static_cast<std::size_t>(count) + moveFrom(afterBlanks, wrapAfterBlanks);
  const std::size_t erasing = codes_.eraseCharacters.Length(count) + moveFrom(at, std::nullopt);
  const std::size_t toLineEnd = last == columns_ && !codes_.clearToLineEnd.empty()
                                    ? codes_.clearToLineEnd.size() + moveFrom(at, std::nullopt)
                                    : std::numeric_limits<std::size_t>::max();
  if (writing <= std::min(erasing, toLineEnd)) return 0;
  int covered = count;
  if (toLineEnd < erasing) {
    out += codes_.clearToLineEnd;
    covered = last - at.column + 1;
  } else {
    codes_.eraseCharacters.AppendTo(out, count);
  }
  for (int column = at.column; column < at.column + covered; ++column) {
    Shown(Position{column, at.row}) = LookOf(screen.At(column, at.row));
  }
  return covered;
}

// A terminal that cannot hide its cursor would show it wherever the last change ended, where it
// looks like one more highlighted cell of a bar or a field. It waits instead in the picture's
// bottom-right corner, always the shaded edge of the screen, outside every window, bar and
// field; a terminal whose cursor can be hidden is left where it is, which costs no bytes.
void ScreenWriter::PlaceCursor(std::string& out, const Screen& screen) {
  if (!screen.CursorVisible()) {
    if (codes_.cursorHidden.empty()) {
      MoveTo(out, screen, Position{Screen::kColumns, Screen::kRows}, false);
    }
    return;
  }
  MoveTo(out, screen, Position{screen.CursorColumn(), screen.CursorRow()}, false);
  if (cursorVisible_ != true) {
    out += codes_.cursorNormal;
    cursorVisible_ = true;
  }
}

void ScreenWriter::Advance(Position at) {
  wrapTarget_.reset();
  if (at.column < columns_) {
    cursor_ = Position{at.column + 1, at.row};
  } else if (!codes_.autoMargin) {
    cursor_ = at;
  } else if (codes_.eatsNewline) {
    // Terminals differ in where such a cursor moves; only writing on is certain.
    cursor_.reset();
    if (at.row < rows_) wrapTarget_ = Position{1, at.row + 1};
  } else {
    cursor_.reset();
    if (at.row < rows_) cursor_ = Position{1, at.row + 1};
  }
}

void ScreenWriter::MoveTo(std::string& out, const Screen& screen, Position to, bool forGlyph) {
  if (cursor_ == to || (forGlyph && wrapTarget_ == to)) return;
  if (!codes_.movesInAttributes && pen_ && (pen_->bold || pen_->blink || pen_->reverse)) {
    SetPen(out, Pen{});
  }
  out += Move(screen, cursor_, to);
  cursor_ = to;
  wrapTarget_.reset();
}

// A ladder of cheap cases, taken in order: home; along the row; along the column; down one
// row and along it; else the absolute address.
std::string ScreenWriter::Move(const Screen& screen, std::optional<Position> from,
                               Position to) const {
  if (to == Position{1, 1} && !codes_.home.empty()) return codes_.home;
  std::optional<std::string> near;
  if (from && to.row == from->row) {
    near = AlongRow(screen, from->column, to);
  } else if (from && to.column == from->column) {
    near = AxisMove(to.row - from->row, codes_.downOne, codes_.down, codes_.upOne, codes_.up,
                    codes_.rowAddress, to.row - 1);
  } else if (from && to.row == from->row + 1 && !codes_.downOne.empty()) {
    if (const auto along = AlongRow(screen, from->column, to)) near = codes_.downOne + *along;
  }
  if (near) return *near;
  return codes_.cursorAddress.Present() ? codes_.cursorAddress.Format(to.row - 1, to.column - 1)
                                        : std::string();
}

// Along the row: a carriage return to the first column; the cells between written again
// where that is shorter than moving over them; else a movement along the axis.
std::optional<std::string> ScreenWriter::AlongRow(const Screen& screen, int fromColumn,
                                                  Position to) const {
  if (to.column == 1 && !codes_.carriageReturn.empty()) return codes_.carriageReturn;
  std::optional<std::string> axis =
      AxisMove(to.column - fromColumn, codes_.rightOne, codes_.right, codes_.leftOne, codes_.left,
               codes_.columnAddress, to.column - 1);
  std::optional<std::string> rewritten = Rewrite(screen, fromColumn, to);
  if (rewritten && (!axis || rewritten->size() < axis->size())) return rewritten;
  return axis;
}

std::optional<std::string> ScreenWriter::Rewrite(const Screen& screen, int fromColumn,
                                                 Position to) const {
  const int count = to.column - fromColumn;
  if (count <= 0 || count > kLongestRewrite || !pen_) return std::nullopt;
  std::string bytes;
  for (int column = fromColumn; column < to.column; ++column) {
    const Position at{column, to.row};
    const Cell& cell = screen.At(column, to.row);
    const OutputGlyph& glyph = glyphs_[cell.glyph];
    if (ShownAt(at) != LookOf(cell) || PenFor(cell) != *pen_) return std::nullopt;
    if (usesLineDrawing_ && lineDrawing_ != glyph.lineDrawing) return std::nullopt;
    bytes += glyph.bytes;
  }
  return bytes;
}

std::optional<Position> ScreenWriter::NextChange(const Screen& screen, Position from) const {
  // A column beyond the last stands for the start of the next row.
  for (int row = from.row, column = from.column; row <= Screen::kRows; ++row, column = 1) {
    for (; column <= Screen::kColumns; ++column) {
      const Position at{column, row};
      if (LookOf(screen.At(column, row)) != ShownAt(at)) return at;
    }
  }
  return std::nullopt;
}

bool ScreenWriter::NeedsReset(const std::optional<Pen>& from, const Pen& to) {
  return !from || (from->bold && !to.bold) || (from->blink && !to.blink) ||
         (from->reverse && !to.reverse);
}

// Terminfo has no strings to switch bold, blink or reverse off: that takes sgr0 and setting
// again what stays. The pieces are sent as one SGR where they all are plain SGR strings.
std::string ScreenWriter::PenChange(const std::optional<Pen>& from, const Pen& to) const {
  const bool reset = NeedsReset(from, to);
  std::array<const std::string*, 5> pieces{};
  std::size_t count = 0;
  const auto add = [&](bool wanted, const std::string& piece) {
    if (wanted && !piece.empty()) pieces[count++] = &piece;
  };
  add(to.bold && (reset || !from->bold), codes_.bold);
  add(to.blink && (reset || !from->blink), codes_.blink);
  add(to.reverse && (reset || !from->reverse), codes_.reverse);
  add(to.foreground >= 0 && (reset || from->foreground != to.foreground),
      codes_.foreground[static_cast<std::size_t>(std::max<int>(to.foreground, 0))]);
  add(to.background >= 0 && (reset || from->background != to.background),
      codes_.background[static_cast<std::size_t>(std::max<int>(to.background, 0)) & 7]);
  if (count == 0) return reset ? codes_.resetAttributes : std::string();
  // The switches matter where line drawing is used, and once at first against what an
  // earlier program may have left.
  const bool switches = reset && (usesLineDrawing_ || !from);
  return CombinedSgr(std::span(pieces.data(), count), reset, switches);
}

std::string ScreenWriter::CombinedSgr(std::span<const std::string* const> pieces, bool reset,
                                      bool switches) const {
  const bool combinable = (!reset || resetParameters_) &&
                          std::all_of(pieces.begin(), pieces.end(), [](const std::string* piece) {
                            return SgrParameters(*piece).has_value();
                          });
  std::string out;
  if (!combinable) {
    if (reset) out += codes_.resetAttributes;
    for (const std::string* piece : pieces) out += *piece;
    return out;
  }
  if (switches) out += resetSwitches_;
  out += "\x1b[";
  if (reset) out += *resetParameters_;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (reset || i > 0) out += ';';
    const std::string_view parameters = *SgrParameters(*pieces[i]);
    out += parameters.empty() ? std::string_view("0") : parameters;
  }
  out += 'm';
  return out;
}

void ScreenWriter::SetPen(std::string& out, const Pen& pen) {
  if (pen_ == pen) return;
  if (NeedsReset(pen_, pen) && resetEndsLineDrawing_) lineDrawing_ = false;
  out += PenChange(pen_, pen);
  pen_ = pen;
}

void ScreenWriter::SetLineDrawing(std::string& out, bool on) {
  if (!usesLineDrawing_ || lineDrawing_ == on) return;
  out += on ? codes_.lineDrawingOn : codes_.lineDrawingOff;
  lineDrawing_ = on;
}

}  // namespace krt
