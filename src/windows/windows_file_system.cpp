#include "windows/windows_file_system.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "text/cp437.h"
#include "windows/unique_handle.h"
#include "windows/windows_names.h"

namespace krt {

namespace {

constexpr DWORD kReadChunk = 64 * 1024;
constexpr int kTemporaryAttempts = 100;
constexpr std::string_view kAddressExtension = ".KRT";

IoStatus Failure(DWORD error, int fallback, IoStep step, const std::string& what) {
  return IoStatus{CodeForWindowsError(error, fallback), what + ": " + WindowsErrorText(error),
                  step};
}

IoStatus NotAFileName(const std::string& name) {
  return IoStatus{kInvalidName, "kein gültiger Dateiname: " + WideToUtf8(Cp437ToWide(name)),
                  IoStep::kName};
}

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

bool IsListedFile(const WIN32_FIND_DATAW& found) {
  constexpr DWORD kNotListed =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  return (found.dwFileAttributes & kNotListed) == 0 && found.cFileName[0] != L'.';
}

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

IoStatus WriteAll(HANDLE file, std::string_view bytes, const std::string& what) {
  while (!bytes.empty()) {
    const DWORD portion = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), portion, &written, nullptr) || written == 0) {
      return Failure(GetLastError(), kWriteFault, IoStep::kWrite, "cannot write " + what);
    }
    bytes.remove_prefix(written);
  }
  return {};
}

// Reads the open file from where it stands to its end, handing each chunk to `consume`.
IoStatus ReadChunks(HANDLE file, const std::function<bool(std::string_view chunk)>& consume,
                    const std::string& shown) {
  std::string chunk(kReadChunk, '\0');
  for (;;) {
    DWORD count = 0;
    if (!::ReadFile(file, chunk.data(), kReadChunk, &count, nullptr)) {
      return Failure(GetLastError(), kReadFailed, IoStep::kRead, "cannot read " + shown);
    }
    if (count == 0) return {};
    if (!consume(std::string_view(chunk.data(), count))) return {};
  }
}

// Windows counts file times in 100 nanoseconds since 1601; a stamp in nanoseconds since 1970.
std::int64_t NanosecondsSince1970(FILETIME time) {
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
  const DWORD length = GetEnvironmentVariableW(variable, nullptr, 0);
  if (length == 0) return {};
  std::wstring value(length, L'\0');
  value.resize(GetEnvironmentVariableW(variable, value.data(), length));
  return value;
}

std::wstring TemporaryDirectory() {
  std::wstring path(MAX_PATH + 1, L'\0');
  path.resize(GetTempPathW(static_cast<DWORD>(path.size()), path.data()));
  return WithoutTrailingBackslash(std::move(path));
}

// The user's profile, then the directory for temporary files: places of the user's own that
// still take a file when the working directory is read-only, full or gone.
std::vector<std::wstring> RescuePlacesFromEnvironment() {
  std::vector<std::wstring> places;
  if (std::wstring profile = EnvironmentValue(L"USERPROFILE"); !profile.empty()) {
    places.push_back(WithoutTrailingBackslash(std::move(profile)));
  }
  if (std::wstring temporary = TemporaryDirectory(); !temporary.empty()) {
    places.push_back(std::move(temporary));
  }
  return places;
}

// Removes the open file it was opened to write, by its handle: the name may no longer be its
// own, and by name another file could go.
void DeleteByHandle(HANDLE file) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

// Writes a new file at `path`: CREATE_NEW never replaces an entry, and with
// FILE_FLAG_OPEN_REPARSE_POINT a link at the name is the entry itself, never followed. No other
// program may open it while it is written; a file that could not be written whole is removed.
IoStatus WriteNewFile(const std::wstring& path, std::string_view bytes) {
  const std::string shown = WideToUtf8(path);
  UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.Valid()) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
      return IoStatus{kFileExists, shown + " exists already", IoStep::kNameTaken};
    }
    return Failure(error, kWriteFault, IoStep::kCreate, "cannot create " + shown);
  }
  IoStatus status = WriteAll(file.Get(), bytes, shown);
  if (status.Ok() && !FlushFileBuffers(file.Get())) {
    status = Failure(GetLastError(), kWriteFault, IoStep::kFlush, "cannot flush " + shown);
  }
  if (!status.Ok()) {
    DeleteByHandle(file.Get());
    return status;
  }
  if (!file.Close()) {
    status = Failure(GetLastError(), kWriteFault, IoStep::kFlush, "cannot close " + shown);
    DeleteFileW(path.c_str());
  }
  return status;
}

}  // namespace

WindowsFileSystem::WindowsFileSystem() : otherRescuePlaces_(RescuePlacesFromEnvironment()) {}

WindowsFileSystem::WindowsFileSystem(std::wstring directory,
                                     std::vector<std::wstring> otherRescuePlaces)
    : directory_(std::move(directory)), otherRescuePlaces_(std::move(otherRescuePlaces)) {}

std::wstring WindowsFileSystem::PathOf(const std::wstring& name) const {
  return directory_.empty() ? name : directory_ + L"\\" + name;
}

std::string WindowsFileSystem::GetCurrentDirectory() {
  if (!directory_.empty()) return Utf8ToCp437(WideToUtf8(directory_));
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
  if (search.Get() == INVALID_HANDLE_VALUE) return names;
  do {
    if (!IsListedFile(found)) continue;
    const auto name = WideToCp437(found.cFileName);
    if (name && EndsInAddressExtension(*name)) names.push_back(*name);
  } while (FindNextFileW(search.Get(), &found));
  return names;
}

IoStatus WindowsFileSystem::OpenToRead(const std::string& name, UniqueHandle& file,
                                       std::wstring& path) {
  if (!IsWindowsFileName(name)) return NotAFileName(name);
  path = PathOf(Cp437ToWide(name));
  file = UniqueHandle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.Valid()) {
    return Failure(GetLastError(), kFileNotFound, IoStep::kOpen, "cannot open " + WideToUtf8(path));
  }
  return {};
}

IoStatus WindowsFileSystem::ReadFile(const std::string& name,
                                     const std::function<bool(std::string_view chunk)>& consume,
                                     std::size_t) {
  UniqueHandle file;
  std::wstring path;
  if (IoStatus opened = OpenToRead(name, file, path); !opened.Ok()) return opened;
  return ReadChunks(file.Get(), consume, WideToUtf8(path));
}

bool WindowsFileSystem::Exists(const std::string& name) {
  if (!IsWindowsFileName(name)) return false;
  return GetFileAttributesW(PathOf(Cp437ToWide(name)).c_str()) != INVALID_FILE_ATTRIBUTES;
}

IoStatus WindowsFileSystem::WriteTemporary(std::string_view bytes, std::wstring& temporary) {
  UniqueHandle file;
  const std::wstring stem = L".krt-" + std::to_wstring(GetCurrentProcessId()) + L"-";
  for (int attempt = 0; attempt < kTemporaryAttempts && !file.Valid(); ++attempt) {
    temporary = PathOf(stem + std::to_wstring(GetTickCount64() % 100000 + attempt) + L".tmp");
    file = UniqueHandle(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid() && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  const std::string shown = WideToUtf8(temporary);
  if (!file.Valid()) {
    return Failure(GetLastError(), kWriteFault, IoStep::kCreate, "cannot create " + shown);
  }
  IoStatus status = WriteAll(file.Get(), bytes, shown);
  if (status.Ok() && !FlushFileBuffers(file.Get())) {
    status = Failure(GetLastError(), kWriteFault, IoStep::kFlush, "cannot flush " + shown);
  }
  if (!file.Close() && status.Ok()) {
    status = Failure(GetLastError(), kWriteFault, IoStep::kFlush, "cannot close " + shown);
  }
  if (!status.Ok()) DeleteFileW(temporary.c_str());
  return status;
}

IoStatus WindowsFileSystem::PlaceNew(const std::string& name, const std::wstring& temporary) {
  const std::wstring path = PathOf(Cp437ToWide(name));
  // Without MOVEFILE_REPLACE_EXISTING a file that appeared at the name meanwhile stays.
  if (MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) return {};
  const DWORD error = GetLastError();
  DeleteFileW(temporary.c_str());
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
    return IoStatus{kFileExists, WideToUtf8(path) + " exists", IoStep::kNameTaken};
  }
  return Failure(error, kWriteFault, IoStep::kReplace, "cannot rename to " + WideToUtf8(path));
}

IoStatus WindowsFileSystem::PlaceOverOld(const std::string& name, const std::wstring& temporary) {
  const std::wstring path = PathOf(Cp437ToWide(name));
  const std::wstring backup = PathOf(Cp437ToWide(BackupName(name)));
  if (ReplaceFileW(path.c_str(), temporary.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS,
                   nullptr, nullptr)) {
    return {};
  }
  const DWORD error = GetLastError();
  const std::string shown = WideToUtf8(path);
  switch (error) {
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
      // The old file could not go to NAME.BAK; nothing changed.
      DeleteFileW(temporary.c_str());
      return Failure(error, kAccessDenied, IoStep::kBackup, "cannot keep " + shown);
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
      // The old file went to NAME.BAK but the new one did not take its place: the old one
      // comes back.
      MoveFileExW(backup.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH);
      [[fallthrough]];
    default:
      DeleteFileW(temporary.c_str());
      return Failure(error, kWriteFault, IoStep::kReplace, "cannot replace " + shown);
  }
}

IoStatus WindowsFileSystem::SaveNewFile(const std::string& name, std::string_view bytes) {
  if (!IsWindowsFileName(name)) return NotAFileName(name);
  std::wstring temporary;
  if (IoStatus written = WriteTemporary(bytes, temporary); !written.Ok()) return written;
  return PlaceNew(name, temporary);
}

IoStatus WindowsFileSystem::SaveFile(const std::string& name, std::string_view bytes) {
  if (!IsWindowsFileName(name)) return NotAFileName(name);
  // Where the name is free as the save begins, it stays a save of a new name.
  if (!Exists(name)) return SaveNewFile(name, bytes);
  std::wstring temporary;
  if (IoStatus written = WriteTemporary(bytes, temporary); !written.Ok()) return written;
  return PlaceOverOld(name, temporary);
}

FileStamp WindowsFileSystem::StampOf(const std::string& name) {
  UniqueHandle file;
  std::wstring path;
  if (!OpenToRead(name, file, path).Ok()) return {};
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(file.Get(), &information)) return {};
  FileStamp stamp{name,
                  information.dwVolumeSerialNumber,
                  HighLow(information.nFileIndexHigh, information.nFileIndexLow),
                  HighLow(information.nFileSizeHigh, information.nFileSizeLow),
                  NanosecondsSince1970(information.ftLastWriteTime),
                  kStampHashStart};
  const IoStatus read = ReadChunks(
      file.Get(),
      [&stamp](std::string_view chunk) {
        stamp.hash = StampHashOn(stamp.hash, chunk);
        return true;
      },
      WideToUtf8(path));
  if (!read.Ok()) return {};
  return stamp;
}

std::vector<std::string> WindowsFileSystem::RescueDirectories() {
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
  return WriteNewFile(path, bytes);
}

}  // namespace krt
