// The command line of krt-convert: export an address file as vCard, CSV or a spreadsheet;
// import one from vCard or CSV.
#pragma once

#include <iosfwd>
#include <string>
#include <variant>
#include <vector>

namespace krt::convert {

enum class Command { kHelp, kVersion, kExport, kImport };
enum class Format { kVcard, kCsv, kXlsx, kPhoneBook };

struct Options {
  Command command = Command::kHelp;
  Format format = Format::kVcard;
  bool excel = false;
  bool force = false;
  std::string input;
  std::string output;  // empty or "-": standard output
};

// What is wrong with the arguments, for the user.
struct UsageError {
  std::string message;
};

std::variant<Options, UsageError> ParseArguments(const std::vector<std::string>& arguments);

// Exit status of a run. kSkippedSome: the import wrote its files, but left out lines, cards or
// rows it could not read; the messages name them.
enum ExitStatus { kSuccess = 0, kFailed = 1, kWrongUsage = 2, kSkippedSome = 3 };

// Runs the command; data goes to `out`, messages to `err`.
int RunConvert(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

extern const char* const kHelpText;

}  // namespace krt::convert
