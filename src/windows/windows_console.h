// The console on Windows: the program draws in a console screen buffer of its own, 80x25,
// which it makes the active one while it runs and gives back on every way out. The Screen is
// shown whenever the program waits, row by row where it changed; keys come from the console's
// input events, and the endings Windows announces (ConsoleEndings) end every wait.
#pragma once

#include "windows/windows_api.h"

#include <array>
#include <deque>
#include <string>

#include "console/console.h"
#include "windows/console_endings.h"

namespace krt {

class WindowsConsole : public Console {
 public:
  // Takes over the console of standard input and output; throws if there is none. Every wait
  // throws Interrupted once `endings` has been asked for one.
  explicit WindowsConsole(const ConsoleEndings& endings);
  ~WindowsConsole() override;
  WindowsConsole(const WindowsConsole&) = delete;
  WindowsConsole& operator=(const WindowsConsole&) = delete;

  void Pause(int milliseconds) override;
  Date GetDate() override;

 protected:
  Key WaitForKey() override;
  std::optional<Key> WaitForKeyWithin(int milliseconds) override;
  void DropArrivedKeys() override;

 private:
  static constexpr int kCells = Screen::kColumns * Screen::kRows;

  // The next key, waited for at most `milliseconds` (INFINITE: until it comes).
  std::optional<Key> NextKey(DWORD milliseconds);
  // Reads the input events that arrived, without waiting: keys into the queue, a size change
  // asks for 80x25 again.
  void TakeArrivedEvents();
  void ThrowIfEnding() const;
  void AskForScreenSize();
  void Show();
  void ShowSizeNotice(COORD size);
  // The console window's size in cells.
  COORD WindowSize() const;

  const ConsoleEndings& endings_;
  HANDLE input_;
  HANDLE foundOutput_;
  DWORD foundInputMode_ = 0;
  HANDLE buffer_ = INVALID_HANDLE_VALUE;
  std::array<CHAR_INFO, kCells> shown_{};
  bool shownValid_ = false;
  bool cursorVisible_ = true;
  COORD cursor_{-1, -1};
  std::uint64_t bellsRung_ = 0;
  std::deque<Key> keys_;
};

}  // namespace krt
