#include "dialogs/search.h"

namespace krt {

// Not built yet: returns to the menu.
void RunAddressSearch(Program& program) {
  program.RememberBar();
}

}  // namespace krt
