// A save never damages the file that was there, and keeps what the user set up around it.
//
// - The new bytes go to a temporary file beside the file, are flushed to disk and take the
//   file's place in one rename; the replaced file itself becomes NAME.BAK. It is renamed, never
//   read, so a file of any size is kept at once.
// - A symlink stays a symlink: its target is saved, beside the target, and its old bytes
//   become NAME.BAK beside the target. Another user's link in a shared directory is refused.
// - On a file system without owners, modes, hard links or an exchange of two names (FAT), the
//   old file is renamed to NAME.BAK and the new one to NAME, the first undone if the second
//   fails.
// - A file with other hard links, or whose owner or group the new file cannot get, keeps its
//   inode: once a copy of it is safely on disk as NAME.BAK, it is emptied and written anew.
// - A new file never replaces a file that appeared meanwhile under its name.
// - Temporary files are named ".krt-<pid>-XXXXXX.tmp"; those of processes that no longer exist
//   (a save killed with SIGKILL) are removed by the next save in their directory.
#include "posix/safe_save.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <fstream>
#include <string>
#include <vector>

#include "posix/directory_stream.h"
#include "posix/io_failure.h"
#include "posix/unique_fd.h"

namespace krt {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTemporaryPrefix = ".krt-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::size_t kRandomLetters = 6;  // the XXXXXX of mkostemps
// Copies go in chunks of this size, whatever the size of the file.
constexpr std::size_t kCopyChunk = 1 << 16;
// Symlinks followed before a chain counts as a loop, as the kernel does.
constexpr int kMaxLinks = 40;

// A file that is removed again unless it was kept: the temporaries of a save that failed.
class TemporaryFile {
 public:
  TemporaryFile() = default;
  ~TemporaryFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  void Track(fs::path path) { path_ = std::move(path); }
  const fs::path& Path() const { return path_; }
  void Keep() { path_.clear(); }

 private:
  fs::path path_;
};

fs::path DirectoryOf(const fs::path& path) {
  return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

std::string NameOf(const fs::path& path) {
  return path.filename().string();
}

bool IsRenameFlagRefused(int error) {
  return error == EINVAL || error == ENOSYS || error == ENOTSUP;
}

// A new, empty temporary file in `directory`, open for writing; mkostemps makes the name.
UniqueFd CreateTemporary(const fs::path& directory, TemporaryFile& temporary) {
  std::string pattern =
      (directory / (std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-" +
                    std::string(kRandomLetters, 'X') + std::string(kTemporarySuffix)))
          .string();
  UniqueFd file(::mkostemps(pattern.data(), static_cast<int>(kTemporarySuffix.size()), O_CLOEXEC));
  if (file.Valid()) temporary.Track(pattern);
  return file;
}

// The process's umask, read without changing it (a change, even a brief one, could be seen by
// another thread); Linux shows it in /proc/self/status.
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (!line.starts_with("Umask:")) continue;
    const std::size_t digits = line.find_first_of("01234567");
    unsigned mask = 0;
    if (digits != std::string::npos &&
        std::from_chars(line.data() + digits, line.data() + line.size(), mask, 8).ec ==
            std::errc()) {
      return static_cast<mode_t>(mask);
    }
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

enum class Ownership {
  kTaken,
  // The file system keeps no modes (FAT): every file has the mode the mount gives, so there is
  // nothing to take over.
  kNoModes,
  // Only a write in place keeps the owner or group.
  kRefused
};

// True when a mode change of a file we own was refused because the file system keeps no modes.
bool ModesNotKept(int error) {
  return error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP || error == EPERM;
}

// Gives the new file the replaced file's owner and group, then its mode (a change of owner
// clears the set-id bits). Refused where that is not allowed: only root may give a file away,
// and a user may give it only a group they belong to.
Ownership TakeOverOwnerAndMode(int fd, const struct stat& old) {
  struct stat mine {};
  if (::fstat(fd, &mine) != 0) return Ownership::kRefused;
  if ((mine.st_uid != old.st_uid || mine.st_gid != old.st_gid) &&
      ::fchown(fd, old.st_uid, old.st_gid) != 0) {
    return Ownership::kRefused;
  }
  if (::fchmod(fd, old.st_mode & 07777) == 0) return Ownership::kTaken;
  return ModesNotKept(errno) ? Ownership::kNoModes : Ownership::kRefused;
}

// Writes all of `bytes` at `offset`; 0 or an errno.
int WriteAllAt(int fd, std::string_view bytes, off_t offset) {
  while (!bytes.empty()) {
    const ssize_t count = ::pwrite(fd, bytes.data(), bytes.size(), offset);
    if (count < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
    offset += count;
  }
  return 0;
}

// Copies the bytes [from, to) at the same offsets, a chunk at a time; 0 or an errno. A source
// that ends early ends the copy.
int CopyRange(int source, int copy, off_t from, off_t to, std::vector<char>& buffer) {
  while (from < to) {
    const auto wanted = static_cast<std::size_t>(std::min<off_t>(to - from, buffer.size()));
    const ssize_t got = ::pread(source, buffer.data(), wanted, from);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) return 0;
    if (const int error = WriteAllAt(copy, {buffer.data(), static_cast<std::size_t>(got)}, from)) {
      return error;
    }
    from += got;
  }
  return 0;
}

// Copies the first `size` bytes in chunks of bounded size. The holes of a sparse file are
// skipped and stay holes in the copy, so a large sparse file is copied at once.
int CopyContents(int source, int copy, off_t size) {
  std::vector<char> buffer(kCopyChunk);
  off_t at = 0;
  while (at < size) {
    off_t dataStart = ::lseek(source, at, SEEK_DATA);
    off_t dataEnd = size;
    if (dataStart < 0) {
      if (errno == ENXIO) break;  // nothing but a hole is left
      if (errno != EINVAL) return errno;
      dataStart = at;  // the file system does not tell holes: copy everything
    } else {
      const off_t hole = ::lseek(source, dataStart, SEEK_HOLE);
      if (hole < 0) return errno;
      dataEnd = std::min(hole, size);
    }
    if (const int error = CopyRange(source, copy, dataStart, dataEnd, buffer)) return error;
    at = std::max(dataEnd, at + 1);
  }
  // Only a hole at the end is missing from the copy; some file systems (FAT through FUSE)
  // refuse every ftruncate that would make a file longer.
  struct stat copied {};
  if (::fstat(copy, &copied) != 0) return errno;
  if (copied.st_size == size) return 0;
  return ::ftruncate(copy, size) == 0 ? 0 : errno;
}

void SyncDirectory(const fs::path& directory) {
  // The file is in place whatever this gives, so a file system that cannot flush a directory
  // does not turn the save into a failure.
  UniqueFd handle(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (handle.Valid()) (void)::fsync(handle.Get());
}

// Writes the bytes from the start of the new, empty file.
IoStatus WriteAndFlush(UniqueFd file, std::string_view bytes) {
  if (const int error = WriteAllAt(file.Get(), bytes, 0)) {
    return Failure(error, kWriteFault, IoStep::kWrite, "cannot write the new file");
  }
  if (::fsync(file.Get()) != 0) {
    return Failure(errno, kWriteFault, IoStep::kFlush, "cannot flush the new file to disk");
  }
  if (const int error = file.Close()) {
    return Failure(error, kWriteFault, IoStep::kFlush, "cannot close the new file");
  }
  return {};
}

IoStatus CreateFailure(int error, const fs::path& directory) {
  return Failure(error, kWriteFault, IoStep::kCreate,
                 "cannot create a temporary file in " + directory.string());
}

// Copies the file to `backup`: into a temporary beside it, in bounded chunks, with the file's
// mode (and its owner where that may be given), flushed, then renamed over the old backup.
IoStatus CopyToBackup(const fs::path& file, const fs::path& backup) {
  const auto failed = [&](int error, const std::string& what) {
    return Failure(error, kWriteFault, IoStep::kBackup, what);
  };
  UniqueFd source(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  struct stat status {};
  if (!source.Valid() || ::fstat(source.Get(), &status) != 0) {
    return failed(errno, "cannot read the old file");
  }
  TemporaryFile temporary;
  UniqueFd copy = CreateTemporary(DirectoryOf(backup), temporary);
  if (!copy.Valid()) return failed(errno, "cannot make " + NameOf(backup));
  if (TakeOverOwnerAndMode(copy.Get(), status) == Ownership::kRefused) {
    (void)::fchmod(copy.Get(), status.st_mode & 07777);
  }
  if (const int error = CopyContents(source.Get(), copy.Get(), status.st_size)) {
    return failed(error, "cannot copy the old file to " + NameOf(backup));
  }
  if (::fsync(copy.Get()) != 0) return failed(errno, "cannot flush " + NameOf(backup));
  if (const int error = copy.Close()) return failed(error, "cannot close " + NameOf(backup));
  if (::rename(temporary.Path().c_str(), backup.c_str()) != 0) {
    return failed(errno, "cannot keep the old file as " + NameOf(backup));
  }
  temporary.Keep();
  SyncDirectory(DirectoryOf(backup));
  return {};
}

// Renames; where the two lie on different file systems, copies and removes the original.
IoStatus MoveToBackup(const fs::path& from, const fs::path& backup) {
  if (::rename(from.c_str(), backup.c_str()) == 0) return {};
  if (errno != EXDEV) {
    return Failure(errno, kWriteFault, IoStep::kBackup,
                   "cannot keep the old file as " + NameOf(backup));
  }
  const IoStatus copied = CopyToBackup(from, backup);
  if (copied.Ok()) ::unlink(from.c_str());
  return copied;
}

// Where the file system cannot exchange two names in one step (FAT, some network file
// systems): the old file is renamed to `backup`, then the temporary to the file's name. If
// that second rename fails, the old file is renamed back. The old backup is replaced by the
// first rename; the name is empty only between the two renames.
IoStatus RenameOldThenNew(TemporaryFile& temporary, const fs::path& file, const fs::path& backup) {
  if (::rename(file.c_str(), backup.c_str()) != 0) {
    return Failure(errno, kWriteFault, IoStep::kBackup,
                   "cannot keep the old file as " + NameOf(backup));
  }
  if (::rename(temporary.Path().c_str(), file.c_str()) != 0) {
    IoStatus failed =
        Failure(errno, kWriteFault, IoStep::kReplace, "cannot put the new file in place");
    if (::rename(backup.c_str(), file.c_str()) != 0) {
      failed.detail += "; the old file is in " + NameOf(backup);
      failed.step = IoStep::kDamaged;
    }
    return failed;
  }
  temporary.Keep();
  SyncDirectory(DirectoryOf(file));
  return {};
}

// Puts the flushed temporary at the file's name and the old file at `backup`, so that at every
// instant the name holds either the old or the new file, and a failure leaves the old file and
// the old backup as they were:
// 1. exchange the temporary and the file in one step (RENAME_EXCHANGE): the name now holds the
//    new file, and the temporary's name the old one;
// 2. rename the old file to `backup`, which replaces the old backup in one step. If that
//    fails, exchanging once more puts everything back.
// Where the file system cannot exchange, two renames do it (RenameOldThenNew).
IoStatus PutInPlaceKeepingBackup(TemporaryFile& temporary, const fs::path& file,
                                 const fs::path& backup) {
  const fs::path& swapped = temporary.Path();
  if (::renameat2(AT_FDCWD, swapped.c_str(), AT_FDCWD, file.c_str(), RENAME_EXCHANGE) == 0) {
    const IoStatus kept = MoveToBackup(swapped, backup);
    if (kept.Ok() ||
        ::renameat2(AT_FDCWD, swapped.c_str(), AT_FDCWD, file.c_str(), RENAME_EXCHANGE) != 0) {
      // Saved; or, should the exchange back fail, the old file at least stays where it is.
      temporary.Keep();
    }
    if (kept.Ok()) {
      SyncDirectory(DirectoryOf(file));
      SyncDirectory(DirectoryOf(backup));
    }
    return kept;
  }
  if (!IsRenameFlagRefused(errno)) {
    return Failure(errno, kWriteFault, IoStep::kReplace, "cannot put the new file in place");
  }
  return RenameOldThenNew(temporary, file, backup);
}

// Gives the flushed temporary the new name unless a file of that name appeared meanwhile: in
// one step where the file system can (RENAME_NOREPLACE), else by a hard link, which fails on an
// existing name too. Only where neither works is the name checked just before a plain rename.
// 0 or an errno, EEXIST for a name that is taken.
int LinkWithoutReplacing(TemporaryFile& temporary, const fs::path& file) {
  const char* from = temporary.Path().c_str();
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, file.c_str(), RENAME_NOREPLACE) == 0) {
    temporary.Keep();
    return 0;
  }
  if (!IsRenameFlagRefused(errno)) return errno;
  if (::link(from, file.c_str()) == 0) return 0;  // the temporary's own name goes with it
  if (errno != EPERM && errno != ENOTSUP) return errno;
  struct stat status {};
  if (::lstat(file.c_str(), &status) == 0) return EEXIST;
  if (::rename(from, file.c_str()) != 0) return errno;
  temporary.Keep();
  return 0;
}

IoStatus NameTaken(const fs::path& file) {
  return IoStatus{kFileExists, NameOf(file) + " exists already; nothing was replaced",
                  IoStep::kNameTaken};
}

IoStatus PlaceUnderNewName(TemporaryFile& temporary, const fs::path& file) {
  const int error = LinkWithoutReplacing(temporary, file);
  if (error == 0) return {};
  if (error == EEXIST) return NameTaken(file);
  return Failure(error, kWriteFault, IoStep::kReplace, "cannot put the new file in place");
}

IoStatus SaveNewFile(const fs::path& file, std::string_view bytes) {
  TemporaryFile temporary;
  UniqueFd handle = CreateTemporary(DirectoryOf(file), temporary);
  if (!handle.Valid()) return CreateFailure(errno, DirectoryOf(file));
  // mkostemps makes the file for its owner only; a new file gets what the umask allows.
  (void)::fchmod(handle.Get(), 0666 & ~CurrentUmask());
  if (IoStatus written = WriteAndFlush(std::move(handle), bytes); !written.Ok()) {
    return written;
  }
  if (IoStatus placed = PlaceUnderNewName(temporary, file); !placed.Ok()) return placed;
  SyncDirectory(DirectoryOf(file));
  return {};
}

// Puts the old bytes back after a failed write in place; true when that worked.
bool RestoreFromBackup(int target, const fs::path& backup) {
  UniqueFd source(::open(backup.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  struct stat status {};
  return source.Valid() && ::fstat(source.Get(), &status) == 0 && ::ftruncate(target, 0) == 0 &&
         CopyContents(source.Get(), target, status.st_size) == 0 && ::fsync(target) == 0;
}

// For a file with other hard links, or whose owner or group the new file cannot get: a copy
// of the old file goes to `backup` and is flushed; then the file itself is emptied, written
// and flushed, so every name, the owner and the group stay. The price: a crash in the middle
// of that write leaves a damaged file at the name, with the old one intact in `backup`. A
// write that fails (a full disk) puts the old bytes back from `backup` where it can.
IoStatus RewriteInPlace(const fs::path& file, const struct stat& old, const fs::path& backup,
                        std::string_view bytes) {
  if (IoStatus kept = CopyToBackup(file, backup); !kept.Ok()) return kept;
  UniqueFd target(::open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
  struct stat now {};
  if (!target.Valid() || ::fstat(target.Get(), &now) != 0) {
    return Failure(errno, kAccessDenied, IoStep::kOpen, "cannot open " + NameOf(file));
  }
  if (now.st_dev != old.st_dev || now.st_ino != old.st_ino) {
    return IoStatus{kAccessDenied, NameOf(file) + " was replaced while saving", IoStep::kOpen};
  }
  IoStatus written;
  if (::ftruncate(target.Get(), 0) != 0) {
    written = Failure(errno, kWriteFault, IoStep::kWrite, "cannot empty " + NameOf(file));
  } else if (const int error = WriteAllAt(target.Get(), bytes, 0)) {
    written = Failure(error, kWriteFault, IoStep::kWrite, "cannot write " + NameOf(file));
  } else if (::fsync(target.Get()) != 0) {
    written = Failure(errno, kWriteFault, IoStep::kFlush, "cannot flush " + NameOf(file));
  }
  if (!written.Ok()) {
    if (RestoreFromBackup(target.Get(), backup)) {
      written.detail += "; the old file was put back from " + NameOf(backup);
    } else {
      written.detail += "; " + NameOf(file) + " is damaged, the old file is in " + NameOf(backup);
      written.step = IoStep::kDamaged;
    }
  }
  return written;
}

IoStatus ReplaceFile(const fs::path& file, const struct stat& old, const fs::path& backup,
                     std::string_view bytes) {
  if (old.st_nlink > 1) return RewriteInPlace(file, old, backup, bytes);
  TemporaryFile temporary;
  UniqueFd handle = CreateTemporary(DirectoryOf(file), temporary);
  if (!handle.Valid()) return CreateFailure(errno, DirectoryOf(file));
  if (TakeOverOwnerAndMode(handle.Get(), old) == Ownership::kRefused) {
    handle.Reset();
    return RewriteInPlace(file, old, backup, bytes);
  }
  if (IoStatus written = WriteAndFlush(std::move(handle), bytes); !written.Ok()) {
    return written;
  }
  return PutInPlaceKeepingBackup(temporary, file, backup);
}

// In a directory that is sticky and writable by all (/tmp, a shared folder), anyone may make a
// link under a name we use, pointing at a file of ours. Such a link is followed only when it
// is ours or the directory owner's, the rule the kernel keeps for opening through links
// (protected_symlinks); a save that resolves links itself must keep it too, whether or not
// the kernel is told to.
bool MayFollowLink(const fs::path& link, const struct stat& linkStatus) {
  if (linkStatus.st_uid == ::geteuid()) return true;
  struct stat directory {};
  if (::stat(DirectoryOf(link).c_str(), &directory) != 0) return false;
  const bool shared = (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & S_IWOTH) != 0;
  return !shared || linkStatus.st_uid == directory.st_uid;
}

// Where the bytes of a save go: the path itself, or the end of the chain of symlinks it
// starts, which need not exist. 0 or an errno (EPERM for a link not to follow); `end` gets
// the status of the entry found there, nothing where there is none.
int FollowLinks(fs::path& path, std::optional<struct stat>& end) {
  end.reset();
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(status.st_mode)) {
      end = status;
      return 0;
    }
    if (!MayFollowLink(path, status)) return EPERM;
    std::string target(std::max<std::size_t>(static_cast<std::size_t>(status.st_size), 64) + 1,
                       '\0');
    ssize_t length = 0;
    while ((length = ::readlink(path.c_str(), target.data(), target.size())) ==
           static_cast<ssize_t>(target.size())) {
      target.resize(target.size() * 2);
    }
    if (length < 0) return errno;
    target.resize(static_cast<std::size_t>(length));
    const fs::path next(target);
    path = next.is_absolute() ? next : DirectoryOf(path) / next;
  }
  return ELOOP;
}

// True when both paths name the same entry of the same directory.
bool SameEntry(const fs::path& a, const fs::path& b) {
  if (a.filename() != b.filename()) return false;
  std::error_code error;
  return fs::weakly_canonical(fs::absolute(DirectoryOf(a)), error) ==
         fs::weakly_canonical(fs::absolute(DirectoryOf(b)), error);
}

bool IsAsciiLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

std::optional<pid_t> TemporaryFileOwner(std::string_view name) {
  if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) return {};
  name.remove_prefix(kTemporaryPrefix.size());
  name.remove_suffix(kTemporarySuffix.size());
  // <pid>-XXXXXX
  if (name.size() < kRandomLetters + 2 || name[name.size() - kRandomLetters - 1] != '-') return {};
  const std::string_view letters = name.substr(name.size() - kRandomLetters);
  const std::string_view digits = name.substr(0, name.size() - kRandomLetters - 1);
  if (!std::all_of(letters.begin(), letters.end(), IsAsciiLetterOrDigit)) return {};
  if (digits.empty() || digits.front() == '0') return {};
  long pid = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  if (error != std::errc() || end != digits.data() + digits.size() || pid > INT_MAX) return {};
  return static_cast<pid_t>(pid);
}

void RemoveStaleTemporaries(const fs::path& directory) {
  DirectoryStream entries(directory.string());
  if (!entries.IsOpen()) return;
  while (const dirent* entry = entries.Next()) {
    const std::optional<pid_t> owner = TemporaryFileOwner(entry->d_name);
    if (!owner || !entries.IsRegularFile(*entry, /*followLinks=*/false)) continue;
    // EPERM: the process exists, it belongs to another user.
    if (::kill(*owner, 0) != 0 && errno == ESRCH) {
      ::unlinkat(entries.Descriptor(), entry->d_name, 0);
    }
  }
}

IoStatus SaveSafely(const fs::path& path, const fs::path& backup, std::string_view bytes,
                    SaveMode mode) {
  const std::string name = NameOf(path);
  if (mode == SaveMode::kCreateOnly) {
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) == 0) return NameTaken(path);
    if (errno != ENOENT) {
      return Failure(errno, kWriteFault, IoStep::kOpen, "cannot examine " + name);
    }
    RemoveStaleTemporaries(DirectoryOf(path));
    return SaveNewFile(path, bytes);
  }
  fs::path file = path;
  std::optional<struct stat> old;
  if (const int error = FollowLinks(file, old)) {
    if (error == EPERM) {
      return IoStatus{kForeignLink,
                      name +
                          " is a link of another user in a shared directory; nothing was "
                          "written",
                      IoStep::kOpen};
    }
    return Failure(error, kWriteFault, IoStep::kOpen, "cannot follow the link " + name);
  }
  RemoveStaleTemporaries(DirectoryOf(path));
  if (DirectoryOf(file) != DirectoryOf(path)) RemoveStaleTemporaries(DirectoryOf(file));

  // A link's target keeps its backup beside it, under the name the user was told: the old
  // bytes stay in the target's directory, never in the link's, which others may share.
  const fs::path backupPath = file == path ? backup : DirectoryOf(file) / backup.filename();
  if (!old) return SaveNewFile(file, bytes);
  if (!S_ISREG(old->st_mode)) {
    return IoStatus{kAccessDenied, name + " is not a regular file", IoStep::kOpen};
  }
  // A rename would replace a file the user made read-only; writing it would fail, so the save
  // fails as that would.
  if (::access(file.c_str(), W_OK) != 0) {
    return Failure(errno, kAccessDenied, IoStep::kOpen, name + " may not be written");
  }
  if (SameEntry(file, backupPath)) {
    return IoStatus{kAccessDenied, name + " leads to its own backup " + NameOf(backupPath),
                    IoStep::kBackup};
  }
  return ReplaceFile(file, *old, backupPath, bytes);
}

}  // namespace krt
