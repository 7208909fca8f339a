// The console the program talks to: the screen with its window and colours, the keyboard, line
// input, pauses and the date. Output goes to the Screen model; a backend supplies keys, time
// and the date, and shows the Screen whenever the program waits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/screen.h"

namespace krt {

// One key as the keyboard delivers it: a character key gives its code page 437 byte; a key
// without a character (cursor and function keys) gives its key code and `extended`.
struct Key {
  std::uint8_t code = 0;
  bool extended = false;
  bool operator==(const Key&) const = default;
};

namespace keys {
constexpr Key kEnter{13};
constexpr Key kBackspace{8};
constexpr Key kEscape{27};
constexpr Key kUp{72, true};
constexpr Key kDown{80, true};
constexpr Key kLeft{75, true};
constexpr Key kRight{77, true};
constexpr Key kHome{71, true};
constexpr Key kEnd{79, true};
constexpr Key kPageUp{73, true};
constexpr Key kPageDown{81, true};
constexpr Key kInsert{82, true};
constexpr Key kDelete{83, true};
constexpr Key kF1{59, true};
constexpr Key Char(char c) {
  return Key{static_cast<std::uint8_t>(c)};
}
constexpr Key Function(int n) {
  return Key{static_cast<std::uint8_t>(58 + n), true};
}
}  // namespace keys

// A wait for the user was ended by a request to end the program (a hangup, a termination,
// Ctrl-C or Ctrl-\ at the terminal). A console throws it from the wait; the code that owns the
// program catches it, may save what would be lost, lets the console give the terminal back and
// ends the process by that signal. Deliberately no std::exception: a handler for ordinary
// errors must not take it for one and carry on.
class Interrupted {
 public:
  explicit Interrupted(int signalNumber) : signalNumber_(signalNumber) {}
  int SignalNumber() const { return signalNumber_; }

 private:
  int signalNumber_;
};

struct Date {
  int year = 0;
  int month = 0;
  int day = 0;
};

class Console {
 public:
  static constexpr std::size_t kLineCapacity = 126;

  virtual ~Console() = default;

  const Screen& GetScreen() const { return screen_; }

  void SetWindow(int left, int top, int right, int bottom) {
    screen_.SetWindow(left, top, right, bottom);
  }
  void SetWindow(const Window& window) {
    screen_.SetWindow(window.left, window.top, window.right, window.bottom);
  }
  void MoveCursor(int column, int row) { screen_.MoveCursor(column, row); }
  void ClearWindow() { screen_.ClearWindow(); }
  void InsertLine() { screen_.InsertLine(); }
  void SetForeground(Colour colour) { screen_.SetForeground(static_cast<int>(colour)); }
  void SetBlinkingForeground(Colour colour) {
    screen_.SetForeground(static_cast<int>(colour) | kBlinkBit);
  }
  // Of the sixteen colours a background shows the first eight; a brighter one shows as its
  // darker half (kYellow as kBrown).
  void SetBackground(Colour colour) { screen_.SetBackground(static_cast<int>(colour)); }
  void WriteText(std::string_view text) { screen_.Write(text); }
  void WriteChar(std::uint8_t glyph) { screen_.Write(glyph); }
  void WriteNumber(long number);
  void WriteLineEnd() { screen_.Write(std::string_view("\r\n")); }
  void HideCursor() { screen_.SetCursorVisible(false); }
  void ShowCursor() { screen_.SetCursorVisible(true); }

  // One code per call: a key without a character gives 0 now and its key code at the next call.
  std::uint8_t ReadKey();
  // Echoed line input; gives the first `limit` characters of the typed line.
  std::string ReadLine(std::size_t limit);
  // Waits at most `milliseconds` for a key and takes it if one came, without blocking longer;
  // shows the screen first. The key comes whole (code and `extended`), also one whose code a
  // ReadKey call left pending.
  std::optional<Key> PollKey(int milliseconds);
  // Drops the keys typed ahead, those that arrived and were not read yet, also the code a
  // ReadKey call left pending; shows the screen first. Called once a report is on the screen,
  // it makes the report wait for a key pressed after it appeared.
  void DiscardTypeahead();

  virtual void Pause(int milliseconds) = 0;
  virtual Date GetDate() = 0;

 protected:
  // Blocks until the next key arrives; shows the screen first. Every wait of a console on a
  // real terminal (this, WaitForKeyWithin, Pause) may throw Interrupted.
  virtual Key WaitForKey() = 0;
  // Waits at most `milliseconds` for the next key; shows the screen first. This default, for
  // backends that cannot wait for a key with a time limit, pauses and sees no key.
  virtual std::optional<Key> WaitForKeyWithin(int milliseconds);
  // Takes and drops every key that has arrived, without waiting for more; shows the screen
  // first. This default polls with no wait until no key comes; a backend that can drop its
  // input at once overrides it.
  virtual void DropArrivedKeys();

  Screen screen_;

 private:
  std::optional<std::uint8_t> pendingCode_;
};

// What a console shows in place of the screen while its window is smaller than 80x25, naming
// the size it has now (code page 437).
std::string TooSmallNotice(int columns, int rows);

}  // namespace krt
