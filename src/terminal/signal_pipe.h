// The signals the program answers in its normal flow rather than inside a handler: a request
// to end (SIGHUP, SIGTERM, SIGINT, SIGQUIT), Ctrl-Z (SIGTSTP) and a resize (SIGWINCH). Their
// handler only writes the signal's number into a pipe; every wait of the terminal watches the
// pipe's other end and acts when something arrives.
#pragma once

#include <signal.h>

#include <array>
#include <vector>

namespace krt {

class SignalPipe {
 public:
  // Takes over the signals; one that was ignored when the program started (nohup) stays so.
  SignalPipe();
  // Gives the signals back to the handlers they had before.
  ~SignalPipe();
  SignalPipe(const SignalPipe&) = delete;
  SignalPipe& operator=(const SignalPipe&) = delete;

  // Readable when a signal has arrived.
  int ReadEnd() const { return readEnd_; }
  // The signals that arrived since the last call, oldest first; empty if none. Never blocks.
  std::vector<int> Take();

  static bool EndsTheProgram(int signalNumber);

 private:
  static constexpr std::array kSignals = {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGTSTP, SIGWINCH};

  int readEnd_ = -1;
  int writeEnd_ = -1;
  std::array<struct sigaction, kSignals.size()> previous_{};
};

}  // namespace krt
