// Address files in a directory of the POSIX file system (the current one by default).
#pragma once

#include <filesystem>

#include "platform/file_system.h"

namespace krt {

class PosixFileSystem : public FileSystem {
 public:
  explicit PosixFileSystem(std::filesystem::path directory = std::filesystem::current_path());

  std::string GetCurrentDirectory() override;
  std::vector<std::string> FindAddressFiles() override;
  IoStatus ReadWholeFile(const std::string& name, std::string& bytes) override;
  bool Exists(const std::string& name) override;
  IoStatus SaveFile(const std::string& name, std::string_view bytes) override;

 private:
  std::filesystem::path directory_;
};

}  // namespace krt
