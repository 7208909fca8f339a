// Address files in a directory of a Windows file system (the process's current directory by
// default). Names reach Windows as UTF-16, so "MÜLLER.KRT" is a file Explorer shows as such;
// Windows finds a name in any case. Saves are safe (windows_file_io.h) and keep a replaced file
// as NAME.BAK.
#pragma once

#include <string>
#include <vector>

#include "devices/file_system.h"
#include "windows/unique_handle.h"

namespace krt {

class WindowsFileSystem : public FileSystem {
 public:
  // Works in the process's current directory; a rescue may go to %USERPROFILE%, then to the
  // directory for temporary files.
  WindowsFileSystem();
  // Works in `directory` (UTF-16, without a trailing backslash); a rescue may go to the
  // `otherRescuePlaces`, in their order.
  explicit WindowsFileSystem(std::wstring directory,
                             std::vector<std::wstring> otherRescuePlaces = {});

  std::string GetCurrentDirectory() override;
  std::vector<std::string> FindAddressFiles() override;
  IoStatus ReadFile(const std::string& name,
                    const std::function<bool(std::string_view chunk)>& consume,
                    std::size_t nulRunNeeded) override;
  bool Exists(const std::string& name) override;
  IoStatus SaveFile(const std::string& name, std::string_view bytes) override;
  IoStatus SaveNewFile(const std::string& name, std::string_view bytes) override;
  FileStamp StampOf(const std::string& name) override;
  std::vector<std::string> RescueDirectories() override;
  IoStatus SaveRescueFile(const std::string& directory, const std::string& name,
                          std::string_view bytes) override;

 private:
  std::wstring PathOf(const std::wstring& name) const;
  // Opens the name for reading as ReadFile does; the path it opened in `path`.
  IoStatus OpenToRead(const std::string& name, UniqueHandle& file, std::wstring& path);

  std::wstring directory_;  // empty: the process's current directory
  std::vector<std::wstring> otherRescuePlaces_;
};

}  // namespace krt
