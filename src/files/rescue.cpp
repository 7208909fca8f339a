#include "files/rescue.h"

#include <utility>

#include "book/address_file.h"
#include "devices/failure_reasons.h"
#include "files/file_dialog.h"
#include "text/cp437.h"

namespace krt {

namespace {

constexpr std::string_view kRescueBase = "RETTUNG";
constexpr int kLastNumber = 999;

// RETTUNG.KRT for 0, else the number at the end of the base, cut so that the name can be typed.
std::string RescueName(int number) {
  const std::string digits = number == 0 ? "" : std::to_string(number);
  return std::string(kRescueBase.substr(0, kTypedNameLength - digits.size())) + digits +
         std::string(kAddressFileExtension);
}

std::string AddressCount(int count) {
  return count == 1 ? "1 Adresse steht" : std::to_string(count) + " Adressen stehen";
}

}  // namespace

Rescue RescueAddresses(Program& program) {
  Rescue rescue;
  if (program.table.recordCount == 0 || !program.AddressesChanged()) return rescue;
  rescue.addressCount = program.table.recordCount;
  rescue.directory = program.files.GetCurrentDirectory();
  std::string bytes = WriteAddressFile(program.table);
  for (int number = 0; number <= kLastNumber; ++number) {
    rescue.fileName = RescueName(number);
    rescue.failure = program.files.SaveNewFile(rescue.fileName, bytes);
    if (rescue.failure.step == IoStep::kNameTaken) continue;
    if (!rescue.failure.Ok()) break;
    rescue.outcome = Rescue::Outcome::kRescued;
    program.NoteAddressesInFile(std::move(bytes));
    return rescue;
  }
  rescue.outcome = Rescue::Outcome::kFailed;
  return rescue;
}

std::string RescueReport(const Rescue& rescue) {
  const std::string file = Cp437ToUtf8(rescue.fileName);
  switch (rescue.outcome) {
    case Rescue::Outcome::kNothingToRescue:
      return "";
    case Rescue::Outcome::kRescued:
      return "K.R.T.: Nicht gespeicherte Änderungen gerettet: " +
             AddressCount(rescue.addressCount) + " in " + file + " im Verzeichnis " +
             Cp437ToUtf8(rescue.directory) + ".";
    case Rescue::Outcome::kFailed:
      break;
  }
  const std::string why =
      rescue.failure.step == IoStep::kNameTaken
          ? RescueName(0) + " bis " + file + " gibt es schon"
          : file + " ließ sich nicht speichern: " + SaveFailureDetail(rescue.failure.code);
  return "K.R.T.: Nicht gespeicherte Änderungen gingen verloren (" + why + ").";
}

}  // namespace krt
