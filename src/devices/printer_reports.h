// What the edges of every platform say about printing: the last words of a print command's
// output and the German reports of what went wrong, written once.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "devices/printer_port.h"

namespace krt {

// The last bytes of a command's output, however much it writes.
class CommandOutputTail {
 public:
  static constexpr std::size_t kKept = 4096;
  static constexpr std::size_t kQuoted = 160;

  void Append(std::string_view bytes);
  // The command's own words: the last lines, on one line, cut short at the front (never inside
  // a UTF-8 sequence).
  std::string Quote() const;

 private:
  std::string kept_;
};

// The reports, in UTF-8; `name` is the command as the user wrote it.
std::string PrintCommandMissing();
std::string PrintCommandDoesNotStart(std::string_view name, std::string_view reason);
std::string PrintCommandRefusedInput(std::string_view name, std::string_view reason);
std::string PrintCommandTimedOut(std::string_view name, int waitedMs);
std::string PrintCommandAborted(std::string_view name);
std::string PrintCommandExitStatus(std::string_view name, unsigned long status);

// Bytes of the printout that the destination had not taken when closing gave up on it.
std::string PrinterDidNotTake(std::size_t unsentBytes);

// A channel that cannot print at all, for a name that is not one of the seven ports.
class UnknownPortChannel final : public PrinterChannel {
 public:
  explicit UnknownPortChannel(std::string_view name);
  IoStatus WriteTextLine(std::string_view) override { return status_; }
  std::optional<IoStatus> PollClose() override { return status_; }

 private:
  IoStatus status_;
};

}  // namespace krt
