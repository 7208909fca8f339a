// Files as the dialogs need them: the current directory, the listing of address files, reading
// a whole file and saving one safely. Names are code page 437 texts naming a file in the
// current directory, never paths.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace krt {

// Where a file operation failed; the dialogs tell a refused name or a failed open from a failure
// while reading or saving.
enum class IoStep { kNone, kName, kOpen, kRead, kCreate, kWrite, kFlush, kBackup, kReplace };

// The outcome of a file or device operation: code 0 is success. `detail` says what failed, in
// words a user can act on.
struct IoStatus {
  int code = 0;
  std::string detail;
  IoStep step = IoStep::kNone;
  bool Ok() const { return code == 0; }
};

// Failure codes, in the numbering the old DOS programs reported.
constexpr int kFileNotFound = 2;
constexpr int kInvalidName = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kWriteFault = 29;
constexpr int kReadFailed = 100;
constexpr int kDiskFull = 101;
constexpr int kWriteProtected = 150;
// The code with which a drive that is not ready fails; a medium that reports an I/O error
// counts as not ready too.
constexpr int kDriveNotReady = 152;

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

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The current directory as a code page 437 text, whole; the dialogs cut it for the screen.
  virtual std::string GetCurrentDirectory() = 0;
  // Names of the ordinary, not hidden files whose names end in ".KRT" in any case, in the order
  // the directory gives them.
  virtual std::vector<std::string> FindAddressFiles() = 0;
  // Reads the whole file. The name is opened as it is, else as the one file whose name differs
  // from it only in case. A failure says whether the name or the open (kName, kOpen) or the
  // reading (kRead) failed; `bytes` is then unchanged.
  virtual IoStatus ReadWholeFile(const std::string& name, std::string& bytes) = 0;
  // True when an entry of exactly this name exists.
  virtual bool Exists(const std::string& name) = 0;
  // Replaces the file's contents so that a failure leaves the old file as it was; a replaced
  // file is kept under BackupName(name), one generation.
  virtual IoStatus SaveFile(const std::string& name, std::string_view bytes) = 0;
};

}  // namespace krt
