// The addresses rescued on an ending the user did not choose: a signal, a closed terminal, a
// failure. What the user typed since the last load or save goes to a new file in the current
// directory, which the load dialog opens by its name; menu item 7, the chosen ending, saves
// nothing.
#pragma once

#include <string>

#include "devices/file_system.h"
#include "program/program.h"

namespace krt {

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
  IoStatus failure;
};

// When the addresses changed since the last load or save, saves them through the safe save to
// the first free one of RETTUNG.KRT, RETTUNG1.KRT .. RETTUNG9.KRT, RETTUN10.KRT .. RETTU999.KRT
// (names a user can type in the load dialog); a file that is there, or that appears meanwhile,
// is never replaced. After a rescue the addresses count as saved.
Rescue RescueAddresses(Program& program);

// What to tell the user once the terminal is restored, one line of UTF-8 without its line end;
// empty when nothing was to be rescued.
std::string RescueReport(const Rescue& rescue);

}  // namespace krt
