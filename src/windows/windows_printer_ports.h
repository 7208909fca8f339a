// Printer ports on Windows: LPT1 .. LPT3 and COM1 .. COM4.
#pragma once

#include "devices/printer_port.h"

namespace krt {

class WindowsPrinterPorts : public PrinterPorts {
 public:
  std::unique_ptr<PrinterChannel> OpenTextWrite(std::string_view portName) override;
};

}  // namespace krt
