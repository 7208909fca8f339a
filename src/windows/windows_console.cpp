/*
 * Runs the program's console on a screen buffer of its own. The constructor makes a new buffer of
 * the screen's size and makes it active, and the destructor restores the buffer and input mode it
 * found. NextKey is the hub: it queues input events into keys_, and redraws through Show only when
 * no key is waiting. It waits on both the input handle and the ending event, and turns an ending
 * into Interrupted. Show writes only the rows that differ from shown_, its copy of what the buffer
 * holds; AskForScreenSize and ShowSizeNotice mark that copy stale.
 */
#include "windows/windows_console.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "windows/console_translation.h"

namespace krt {

namespace {

constexpr SHORT kColumns = Screen::kColumns;
constexpr SHORT kRows = Screen::kRows;
// This many input records are read per ReadConsoleInputW call; the loop takes more while events
// are still waiting.
constexpr DWORD kEventBatch = 64;

bool SameCells(const CHAR_INFO* a, const CHAR_INFO* b, int count) {
  for (int i = 0; i < count; ++i) {
    if (a[i].Char.UnicodeChar != b[i].Char.UnicodeChar || a[i].Attributes != b[i].Attributes) {
      return false;
    }
  }
  return true;
}

}  // namespace

WindowsConsole::WindowsConsole(const ConsoleEndings& endings)
    : endings_(endings),
      input_(GetStdHandle(STD_INPUT_HANDLE)),
      foundOutput_(GetStdHandle(STD_OUTPUT_HANDLE)) {
  DWORD outputMode = 0;
  // If either GetConsoleMode call fails, that handle is redirected and this console cannot drive
  // it.
  if (!GetConsoleMode(input_, &foundInputMode_) || !GetConsoleMode(foundOutput_, &outputMode)) {
    throw std::runtime_error("Ein- und Ausgabe müssen eine Konsole sein.");
  }
  buffer_ =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (buffer_ == INVALID_HANDLE_VALUE) {
    throw std::runtime_error("Die Konsole gibt keinen eigenen Bildschirm her.");
  }
  // Ctrl-C and Ctrl-Break stay the console's: they reach ConsoleEndings, not the keys.
  SetConsoleMode(input_, ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT);
  AskForScreenSize();
  SetConsoleActiveScreenBuffer(buffer_);
}

WindowsConsole::~WindowsConsole() {
  SetConsoleActiveScreenBuffer(foundOutput_);
  SetConsoleMode(input_, foundInputMode_);
  CloseHandle(buffer_);
}

void WindowsConsole::AskForScreenSize() {
  // The window cannot be larger than the buffer: shrink it first, then size both.
  const SMALL_RECT tiny{0, 0, 0, 0};
  SetConsoleWindowInfo(buffer_, TRUE, &tiny);
  SetConsoleScreenBufferSize(buffer_, COORD{kColumns, kRows});
  const SMALL_RECT whole{0, 0, kColumns - 1, kRows - 1};
  SetConsoleWindowInfo(buffer_, TRUE, &whole);
  // The next Show then writes every row, not only the rows that changed.
  shownValid_ = false;
}

COORD WindowsConsole::WindowSize() const {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(buffer_, &info)) return COORD{kColumns, kRows};
  return COORD{static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1),
               static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1)};
}

void WindowsConsole::ShowSizeNotice(COORD size) {
  const std::string notice = TooSmallNotice(size.X, size.Y);
  std::array<CHAR_INFO, kCells> cells{};
  for (int i = 0; i < kCells; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    cells[at] = ConsoleCellOf(
        Cell{at < notice.size() ? static_cast<std::uint8_t>(notice[at]) : std::uint8_t{' '}});
  }
  SMALL_RECT region{0, 0, kColumns - 1, kRows - 1};
  WriteConsoleOutputW(buffer_, cells.data(), COORD{kColumns, kRows}, COORD{0, 0}, &region);
  shownValid_ = false;
}

void WindowsConsole::Show() {
  // Bells counts the rings so far, so several rings since the last Show give a single beep.
  if (screen_.Bells() > bellsRung_) {
    bellsRung_ = screen_.Bells();
    MessageBeep(0xFFFFFFFF);
  }
  // A window smaller than the screen shows the notice instead of the picture, on every Show, until
  // it is made larger.
  if (const COORD size = WindowSize(); size.X < kColumns || size.Y < kRows) {
    ShowSizeNotice(size);
    return;
  }
  std::array<CHAR_INFO, kColumns> row{};
  for (SHORT y = 0; y < kRows; ++y) {
    for (SHORT x = 0; x < kColumns; ++x) {
      row[static_cast<std::size_t>(x)] = ConsoleCellOf(screen_.At(x + 1, y + 1));
    }
    CHAR_INFO* shownRow = shown_.data() + y * kColumns;
    // Once shown_ is valid, unchanged rows are skipped, so a keystroke that changes one row costs
    // one write.
    if (shownValid_ && SameCells(shownRow, row.data(), kColumns)) continue;
    SMALL_RECT region{0, y, kColumns - 1, y};
    WriteConsoleOutputW(buffer_, row.data(), COORD{kColumns, 1}, COORD{0, 0}, &region);
    std::copy(row.begin(), row.end(), shownRow);
  }
  shownValid_ = true;
  const COORD cursor{static_cast<SHORT>(screen_.CursorColumn() - 1),
                     static_cast<SHORT>(screen_.CursorRow() - 1)};
  if (cursor.X != cursor_.X || cursor.Y != cursor_.Y) {
    SetConsoleCursorPosition(buffer_, cursor);
    cursor_ = cursor;
  }
  if (screen_.CursorVisible() != cursorVisible_) {
    cursorVisible_ = screen_.CursorVisible();
    const CONSOLE_CURSOR_INFO info{25, cursorVisible_ ? TRUE : FALSE};
    SetConsoleCursorInfo(buffer_, &info);
  }
}

void WindowsConsole::ThrowIfEnding() const {
  if (WaitForSingleObject(endings_.Requested(), 0) == WAIT_OBJECT_0) {
    throw Interrupted(endings_.SignalNumber());
  }
}

void WindowsConsole::TakeArrivedEvents() {
  std::array<INPUT_RECORD, kEventBatch> events{};
  DWORD waiting = 0;
  while (GetNumberOfConsoleInputEvents(input_, &waiting) && waiting > 0) {
    DWORD count = 0;
    if (!ReadConsoleInputW(input_, events.data(), kEventBatch, &count) || count == 0) return;
    for (DWORD i = 0; i < count; ++i) {
      const INPUT_RECORD& event = events[i];
      if (event.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        AskForScreenSize();
      } else if (event.EventType == KEY_EVENT) {
        if (const auto key = TranslateKeyEvent(event.Event.KeyEvent)) {
          // A held key reports its repeats in one record; a repeat count of 0 still gives one key.
          const WORD repeats = std::max<WORD>(event.Event.KeyEvent.wRepeatCount, 1);
          keys_.insert(keys_.end(), repeats, *key);
        }
      }
    }
  }
}

std::optional<Key> WindowsConsole::NextKey(DWORD milliseconds) {
  const ULONGLONG start = GetTickCount64();
  // An ending asked for before the call ends it at once, even with keys queued.
  ThrowIfEnding();
  // Keys typed ahead are taken before the picture is drawn, so a burst costs one update.
  TakeArrivedEvents();
  for (;;) {
    if (!keys_.empty()) {
      const Key key = keys_.front();
      keys_.pop_front();
      return key;
    }
    Show();
    DWORD left = INFINITE;
    if (milliseconds != INFINITE) {
      const ULONGLONG passed = GetTickCount64() - start;
      // Example: a 2000 ms wait that has already spent 1500 ms waits at most 500 more. The time is
      // counted from the call, not from each wake.
      if (passed >= milliseconds) return std::nullopt;
      left = static_cast<DWORD>(milliseconds - passed);
    }
    const HANDLE watched[] = {endings_.Requested(), input_};
    const DWORD woke = WaitForMultipleObjects(2, watched, FALSE, left);
    // This check comes before the wake reason, so an ending wins over keys that arrived with it.
    ThrowIfEnding();
    if (woke == WAIT_TIMEOUT) return std::nullopt;
    if (woke == WAIT_FAILED) throw std::runtime_error("Die Konsole liefert keine Tasten mehr.");
    // A wake by input with no key among its events, such as a key release, loops back and waits
    // for the time that is left.
    TakeArrivedEvents();
  }
}

Key WindowsConsole::WaitForKey() {
  // An infinite wait returns only with a key or by throwing, so the optional always holds a key
  // here.
  return *NextKey(INFINITE);
}

std::optional<Key> WindowsConsole::WaitForKeyWithin(int milliseconds) {
  return NextKey(static_cast<DWORD>(std::max(milliseconds, 0)));
}

void WindowsConsole::DropArrivedKeys() {
  Show();
  TakeArrivedEvents();
  // The picture is brought up to date first, then every key typed so far is discarded.
  keys_.clear();
}

void WindowsConsole::Pause(int milliseconds) {
  Show();
  // The pause ends early when an ending is asked for, and that ending then throws.
  WaitForSingleObject(endings_.Requested(), static_cast<DWORD>(std::max(milliseconds, 0)));
  ThrowIfEnding();
}

Date WindowsConsole::GetDate() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return Date{now.wYear, now.wMonth, now.wDay};
}

}  // namespace krt
