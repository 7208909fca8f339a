// Reading the input and writing the output of a conversion. The output is written the way the
// program saves: a temporary file in the same directory, flushed, then renamed over the
// target, so that a failure never leaves a half-written file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace krt::convert {

// The whole file ("-" is standard input); on failure a message for the user (German, UTF-8).
std::optional<std::string> ReadInput(const std::string& path, std::string& bytes);

// Writes the file safely. Without `replace` an existing file stays untouched and the write
// fails; the check and the write are one step, so no other program can slip in between.
std::optional<std::string> WriteOutput(const std::string& path, std::string_view bytes,
                                       bool replace);

}  // namespace krt::convert
