// What the failure codes of file_system.h mean, in words for the user: one table for the save
// dialog's message box and for krt-convert's messages.
#pragma once

#include <string>
#include <string_view>

namespace krt {

// One failure code's words, UTF-8: `brief` fits the message box before ": nicht gespeichert."
// ("Datenträger voll"), `detail` follows a file's name in a sentence ("kein Platz mehr auf dem
// Datenträger").
struct FailureReason {
  int code = 0;
  std::string_view brief;
  std::string_view detail;
};

// The reason of a failed save; a code the table does not name is a write failure, whose
// detail is empty.
const FailureReason& SaveFailureReason(int code);
// The detail of a failed save for a sentence: the table's words, or "Schreibfehler" and the
// code for a code it does not name.
std::string SaveFailureDetail(int code);

}  // namespace krt
