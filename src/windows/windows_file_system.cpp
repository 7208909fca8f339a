/*
 * Implements the program's file system on Windows. Each code page 437 name is first checked by
 * IsWindowsFileName, then turned into UTF-16 and placed in the working directory by PathOf, before
 * any call reaches the API. Reading opens the file shared and passes ReadChunks' chunks to the
 * caller. StampOf reads through that same handle to hash the content, next to the volume, file
 * index, size and write time. Saves go through SaveSafely, with a backup name only in SaveFile.
 * Rescue files are written new by WriteNewFile, into the working directory or one of the other
 * places given at construction.
 */
#include "windows/windows_file_system.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "text/cp437.h"
#include "windows/unique_handle.h"
#include "windows/windows_file_io.h"
#include "windows/windows_names.h"

namespace krt {

namespace {

constexpr std::string_view kAddressExtension = ".KRT";

IoStatus NotAFileName(const std::string& name) {
  return IoStatus{kInvalidName, "kein gültiger Dateiname: " + WideToUtf8(Cp437ToWide(name)),
                  IoStep::kName};
}

// Compares the last four characters with ".KRT", folding only ASCII a to z to upper case. So
// "adr.krt" and "ADR.Krt" match, and a name shorter than four characters never does.
bool EndsInAddressExtension(std::string_view name) {
  if (name.size() < kAddressExtension.size()) return false;
  const std::string_view end = name.substr(name.size() - kAddressExtension.size());
  for (std::size_t i = 0; i < end.size(); ++i) {
    char c = end[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != kAddressExtension[i]) return false;
  }
  return true;
}

// Directories, hidden and system entries are left out, as is any name that begins with a dot. That
// also drops "." and ".." and a bare ".KRT".
bool IsListedFile(const WIN32_FIND_DATAW& found) {
  constexpr DWORD kNotListed =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  return (found.dwFileAttributes & kNotListed) == 0 && found.cFileName[0] != L'.';
}

// Owns the handle FindFirstFileW returns and calls FindClose when the scope ends, also on an early
// return. Copying is forbidden so that the handle is closed once.
class FindHandle {
 public:
  explicit FindHandle(HANDLE handle) : handle_(handle) {}
  ~FindHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
  }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

// Windows counts file times in 100 nanoseconds since 1601; a stamp in nanoseconds since 1970.
std::int64_t NanosecondsSince1970(FILETIME time) {
  // The number of 100-nanosecond ticks between the two epochs. A FILETIME of exactly this value
  // gives 0, one tick more gives 100, and a time before 1970 comes out negative.
  constexpr std::int64_t kTicksFrom1601To1970 = 116444736000000000LL;
  const std::int64_t ticks = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
  return (ticks - kTicksFrom1601To1970) * 100;
}

std::uint64_t HighLow(DWORD high, DWORD low) {
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

// A directory named by the system, without the trailing backslash GetTempPathW gives.
std::wstring WithoutTrailingBackslash(std::wstring path) {
  while (path.size() > 3 && path.back() == L'\\') path.pop_back();
  return path;
}

std::wstring EnvironmentValue(const wchar_t* variable) {
  // A call with no buffer returns the length including the terminating null, or 0 when the
  // variable is not set.
  const DWORD length = GetEnvironmentVariableW(variable, nullptr, 0);
  if (length == 0) return {};
  std::wstring value(length, L'\0');
  // The second call returns the length without the null, so resize drops the terminator. A
  // 12-character value gives 13, then 12.
  value.resize(GetEnvironmentVariableW(variable, value.data(), length));
  return value;
}

std::wstring TemporaryDirectory() {
  std::wstring path(MAX_PATH + 1, L'\0');
  // GetTempPathW returns the count it wrote, without the null, so resize trims the unused rest. On
  // failure it returns 0, and the empty result is then left out of the rescue places.
  path.resize(GetTempPathW(static_cast<DWORD>(path.size()), path.data()));
  return WithoutTrailingBackslash(std::move(path));
}

// The user's profile, then the directory for temporary files: places of the user's own that
// still take a file when the working directory is read-only, full or gone.
std::vector<std::wstring> RescuePlacesFromEnvironment() {
  // Empty values are skipped, so the list has zero, one or two places.
  std::vector<std::wstring> places;
  if (std::wstring profile = EnvironmentValue(L"USERPROFILE"); !profile.empty()) {
    places.push_back(WithoutTrailingBackslash(std::move(profile)));
  }
  if (std::wstring temporary = TemporaryDirectory(); !temporary.empty()) {
    places.push_back(std::move(temporary));
  }
  return places;
}

}  // namespace

// directory_ stays empty, so every path is relative to the process's current directory.
WindowsFileSystem::WindowsFileSystem() : otherRescuePlaces_(RescuePlacesFromEnvironment()) {}

WindowsFileSystem::WindowsFileSystem(std::wstring directory,
                                     std::vector<std::wstring> otherRescuePlaces)
    : directory_(std::move(directory)), otherRescuePlaces_(std::move(otherRescuePlaces)) {}

// With an empty directory_ the bare name stays relative, and Windows resolves it at each call.
// Otherwise "C:\DATA" and "A.KRT" give "C:\DATA\A.KRT".
std::wstring WindowsFileSystem::PathOf(const std::wstring& name) const {
  return directory_.empty() ? name : directory_ + L"\\" + name;
}

std::string WindowsFileSystem::GetCurrentDirectory() {
  if (!directory_.empty()) return Utf8ToCp437(WideToUtf8(directory_));
  // The first call returns the size the buffer needs, including the null. The second returns the
  // length without it, which resize keeps.
  const DWORD length = GetCurrentDirectoryW(0, nullptr);
  std::wstring path(length, L'\0');
  path.resize(GetCurrentDirectoryW(length, path.data()));
  return Utf8ToCp437(WideToUtf8(path));
}

std::vector<std::string> WindowsFileSystem::FindAddressFiles() {
  std::vector<std::string> names;
  // Every name, not "*.KRT": that pattern would also match the short 8.3 names Windows makes
  // for longer extensions (".KRTX").
  WIN32_FIND_DATAW found{};
  FindHandle search(FindFirstFileW(PathOf(L"*").c_str(), &found));
  // A directory that cannot be searched gives an empty list, not a failure.
  if (search.Get() == INVALID_HANDLE_VALUE) return names;
  do {
    if (!IsListedFile(found)) continue;
    // A name with a character that has no code page 437 byte gives nothing and is skipped.
    const auto name = WideToCp437(found.cFileName);
    if (name && EndsInAddressExtension(*name)) names.push_back(*name);
  } while (FindNextFileW(search.Get(), &found));
  return names;
}

IoStatus WindowsFileSystem::OpenToRead(const std::string& name, UniqueHandle& file,
                                       std::wstring& path) {
  // The name is checked before any path is built. A separator, a forbidden character or a device
  // name fails with kInvalidName without touching the disk.
  if (!IsWindowsFileName(name)) return NotAFileName(name);
  path = PathOf(Cp437ToWide(name));
  // Others may go on reading and writing the file while it is open here. A failure maps its error
  // through CodeForWindowsError, with kFileNotFound as the fallback.
  file = UniqueHandle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.Valid()) {
    return WindowsFailure(GetLastError(), kFileNotFound, IoStep::kOpen,
                          "cannot open " + WideToUtf8(path));
  }
  return {};
}

IoStatus WindowsFileSystem::ReadFile(const std::string& name,
                                     const std::function<bool(std::string_view chunk)>& consume,
                                     std::size_t) {
  UniqueHandle file;
  std::wstring path;
  if (IoStatus opened = OpenToRead(name, file, path); !opened.Ok()) return opened;
  // The path OpenToRead built names the file if a read fails.
  return ReadChunks(file.Get(), consume, WideToUtf8(path));
}

bool WindowsFileSystem::Exists(const std::string& name) {
  if (!IsWindowsFileName(name)) return false;
  // Any entry Windows gives attributes for counts, a directory as well as a file.
  return GetFileAttributesW(PathOf(Cp437ToWide(name)).c_str()) != INVALID_FILE_ATTRIBUTES;
}

IoStatus WindowsFileSystem::SaveNewFile(const std::string& name, std::string_view bytes) {
  if (!IsWindowsFileName(name)) return NotAFileName(name);
  // With no backup and kCreateOnly, SaveSafely never replaces, so a file that is already there
  // gives kFileExists.
  return SaveSafely(PathOf(Cp437ToWide(name)), {}, bytes, SaveMode::kCreateOnly);
}

IoStatus WindowsFileSystem::SaveFile(const std::string& name, std::string_view bytes) {
  if (!IsWindowsFileName(name)) return NotAFileName(name);
  // The backup's name comes from BackupName and lies in the same directory, and the mode is
  // kReplace by default.
  return SaveSafely(PathOf(Cp437ToWide(name)), PathOf(Cp437ToWide(BackupName(name))), bytes);
}

FileStamp WindowsFileSystem::StampOf(const std::string& name) {
  UniqueHandle file;
  std::wstring path;
  // A failure to open, query or read gives an empty stamp, not a status.
  if (!OpenToRead(name, file, path).Ok()) return {};
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(file.Get(), &information)) return {};
  // The file is known by its volume serial number and 64-bit file index. Its size and last write
  // time follow, and the hash starts from kStampHashStart.
  FileStamp stamp{name,
                  information.dwVolumeSerialNumber,
                  HighLow(information.nFileIndexHigh, information.nFileIndexLow),
                  HighLow(information.nFileSizeHigh, information.nFileSizeLow),
                  NanosecondsSince1970(information.ftLastWriteTime),
                  kStampHashStart};
  const IoStatus read = ReadChunks(
      file.Get(),
      [&stamp](std::string_view chunk) {
        // Each chunk is folded into the hash in the order it was read, and returning true reads to
        // the end.
        stamp.hash = StampHashOn(stamp.hash, chunk);
        return true;
      },
      WideToUtf8(path));
  if (!read.Ok()) return {};
  return stamp;
}

std::vector<std::string> WindowsFileSystem::RescueDirectories() {
  // The working directory comes first. The other places follow in order, with any whose code page
  // 437 text is already listed dropped.
  std::vector<std::string> directories = {GetCurrentDirectory()};
  for (const std::wstring& place : otherRescuePlaces_) {
    // A place whose path has a character without a code page 437 byte could not be named
    // again by its text; it is left out.
    std::optional<std::string> shown = WideToCp437(place);
    if (shown && std::find(directories.begin(), directories.end(), *shown) == directories.end()) {
      directories.push_back(std::move(*shown));
    }
  }
  return directories;
}

IoStatus WindowsFileSystem::SaveRescueFile(const std::string& directory, const std::string& name,
                                           std::string_view bytes) {
  if (!IsWindowsFileName(name)) return NotAFileName(name);
  // The working directory is reached as the program's own, also where its path has a
  // character that code page 437 cannot show.
  const std::wstring path = directory == GetCurrentDirectory()
                                ? PathOf(Cp437ToWide(name))
                                : Cp437ToWide(directory) + L"\\" + Cp437ToWide(name);
  // WriteNewFile never replaces an entry of that name, so a rescue cannot overwrite an existing
  // file.
  return WriteNewFile(path, bytes);
}

}  // namespace krt
