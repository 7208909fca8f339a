/*
 * Builds the shared keyboard and line input on the backend's waits. ReadKey splits an extended key
 * into 0 and then its code, held in pendingCode_, which PollKey hands back whole and
 * DiscardTypeahead drops.
 */
#include "console/console.h"

#include <string>

#include "text/cp437.h"

namespace krt {

namespace {
constexpr std::uint8_t kFirstPrintable = 32;
}  // namespace

void Console::WriteNumber(long number) {
  WriteText(std::to_string(number));
}

std::uint8_t Console::ReadKey() {
  if (pendingCode_) {
    const std::uint8_t code = *pendingCode_;
    pendingCode_.reset();
    return code;
  }
  const Key key = WaitForKey();
  if (!key.extended) return key.code;
  // kUp gives 0 now and 72 at the next call.
  pendingCode_ = key.code;
  return 0;
}

std::optional<Key> Console::PollKey(int milliseconds) {
  if (pendingCode_) {
    const Key key{*pendingCode_, true};
    pendingCode_.reset();
    return key;
  }
  return WaitForKeyWithin(milliseconds);
}

void Console::DiscardTypeahead() {
  pendingCode_.reset();
  DropArrivedKeys();
}

void Console::DropArrivedKeys() {
  // Ends once a zero-wait poll sees no key; the default WaitForKeyWithin never sees one.
  while (WaitForKeyWithin(0)) {
  }
}

std::optional<Key> Console::WaitForKeyWithin(int milliseconds) {
  Pause(milliseconds);
  return std::nullopt;
}

std::string Console::ReadLine(std::size_t limit) {
  std::string line;
  const auto eraseLast = [&] {
    line.pop_back();
    screen_.Write(std::string_view("\b \b"));
  };
  for (;;) {
    const Key key = WaitForKey();
    // Extended keys have no part in line input.
    if (key.extended) continue;
    if (key == keys::kEnter) break;
    if (key == keys::kBackspace) {
      if (!line.empty()) eraseLast();
    } else if (key == keys::kEscape) {
      while (!line.empty()) eraseLast();
    } else if (key.code >= kFirstPrintable && line.size() < kLineCapacity) {
      line += static_cast<char>(key.code);
      screen_.Write(key.code);
    }
  }
  WriteLineEnd();
  // Typing may reach kLineCapacity whatever the limit; the line is cut only after Enter, so 40
  // typed with limit 30 gives the first 30.
  if (line.size() > limit) line.resize(limit);
  return line;
}

std::string TooSmallNotice(int columns, int rows) {
  return "Bitte auf 80x25 vergrößern (jetzt "_cp + std::to_string(columns) + "x" +
         std::to_string(rows) + ")";
}

}  // namespace krt
