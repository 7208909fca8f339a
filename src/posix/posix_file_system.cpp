// Address files on a POSIX file system: the listing, reading in bounded chunks (passing over
// the holes of a sparse file where the reader allows), and saving through the safe save
// (safe_save.h).
#include "posix/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "posix/directory_stream.h"
#include "posix/io_failure.h"
#include "posix/safe_save.h"
#include "posix/unique_fd.h"
#include "text/cp437.h"

namespace krt {

namespace {

// Files are read in chunks of this size, whatever the size of the file: a 400-address file
// takes two, and a small chunk keeps the program's peak memory small.
constexpr std::size_t kReadChunk = 1 << 14;

std::string SystemName(std::string_view cp437Name) {
  return Cp437ToUtf8(cp437Name);
}

IoStatus NotAFileName(const std::string& name) {
  return IoStatus{kInvalidName, "not a file name: " + SystemName(name), IoStep::kName};
}

bool HasAddressFileExtension(std::string_view name) {
  return name.size() > 4 && SameNameIgnoringCase(name.substr(name.size() - 4), ".KRT");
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

// `count` NUL bytes in chunks of bounded size; false when the reader wants no more.
bool HandNulBytes(std::size_t count, const std::function<bool(std::string_view chunk)>& consume) {
  static constexpr std::array<char, 4096> kNulBytes{};
  while (count > 0) {
    const std::size_t piece = std::min(count, kNulBytes.size());
    if (!consume(std::string_view(kNulBytes.data(), piece))) return false;
    count -= piece;
  }
  return true;
}

// The hash of a file's bytes, read in chunks; a hole of a sparse file counts by its length, so a
// large sparse file is hashed at once. False where the file cannot be read.
bool HashContents(int fd, std::uint64_t& hash) {
  hash = kStampHashStart;
  std::vector<char> buffer(kReadChunk);
  off_t position = 0;
  for (;;) {
    if (const off_t hole = HoleLengthAt(fd, position); hole > 0) {
      hash = StampHashOn(hash, "hole " + std::to_string(hole));
      position += hole;
      continue;
    }
    const ssize_t count = ::pread(fd, buffer.data(), buffer.size(), position);
    if (count == 0) return true;
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    position += count;
    hash = StampHashOn(hash, std::string_view(buffer.data(), static_cast<std::size_t>(count)));
  }
}

// The user's home, then the directory for temporary files: places of the user's own that
// still take a file when the working directory is read-only, full or gone.
std::vector<std::filesystem::path> RescuePlacesFromEnvironment() {
  std::vector<std::filesystem::path> places;
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    places.emplace_back(home);
  }
  const char* temporary = std::getenv("TMPDIR");
  places.emplace_back(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp");
  return places;
}

// Writes a new file only the user may read, without following a link at the name and without
// replacing anything there; a file that could not be written whole is removed again.
IoStatus WriteNewPrivateFile(const std::filesystem::path& path, std::string_view bytes) {
  UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file.Valid()) {
    if (errno == EEXIST) {
      return IoStatus{kFileExists, path.filename().string() + " exists already",
                      IoStep::kNameTaken};
    }
    return Failure(errno, kWriteFault, IoStep::kCreate, "cannot create " + path.string());
  }
  IoStatus written;
  while (!bytes.empty() && written.Ok()) {
    const ssize_t count = ::write(file.Get(), bytes.data(), bytes.size());
    if (count >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(count));
    } else if (errno != EINTR) {
      written = Failure(errno, kWriteFault, IoStep::kWrite, "cannot write " + path.string());
    }
  }
  if (written.Ok() && ::fsync(file.Get()) != 0) {
    written = Failure(errno, kWriteFault, IoStep::kFlush, "cannot flush " + path.string());
  }
  if (const int error = file.Close(); error != 0 && written.Ok()) {
    written = Failure(error, kWriteFault, IoStep::kFlush, "cannot close " + path.string());
  }
  if (!written.Ok()) ::unlink(path.c_str());
  return written;
}

}  // namespace

off_t HoleLengthAt(int fd, off_t position) {
  const off_t data = ::lseek(fd, position, SEEK_DATA);
  if (data >= 0) return data - position;
  if (errno != ENXIO) return 0;
  // No data after `position`: a hole up to the end, or `position` is at the end.
  struct stat status {};
  if (::fstat(fd, &status) != 0 || status.st_size <= position) return 0;
  return status.st_size - position;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (CapitalOf(static_cast<std::uint8_t>(a[i])) != CapitalOf(static_cast<std::uint8_t>(b[i]))) {
      return false;
    }
  }
  return true;
}

PosixFileSystem::PosixFileSystem() : otherRescuePlaces_(RescuePlacesFromEnvironment()) {}

PosixFileSystem::PosixFileSystem(std::filesystem::path directory,
                                 std::vector<std::filesystem::path> otherRescuePlaces)
    : directory_(std::move(directory)), otherRescuePlaces_(std::move(otherRescuePlaces)) {}

std::filesystem::path PosixFileSystem::PathOf(std::string_view systemName) const {
  return directory_.empty() ? std::filesystem::path(systemName) : directory_ / systemName;
}

std::string PosixFileSystem::DirectoryPath() const {
  return directory_.empty() ? std::string(".") : directory_.string();
}

std::string PosixFileSystem::GetCurrentDirectory() {
  if (!directory_.empty()) return Utf8ToCp437(directory_.string());
  std::error_code error;
  std::filesystem::path current = std::filesystem::current_path(error);
  if (!error) return Utf8ToCp437(current.string());
  // A directory that was removed has no path any more; Linux still tells the one it had
  // ("/home/anna/adressen (deleted)"), which says more to the user than ".".
  std::string had = std::filesystem::read_symlink("/proc/self/cwd", error).string();
  if (error) return ".";
  constexpr std::string_view kDeleted = " (deleted)";
  if (had.ends_with(kDeleted))
    had.replace(had.size() - kDeleted.size(), kDeleted.size(), " (gelöscht)");
  return Utf8ToCp437(had);
}

std::vector<std::string> PosixFileSystem::FindAddressFiles() {
  std::vector<std::string> names;
  DirectoryStream directory(DirectoryPath());
  if (!directory.IsOpen()) return names;
  while (const dirent* entry = directory.Next()) {
    const std::string_view name = entry->d_name;
    if (name.starts_with('.') || !HasAddressFileExtension(name)) continue;
    if (!directory.IsRegularFile(*entry, /*followLinks=*/true)) continue;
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
    if (!directory.IsRegularFile(*entry, /*followLinks=*/true)) continue;
    ++matches;
    systemName = candidate;
  }
  if (matches == 1) return {};
  const std::string what =
      matches == 0 ? "no file of that name" : "several files match but for case";
  return IoStatus{kFileNotFound, SystemName(name) + ": " + what, IoStep::kOpen};
}

IoStatus PosixFileSystem::OpenToRead(const std::string& name, UniqueFd& file,
                                     std::string& systemName) {
  if (!IsPlainFileName(name)) return NotAFileName(name);
  systemName = SystemName(name);
  file = UniqueFd(OpenForReading(PathOf(systemName)));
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
  return {};
}

IoStatus PosixFileSystem::ReadFile(const std::string& name,
                                   const std::function<bool(std::string_view chunk)>& consume,
                                   std::size_t nulRunNeeded) {
  UniqueFd file;
  std::string systemName;
  if (const IoStatus opened = OpenToRead(name, file, systemName); !opened.Ok()) return opened;
  std::vector<char> buffer(kReadChunk);
  off_t position = 0;
  for (;;) {
    if (nulRunNeeded != kEveryByte) {
      const off_t hole = HoleLengthAt(file.Get(), position);
      if (static_cast<std::uint64_t>(hole) > nulRunNeeded) {
        if (!HandNulBytes(nulRunNeeded, consume)) return {};
        position += hole;
        continue;
      }
    }
    const ssize_t count = ::pread(file.Get(), buffer.data(), buffer.size(), position);
    if (count == 0) return {};
    if (count < 0) {
      if (errno == EINTR) continue;
      return Failure(errno, kReadFailed, IoStep::kRead, "cannot read " + systemName);
    }
    position += count;
    if (!consume(std::string_view(buffer.data(), static_cast<std::size_t>(count)))) return {};
  }
}

bool PosixFileSystem::Exists(const std::string& name) {
  if (!IsPlainFileName(name)) return false;
  struct stat status {};
  return ::lstat(PathOf(SystemName(name)).c_str(), &status) == 0;
}

IoStatus PosixFileSystem::SaveFile(const std::string& name, std::string_view bytes) {
  if (!IsPlainFileName(name)) return NotAFileName(name);
  return SaveSafely(PathOf(SystemName(name)), PathOf(SystemName(BackupName(name))), bytes);
}

IoStatus PosixFileSystem::SaveNewFile(const std::string& name, std::string_view bytes) {
  if (!IsPlainFileName(name)) return NotAFileName(name);
  return SaveSafely(PathOf(SystemName(name)), PathOf(SystemName(BackupName(name))), bytes,
                    SaveMode::kCreateOnly);
}

FileStamp PosixFileSystem::StampOf(const std::string& name) {
  UniqueFd file;
  std::string systemName;
  if (!OpenToRead(name, file, systemName).Ok()) return {};
  struct stat status {};
  if (::fstat(file.Get(), &status) != 0) return {};
  FileStamp stamp{
      name,
      static_cast<std::uint64_t>(status.st_dev),
      static_cast<std::uint64_t>(status.st_ino),
      static_cast<std::uint64_t>(status.st_size),
      static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
      0};
  if (!HashContents(file.Get(), stamp.hash)) return {};
  return stamp;
}

std::vector<std::string> PosixFileSystem::RescueDirectories() {
  std::vector<std::string> directories = {GetCurrentDirectory()};
  for (const std::filesystem::path& place : otherRescuePlaces_) {
    std::string shown = Utf8ToCp437(place.string());
    if (std::find(directories.begin(), directories.end(), shown) == directories.end()) {
      directories.push_back(std::move(shown));
    }
  }
  return directories;
}

IoStatus PosixFileSystem::SaveRescueFile(const std::string& directory, const std::string& name,
                                         std::string_view bytes) {
  if (!IsPlainFileName(name)) return NotAFileName(name);
  // The working directory is reached as the program's own, also once it has been renamed or
  // where its path cannot be told.
  const std::filesystem::path where =
      directory == GetCurrentDirectory()
          ? PathOf(SystemName(name))
          : std::filesystem::path(SystemName(directory)) / SystemName(name);
  return WriteNewPrivateFile(where, bytes);
}

}  // namespace krt
