// Printer ports mapped to devices, files, FIFOs or spooler commands.
#pragma once

#include "platform/printer_port.h"

namespace krt {

class PosixPrinterPorts : public PrinterPorts {
 public:
  std::unique_ptr<PrinterChannel> OpenTextWrite(std::string_view portName) override;
};

}  // namespace krt
