// A console for tests and benchmarks: keys come from a script, pauses advance a virtual clock
// instead of sleeping, the date is fixed. Running out of keys throws, so a dialog that waits
// for more input than a test gives fails the test instead of hanging it.
//
// Keys queued with Press or Type answer blocking reads: the user presses them only when the
// program waits for a key, so PollKey never sees them. A key queued with PressAfter arrives
// that much virtual time after the program began waiting for it (after the key before it was
// taken), and both PollKey and a blocking read take it then; DiscardTypeahead drops it once it
// has arrived.
#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "console/console.h"

namespace krt {

class ScriptExhausted : public std::runtime_error {
 public:
  ScriptExhausted() : std::runtime_error("the program waited for a key after the script ended") {}
  explicit ScriptExhausted(const char* what) : std::runtime_error(what) {}
};

class ScriptedConsole : public Console {
 public:
  explicit ScriptedConsole(Date date = Date{2001, 1, 7}) : date_(date) {}

  // Queues keys to be read after those already queued.
  ScriptedConsole& Press(Key key);
  ScriptedConsole& Press(std::initializer_list<Key> keys);
  // Queues one character key per code page 437 byte ("\r" is Enter).
  ScriptedConsole& Type(std::string_view cp437);
  // Queues typed UTF-8 text as the keyboard would deliver it, each character as its byte.
  ScriptedConsole& TypeUtf8(std::string_view utf8);
  // Queues a key pressed `milliseconds` after the program began waiting for it.
  ScriptedConsole& PressAfter(int milliseconds, Key key);

  // Polling this long without a key coming is taken for a program that waits forever.
  static constexpr long kPollLimitMilliseconds = 10 * 60 * 1000;

  std::size_t KeysLeft() const { return keys_.size(); }
  long ElapsedMilliseconds() const { return elapsedMs_; }
  long KeysRead() const { return keysRead_; }

  // Called with the screen each time the program waits: for a key (before it is taken), in a
  // pause, or while it polls for one: the moments at which a terminal shows the screen.
  void OnWait(std::function<void(const Screen&)> observer) { onWait_ = std::move(observer); }

  void Pause(int milliseconds) override;
  Date GetDate() override { return date_; }

 protected:
  Key WaitForKey() override;
  std::optional<Key> WaitForKeyWithin(int milliseconds) override;
  // Drops the timed keys that have arrived by now; keys for blocking reads are pressed only
  // when the program waits, so none of them is ever typed ahead.
  void DropArrivedKeys() override;

 private:
  struct ScriptedKey {
    Key key;
    std::optional<int> delayMs;  // set for keys that arrive while the program polls
  };
  Key Take();

  std::deque<ScriptedKey> keys_;
  Date date_;
  long elapsedMs_ = 0;
  long keysRead_ = 0;
  long lastTakenAtMs_ = 0;
  std::function<void(const Screen&)> onWait_;
};

}  // namespace krt
