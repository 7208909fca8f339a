// Printer ports on Windows. Each port name has one destination, set by the variables KRT_LPT1 ..
// KRT_LPT3 and KRT_COM1 .. KRT_COM4 as on Linux: a path (a device such as \\.\COM5 or a file),
// or '|' and a command line that gets the printout on its standard input. Without a variable
// LPT1 goes to the default Windows printer through the spooler, as raw text, when there is a
// default printer, else to the port \\.\LPT1; LPT2, LPT3 and COM1 .. COM4 go to their own
// ports \\.\LPTn and \\.\COMn.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "devices/printer_port.h"

namespace krt {

// Where the output of one port goes. Texts are UTF-8.
struct WindowsPrinterDestination {
  // A device or file: the exact code page 437 bytes are appended to it.
  std::string path;
  // A file that does not exist yet is made (for the configured paths).
  bool createIfMissing = false;
  // A command line, when not empty, started as written (no cmd.exe in between); it receives
  // the printout in UTF-8.
  std::string command;
  // A '|' with no command after it.
  bool commandMissing = false;
  // A Windows printer, when not empty: a raw print job through the spooler takes the exact
  // code page 437 bytes.
  std::string printer;

  bool IsCommand() const { return !command.empty() || commandMissing; }
  bool operator==(const WindowsPrinterDestination&) const = default;
};

// Why a printer path whose CreateFileW failed with `windowsError` can never be written, in
// German words for the user; std::nullopt when the failure may pass and the printer is "not
// ready" (a port without its device, a port another program holds, a device error).
std::optional<std::string> WhyWindowsPathCannotPrint(const std::string& path,
                                                     unsigned long windowsError);

class WindowsPrinterPorts : public PrinterPorts {
 public:
  // Reads the KRT_ variables from the environment and asks Windows for its default printer,
  // once.
  WindowsPrinterPorts();
  // Takes the variables from the map and the default printer's name (empty: none) as given. A
  // print command still running `commandExitWaitMs` after closing began (its input has ended)
  // is stopped.
  WindowsPrinterPorts(const std::map<std::string, std::string>& environment,
                      const std::string& defaultPrinter,
                      int commandExitWaitMs = kCommandExitWaitMs);

  static constexpr int kCommandExitWaitMs = 10000;

  // The destination of "LPT1" .. "COM4"; an unknown name has an empty path.
  WindowsPrinterDestination DestinationOf(std::string_view portName) const;

  std::unique_ptr<PrinterChannel> OpenTextWrite(std::string_view portName) override;

 private:
  std::map<std::string, WindowsPrinterDestination, std::less<>> destinations_;
  int commandExitWaitMs_;
  // Names the pipes of each print command apart.
  unsigned long commandsStarted_ = 0;
};

}  // namespace krt
