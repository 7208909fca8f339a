// The console on a real terminal, through ncursesw. (Being built.)
#pragma once

#include "platform/console.h"

namespace krt {

class TerminalConsole : public Console {
 public:
  TerminalConsole();
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  void Pause(int milliseconds) override;
  Date GetDate() override;

 protected:
  Key WaitForKey() override;
};

}  // namespace krt
