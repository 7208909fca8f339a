// Reading the input and writing the output of a conversion. The output is saved by the
// program's own file system code: a temporary file in the same directory, flushed, then
// renamed over the target, so that a failure never leaves a half-written file; a replaced file
// is kept as NAME.BAK.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace krt::convert {

// The whole file ("-" is standard input); on failure a message for the user (German, UTF-8).
std::optional<std::string> ReadInput(const std::string& path, std::string& bytes);

// Writes the file safely. Without `replace` an existing file stays untouched and the write
// fails.
std::optional<std::string> WriteOutput(const std::string& path, std::string_view bytes,
                                       bool replace);

}  // namespace krt::convert
