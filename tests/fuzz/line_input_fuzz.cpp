// Fuzzes line input with arbitrary keys in an arbitrary window: the line never exceeds its limit
// or the 126 characters, holds no control codes, and the cursor never leaves the window.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "console/scripted_console.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckCursorInWindow(const krt::Screen& screen) {
  const krt::Window& window = screen.CurrentWindow();
  Check(screen.CursorColumn() >= window.left && screen.CursorColumn() <= window.right);
  Check(screen.CursorRow() >= window.top && screen.CursorRow() <= window.bottom);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 7) return 0;
  krt::ScriptedConsole console;
  // Window, cursor and limit from the first bytes; ignored windows and positions are part of
  // what the console has to survive.
  console.SetWindow(1 + data[0] % 80, 1 + data[1] % 25, 1 + data[2] % 80, 1 + data[3] % 25);
  console.MoveCursor(1 + data[4] % 80, 1 + data[5] % 25);
  const std::size_t limit = data[6] % 140;
  // Keys: a byte 0xE0 makes the next byte an extended key code; 0 and Enter come as they are.
  for (std::size_t pos = 7; pos < size; ++pos) {
    if (data[pos] == 0xE0 && pos + 1 < size) {
      console.Press(krt::Key{data[++pos], true});
    } else {
      console.Press(krt::Key{data[pos]});
    }
  }
  console.Press(krt::keys::kEnter);
  console.OnWait(CheckCursorInWindow);
  while (console.KeysLeft() > 0) {
    const std::string line = console.ReadLine(limit);
    Check(line.size() <= limit && line.size() <= krt::Console::kLineCapacity);
    for (const char byte : line) Check(static_cast<std::uint8_t>(byte) >= 32);
    CheckCursorInWindow(console.GetScreen());
  }
  return 0;
}
