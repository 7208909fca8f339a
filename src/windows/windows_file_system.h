// Address files in a directory of a Windows file system (the process's current directory by
// default). Names reach Windows as UTF-16, so "MÜLLER.KRT" is a file Explorer shows as such;
// Windows finds a name in any case. Saving writes a temporary file and flushes it first, then
// puts it in place: a new name by a rename that never replaces, an existing file by
// ReplaceFileW, which keeps the old one as NAME.BAK along with its attributes and rights.
#pragma once

#include <string>

#include "devices/file_system.h"

namespace krt {

class WindowsFileSystem : public FileSystem {
 public:
  // Works in the process's current directory.
  WindowsFileSystem() = default;
  // Works in `directory` (UTF-16, without a trailing backslash).
  explicit WindowsFileSystem(std::wstring directory);

  std::string GetCurrentDirectory() override;
  std::vector<std::string> FindAddressFiles() override;
  IoStatus ReadFile(const std::string& name,
                    const std::function<bool(std::string_view chunk)>& consume,
                    std::size_t nulRunNeeded) override;
  bool Exists(const std::string& name) override;
  IoStatus SaveFile(const std::string& name, std::string_view bytes) override;
  IoStatus SaveNewFile(const std::string& name, std::string_view bytes) override;

 private:
  std::wstring PathOf(const std::wstring& name) const;
  // Writes the bytes to a new temporary file beside `name` and flushes them to the disk; its
  // name in `temporary`.
  IoStatus WriteTemporary(std::string_view bytes, std::wstring& temporary);
  IoStatus PlaceNew(const std::string& name, const std::wstring& temporary);
  IoStatus PlaceOverOld(const std::string& name, const std::wstring& temporary);

  std::wstring directory_;  // empty: the process's current directory
};

}  // namespace krt
