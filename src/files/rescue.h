// The addresses rescued on an ending the user did not choose: a signal, a closed terminal, a
// failure. What the user typed since the last load or save goes to a new file in the current
// directory, which the load dialog opens by its name; where that directory takes no file
// (read-only, full, removed), to the user's home, then to the directory for temporary files.
// MenuItem::kQuit, the chosen ending, saves nothing.
#pragma once

#include <string>
#include <vector>

#include "devices/file_system.h"
#include "program/program.h"

namespace krt {

// A place that took no rescue file, and why.
struct RescueRefusal {
  // Code page 437.
  std::string directory;
  // Code page 437: the name whose save failed, or the last name tried when all were taken.
  std::string fileName;
  IoStatus failure;
};

struct Rescue {
  enum class Outcome {
    // The addresses are those of the last load or save, or there are none: nothing is lost.
    kNothingToRescue,
    kRescued,
    kFailed
  };
  Outcome outcome = Outcome::kNothingToRescue;
  // Code page 437: the file written, or the name whose save failed.
  std::string fileName;
  // Code page 437: the directory the file is in.
  std::string directory;
  int addressCount = 0;
  // The places tried before, in their order; after a failure, every place.
  std::vector<RescueRefusal> refusals;
};

// When the addresses changed since the last load or save, saves them to the first free one of
// RETTUNG.KRT, RETTUNG1.KRT .. RETTUNG9.KRT, RETTUN10.KRT .. RETTU999.KRT (names a user can
// type in the load dialog), in the first of the file system's rescue directories that takes
// it; a file that is there is never replaced. After a rescue the addresses count as saved.
// Only what the program holds is used, so this can run on any ending.
Rescue RescueAddresses(Program& program);

// What to tell the user once the terminal is restored, one line of UTF-8 without its line end;
// empty when nothing was to be rescued.
std::string RescueReport(const Rescue& rescue);

}  // namespace krt
