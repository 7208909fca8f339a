/*
 * Pause does nothing, the date is fixed, and every wait for a key throws std::runtime_error.
 */
#include "platform/terminal_console.h"

#include <stdexcept>

namespace krt {

TerminalConsole::TerminalConsole() = default;
TerminalConsole::~TerminalConsole() = default;
void TerminalConsole::Pause(int) {}
Date TerminalConsole::GetDate() { return Date{2001, 1, 7}; }
Key TerminalConsole::WaitForKey() { throw std::runtime_error("terminal not built yet"); }

}  // namespace krt
