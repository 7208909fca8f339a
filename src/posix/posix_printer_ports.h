// Printer ports mapped to devices, files, FIFOs or print commands. Each port name has one
// destination, set by the variables KRT_LPT1 .. KRT_LPT3 and KRT_COM1 .. KRT_COM4: a path, or
// '|' and a command that gets the printout on its standard input. Without a variable, LPT1
// goes to the default print queue through `lp` when `lp` is on PATH, else to /dev/lp0; LPT2
// and LPT3 go to /dev/lp1 and /dev/lp2, COM1 .. COM4 to /dev/ttyS0 .. /dev/ttyS3.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devices/printer_port.h"

namespace krt {

// Where the output of one port goes.
struct PrinterDestination {
  // A path: the exact code page 437 bytes are appended to it.
  std::string path;
  // A file that does not exist yet is made (for the configured paths, never for the devices
  // that stand in when nothing is configured).
  bool createIfMissing = false;
  // A command, when not empty: program and arguments, started without a shell; it receives
  // the printout in UTF-8.
  std::vector<std::string> command;
  // A '|' with no command after it.
  bool commandMissing = false;

  bool IsCommand() const { return !command.empty() || commandMissing; }
  bool operator==(const PrinterDestination&) const = default;
};

// Why a printer path whose open failed with `openError` can never be written, in German words
// for the user; std::nullopt when the failure may pass and the printer is "not ready" (a
// missing device node, a FIFO without reader, a busy or failing device).
std::optional<std::string> WhyPathCannotPrint(const std::string& path, int openError);

class PosixPrinterPorts : public PrinterPorts {
 public:
  // Reads the KRT_ variables and PATH from the environment, once.
  PosixPrinterPorts();
  // Takes the variables (KRT_LPT1 .., PATH) from the map instead of the environment. A print
  // command still running `commandExitWaitMs` after closing began (its input has ended) is
  // stopped.
  explicit PosixPrinterPorts(const std::map<std::string, std::string>& environment,
                             int commandExitWaitMs = kCommandExitWaitMs);

  static constexpr int kCommandExitWaitMs = 10000;

  // The destination of "LPT1" .. "COM4"; an unknown name has an empty path.
  PrinterDestination DestinationOf(std::string_view portName) const;

  std::unique_ptr<PrinterChannel> OpenTextWrite(std::string_view portName) override;

 private:
  std::map<std::string, PrinterDestination, std::less<>> destinations_;
  int commandExitWaitMs_;
};

}  // namespace krt
