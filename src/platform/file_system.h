// Files as the dialogs need them: the current directory, the listing of address files, reading
// a whole file and saving one safely. Names are plain names in the current directory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace krt {

// The outcome of a file or device operation: code 0 is success. `detail` says what failed, in
// words a user can act on.
struct IoStatus {
  int code = 0;
  std::string detail;
  bool Ok() const { return code == 0; }
};

// The code with which a drive that is not ready fails.
constexpr int kDriveNotReady = 152;

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual std::string GetCurrentDirectory() = 0;
  // Names of the ordinary files that match "*.KRT", in the order the directory gives them.
  virtual std::vector<std::string> FindAddressFiles() = 0;
  virtual IoStatus ReadWholeFile(const std::string& name, std::string& bytes) = 0;
  virtual bool Exists(const std::string& name) = 0;
  // Replaces the file's contents so that a failure leaves the old file as it was.
  virtual IoStatus SaveFile(const std::string& name, std::string_view bytes) = 0;
};

}  // namespace krt
