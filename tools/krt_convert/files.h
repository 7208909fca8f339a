// Reading the input and writing the output of a conversion. The output is saved by the
// program's own safe save: a temporary file in the same directory, flushed, then renamed over
// the target, so that a failure never leaves a half-written file. A replaced file is kept as a
// backup of its own (BackupPath). Paths are UTF-8 texts; each system has its own part of this
// (files_posix.cpp, files_windows.cpp).
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "devices/file_system.h"

namespace krt::convert {

// What separates the folders of a path from the file's name.
#ifdef _WIN32
inline constexpr std::string_view kPathSeparators = "/\\:";
#else
inline constexpr std::string_view kPathSeparators = "/";
#endif

// A path from its UTF-8 text and back. A std::string alone means the system's code page to
// std::filesystem on Windows, where "Müller.vcf" would lose its ü.
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string Utf8FromPath(const std::filesystem::path& path);

// Reads the file ("-" is standard input) in chunks of bounded size, handing each to `consume`,
// which returns false to stop reading; on failure a message for the user (German, UTF-8). A
// run of NUL bytes longer than `nulRunNeeded` may come cut to that length where the file has
// a hole there (a sparse file), as the program's own reading does (devices/file_system.h).
std::optional<std::string> ReadInputInChunks(
    const std::string& path, const std::function<bool(std::string_view chunk)>& consume,
    std::size_t nulRunNeeded = kEveryByte);

// The whole file at once, for files known to be small.
std::optional<std::string> ReadInput(const std::string& path, std::string& bytes);

// Where a replaced file is kept. An address file keeps the program's own rule, NAME.KRT to
// NAME.BAK, so that the program and krt-convert back up the same file under the same name;
// every other file gets ".BAK" after its whole name (liste.csv.BAK, liste.vcf.BAK), so that
// files that differ only in their extension never share, and overwrite, one backup.
std::filesystem::path BackupPath(const std::filesystem::path& path);

// Writes the file safely. Without `replace` an existing file stays untouched and the write
// fails. A directory, device, FIFO or socket at the path is refused, naming what it is.
std::optional<std::string> WriteOutput(const std::string& path, std::string_view bytes,
                                       bool replace);

// A new, empty file of its own, for a library that writes only to a file it opens by name (the
// workbook), removed when this goes. Its path (empty where none could be made) ends in
// `suffix`, and ReadInput as well as the C library's fopen open it.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string_view suffix);
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile();

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The words for a C library error number, for a sentence after a file's name (German, UTF-8).
std::string ReasonForErrno(int error);

// Writes to standard output; a failure (a full disk, a closed pipe) names its cause.
std::optional<std::string> WriteStandardOutput(std::ostream& out, std::string_view bytes);

}  // namespace krt::convert
