// K.R.T.: the address book. No arguments, no configuration; everything happens in the dialogue.
// The terminal is given back before any error is reported, so a message never lands on the
// program's screen and no failure leaves a broken terminal behind.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

#include "posix/posix_file_system.h"
#include "posix/posix_printer_ports.h"
#include "shell/main_menu.h"
#include "terminal/terminal_console.h"

namespace {

// Ends the process by the signal, as if the program had never caught it: the status its parent
// sees is the signal's (128 + N in a shell).
[[noreturn]] void EndBySignal(int signalNumber) {
  struct sigaction original {};
  original.sa_handler = SIG_DFL;
  sigemptyset(&original.sa_mask);
  sigaction(signalNumber, &original, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signalNumber);
  std::_Exit(128 + signalNumber);  // a signal whose default is not to end the process
}

// Runs the program; gives the signal that interrupted it, if one did.
std::optional<int> RunAddressBook() {
  krt::TerminalConsole console;
  krt::PosixFileSystem files;
  krt::PosixPrinterPorts ports;
  krt::Program program(console, files, ports);
  try {
    krt::RunProgram(program);
  } catch (const krt::Interrupted& interrupted) {
    // RESCUE: the program's state still exists here and the terminal is still the program's;
    // addresses changed since the last load or save are to be saved here, before the console
    // gives the terminal back (what was saved is reported on stderr after that, in main).
    return interrupted.SignalNumber();
  }
  return std::nullopt;
}

}  // namespace

int main() {
  try {
    if (const std::optional<int> signalNumber = RunAddressBook()) {
      // The terminal is the user's again: where a rescue file was written, its name and the
      // number of addresses in it are reported on stderr here.
      EndBySignal(*signalNumber);
    }
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "K.R.T.: %s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "K.R.T.: unbekannter Fehler\n");
  }
  return 1;
}
