#include "windows/windows_printer_ports.h"

namespace krt {

namespace {

// Until the ports reach the devices, the spooler and print commands, a print run says at once
// that this build cannot print, instead of pretending it printed.
class UnavailableChannel : public PrinterChannel {
 public:
  IoStatus WriteTextLine(std::string_view) override {
    return IoStatus{kPrinterFailed, kWhy, IoStep::kWrite};
  }
  std::optional<IoStatus> PollClose() override {
    return IoStatus{kPrinterFailed, kWhy, IoStep::kWrite};
  }

 private:
  static constexpr const char* kWhy = "Diese Windows-Ausgabe kann noch nicht drucken.";
};

}  // namespace

std::unique_ptr<PrinterChannel> WindowsPrinterPorts::OpenTextWrite(std::string_view) {
  return std::make_unique<UnavailableChannel>();
}

}  // namespace krt
