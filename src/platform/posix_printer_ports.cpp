#include "platform/posix_printer_ports.h"

namespace krt {

// Not built yet.
std::unique_ptr<PrinterChannel> PosixPrinterPorts::OpenTextWrite(std::string_view) {
  return nullptr;
}

}  // namespace krt
