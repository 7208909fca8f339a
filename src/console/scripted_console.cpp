/*
 * Serves scripted keys to the console's reads on a virtual clock. Press and Type queue untimed
 * keys; PressAfter queues keys whose delay counts from the moment the previous key was taken. A
 * blocking read takes whatever key is at the front, while polls and DropArrivedKeys take only a
 * timed front key once its arrival time has come.
 */
#include "console/scripted_console.h"

#include <algorithm>

#include "text/cp437.h"

namespace krt {

ScriptedConsole& ScriptedConsole::Press(Key key) {
  keys_.push_back({key, std::nullopt});
  return *this;
}

ScriptedConsole& ScriptedConsole::Press(std::initializer_list<Key> keys) {
  for (const Key key : keys) Press(key);
  return *this;
}

ScriptedConsole& ScriptedConsole::Type(std::string_view cp437) {
  for (const char byte : cp437) Press(Key{static_cast<std::uint8_t>(byte)});
  return *this;
}

ScriptedConsole& ScriptedConsole::TypeUtf8(std::string_view utf8) {
  return Type(Utf8ToCp437(utf8));
}

void ScriptedConsole::Pause(int milliseconds) {
  if (onWait_) onWait_(screen_);
  elapsedMs_ += milliseconds;
}

ScriptedConsole& ScriptedConsole::PressAfter(int milliseconds, Key key) {
  keys_.push_back({key, milliseconds});
  return *this;
}

Key ScriptedConsole::Take() {
  const ScriptedKey next = keys_.front();
  keys_.pop_front();
  // The clock only moves forward. With the previous key taken at 100 and a delay of 50, an elapsed
  // time of 120 becomes 150, but 200 stays 200.
  if (next.delayMs) elapsedMs_ = std::max(elapsedMs_, lastTakenAtMs_ + *next.delayMs);
  lastTakenAtMs_ = elapsedMs_;
  ++keysRead_;
  return next.key;
}

Key ScriptedConsole::WaitForKey() {
  if (onWait_) onWait_(screen_);
  if (keys_.empty()) throw ScriptExhausted();
  return Take();
}

void ScriptedConsole::DropArrivedKeys() {
  while (!keys_.empty() && keys_.front().delayMs &&
         lastTakenAtMs_ + *keys_.front().delayMs <= elapsedMs_) {
    Take();
  }
}

std::optional<Key> ScriptedConsole::WaitForKeyWithin(int milliseconds) {
  if (onWait_) onWait_(screen_);
  // An untimed key at the front never answers a poll, so polls keep advancing the clock until a
  // blocking read takes it.
  if (!keys_.empty() && keys_.front().delayMs &&
      lastTakenAtMs_ + *keys_.front().delayMs <= elapsedMs_ + milliseconds) {
    return Take();
  }
  elapsedMs_ += milliseconds;
  // Measured from the last key taken, so the limit is reset by every key.
  if (elapsedMs_ - lastTakenAtMs_ > kPollLimitMilliseconds) {
    throw ScriptExhausted("the program kept polling for a key that the script never gives");
  }
  return std::nullopt;
}

}  // namespace krt
