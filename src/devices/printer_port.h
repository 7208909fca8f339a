// Printer ports as the print dialog needs them: a port name opens a channel that takes lines
// of code page 437 text and says at once whether the printer took each one.
#pragma once

#include <memory>
#include <string_view>

#include "devices/file_system.h"

namespace krt {

// The printer cannot take the line now; nothing of it was taken, so it can be sent again.
constexpr int kPrinterNotReady = 160;
// The destination cannot take output at all (a print command that does not run); trying again
// cannot help. The channel's Close says why.
constexpr int kPrinterFailed = 162;

class PrinterChannel {
 public:
  virtual ~PrinterChannel() = default;
  // Sends the text and CR LF without blocking. Code 0 when the channel took the whole line;
  // kPrinterNotReady or kPrinterFailed when it took none of it.
  virtual IoStatus WriteTextLine(std::string_view cp437) = 0;
  // Sends what is held back and closes. A failure, also an earlier one of the destination,
  // comes with a German text for the user in `detail`, in UTF-8 (it may quote the system).
  virtual IoStatus Close() = 0;
};

class PrinterPorts {
 public:
  virtual ~PrinterPorts() = default;
  // Opening always succeeds: the destination is reached on the first write.
  virtual std::unique_ptr<PrinterChannel> OpenTextWrite(std::string_view portName) = 0;
};

}  // namespace krt
