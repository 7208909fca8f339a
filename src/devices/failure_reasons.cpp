/*
 * Gives save failure codes the user's words by a linear search of a fixed table. A code the table
 * lacks falls back to a generic write failure, and SaveFailureDetail builds its sentence fragment
 * from that lookup.
 */
#include "devices/failure_reasons.h"

#include <array>

#include "devices/file_system.h"

namespace krt {

namespace {

constexpr std::array<FailureReason, 8> kSaveFailures = {{
    {kFileNotFound, "Schreibfehler", "Verzeichnis nicht gefunden"},
    {kInvalidName, "Schreibfehler", "kein gültiger Dateiname"},
    {kAccessDenied, "Kein Zugriff", "keine Berechtigung"},
    {kDiskFull, "Datenträger voll", "kein Platz mehr auf dem Datenträger"},
    {kWriteProtected, "Schreibschutz", "Dateisystem nur lesbar"},
    {kDriveNotReady, "Diskettenfehler", "Ein-/Ausgabefehler"},
    {kForeignLink, "Fremder Link", "Link eines anderen Benutzers in einem geteilten Verzeichnis"},
    {kLinkLoop, "Link-Schleife", "zu viele symbolische Links (eine Schleife)"},
}};

constexpr FailureReason kWriteFailure = {kWriteFault, "Schreibfehler", ""};

}  // namespace

const FailureReason& SaveFailureReason(int code) {
  for (const FailureReason& reason : kSaveFailures) {
    // The first entry whose code matches wins.
    if (reason.code == code) return reason;
  }
  return kWriteFailure;
}

std::string SaveFailureDetail(int code) {
  const FailureReason& reason = SaveFailureReason(code);
  // Only the fallback has an empty detail. An unnamed code such as 4 therefore gives
  // "Schreibfehler 4".
  if (!reason.detail.empty()) return std::string(reason.detail);
  std::string detail(reason.brief);
  detail += ' ';
  detail += std::to_string(code);
  return detail;
}

}  // namespace krt
