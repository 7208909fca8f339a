#include "terminal/signal_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>

namespace krt {

namespace {

// A handler can reach no object, so the pipe's write end is process-wide; it is set before
// the handlers are installed and cleared after they are gone.
volatile sig_atomic_t signalWriteEnd = -1;

void OnSignal(int signalNumber) {
  const int savedErrno = errno;
  const auto byte = static_cast<unsigned char>(signalNumber);
  // A full pipe already holds a reason to wake; the byte may be lost.
  [[maybe_unused]] const ssize_t written = write(signalWriteEnd, &byte, 1);
  errno = savedErrno;
}

}  // namespace

SignalPipe::SignalPipe() {
  int ends[2];
  if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) {
    throw std::runtime_error("Die Signale lassen sich nicht empfangen.");
  }
  readEnd_ = ends[0];
  writeEnd_ = ends[1];
  signalWriteEnd = writeEnd_;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  // Other slow calls (files, printer ports) go on after the handler; only the waits here wake.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    sigaction(kSignals[i], nullptr, &previous_[i]);
    if (previous_[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &action, nullptr);
  }
}

SignalPipe::~SignalPipe() {
  for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
  signalWriteEnd = -1;
  close(readEnd_);
  close(writeEnd_);
}

std::vector<int> SignalPipe::Take() {
  std::vector<int> signals;
  std::array<unsigned char, 64> bytes{};
  for (;;) {
    const ssize_t count = read(readEnd_, bytes.data(), bytes.size());
    if (count <= 0) break;
    signals.insert(signals.end(), bytes.begin(), bytes.begin() + count);
  }
  return signals;
}

bool SignalPipe::EndsTheProgram(int signalNumber) {
  return signalNumber == SIGHUP || signalNumber == SIGTERM || signalNumber == SIGINT ||
         signalNumber == SIGQUIT;
}

}  // namespace krt
