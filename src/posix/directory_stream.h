// An open directory, read entry by entry, closed when its owner goes.
#pragma once

#include <dirent.h>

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

 private:
  DIR* stream_;
};

}  // namespace krt
