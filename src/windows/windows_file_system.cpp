#include "windows/windows_file_system.h"

#include <algorithm>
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

}  // namespace

WindowsFileSystem::WindowsFileSystem(std::wstring directory) : directory_(std::move(directory)) {}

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

IoStatus WindowsFileSystem::ReadFile(const std::string& name,
                                     const std::function<bool(std::string_view chunk)>& consume,
                                     std::size_t) {
  if (!IsWindowsFileName(name)) return NotAFileName(name);
  const std::wstring path = PathOf(Cp437ToWide(name));
  UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  const std::string shown = WideToUtf8(path);
  if (!file.Valid()) {
    return Failure(GetLastError(), kFileNotFound, IoStep::kOpen, "cannot open " + shown);
  }
  std::string chunk(kReadChunk, '\0');
  for (;;) {
    DWORD count = 0;
    if (!::ReadFile(file.Get(), chunk.data(), kReadChunk, &count, nullptr)) {
      return Failure(GetLastError(), kReadFailed, IoStep::kRead, "cannot read " + shown);
    }
    if (count == 0) return {};
    if (!consume(std::string_view(chunk.data(), count))) return {};
  }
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

}  // namespace krt
