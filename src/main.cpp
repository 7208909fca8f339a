// K.R.T.: the address book. No configuration and no arguments for its work (only --help and
// --version); everything happens in the dialogue.
// The terminal is given back before any error is reported, so a message never lands on the
// program's screen and no failure leaves a broken terminal behind.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "command_line.h"
#include "files/rescue.h"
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

// Says on stderr, once the terminal is the user's again, what was rescued; a terminal that
// stopped reading does not hold the ending.
void ReportRescue(const krt::Rescue& rescue) {
  if (const std::string said = krt::RescueReport(rescue); !said.empty()) {
    krt::ReportWithoutWaiting(said);
  }
}

// Runs the program. Every ending but MenuItem::kQuit (a signal, a closed terminal, a failure)
// rescues the addresses not saved while the program's state is still there, before the console
// gives the terminal back; the ending then goes on: a signal ends the process by that signal, a
// failure is reported by main.
int RunAddressBook() {
  krt::PosixFileSystem files;
  krt::PosixPrinterPorts ports;
  krt::Rescue rescue;
  std::optional<int> signalNumber;
  std::exception_ptr failure;
  {
    krt::TerminalConsole console;
    krt::Program program(console, files, ports);
    try {
      krt::RunProgram(program);
    } catch (const krt::Interrupted& interrupted) {
      signalNumber = interrupted.SignalNumber();
      rescue = krt::RescueAddresses(program);
    } catch (...) {
      failure = std::current_exception();
      rescue = krt::RescueAddresses(program);
    }
  }
  ReportRescue(rescue);
  if (signalNumber) EndBySignal(*signalNumber);
  if (failure) std::rethrow_exception(failure);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto print = [](bool toStdout, const char* text) {
    std::fputs(text, toStdout ? stdout : stderr);
  };
  const std::string help = krt::HelpText("im Terminal", "in \"man krt\"");
  if (const auto status = krt::AnswerCommandLine(argc, argv, help.c_str(), print)) return *status;
  try {
    return RunAddressBook();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "K.R.T.: %s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "K.R.T.: unbekannter Fehler\n");
  }
  return 1;
}
