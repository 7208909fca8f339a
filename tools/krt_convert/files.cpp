#include "krt_convert/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <iterator>

#include "devices/failure_reasons.h"
#include "posix/io_failure.h"
#include "posix/posix_file_system.h"
#include "posix/unique_fd.h"
#include "text/cp437.h"

namespace krt::convert {

namespace {

// What a failed open or read means, for a sentence after the file's name.
std::string Reason(int error) {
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

std::string Failure(const std::string& action, const std::string& path, int error) {
  return action + " " + path + ": " + Reason(error);
}

}  // namespace

std::optional<std::string> ReadInput(const std::string& path, std::string& bytes) {
  if (path == "-") {
    bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    if (std::cin.bad()) return "Lesen der Standardeingabe: Ein-/Ausgabefehler";
    return std::nullopt;
  }
  UniqueFd fd(::open(path.c_str(), O_RDONLY));
  if (fd.Get() < 0) return Failure("Lesen von", path, errno);
  bytes.clear();
  char buffer[65536];
  while (true) {
    const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Failure("Lesen von", path, errno);
    if (got == 0) return std::nullopt;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

std::optional<std::string> WriteOutput(const std::string& path, std::string_view bytes,
                                       bool replace) {
  const std::filesystem::path target(path);
  const std::string fileName = target.filename().string();
  // The file system takes names as code page 437 texts.
  const std::string name = Utf8ToCp437(fileName);
  if (fileName.empty() || Cp437ToUtf8(name) != fileName) {
    return "Schreiben von " + path + ": der Dateiname hat Zeichen außerhalb von Codepage 437";
  }
  PosixFileSystem files =
      target.has_parent_path() ? PosixFileSystem(target.parent_path()) : PosixFileSystem();
  // Without `replace`, a file that is there, or that another program makes meanwhile, stays.
  const IoStatus saved = replace ? files.SaveFile(name, bytes) : files.SaveNewFile(name, bytes);
  if (!replace && saved.step == IoStep::kNameTaken) return Failure("Schreiben von", path, EEXIST);
  if (!saved.Ok()) return "Schreiben von " + path + ": " + SaveFailureDetail(saved.code);
  return std::nullopt;
}

}  // namespace krt::convert
