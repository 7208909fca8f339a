#include "files/rescue.h"

#include <algorithm>
#include <optional>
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

// Tries the names one after the other in one directory: the first free one takes the bytes.
// The refusal names the last name tried when every name was taken.
std::optional<RescueRefusal> SaveInDirectory(FileSystem& files, const std::string& directory,
                                             const std::string& bytes, std::string& fileName) {
  RescueRefusal refusal{directory, "", {}};
  for (int number = 0; number <= kLastNumber; ++number) {
    refusal.fileName = RescueName(number);
    refusal.failure = files.SaveRescueFile(directory, refusal.fileName, bytes);
    if (refusal.failure.step == IoStep::kNameTaken) continue;
    if (!refusal.failure.Ok()) return refusal;
    fileName = refusal.fileName;
    return std::nullopt;
  }
  return refusal;
}

std::string WhyRefused(const RescueRefusal& refusal) {
  const std::string file = Cp437ToUtf8(refusal.fileName);
  if (refusal.failure.step == IoStep::kNameTaken)
    return RescueName(0) + " bis " + file + " gibt es schon";
  return file + " ließ sich nicht speichern: " + SaveFailureDetail(refusal.failure.code);
}

// Each place and why it took no file: "/home/a: RETTUNG.KRT ließ sich nicht speichern: ...".
std::string RefusalsText(const std::vector<RescueRefusal>& refusals) {
  std::string text;
  for (const RescueRefusal& refusal : refusals) {
    if (!text.empty()) text += "; ";
    text += Cp437ToUtf8(refusal.directory) + ": " + WhyRefused(refusal);
  }
  return text;
}

// The addresses worth keeping: those held, without an entry form that was open when the
// ending came with nothing typed into it yet.
AddressTable AddressesToKeep(const Program& program) {
  AddressTable kept = program.table;
  if (program.entryFormOpen && kept.RecordCount() > 0) {
    const AddressTable::Texts last = kept.Address(kept.RecordCount());
    if (std::all_of(last.begin(), last.end(),
                    [](const std::string& text) { return text.empty(); })) {
      kept.DiscardLastAddress();
    }
  }
  return kept;
}

}  // namespace

Rescue RescueAddresses(Program& program) {
  Rescue rescue;
  const AddressTable kept = AddressesToKeep(program);
  std::string bytes = WriteAddressFile(kept);
  if (kept.RecordCount() == 0 || bytes == program.addressesInFile) return rescue;
  rescue.addressCount = kept.RecordCount();
  for (const std::string& directory : program.files.RescueDirectories()) {
    std::optional<RescueRefusal> refused =
        SaveInDirectory(program.files, directory, bytes, rescue.fileName);
    if (!refused) {
      rescue.outcome = Rescue::Outcome::kRescued;
      rescue.directory = directory;
      program.NoteAddressesInFile(std::move(bytes));
      return rescue;
    }
    rescue.refusals.push_back(std::move(*refused));
  }
  rescue.outcome = Rescue::Outcome::kFailed;
  return rescue;
}

std::string RescueReport(const Rescue& rescue) {
  switch (rescue.outcome) {
    case Rescue::Outcome::kNothingToRescue:
      return "";
    case Rescue::Outcome::kRescued: {
      std::string said =
          "K.R.T.: Nicht gespeicherte Änderungen gerettet: " + AddressCount(rescue.addressCount) +
          " in " + Cp437ToUtf8(rescue.fileName) + " im Verzeichnis " +
          Cp437ToUtf8(rescue.directory) + ".";
      if (!rescue.refusals.empty()) said += " (" + RefusalsText(rescue.refusals) + ".)";
      return said;
    }
    case Rescue::Outcome::kFailed:
      break;
  }
  return "K.R.T.: Nicht gespeicherte Änderungen gingen verloren (" + RefusalsText(rescue.refusals) +
         ").";
}

}  // namespace krt
