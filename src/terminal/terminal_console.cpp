#include "terminal/terminal_console.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "console/key_decoder.h"
#include "terminal/terminal_glyphs.h"
#include "terminal/terminal_guard.h"
#include "text/cp437.h"

namespace krt {

namespace {

constexpr int kInputFd = STDIN_FILENO;
constexpr int kOutputFd = STDOUT_FILENO;
constexpr std::size_t kReadChunk = 256;

// Console colours 0-7 in ANSI order; 8-15 are the bright versions in the same order.
constexpr std::array<short, 8> kAnsiOfConsoleColour = {0, 4, 2, 6, 1, 5, 3, 7};

short AnsiColour(int consoleColour) {
  return static_cast<short>(kAnsiOfConsoleColour[consoleColour & 7] + (consoleColour & 8));
}

long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int EscapeDelayMs() {
  const char* value = std::getenv("ESCDELAY");
  if (value == nullptr || *value == '\0') return KeyDecoder::kDefaultEscapeDelayMs;
  char* end = nullptr;
  const long delay = std::strtol(value, &end, 10);
  if (*end != '\0' || delay < 0 || delay > 10000) return KeyDecoder::kDefaultEscapeDelayMs;
  return static_cast<int>(delay);
}

bool LocaleSpeaksUtf8() {
  const std::string codeset = nl_langinfo(CODESET);
  return codeset == "UTF-8" || codeset == "utf8";
}

struct TerminalSize {
  int height = 0;
  int width = 0;
  bool operator==(const TerminalSize&) const = default;
  bool HoldsScreen() const { return height >= Screen::kRows && width >= Screen::kColumns; }
};

TerminalSize QuerySize() {
  winsize size{};
  if (ioctl(kOutputFd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return TerminalSize{LINES, COLS};
  }
  return TerminalSize{size.ws_row, size.ws_col};
}

void WriteAll(const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(kOutputFd, bytes.data() + written, bytes.size() - written);
    if (n <= 0 && errno != EINTR) return;
    if (n > 0) written += static_cast<std::size_t>(n);
  }
}

// Most terminals open at 80x24; the xterm window-size request asks them for the missing row.
void AskToGrow() {
  winsize size{};
  if (ioctl(kOutputFd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0) return;
  if (size.ws_row >= Screen::kRows && size.ws_col >= Screen::kColumns) return;
  const int height = std::max<int>(size.ws_row, Screen::kRows);
  const int width = std::max<int>(size.ws_col, Screen::kColumns);
  WriteAll("\x1b[8;" + std::to_string(height) + ";" + std::to_string(width) + "t");
}

std::string TerminfoString(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

std::string TerminalName() {
  const char* term = std::getenv("TERM");
  return term != nullptr ? term : "";
}

// A window change only has to wake the wait; the new size is read where the screen is shown.
void OnWindowChange(int) {}

}  // namespace

class TerminalConsole::Terminal {
 public:
  Terminal();
  ~Terminal() = default;

  Key WaitForKey(const Screen& screen);
  std::optional<Key> WaitForKeyWithin(const Screen& screen, int milliseconds);
  void Sleep(const Screen& screen, int milliseconds);

 private:
  enum class ColourMode { kSixteen, kEightWithBold, kNone };

  void WatchWindowChanges();
  void OpenCurses();
  void Show(const Screen& screen);
  void FollowSize();
  void ShowSizeNotice();
  void DrawRow(const Screen& screen, int row);
  // Sends the update with the cursor shown at (column, row) or hidden.
  void PlaceCursor(bool visible, int column = 1, int row = 1);
  cchar_t MakeCell(const Cell& cell);
  short PairFor(int foreground, int background, attr_t& attributes);
  // Waits at most `timeoutMs` (forever if negative) for input or a window change; feeds what
  // arrives to the decoder. Input stays unread while the picture does not fit.
  void WaitForInput(long timeoutMs);

  TerminalGuard guard_;
  SCREEN* curses_ = nullptr;
  TerminalGlyphTable glyphs_{};
  ColourMode colourMode_ = ColourMode::kNone;
  std::vector<bool> pairReady_;
  std::array<Cell, Screen::kColumns * Screen::kRows> shown_{};
  bool shownValid_ = false;
  std::optional<bool> cursorShown_;  // unknown until the first picture sets it
  TerminalSize size_;
  KeyDecoder decoder_;
  sigset_t waitMask_{};
};

TerminalConsole::Terminal::Terminal() : guard_(kInputFd), decoder_(EscapeDelayMs()) {
  std::setlocale(LC_CTYPE, "");
  AskToGrow();
  WatchWindowChanges();
  OpenCurses();
  size_ = QuerySize();
}

void TerminalConsole::Terminal::WatchWindowChanges() {
  struct sigaction action {};
  struct sigaction previous {};
  action.sa_handler = OnWindowChange;
  sigemptyset(&action.sa_mask);
  sigaction(SIGWINCH, &action, &previous);
  // Blocked except inside the wait, so that a change between two waits is not missed.
  sigset_t windowChange;
  sigset_t before;
  sigemptyset(&windowChange);
  sigaddset(&windowChange, SIGWINCH);
  sigprocmask(SIG_BLOCK, &windowChange, &before);
  waitMask_ = before;
  sigdelset(&waitMask_, SIGWINCH);
  guard_.PushUndo([previous, before] {
    sigprocmask(SIG_SETMASK, &before, nullptr);
    sigaction(SIGWINCH, &previous, nullptr);
  });
}

void TerminalConsole::Terminal::OpenCurses() {
  curses_ = newterm(nullptr, stdout, stdin);
  if (curses_ == nullptr) {
    throw std::runtime_error(std::string("Der Terminaltyp \"") + TerminalName() +
                             "\" ist unbekannt (Umgebungsvariable TERM).");
  }
  guard_.PushUndo([screen = curses_] {
    endwin();
    delscreen(screen);
  });
  if (TerminfoString("cup").empty()) {
    throw std::runtime_error(std::string("Der Terminaltyp \"") + TerminalName() +
                             "\" kann den Cursor nicht frei setzen (Umgebungsvariable TERM).");
  }
  guard_.SetEmergencyBytes(TerminfoString("sgr0") + TerminfoString("cnorm") +
                           TerminfoString("rmcup"));
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  // Input is read here, not by curses; an update must never stop half-way for typed keys.
  typeahead(-1);
  leaveok(stdscr, TRUE);
  glyphs_ = MakeGlyphTable(LocaleSpeaksUtf8());
  if (has_colors() && start_color() == OK) {
    // Every cell carries its own colour pair. Pair 0 stays the terminal's default only because
    // curses returns to it after each update: the default costs the fewest bytes to get back to.
    use_default_colors();
    if (COLORS >= 16 && COLOR_PAIRS > 16 * 8) {
      colourMode_ = ColourMode::kSixteen;
    } else if (COLORS >= 8) {
      colourMode_ = ColourMode::kEightWithBold;
    }
  }
  pairReady_.assign(16 * 8 + 1, false);
}

short TerminalConsole::Terminal::PairFor(int foreground, int background, attr_t& attributes) {
  int pair = 0;
  if (colourMode_ == ColourMode::kSixteen) {
    pair = 1 + background * 16 + foreground;
  } else if (colourMode_ == ColourMode::kEightWithBold) {
    if (foreground >= 8) attributes |= A_BOLD;
    foreground &= 7;
    pair = 1 + background * 8 + foreground;
    if (pair >= COLOR_PAIRS) pair = 0;  // light grey on light grey on a 64-pair terminal
  } else {
    if (foreground >= 8) attributes |= A_BOLD;
    if (background != 0) attributes |= A_REVERSE;
    return 0;
  }
  if (pair != 0 && !pairReady_[pair]) {
    init_pair(static_cast<short>(pair), AnsiColour(foreground), AnsiColour(background));
    pairReady_[pair] = true;
  }
  return static_cast<short>(pair);
}

cchar_t TerminalConsole::Terminal::MakeCell(const Cell& cell) {
  const TerminalGlyph& glyph = glyphs_[cell.glyph];
  attr_t attributes = glyph.attributes;
  if (cell.attribute & kBlinkBit) attributes |= A_BLINK;
  const short pair = PairFor(cell.attribute & 0x0F, (cell.attribute >> 4) & 0x07, attributes);
  const wchar_t text[2] = {glyph.character, L'\0'};
  cchar_t result{};
  setcchar(&result, text, attributes, pair, nullptr);
  return result;
}

void TerminalConsole::Terminal::DrawRow(const Screen& screen, int row) {
  int first = 0;
  int last = -1;
  for (int column = 1; column <= Screen::kColumns; ++column) {
    const Cell& cell = screen.At(column, row);
    Cell& shown = shown_[(row - 1) * Screen::kColumns + column - 1];
    if (shownValid_ && cell == shown) continue;
    if (last < first) first = column;
    last = column;
    shown = cell;
  }
  if (last < first) return;
  // Unchanged cells inside the span are written again; curses sends only what differs.
  std::array<cchar_t, Screen::kColumns> cells{};
  for (int column = first; column <= last; ++column) {
    cells[column - first] = MakeCell(screen.At(column, row));
  }
  mvadd_wchnstr(row - 1, first - 1, cells.data(), last - first + 1);
}

// The cursor is switched off before the update and on after it, so that it never flickers
// across the screen while cells are drawn.
void TerminalConsole::Terminal::PlaceCursor(bool visible, int column, int row) {
  leaveok(stdscr, visible ? FALSE : TRUE);
  if (visible) move(row - 1, column - 1);
  if (!visible && cursorShown_ != false) curs_set(0);
  wnoutrefresh(stdscr);
  doupdate();
  if (visible && cursorShown_ != true) curs_set(1);
  cursorShown_ = visible;
}

void TerminalConsole::Terminal::FollowSize() {
  const TerminalSize size = QuerySize();
  if (size == size_) return;
  size_ = size;
  resize_term(size.height, size.width);
  erase();
  clearok(curscr, TRUE);
  shownValid_ = false;
}

void TerminalConsole::Terminal::ShowSizeNotice() {
  const std::string notice = "Bitte auf 80x25 vergrößern (jetzt "_cp + std::to_string(size_.width) +
                             "x" + std::to_string(size_.height) + ")";
  erase();
  const int length = std::min<int>(static_cast<int>(notice.size()), size_.width);
  std::vector<cchar_t> cells;
  for (int i = 0; i < length; ++i) {
    cells.push_back(MakeCell(Cell{static_cast<std::uint8_t>(notice[i]), 0x07}));
  }
  mvadd_wchnstr(0, 0, cells.data(), length);
  PlaceCursor(false);
  shownValid_ = false;
}

void TerminalConsole::Terminal::Show(const Screen& screen) {
  FollowSize();
  if (!size_.HoldsScreen()) {
    ShowSizeNotice();
    return;
  }
  if (!shownValid_) erase();
  for (int row = 1; row <= Screen::kRows; ++row) DrawRow(screen, row);
  shownValid_ = true;
  PlaceCursor(screen.CursorVisible(), screen.CursorColumn(), screen.CursorRow());
}

void TerminalConsole::Terminal::WaitForInput(long timeoutMs) {
  pollfd input{kInputFd, POLLIN, 0};
  const bool readInput = size_.HoldsScreen();
  timespec timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000000};
  const int ready =
      ppoll(&input, readInput ? 1 : 0, timeoutMs < 0 ? nullptr : &timeout, &waitMask_);
  if (ready <= 0 || !readInput || input.revents == 0) return;
  std::array<char, kReadChunk> bytes{};
  const ssize_t count = read(kInputFd, bytes.data(), bytes.size());
  if (count > 0) {
    decoder_.Feed(std::string_view(bytes.data(), static_cast<std::size_t>(count)), NowMs());
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
    throw TerminalClosed();
  }
}

Key TerminalConsole::Terminal::WaitForKey(const Screen& screen) {
  for (;;) {
    // Keys typed ahead are taken before the picture is drawn, so a burst costs one update.
    if (size_.HoldsScreen()) WaitForInput(0);
    if (const auto key = decoder_.Next(NowMs())) return *key;
    Show(screen);
    if (const auto key = decoder_.Next(NowMs())) return *key;
    WaitForInput(decoder_.MillisecondsUntilDecided(NowMs()).value_or(-1));
  }
}

std::optional<Key> TerminalConsole::Terminal::WaitForKeyWithin(const Screen& screen,
                                                               int milliseconds) {
  const long deadline = NowMs() + milliseconds;
  if (size_.HoldsScreen()) WaitForInput(0);
  if (const auto key = decoder_.Next(NowMs())) return key;
  Show(screen);
  for (;;) {
    if (const auto key = decoder_.Next(NowMs())) return key;
    const long left = deadline - NowMs();
    if (left <= 0) return std::nullopt;
    const long undecided = decoder_.MillisecondsUntilDecided(NowMs()).value_or(left);
    WaitForInput(std::min(left, undecided));
    // A window change wakes the wait early; show the picture in the new size.
    Show(screen);
  }
}

void TerminalConsole::Terminal::Sleep(const Screen& screen, int milliseconds) {
  const long deadline = NowMs() + milliseconds;
  Show(screen);
  // Keys typed meanwhile stay unread in the terminal for the next key read.
  for (long left = milliseconds; left > 0; left = deadline - NowMs()) {
    timespec timeout{left / 1000, (left % 1000) * 1000000};
    if (ppoll(nullptr, 0, &timeout, &waitMask_) < 0) Show(screen);
  }
}

TerminalConsole::TerminalConsole() {
  if (!isatty(kInputFd) || !isatty(kOutputFd)) {
    throw std::runtime_error("Ein- und Ausgabe müssen ein Terminal sein.");
  }
  terminal_ = std::make_unique<Terminal>();
}

TerminalConsole::~TerminalConsole() = default;

void TerminalConsole::Pause(int milliseconds) {
  terminal_->Sleep(screen_, milliseconds);
}

Date TerminalConsole::GetDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

Key TerminalConsole::WaitForKey() {
  return terminal_->WaitForKey(screen_);
}

std::optional<Key> TerminalConsole::WaitForKeyWithin(int milliseconds) {
  return terminal_->WaitForKeyWithin(screen_, milliseconds);
}

}  // namespace krt
