// K.R.T.: the address book. No configuration and no arguments for its work (only --help and
// --version); everything happens in the dialogue.
// The terminal is given back before any error is reported, so a message never lands on the
// program's screen and no failure leaves a broken terminal behind.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>

#include "posix/posix_file_system.h"
#include "posix/posix_printer_ports.h"
#include "shell/main_menu.h"
#include "terminal/terminal_console.h"

namespace {

constexpr const char* kUsage = "Aufruf: krt [--help | --version]\n";

constexpr const char* kHelp =
    "K.R.T., die Adressverwaltung: bis zu 400 Adressen, gespeichert als NAME.KRT im\n"
    "aktuellen Verzeichnis. Ohne Argumente startet das Programm im Terminal (80x25);\n"
    "alles Weitere geschieht im Dialog.\n"
    "\n"
    "  --help     diese Hilfe zeigen\n"
    "  --version  die Version zeigen\n"
    "\n"
    "Drucker: KRT_LPT1 bis KRT_LPT3, KRT_COM1 bis KRT_COM4 (Pfad oder |Befehl).\n"
    "Mehr in \"man krt\".\n";

// The answer to the command line when it asks for something other than the address book: the
// exit status after --help, --version or a wrong argument; nothing when the program shall start.
std::optional<int> AnswerCommandLine(int argc, char** argv) {
  if (argc <= 1) return std::nullopt;
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::fputs("krt (K.R.T.) " KRT_VERSION "\n", stdout);
    return 0;
  }
  if (argc > 2) {
    std::fprintf(stderr, "krt: zu viele Argumente\n%s", kUsage);
  } else {
    std::fprintf(stderr, "krt: unbekanntes Argument \"%s\"\n%s", argv[1], kUsage);
  }
  return 2;
}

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

int main(int argc, char** argv) {
  if (const auto status = AnswerCommandLine(argc, argv)) return *status;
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
