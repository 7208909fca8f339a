// Printer ports as the print dialog needs them: a port name opens a channel that takes lines
// of code page 437 text and says at once whether the printer took each one.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "devices/file_system.h"

namespace krt {

// The printer cannot take the line now; nothing of it was taken, so it can be sent again.
constexpr int kPrinterNotReady = 160;
// The destination cannot take output at all (a print command that does not run, a path that
// can never be written, such as a directory); trying again cannot help. Closing the channel
// says why.
constexpr int kPrinterFailed = 162;

// A channel never leaves a print command running: one still running when the channel goes is
// stopped as by Abort.
class PrinterChannel {
 public:
  virtual ~PrinterChannel() = default;
  // Sends the text and CR LF without blocking. Code 0 when the channel took the whole line;
  // kPrinterNotReady or kPrinterFailed when it took none of it.
  virtual IoStatus WriteTextLine(std::string_view cp437) = 0;
  // Sends what is held back and closes, without waiting, for a dialog that reads keys
  // meanwhile: each call does what can be done at once and returns; std::nullopt while the
  // destination still has to take the rest or a print command is still running, then the
  // result (the same result on every later call). A failure, also an earlier one of the
  // destination, comes with a German text for the user in `detail`, in UTF-8 (it may quote the
  // system). Call it repeatedly, with a short key poll between calls; it gives up by itself
  // after a bounded time, and stops a print command that has not ended by then.
  virtual std::optional<IoStatus> PollClose() = 0;
  // PollClose until it gives the result, for a caller that reads no keys meanwhile.
  IoStatus Close();
  // Gives up at once: what is held back is dropped and a print command is stopped (its whole
  // process group: SIGTERM, a short grace, then SIGKILL). Returns at once; PollClose then
  // reports the outcome ("... wurde abgebrochen.") once the command is gone.
  virtual void Abort() {}
};

class PrinterPorts {
 public:
  virtual ~PrinterPorts() = default;
  // Opening always succeeds: the destination is reached on the first write.
  virtual std::unique_ptr<PrinterChannel> OpenTextWrite(std::string_view portName) = 0;
};

}  // namespace krt
