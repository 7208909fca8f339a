/*
 * Plays a console from a script: Press and Type queue keys and return the console for chaining,
 * and WaitForKey takes the keys in order.
 */
#include "platform/scripted_console.h"

#include "platform/cp437.h"

namespace krt {

ScriptedConsole& ScriptedConsole::Press(Key key) {
  keys_.push_back(key);
  return *this;
}

ScriptedConsole& ScriptedConsole::Press(std::initializer_list<Key> keys) {
  keys_.insert(keys_.end(), keys.begin(), keys.end());
  return *this;
}

ScriptedConsole& ScriptedConsole::Type(std::string_view cp437) {
  for (const char byte : cp437) keys_.push_back(Key{static_cast<std::uint8_t>(byte)});
  return *this;
}

ScriptedConsole& ScriptedConsole::TypeUtf8(std::string_view utf8) {
  return Type(Utf8ToCp437(utf8));
}

// Nothing sleeps: Pause only adds to the elapsed time, after the wait callback has seen the
// screen.
void ScriptedConsole::Pause(int milliseconds) {
  if (onWait_) onWait_(screen_);
  elapsedMs_ += milliseconds;
}

Key ScriptedConsole::WaitForKey() {
  if (onWait_) onWait_(screen_);
  // Running out of keys throws ScriptExhausted.
  if (keys_.empty()) throw ScriptExhausted();
  const Key key = keys_.front();
  keys_.pop_front();
  ++keysRead_;
  return key;
}

}  // namespace krt
