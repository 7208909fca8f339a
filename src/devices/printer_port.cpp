#include "devices/printer_port.h"

#include <chrono>
#include <thread>

namespace krt {

// Loops until PollClose returns a result, sleeping 10 ms between calls, because PollClose gives up
// by itself.
IoStatus PrinterChannel::Close() {
  for (;;) {
    if (const std::optional<IoStatus> result = PollClose()) return *result;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace krt
