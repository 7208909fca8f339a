#include "files/save_dialog.h"

namespace krt {

// Not built yet: returns to the menu.
void RunSaveDialog(Program& program) {
  (void)program;
}

}  // namespace krt
