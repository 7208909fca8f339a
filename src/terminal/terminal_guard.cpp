#include "terminal/terminal_guard.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <exception>
#include <stdexcept>

namespace krt {

namespace {

// Signals that end the program at once: the terminal is restored, then the signal takes its
// course. (A hangup, a termination, Ctrl-C and Ctrl-\ end it through its normal flow instead,
// see signal_pipe.h.)
constexpr std::array kEndingSignals = {SIGPIPE, SIGABRT};
// Faults: the terminal is restored and the faulting instruction runs again under the handler
// that was there before (the default one, or a sanitizer's report).
constexpr std::array kFaultSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int kSignalSlots = 65;

// What a signal handler needs to restore the terminal. A handler can reach no object, so this
// one record is process-wide; it is filled before the handlers are installed and only read
// by them.
struct EmergencyRecord {
  volatile sig_atomic_t armed = 0;
  int fd = -1;
  int outputFd = -1;
  termios savedModes{};
  std::array<char, 256> bytes{};
  std::size_t length = 0;
  std::array<struct sigaction, kSignalSlots> previous{};
};
EmergencyRecord emergency;

// Restores the terminal from any context, signal handlers included; safe to call twice. The
// modes change at once rather than after the output drained, which a terminal that stopped
// reading would never let happen; the bytes written were already processed by the old modes.
void RestoreTerminalNow() noexcept {
  if (!emergency.armed) return;
  emergency.armed = 0;
  std::size_t written = 0;
  while (written < emergency.length && emergency.outputFd >= 0) {
    const ssize_t n =
        write(emergency.outputFd, emergency.bytes.data() + written, emergency.length - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  tcsetattr(emergency.fd, TCSANOW, &emergency.savedModes);
}

bool IsFault(int signalNumber) {
  for (const int fault : kFaultSignals) {
    if (fault == signalNumber) return true;
  }
  return false;
}

void OnFatalSignal(int signalNumber, siginfo_t* info, void*) {
  RestoreTerminalNow();
  sigaction(signalNumber, &emergency.previous[signalNumber], nullptr);
  // A real fault happens again when the handler returns; a fault signal sent by kill does not.
  const bool sentByProcess = info == nullptr || info->si_code <= 0;
  if (IsFault(signalNumber) && !sentByProcess) return;
  raise(signalNumber);  // delivered when the handler returns, under the previous action
}

void BlockSignalsWhile(const std::function<void()>& change) {
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  change();
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

// A signal that was ignored when the program started (nohup) stays ignored.
template <typename Signals>
void InstallHandlers(const Signals& signals) {
  struct sigaction action {};
  action.sa_sigaction = OnFatalSignal;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  for (const int signalNumber : signals) {
    struct sigaction& previous = emergency.previous[signalNumber];
    sigaction(signalNumber, nullptr, &previous);
    if (previous.sa_handler != SIG_IGN) sigaction(signalNumber, &action, nullptr);
  }
}

template <typename Signals>
void RestoreHandlers(const Signals& signals) {
  for (const int signalNumber : signals) {
    sigaction(signalNumber, &emergency.previous[signalNumber], nullptr);
  }
}

[[noreturn]] void OnTerminate() {
  RestoreTerminalNow();
  std::abort();
}

}  // namespace

TerminalGuard::TerminalGuard(int fd) {
  termios modes{};
  if (tcgetattr(fd, &modes) != 0) {
    throw std::runtime_error("Die Einstellungen des Terminals lassen sich nicht lesen.");
  }
  BlockSignalsWhile([&] {
    emergency.fd = fd;
    emergency.savedModes = modes;
    emergency.length = 0;
    emergency.armed = 1;
    InstallHandlers(kEndingSignals);
    InstallHandlers(kFaultSignals);
  });
  const std::terminate_handler previousTerminate = std::set_terminate(OnTerminate);
  PushUndo([fd, modes, previousTerminate] {
    std::set_terminate(previousTerminate);
    BlockSignalsWhile([] {
      RestoreHandlers(kEndingSignals);
      RestoreHandlers(kFaultSignals);
      emergency.armed = 0;
    });
    tcsetattr(fd, TCSANOW, &modes);  // at once, as in RestoreTerminalNow
  });
}

TerminalGuard::~TerminalGuard() {
  while (!undoSteps_.empty()) {
    const std::function<void()> step = std::move(undoSteps_.back());
    undoSteps_.pop_back();
    step();
  }
}

void TerminalGuard::PushUndo(std::function<void()> step) {
  undoSteps_.push_back(std::move(step));
}

void TerminalGuard::SetEmergencyBytes(int outputFd, const std::string& bytes) {
  BlockSignalsWhile([&] {
    emergency.outputFd = outputFd;
    emergency.length = std::min(bytes.size(), emergency.bytes.size());
    std::memcpy(emergency.bytes.data(), bytes.data(), emergency.length);
  });
}

}  // namespace krt
