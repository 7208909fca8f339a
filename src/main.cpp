// K.R.T.: the address book. No configuration and no arguments for its work (only --help and
// --version); everything happens in the dialogue.
// The terminal is given back before any error is reported, so a message never lands on the
// program's screen and no failure leaves a broken terminal behind.
#include <cstdio>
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

int RunAddressBook() {
  krt::TerminalConsole console;
  krt::PosixFileSystem files;
  krt::PosixPrinterPorts ports;
  krt::Program program(console, files, ports);
  krt::RunProgram(program);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = AnswerCommandLine(argc, argv)) return *status;
  try {
    return RunAddressBook();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "K.R.T.: %s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "K.R.T.: unbekannter Fehler\n");
  }
  return 1;
}
