// The files of a conversion on POSIX systems: read by descriptor, passing over the holes of a
// sparse file, saved by the POSIX edge's safe save.
#include "krt_convert/files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "devices/failure_reasons.h"
#include "posix/io_failure.h"
#include "posix/posix_file_system.h"
#include "posix/safe_save.h"
#include "posix/unique_fd.h"

namespace krt::convert {

// What a failed open or read means, for a sentence after the file's name.
std::string ReasonForErrno(int error) {
  switch (error) {
    case ENOENT:
      return "Datei oder Verzeichnis nicht gefunden";
    case EISDIR:
      return "ist ein Verzeichnis";
    case ENOTDIR:
      return "ein Teil des Pfades ist kein Verzeichnis";
    case EEXIST:
      return "die Datei gibt es schon (--force ersetzt sie)";
    // No permission, a full or read-only disk, a failing medium: in the words of a failed save.
    case EACCES:
    case EPERM:
    case ENOSPC:
    case EROFS:
    case EIO:
      return SaveFailureDetail(CodeForError(error, kWriteFault));
    default:
      return "Systemfehler " + std::to_string(error);
  }
}

namespace {

constexpr std::size_t kChunk = 65536;

std::string Failure(const std::string& action, const std::string& path, int error) {
  return action + " " + path + ": " + ReasonForErrno(error);
}

// What stands at the path when it is something other than a file that a save could replace
// (a symlink counts as what it points to); nothing for a file or a free name.
std::optional<std::string> NotAFile(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return std::nullopt;
  if (S_ISDIR(status.st_mode)) return "ist ein Verzeichnis, keine Datei";
  if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return "ist ein Gerät, keine Datei";
  if (S_ISFIFO(status.st_mode)) return "ist eine benannte Pipe (FIFO), keine Datei";
  if (S_ISSOCK(status.st_mode)) return "ist ein Socket, keine Datei";
  return "ist keine gewöhnliche Datei";
}

}  // namespace

std::optional<std::string> ReadInputInChunks(
    const std::string& path, const std::function<bool(std::string_view chunk)>& consume,
    std::size_t nulRunNeeded) {
  const bool standardInput = path == "-";
  UniqueFd opened(standardInput ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!standardInput && opened.Get() < 0) return Failure("Lesen von", path, errno);
  const int fd = standardInput ? STDIN_FILENO : opened.Get();
  const std::string what = standardInput ? "Lesen der Standardeingabe" : "Lesen von " + path;
  static constexpr std::array<char, 4096> kNulBytes{};
  std::vector<char> buffer(kChunk);
  off_t position = 0;
  while (true) {
    // A hole of a sparse file is handed on cut to the run its reader needs, not read.
    const off_t hole = nulRunNeeded == kEveryByte ? 0 : HoleLengthAt(fd, position);
    if (hole > 0 && static_cast<std::uint64_t>(hole) > nulRunNeeded) {
      for (std::size_t left = nulRunNeeded; left > 0;) {
        const std::size_t piece = std::min(left, kNulBytes.size());
        if (!consume(std::string_view(kNulBytes.data(), piece))) return std::nullopt;
        left -= piece;
      }
      position += hole;
      if (::lseek(fd, position, SEEK_SET) < 0) return what + ": " + ReasonForErrno(errno);
      continue;
    }
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return what + ": " + ReasonForErrno(errno);
    if (got == 0) return std::nullopt;
    position += got;
    if (!consume(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) {
      return std::nullopt;
    }
  }
}

std::optional<std::string> WriteOutput(const std::string& path, std::string_view bytes,
                                       bool replace) {
  if (auto kind = NotAFile(path)) return "Schreiben von " + path + ": " + *kind;
  // Without `replace`, a file that is there, or that another program makes meanwhile, stays.
  const IoStatus saved = SaveSafely(path, BackupPath(path), bytes,
                                    replace ? SaveMode::kReplace : SaveMode::kCreateOnly);
  if (!replace && saved.step == IoStep::kNameTaken) return Failure("Schreiben von", path, EEXIST);
  if (!saved.Ok()) return "Schreiben von " + path + ": " + SaveFailureDetail(saved.code);
  return std::nullopt;
}

TemporaryFile::TemporaryFile(std::string_view suffix) {
  std::error_code error;
  const auto directory = std::filesystem::temp_directory_path(error);
  std::string pattern = (error ? std::filesystem::path("/tmp") : directory) / "krt-XXXXXX";
  pattern += suffix;
  UniqueFd fd(::mkostemps(pattern.data(), static_cast<int>(suffix.size()), O_CLOEXEC));
  if (fd.Valid()) path_ = pattern;
}

TemporaryFile::~TemporaryFile() {
  if (!path_.empty()) ::unlink(path_.c_str());
}

}  // namespace krt::convert
