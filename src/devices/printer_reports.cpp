/*
 * Keeps the tail of a print command's output and turns it into a short one-line quote, and builds
 * the German failure reports, each starting with the command name through Command.
 * UnknownPortChannel answers every write and close with the same failed status, so a bad port name
 * only shows up once printing is tried.
 */
#include "devices/printer_reports.h"

namespace krt {

void CommandOutputTail::Append(std::string_view bytes) {
  // A chunk of at least kKept bytes replaces everything, so only its last kKept bytes are kept and
  // kept_ never grows past twice kKept before the trim below.
  if (bytes.size() >= kKept) bytes.remove_prefix(bytes.size() - kKept);
  kept_.append(bytes);
  if (kept_.size() > kKept) kept_.erase(0, kept_.size() - kKept);
}

std::string CommandOutputTail::Quote() const {
  std::string output = kept_;
  for (char& c : output) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  const auto first = output.find_first_not_of(' ');
  const auto last = output.find_last_not_of(' ');
  if (first == std::string::npos) return "";
  // Spaces at both ends, including former line breaks and tabs, are dropped; an all-blank tail
  // already returned empty.
  output = output.substr(first, last - first + 1);
  if (output.size() <= kQuoted) return output;
  std::size_t cut = output.size() - kQuoted;
  // Moves the cut past UTF-8 continuation bytes (10xxxxxx), so the quote starts on a character
  // boundary and may be a little shorter than kQuoted; with 170 bytes the cut starts at byte 10.
  while (cut < output.size() && (static_cast<unsigned char>(output[cut]) & 0xC0) == 0x80) {
    ++cut;
  }
  return "..." + output.substr(cut);
}

namespace {

std::string Command(std::string_view name) {
  return "Der Druckbefehl " + std::string(name);
}

}  // namespace

std::string PrintCommandMissing() {
  return "Nach dem Zeichen | fehlt der Druckbefehl.";
}

std::string PrintCommandDoesNotStart(std::string_view name, std::string_view reason) {
  return Command(name) + " startet nicht: " + std::string(reason) + ".";
}

std::string PrintCommandRefusedInput(std::string_view name, std::string_view reason) {
  return Command(name) + " hat nicht alles angenommen (" + std::string(reason) + ").";
}

std::string PrintCommandTimedOut(std::string_view name, int waitedMs) {
  // Only whole seconds are reported, rounded down: 2500 ms reads as 2.
  return Command(name) + " endete nicht von selbst und wurde nach " +
         std::to_string(waitedMs / 1000) + " Sekunden abgebrochen.";
}

std::string PrintCommandAborted(std::string_view name) {
  return Command(name) + " wurde abgebrochen.";
}

std::string PrintCommandExitStatus(std::string_view name, unsigned long status) {
  return Command(name) + " endete mit Status " + std::to_string(status) + ".";
}

std::string PrinterDidNotTake(std::size_t unsentBytes) {
  return std::to_string(unsentBytes) +
         " Zeichen wurden nicht gedruckt: der Drucker ist nicht bereit.";
}

UnknownPortChannel::UnknownPortChannel(std::string_view name)
    : status_{kPrinterFailed, "Unbekannter Druckeranschluss " + std::string(name) + "."} {}

}  // namespace krt
