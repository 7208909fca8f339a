#include "shell/help_pages.h"

namespace krt {

// Not built yet: returns to the menu.
void ShowHelpPages(Program& program) {
  program.RememberBar();
}

}  // namespace krt
