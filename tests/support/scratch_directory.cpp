/*
 * Makes, fills, reads and removes a test's scratch directory, with files written and read as raw
 * bytes.
 */
#include "support/scratch_directory.h"

#include <stdlib.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

namespace krt::testing {

namespace fs = std::filesystem;

#ifdef _WIN32
// Windows has no mkdtemp: a random name, made only if it is free.
ScratchDirectory::ScratchDirectory(std::string_view what) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string suffix = std::to_string(random() % 1000000);
    path_ = fs::temp_directory_path() / ("krt-" + std::string(what) + "-" + suffix);
    // create_directory returns false for a name that is already there, so another name is tried;
    // after 100 failed tries it throws.
    if (fs::create_directory(path_)) return;
  }
  throw std::runtime_error("no scratch directory under " + fs::temp_directory_path().string());
}
#else
ScratchDirectory::ScratchDirectory(std::string_view what) {
  std::string pattern =
      (fs::temp_directory_path() / ("krt-" + std::string(what) + "-XXXXXX")).string();
  // mkdtemp replaces the XXXXXX in the buffer itself, so path_ is taken from the pattern
  // afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
  }
  path_ = pattern;
}
#endif

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // Owner permissions are given back first, so that a directory whose write permission a test took
  // away can still be removed; errors are ignored so the destructor never throws.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

void ScratchDirectory::Put(const std::string& name, std::string_view bytes) const {
  std::ofstream(path_ / name, std::ios::binary) << bytes;
}

std::string ScratchDirectory::Content(const std::string& name) const {
  return FileBytes(path_ / name);
}

std::string FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A missing file leaves the stream failed, which gives an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace krt::testing
