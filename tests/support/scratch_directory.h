// A directory of real files for one test: made fresh under the system's temporary directory and
// removed with all it holds when the test is done, also after a failed check, and also when the
// test took away its write permission.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace krt::testing {

class ScratchDirectory {
 public:
  // The directory's name is krt-<what>-XXXXXX.
  explicit ScratchDirectory(std::string_view what);
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // Writes a file of these bytes; `name` may lead through a folder that is there.
  void Put(const std::string& name, std::string_view bytes) const;
  // The bytes of a file; empty when there is none.
  std::string Content(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// The bytes of a file; empty when there is none.
std::string FileBytes(const std::filesystem::path& file);

}  // namespace krt::testing
