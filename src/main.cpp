// K.R.T.: the address book. No arguments, no configuration; everything happens in the dialogue.
#include "platform/posix_file_system.h"
#include "platform/posix_printer_ports.h"
#include "platform/terminal_console.h"
#include "shell/main_menu.h"

int main() {
  krt::TerminalConsole console;
  krt::PosixFileSystem files;
  krt::PosixPrinterPorts ports;
  krt::Program program(console, files, ports);
  krt::RunProgram(program);
  return 0;
}
