// What a failed system call means to the dialogs: one of the failure codes of file_system.h and
// a short text naming what failed.
#pragma once

#include <string>

#include "devices/file_system.h"

namespace krt {

// The failure code for an errno value; `fallback` for one without a better code.
int CodeForError(int error, int fallback);

// The system's reason for an errno value in German words for the user, UTF-8 ("kein Platz mehr
// auf dem Datenträger"); "Systemfehler N" for a value without words of its own.
std::string GermanErrorText(int error);

// A failure at `step`: the code for `error`, and `what` with the system's words for it.
IoStatus Failure(int error, int fallback, IoStep step, const std::string& what);

}  // namespace krt
