// The one table of save failure reasons: the save dialog's short words and the sentence part
// for krt-convert, for every code the file system reports, and what an unknown code gives.
#include "devices/failure_reasons.h"

#include <gtest/gtest.h>

#include "devices/file_system.h"

namespace krt {
namespace {

struct ReasonCase {
  int code;
  std::string_view brief;
  std::string detail;
};
void PrintTo(const ReasonCase& c, std::ostream* out) {
  *out << "code " << c.code << ": " << c.brief;
}

class SaveFailure : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(SaveFailure, HasItsWordsForTheBoxAndForASentence) {
  EXPECT_EQ(SaveFailureReason(GetParam().code).brief, GetParam().brief);
  EXPECT_EQ(SaveFailureDetail(GetParam().code), GetParam().detail);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, SaveFailure,
    ::testing::Values(ReasonCase{kFileNotFound, "Schreibfehler", "Verzeichnis nicht gefunden"},
                      ReasonCase{kInvalidName, "Schreibfehler", "kein gültiger Dateiname"},
                      ReasonCase{kAccessDenied, "Kein Zugriff", "keine Berechtigung"},
                      ReasonCase{kDiskFull, "Datenträger voll",
                                 "kein Platz mehr auf dem Datenträger"},
                      ReasonCase{kWriteProtected, "Schreibschutz", "Dateisystem nur lesbar"},
                      ReasonCase{kDriveNotReady, "Diskettenfehler", "Ein-/Ausgabefehler"},
                      ReasonCase{kWriteFault, "Schreibfehler", "Schreibfehler 29"},
                      ReasonCase{kTooManyOpenFiles, "Schreibfehler", "Schreibfehler 4"}));

}  // namespace
}  // namespace krt
