// Printer ports as the print dialog needs them: a port name opens a channel that takes lines
// of code page 437 text and says at once whether the printer took each one.
#pragma once

#include <memory>
#include <string_view>

#include "platform/file_system.h"

namespace krt {

class PrinterChannel {
 public:
  virtual ~PrinterChannel() = default;
  // Sends the text and CR LF. Code 0 when the printer took the line; otherwise it is not ready.
  virtual IoStatus WriteTextLine(std::string_view cp437) = 0;
  virtual IoStatus Close() = 0;
};

class PrinterPorts {
 public:
  virtual ~PrinterPorts() = default;
  // Opening always succeeds: the destination is reached on the first write.
  virtual std::unique_ptr<PrinterChannel> OpenTextWrite(std::string_view portName) = 0;
};

}  // namespace krt
