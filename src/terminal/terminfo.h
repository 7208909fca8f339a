// The strings of the terminal type that TERM names, read from the terminfo database through
// ncurses' tinfo: the one place of the program that knows terminal types.
#pragma once

#include "terminal/terminal_codes.h"

namespace krt {

// Reads the terminal type for the terminal on `fd`. Throws std::runtime_error with a message
// for the user where the type is unknown or cannot place the cursor.
TerminalCodes ReadTerminalCodes(int fd);

}  // namespace krt
