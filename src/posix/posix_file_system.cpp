// Address files on a POSIX file system. A save never damages the file that was there: the new
// bytes go to a hidden temporary file in the same directory, which is flushed and then renamed
// over the target; the replaced file is copied to NAME.BAK first. Any failure removes the
// temporary files and leaves the target untouched.
#include "posix/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <random>
#include <system_error>

#include "posix/unique_fd.h"
#include "text/cp437.h"

namespace krt {

namespace {

class DirectoryStream {
 public:
  explicit DirectoryStream(const std::string& path) : stream_(::opendir(path.c_str())) {}
  ~DirectoryStream() {
    if (stream_ != nullptr) ::closedir(stream_);
  }
  DirectoryStream(const DirectoryStream&) = delete;
  DirectoryStream& operator=(const DirectoryStream&) = delete;

  bool IsOpen() const { return stream_ != nullptr; }
  const dirent* Next() { return ::readdir(stream_); }
  int Descriptor() const { return ::dirfd(stream_); }

 private:
  DIR* stream_;
};

// A file that is removed again unless it was kept: the temporaries of a save that failed.
class TemporaryFile {
 public:
  TemporaryFile() = default;
  ~TemporaryFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  void Track(std::filesystem::path path) { path_ = std::move(path); }
  const std::filesystem::path& Path() const { return path_; }
  void Keep() { path_.clear(); }

 private:
  std::filesystem::path path_;
};

int CodeForError(int error, int fallback) {
  switch (error) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
      return kInvalidName;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENOTEMPTY:
    case EEXIST:
    case ETXTBSY:
      return kAccessDenied;
    case EROFS:
      return kWriteProtected;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    // The medium failed or is not there: to the user that is a drive that is not ready.
    case EIO:
    case ENOMEDIUM:
    case ENXIO:
    case ENODEV:
      return kDriveNotReady;
    default:
      return fallback;
  }
}

IoStatus Failure(int error, int fallback, IoStep step, const std::string& what) {
  return IoStatus{CodeForError(error, fallback),
                  what + ": " + std::generic_category().message(error), step};
}

std::string SystemName(std::string_view cp437Name) {
  return Cp437ToUtf8(cp437Name);
}

bool IsRegularEntry(int directoryFd, const dirent& entry) {
  if (entry.d_type == DT_REG) return true;
  if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) return false;
  struct stat status {};
  return ::fstatat(directoryFd, entry.d_name, &status, 0) == 0 && S_ISREG(status.st_mode);
}

bool HasAddressFileExtension(std::string_view name) {
  return name.size() > 4 && SameNameIgnoringCase(name.substr(name.size() - 4), ".KRT");
}

// Reads to the end; 0 or the errno of the failed read.
int ReadAll(int fd, std::string& out) {
  std::array<char, 65536> buffer{};
  for (;;) {
    const ssize_t count = ::read(fd, buffer.data(), buffer.size());
    if (count == 0) return 0;
    if (count < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    out.append(buffer.data(), static_cast<std::size_t>(count));
  }
}

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return 0;
}

int OpenForReading(const std::filesystem::path& path) {
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

std::uint8_t CapitalOf(std::uint8_t byte) {
  if (byte >= 'a' && byte <= 'z') return static_cast<std::uint8_t>(byte - 'a' + 'A');
  switch (byte) {
    case 132:  // ä
      return 142;
    case 148:  // ö
      return 153;
    case 129:  // ü
      return 154;
    case 130:  // é
      return 144;
    case 134:  // å
      return 143;
    case 145:  // æ
      return 146;
    case 135:  // ç
      return 128;
    case 164:  // ñ
      return 165;
    default:
      return byte;
  }
}

}  // namespace

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (CapitalOf(static_cast<std::uint8_t>(a[i])) != CapitalOf(static_cast<std::uint8_t>(b[i]))) {
      return false;
    }
  }
  return true;
}

PosixFileSystem::PosixFileSystem(std::filesystem::path directory)
    : directory_(std::move(directory)) {}

std::filesystem::path PosixFileSystem::PathOf(std::string_view systemName) const {
  return directory_.empty() ? std::filesystem::path(systemName) : directory_ / systemName;
}

std::string PosixFileSystem::DirectoryPath() const {
  return directory_.empty() ? std::string(".") : directory_.string();
}

std::string PosixFileSystem::GetCurrentDirectory() {
  if (!directory_.empty()) return Utf8ToCp437(directory_.string());
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  return Utf8ToCp437(error ? std::string(".") : current.string());
}

std::vector<std::string> PosixFileSystem::FindAddressFiles() {
  std::vector<std::string> names;
  DirectoryStream directory(DirectoryPath());
  if (!directory.IsOpen()) return names;
  while (const dirent* entry = directory.Next()) {
    const std::string_view name = entry->d_name;
    if (name.starts_with('.') || !HasAddressFileExtension(name)) continue;
    if (!IsRegularEntry(directory.Descriptor(), *entry)) continue;
    names.push_back(Utf8ToCp437(name));
  }
  return names;
}

IoStatus PosixFileSystem::FindByCaseInsensitiveName(const std::string& name,
                                                    std::string& systemName) {
  DirectoryStream directory(DirectoryPath());
  if (!directory.IsOpen())
    return Failure(errno, kFileNotFound, IoStep::kOpen, "cannot search the directory");
  int matches = 0;
  while (const dirent* entry = directory.Next()) {
    const std::string_view candidate = entry->d_name;
    if (!SameNameIgnoringCase(Utf8ToCp437(candidate), name)) continue;
    if (!IsRegularEntry(directory.Descriptor(), *entry)) continue;
    ++matches;
    systemName = candidate;
  }
  if (matches == 1) return {};
  const std::string what =
      matches == 0 ? "no file of that name" : "several files match but for case";
  return IoStatus{kFileNotFound, SystemName(name) + ": " + what, IoStep::kOpen};
}

IoStatus PosixFileSystem::ReadWholeFile(const std::string& name, std::string& bytes) {
  if (!IsPlainFileName(name)) {
    return IoStatus{kInvalidName, "not a file name: " + SystemName(name), IoStep::kName};
  }
  std::string systemName = SystemName(name);
  UniqueFd file(OpenForReading(PathOf(systemName)));
  if (!file.Valid()) {
    if (errno != ENOENT)
      return Failure(errno, kFileNotFound, IoStep::kOpen, "cannot open " + systemName);
    const IoStatus found = FindByCaseInsensitiveName(name, systemName);
    if (!found.Ok()) return found;
    file = UniqueFd(OpenForReading(PathOf(systemName)));
    if (!file.Valid())
      return Failure(errno, kFileNotFound, IoStep::kOpen, "cannot open " + systemName);
  }
  struct stat status {};
  if (::fstat(file.Get(), &status) != 0) {
    return Failure(errno, kReadFailed, IoStep::kOpen, "cannot examine " + systemName);
  }
  if (!S_ISREG(status.st_mode)) {
    return IoStatus{kAccessDenied, systemName + " is not a regular file", IoStep::kOpen};
  }
  std::string content;
  content.reserve(static_cast<std::size_t>(status.st_size));
  if (const int error = ReadAll(file.Get(), content)) {
    return Failure(error, kReadFailed, IoStep::kRead, "cannot read " + systemName);
  }
  bytes = std::move(content);
  return {};
}

bool PosixFileSystem::Exists(const std::string& name) {
  if (!IsPlainFileName(name)) return false;
  struct stat status {};
  return ::lstat(PathOf(SystemName(name)).c_str(), &status) == 0;
}

std::string PosixFileSystem::NewTemporaryName() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device random;
  std::string name =
      ".krt-" + std::to_string(::getpid()) + "-" + std::to_string(++temporarySerial_) + "-";
  for (unsigned value = random(), i = 0; i < 8; ++i, value >>= 4) name += kHex[value & 15];
  return name + ".tmp";
}

namespace {

// The steps of writing one new file, named for the failure they report.
struct WriteSteps {
  IoStep create;
  IoStep write;
  IoStep flush;
};
constexpr WriteSteps kTargetSteps{IoStep::kCreate, IoStep::kWrite, IoStep::kFlush};
constexpr WriteSteps kBackupSteps{IoStep::kBackup, IoStep::kBackup, IoStep::kBackup};

// Writes the bytes to a fresh temporary file next to the target and flushes them to disk. The
// mode is the replaced file's, when there is one.
IoStatus WriteFlushedFile(const std::filesystem::path& path, std::string_view bytes,
                          const struct stat* modeOf, const WriteSteps& steps,
                          TemporaryFile& temporary) {
  UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!file.Valid()) {
    return Failure(errno, kWriteFault, steps.create,
                   "cannot create a temporary file in the directory");
  }
  temporary.Track(path);
  if (modeOf != nullptr) (void)::fchmod(file.Get(), modeOf->st_mode & 07777);
  if (const int error = WriteAll(file.Get(), bytes)) {
    return Failure(error, kWriteFault, steps.write, "cannot write the new file");
  }
  if (::fsync(file.Get()) != 0) {
    return Failure(errno, kWriteFault, steps.flush, "cannot flush the new file to disk");
  }
  if (const int error = file.Close()) {
    return Failure(error, kWriteFault, steps.flush, "cannot close the new file");
  }
  return {};
}

}  // namespace

IoStatus PosixFileSystem::KeepBackup(const std::filesystem::path& target,
                                     const std::string& backupName) {
  UniqueFd old(OpenForReading(target));
  std::string oldBytes;
  if (!old.Valid()) return Failure(errno, kReadFailed, IoStep::kBackup, "cannot read the old file");
  struct stat status {};
  int error = ::fstat(old.Get(), &status) != 0 ? errno : ReadAll(old.Get(), oldBytes);
  if (error != 0) return Failure(error, kReadFailed, IoStep::kBackup, "cannot read the old file");
  TemporaryFile temporary;
  const IoStatus written =
      WriteFlushedFile(PathOf(NewTemporaryName()), oldBytes, &status, kBackupSteps, temporary);
  if (!written.Ok()) return written;
  const std::string backup = SystemName(backupName);
  if (::rename(temporary.Path().c_str(), PathOf(backup).c_str()) != 0) {
    return Failure(errno, kWriteFault, IoStep::kBackup, "cannot keep the old file as " + backup);
  }
  temporary.Keep();
  return {};
}

IoStatus PosixFileSystem::SaveFile(const std::string& name, std::string_view bytes) {
  if (!IsPlainFileName(name)) {
    return IoStatus{kInvalidName, "not a file name: " + SystemName(name), IoStep::kName};
  }
  const std::string systemName = SystemName(name);
  const std::filesystem::path target = PathOf(systemName);
  struct stat old {};
  bool replacing = false;
  if (::stat(target.c_str(), &old) == 0) {
    if (!S_ISREG(old.st_mode)) {
      return IoStatus{kAccessDenied, systemName + " is not a regular file", IoStep::kOpen};
    }
    // A rename would replace a file the user made read-only; emptying it would fail, so the
    // save fails as that would.
    if (::access(target.c_str(), W_OK) != 0) {
      return Failure(errno, kAccessDenied, IoStep::kOpen, systemName + " may not be written");
    }
    replacing = true;
  } else if (errno != ENOENT) {
    return Failure(errno, kWriteFault, IoStep::kOpen, "cannot examine " + systemName);
  }

  TemporaryFile temporary;
  const IoStatus written = WriteFlushedFile(PathOf(NewTemporaryName()), bytes,
                                            replacing ? &old : nullptr, kTargetSteps, temporary);
  if (!written.Ok()) return written;
  if (replacing) {
    const IoStatus kept = KeepBackup(target, BackupName(name));
    if (!kept.Ok()) return kept;
  }
  if (::rename(temporary.Path().c_str(), target.c_str()) != 0) {
    return Failure(errno, kWriteFault, IoStep::kReplace, "cannot put the new file in place");
  }
  temporary.Keep();
  // Makes the rename itself durable. The new file is in place whatever this gives, so a file
  // system that cannot flush a directory does not turn the save into a failure.
  UniqueFd directory(::open(DirectoryPath().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.Valid()) (void)::fsync(directory.Get());
  return {};
}

}  // namespace krt
