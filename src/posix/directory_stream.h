// An open directory, read entry by entry, closed when its owner goes.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <string>

namespace krt {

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

  // True when the entry is a regular file; a symlink counts as what it leads to when
  // `followLinks`, else never. The entry's type is asked of the file system only where the
  // directory does not give it.
  bool IsRegularFile(const dirent& entry, bool followLinks) const {
    if (entry.d_type == DT_REG) return true;
    if (entry.d_type != DT_UNKNOWN && !(followLinks && entry.d_type == DT_LNK)) return false;
    const int flags = followLinks ? 0 : AT_SYMLINK_NOFOLLOW;
    struct stat status {};
    return ::fstatat(Descriptor(), entry.d_name, &status, flags) == 0 && S_ISREG(status.st_mode);
  }

 private:
  DIR* stream_;
};

}  // namespace krt
