#include "print/print_dialog.h"

namespace krt {

// Not built yet: returns to the menu.
void PrintDialog(Program& program) {
  program.RememberBar();
}

}  // namespace krt
