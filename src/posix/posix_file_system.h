// Address files in a directory of the POSIX file system (the process's current directory by
// default). Names reach the file system as UTF-8, so "MÜLLER.KRT" is a file a shell shows as
// such. Reading goes in chunks of bounded size; saving keeps the old file, its links and its
// owner (safe_save.h).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <vector>

#include "devices/file_system.h"
#include "posix/unique_fd.h"

namespace krt {

// Equal names when the letters a-z and the code page 437 letters with a case pair (ä/Ä, ö/Ö,
// ü/Ü, é/É, ...) are taken as their capitals.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// How many NUL bytes the open file stores as nothing from `position` on (a hole of a sparse
// file); 0 where data is, and where the file system cannot tell holes from data (a pipe).
off_t HoleLengthAt(int fd, off_t position);

class PosixFileSystem : public FileSystem {
 public:
  // Works in the process's current directory; a rescue may go to $HOME, then to $TMPDIR (or
  // /tmp where it is not set).
  PosixFileSystem();
  // Works in `directory`; a rescue may go to the `otherRescuePlaces`, in their order.
  explicit PosixFileSystem(std::filesystem::path directory,
                           std::vector<std::filesystem::path> otherRescuePlaces = {});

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
  std::filesystem::path PathOf(std::string_view systemName) const;
  std::string DirectoryPath() const;
  // The file system's name of the one regular file whose name matches `name` but for case.
  IoStatus FindByCaseInsensitiveName(const std::string& name, std::string& systemName);
  // Opens the name for reading as ReadFile does.
  IoStatus OpenToRead(const std::string& name, UniqueFd& file, std::string& systemName);

  std::filesystem::path directory_;  // empty: the process's current directory
  std::vector<std::filesystem::path> otherRescuePlaces_;
};

}  // namespace krt
