// The console on a real terminal: the Screen is shown whenever the program waits (for a key, a
// line, a pause) by sending the cells that changed, keys are decoded from the terminal's bytes
// in the locale's character set, signals are answered in the waits, and the terminal is
// restored on every way out.
#pragma once

#include <memory>
#include <stdexcept>
#include <string_view>

#include "console/console.h"

namespace krt {

// The terminal went away (closed window, lost connection) while the program waited for a key.
class TerminalClosed : public std::runtime_error {
 public:
  TerminalClosed() : std::runtime_error("Das Terminal wurde geschlossen.") {}
};

// Writes a line and its line end to standard error without waiting for a terminal that has
// stopped reading: what it does not take at once is dropped. For what the program says after
// its screen is closed, on the way to ending.
void ReportWithoutWaiting(std::string_view line);

class TerminalConsole : public Console {
 public:
  // Takes over the terminal on standard input and output; throws if there is none. Every wait
  // throws Interrupted when a hangup, SIGTERM, Ctrl-C or Ctrl-\ asks the program to end.
  TerminalConsole();
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  void Pause(int milliseconds) override;
  Date GetDate() override;

 protected:
  Key WaitForKey() override;
  std::optional<Key> WaitForKeyWithin(int milliseconds) override;

 private:
  class Terminal;
  std::unique_ptr<Terminal> terminal_;
};

}  // namespace krt
