#include "dialogs/delete_or_change.h"

namespace krt {

// Not built yet: returns to the menu.
void RunDeleteOrChange(Program& program) {
  (void)program;
}

}  // namespace krt
