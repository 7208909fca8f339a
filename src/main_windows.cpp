// K.R.T. on Windows: the address book in a console window. The same dialogue as everywhere;
// this wires it to the Windows console, files and ports. The console is given back before any
// error is reported, and every ending Windows announces (Ctrl-C, Ctrl-Break, a closed window,
// log-off, shut-down) first rescues the addresses not saved.
#include "windows/windows_api.h"

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "command_line.h"
#include "files/rescue.h"
#include "shell/main_menu.h"
#include "windows/console_endings.h"
#include "windows/standard_handles.h"
#include "windows/windows_console.h"
#include "windows/windows_file_system.h"
#include "windows/windows_printer_ports.h"

namespace {

// The exit status of a console program ended by Ctrl-C or Ctrl-Break.
constexpr UINT kEndedByControlC = 0xC000013A;

void Print(bool toStdout, std::string_view utf8) {
  krt::WriteUtf8(GetStdHandle(toStdout ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE), utf8);
}

// Says on stderr, once the console is the user's again, what was rescued.
void ReportRescue(const krt::Rescue& rescue) {
  if (const std::string said = krt::RescueReport(rescue); !said.empty()) {
    Print(false, said + "\n");
  }
}

// Runs the program. Every ending but MenuItem::kQuit rescues the addresses not saved while the
// program's state is still there, before the console is given back; an ending Windows asked
// for then ends the process, a failure is reported by main.
int RunAddressBook() {
  krt::ConsoleEndings endings;
  krt::WindowsFileSystem files;
  krt::WindowsPrinterPorts ports;
  krt::Rescue rescue;
  bool interrupted = false;
  std::exception_ptr failure;
  {
    krt::WindowsConsole console(endings);
    krt::Program program(console, files, ports);
    try {
      krt::RunProgram(program);
    } catch (const krt::Interrupted&) {
      interrupted = true;
      rescue = krt::RescueAddresses(program);
    } catch (...) {
      failure = std::current_exception();
      rescue = krt::RescueAddresses(program);
    }
  }
  ReportRescue(rescue);
  if (interrupted) ExitProcess(kEndedByControlC);
  if (failure) std::rethrow_exception(failure);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto print = [](bool toStdout, const char* text) { Print(toStdout, text); };
  const std::string help = krt::HelpText("in der Konsole", "im Handbuch KRT.TXT");
  if (const auto status = krt::AnswerCommandLine(argc, argv, help.c_str(), print)) return *status;
  try {
    return RunAddressBook();
  } catch (const std::exception& error) {
    Print(false, std::string("K.R.T.: ") + error.what() + "\n");
  } catch (...) {
    Print(false, "K.R.T.: unbekannter Fehler\n");
  }
  return 1;
}
