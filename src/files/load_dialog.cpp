#include "files/load_dialog.h"

namespace krt {

// Not built yet: returns to the menu.
void RunLoadDialog(Program& program) {
  (void)program;
}

}  // namespace krt
