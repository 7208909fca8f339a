#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <vector>

namespace krt::convert {

namespace {

std::string Reason(int error) {
  switch (error) {
    case ENOENT:
      return "Datei oder Verzeichnis nicht gefunden";
    case EACCES:
    case EPERM:
      return "keine Berechtigung";
    case EISDIR:
      return "ist ein Verzeichnis";
    case ENOTDIR:
      return "ein Teil des Pfades ist kein Verzeichnis";
    case ENOSPC:
      return "kein Platz mehr auf dem Datenträger";
    case EROFS:
      return "Dateisystem nur lesbar";
    case EEXIST:
      return "die Datei gibt es schon (--force ersetzt sie)";
    case EIO:
      return "Ein-/Ausgabefehler";
    default:
      return "Systemfehler " + std::to_string(error);
  }
}

std::string Failure(const std::string& action, const std::string& path, int error) {
  return action + " " + path + ": " + Reason(error);
}

// A file descriptor that is closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const { return fd_; }

 private:
  int fd_;
};

// The temporary file is removed unless it has been renamed into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::filesystem::path& directory)
      : path_((directory / ".krt-convert-XXXXXX").string()) {
    std::vector<char> name(path_.begin(), path_.end());
    name.push_back('\0');
    fd_ = ::mkstemp(name.data());
    path_ = name.data();
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!kept_) ::unlink(path_.c_str());
  }
  int Fd() const { return fd_; }
  const std::string& Path() const { return path_; }
  // Closes now, so that a failing close is noticed.
  bool CloseDescriptor() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }
  void Keep() { kept_ = true; }

 private:
  std::string path_;
  int fd_ = -1;
  bool kept_ = false;
};

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// New files get the usual permissions (0666 less the umask); a replaced file keeps its own.
mode_t NewFileMode(const std::string& path) {
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0) return existing.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

void SyncDirectory(const std::filesystem::path& directory) {
  Descriptor fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY));
  if (fd.Get() >= 0) ::fsync(fd.Get());
}

}  // namespace

std::optional<std::string> ReadInput(const std::string& path, std::string& bytes) {
  if (path == "-") {
    bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    if (std::cin.bad()) return "Lesen der Standardeingabe: Ein-/Ausgabefehler";
    return std::nullopt;
  }
  Descriptor fd(::open(path.c_str(), O_RDONLY));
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
  std::filesystem::path directory = target.parent_path();
  if (directory.empty()) directory = ".";
  if (!replace && ::access(path.c_str(), F_OK) == 0) return Failure("Schreiben von", path, EEXIST);

  TemporaryFile temporary(directory);
  if (temporary.Fd() < 0) return Failure("Schreiben von", path, errno);
  const mode_t mode = NewFileMode(path);
  if (!WriteAll(temporary.Fd(), bytes) || ::fchmod(temporary.Fd(), mode) != 0 ||
      ::fsync(temporary.Fd()) != 0 || !temporary.CloseDescriptor()) {
    return Failure("Schreiben von", path, errno);
  }
  if (replace) {
    if (::rename(temporary.Path().c_str(), path.c_str()) != 0) {
      return Failure("Schreiben von", path, errno);
    }
    temporary.Keep();
  } else if (::link(temporary.Path().c_str(), path.c_str()) != 0) {
    // link() refuses to replace; a file system without hard links gets the plain rename.
    const int error = errno;
    if (error != EPERM && error != ENOTSUP && error != EXDEV) {
      return Failure("Schreiben von", path, error);
    }
    if (::access(path.c_str(), F_OK) == 0) return Failure("Schreiben von", path, EEXIST);
    if (::rename(temporary.Path().c_str(), path.c_str()) != 0) {
      return Failure("Schreiben von", path, errno);
    }
    temporary.Keep();
  }
  SyncDirectory(directory);
  return std::nullopt;
}

}  // namespace krt::convert
