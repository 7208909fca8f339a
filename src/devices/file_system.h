// Files as the dialogs need them: the current directory, the listing of address files, reading
// a file in chunks and saving one safely. Names are code page 437 texts naming a file in the
// current directory, never paths.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace krt {

// Where a file operation failed; the dialogs tell a refused name or a failed open from a failure
// while reading or saving. kNameTaken: a save of a new name found that a file of that name
// appeared meanwhile (another program saved it first); nothing was replaced, and asking the
// user whether to replace it is the way on.
enum class IoStep {
  kNone,
  kName,
  kOpen,
  kRead,
  kCreate,
  kWrite,
  kFlush,
  kBackup,
  kReplace,
  kNameTaken,
  // A write in place failed and the old bytes could not be put back either: the file at the
  // name is damaged, and the old one is whole in the backup.
  kDamaged
};

// The outcome of a file or device operation: code 0 is success. `detail` says what failed, in
// words a user can act on.
struct IoStatus {
  int code = 0;
  std::string detail;
  IoStep step = IoStep::kNone;
  bool Ok() const { return code == 0; }
};

// How a save treats a file at its name. kReplace: it is replaced (and kept as a backup).
// kCreateOnly: the name must be free; an entry there, also one that appears while saving, fails
// the save with kFileExists at the step kNameTaken.
enum class SaveMode { kReplace, kCreateOnly };

// Failure codes. The numbers are fixed: a message shows the number of a failure that
// failure_reasons.h has no words for.
constexpr int kFileNotFound = 2;
constexpr int kInvalidName = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kWriteFault = 29;
// A file of the name exists already (with IoStep::kNameTaken).
constexpr int kFileExists = 80;
// A symlink that another user put in a shared directory (sticky and writable by all), which a
// save does not follow, as the kernel's rule for such links has it.
constexpr int kForeignLink = 81;
// A chain of symlinks that does not end (a loop).
constexpr int kLinkLoop = 82;
constexpr int kReadFailed = 100;
constexpr int kDiskFull = 101;
constexpr int kWriteProtected = 150;
// The code with which a drive that is not ready fails; a medium that reports an I/O error
// counts as not ready too.
constexpr int kDriveNotReady = 152;

// For FileSystem::ReadFile: every NUL byte of the file is handed over.
constexpr std::size_t kEveryByte = std::numeric_limits<std::size_t>::max();

// True when the name can only mean a file in the current directory: not empty, no '/', no NUL,
// and not "." or "..".
inline bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// The name under which a replaced file is kept: its extension changed to ".BAK" ("MEIER.KRT"
// gives "MEIER.BAK"); a name without an extension gets ".BAK" appended.
inline std::string BackupName(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  const std::string_view base =
      (dot == std::string_view::npos || dot == 0) ? name : name.substr(0, dot);
  return std::string(base) + ".BAK";
}

// What a file was when the program last read or wrote it, to tell whether another program
// (another copy of this one, an editor) changed it since: its identity, size, time of change
// and a hash of its bytes. A default stamp names no file.
struct FileStamp {
  // Code page 437: the name the program used.
  std::string name;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modifiedNanoseconds = 0;
  std::uint64_t hash = 0;
  bool operator==(const FileStamp&) const = default;
};

// The hash of a FileStamp: FNV-1a, 64 bits, enough to tell one version of a small file from
// another. Fed the file's bytes chunk by chunk from kStampHashStart on, so every file system
// gives a file the same hash.
constexpr std::uint64_t kStampHashStart = 14695981039346656037ULL;
constexpr std::uint64_t StampHashOn(std::uint64_t hash, std::string_view bytes) {
  constexpr std::uint64_t kFactor = 1099511628211ULL;
  for (const char byte : bytes) {
    hash = (hash ^ static_cast<std::uint8_t>(byte)) * kFactor;
  }
  return hash;
}

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The current directory as a code page 437 text, whole; the dialogs cut it for the screen.
  virtual std::string GetCurrentDirectory() = 0;
  // Names of the ordinary, not hidden files whose names end in ".KRT" in any case, in the order
  // the directory gives them.
  virtual std::vector<std::string> FindAddressFiles() = 0;
  // Reads the file from its start in chunks of bounded size, handing each to `consume`, which
  // returns false to stop reading. The name is opened as it is, else as the one file whose
  // name differs from it only in case. A failure says whether the name or the open (kName,
  // kOpen) or the reading (kRead) failed; a failure after some chunks were consumed has the
  // step kRead. A run of NUL bytes longer than `nulRunNeeded` may come cut to that length
  // where the file system can pass over the rest without reading it (a hole of a sparse
  // file), so a reader to whom such runs mean the same whatever their length reads a sparse
  // file of any size at once; kEveryByte for a reader that needs them whole.
  virtual IoStatus ReadFile(const std::string& name,
                            const std::function<bool(std::string_view chunk)>& consume,
                            std::size_t nulRunNeeded) = 0;
  // True when an entry of exactly this name exists.
  virtual bool Exists(const std::string& name) = 0;
  // Replaces the file's contents so that a failure leaves the old file as it was; a replaced
  // file is kept under BackupName(name), one generation. Where the name is free as the save
  // begins, a file that appears there meanwhile is not replaced: that fails with kFileExists
  // and the step kNameTaken.
  virtual IoStatus SaveFile(const std::string& name, std::string_view bytes) = 0;
  // Saves under a name the caller found free (Exists was false), for the first save of a new
  // name: a file of that name that is there now, or that appears while saving (another
  // program saving the same name at the same moment), is never replaced. That fails with
  // kFileExists and the step kNameTaken, and nothing is written; the caller can ask the user
  // and then replace it with SaveFile.
  virtual IoStatus SaveNewFile(const std::string& name, std::string_view bytes) = 0;

  // The file that `name` opens for reading, as it is now; a default stamp where it cannot be
  // read.
  virtual FileStamp StampOf(const std::string& name) = 0;

  // The directories where addresses that would be lost can go, in the order to try them, as
  // code page 437 texts: first the working directory as GetCurrentDirectory gives it, then
  // places that are the user's own even when the working directory cannot take a file.
  virtual std::vector<std::string> RescueDirectories() = 0;
  // Writes a new file in `directory` (one of RescueDirectories) that only the user may read:
  // an entry of that name, also a link, is never followed or replaced (kFileExists, kNameTaken),
  // and a file that cannot be written whole is removed again.
  virtual IoStatus SaveRescueFile(const std::string& directory, const std::string& name,
                                  std::string_view bytes) = 0;
};

}  // namespace krt
