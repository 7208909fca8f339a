// Puts the terminal back the way the program found it, on every way out: the undo steps of a
// normal exit or an exception run in reverse order from a destructor; a crash, SIGPIPE,
// SIGABRT or std::terminate write the terminal's reset bytes and restore its modes from the
// handler.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace krt {

class TerminalGuard {
 public:
  // Saves the modes of the terminal on `fd` and takes over the crash signals.
  explicit TerminalGuard(int fd);
  ~TerminalGuard();
  TerminalGuard(const TerminalGuard&) = delete;
  TerminalGuard& operator=(const TerminalGuard&) = delete;

  // Adds a step that a normal exit undoes; steps are undone last one first.
  void PushUndo(std::function<void()> step);
  // Bytes that put the screen back (attributes, cursor, main screen) when a signal ends the
  // program before the undo steps could run, and the descriptor of the terminal's output they
  // go to (one that does not block, so that a terminal which stopped reading cannot hold the
  // ending).
  void SetEmergencyBytes(int outputFd, const std::string& bytes);

 private:
  std::vector<std::function<void()>> undoSteps_;
};

}  // namespace krt
