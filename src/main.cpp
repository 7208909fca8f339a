// K.R.T.: the address book. No arguments, no configuration; everything happens in the dialogue.
// The terminal is given back before any error is reported, so a message never lands on the
// program's screen and no failure leaves a broken terminal behind.
#include <cstdio>
#include <exception>

#include "posix/posix_file_system.h"
#include "posix/posix_printer_ports.h"
#include "shell/main_menu.h"
#include "terminal/terminal_console.h"

namespace {

int RunAddressBook() {
  krt::TerminalConsole console;
  krt::PosixFileSystem files;
  krt::PosixPrinterPorts ports;
  krt::Program program(console, files, ports);
  krt::RunProgram(program);
  return 0;
}

}  // namespace

int main() {
  try {
    return RunAddressBook();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "K.R.T.: %s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "K.R.T.: unbekannter Fehler\n");
  }
  return 1;
}
