// The endings Windows announces to a console program: Ctrl-C, Ctrl-Break, a closed console
// window, log-off and shut-down. Windows calls the handler on a thread of its own and, for the
// last three, ends the process as soon as the handler returns. So the handler only signals the
// console's waits, which end the dialogue (Interrupted), and then holds the process until the
// program has rescued its addresses and given the console back, which it says by letting this
// object go. Windows gives a closing window about five seconds for that, a log-off or
// shut-down somewhat more; the handler waits no longer than that.
#pragma once

#include "windows/windows_api.h"

namespace krt {

class ConsoleEndings {
 public:
  // Installs the handler; one object at a time.
  ConsoleEndings();
  // Removes the handler and lets a waiting handler return.
  ~ConsoleEndings();
  ConsoleEndings(const ConsoleEndings&) = delete;
  ConsoleEndings& operator=(const ConsoleEndings&) = delete;

  // Signalled once an ending was asked for; a wait includes it.
  HANDLE Requested() const;
  // The C signal number that stands for the ending asked for: SIGINT for Ctrl-C, SIGBREAK for
  // Ctrl-Break, SIGTERM for the others; 0 while none was.
  int SignalNumber() const;

  // The signal number that stands for a console control event (CTRL_C_EVENT...).
  static int SignalNumberOf(DWORD controlEvent);
};

}  // namespace krt
