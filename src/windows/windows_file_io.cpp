#include "windows/windows_file_io.h"

#include <algorithm>

#include "windows/unique_handle.h"
#include "windows/windows_names.h"

namespace krt {

namespace {

constexpr DWORD kReadChunk = 64 * 1024;
constexpr int kTemporaryAttempts = 100;

IoStatus WriteAll(HANDLE file, std::string_view bytes, const std::string& what) {
  while (!bytes.empty()) {
    const DWORD portion = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), portion, &written, nullptr) || written == 0) {
      return WindowsFailure(GetLastError(), kWriteFault, IoStep::kWrite, "cannot write " + what);
    }
    bytes.remove_prefix(written);
  }
  return {};
}

// Removes the open file it was opened to write, by its handle: the name may no longer be its
// own, and by name another file could go.
void DeleteByHandle(HANDLE file) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

// The directory part of a path with its separator ("" for a bare name): temporary files go
// beside the file they become, on its volume, so that the last step is a rename.
std::wstring DirectoryPrefix(const std::wstring& path) {
  const auto separator = path.find_last_of(L"\\/:");
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

// Writes the bytes to a new temporary file beside `path` and flushes them to the disk; its
// name in `temporary`.
IoStatus WriteTemporary(const std::wstring& path, std::string_view bytes, std::wstring& temporary) {
  UniqueHandle file;
  const std::wstring stem =
      DirectoryPrefix(path) + L".krt-" + std::to_wstring(GetCurrentProcessId()) + L"-";
  for (int attempt = 0; attempt < kTemporaryAttempts && !file.Valid(); ++attempt) {
    temporary = stem + std::to_wstring(GetTickCount64() % 100000 + attempt) + L".tmp";
    file = UniqueHandle(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid() && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  const std::string shown = WideToUtf8(temporary);
  if (!file.Valid()) {
    return WindowsFailure(GetLastError(), kWriteFault, IoStep::kCreate, "cannot create " + shown);
  }
  IoStatus status = WriteAll(file.Get(), bytes, shown);
  if (status.Ok() && !FlushFileBuffers(file.Get())) {
    status = WindowsFailure(GetLastError(), kWriteFault, IoStep::kFlush, "cannot flush " + shown);
  }
  if (!file.Close() && status.Ok()) {
    status = WindowsFailure(GetLastError(), kWriteFault, IoStep::kFlush, "cannot close " + shown);
  }
  if (!status.Ok()) DeleteFileW(temporary.c_str());
  return status;
}

IoStatus PlaceNew(const std::wstring& path, const std::wstring& temporary) {
  // Without MOVEFILE_REPLACE_EXISTING a file that appeared at the name meanwhile stays.
  if (MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) return {};
  const DWORD error = GetLastError();
  DeleteFileW(temporary.c_str());
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
    return IoStatus{kFileExists, WideToUtf8(path) + " exists", IoStep::kNameTaken};
  }
  return WindowsFailure(error, kWriteFault, IoStep::kReplace,
                        "cannot rename to " + WideToUtf8(path));
}

IoStatus PlaceOverOld(const std::wstring& path, const std::wstring& backup,
                      const std::wstring& temporary) {
  if (ReplaceFileW(path.c_str(), temporary.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS,
                   nullptr, nullptr)) {
    return {};
  }
  const DWORD error = GetLastError();
  const std::string shown = WideToUtf8(path);
  switch (error) {
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
      // The old file could not become the backup; nothing changed.
      DeleteFileW(temporary.c_str());
      return WindowsFailure(error, kAccessDenied, IoStep::kBackup, "cannot keep " + shown);
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
      // The old file became the backup but the new one did not take its place: the old one
      // comes back.
      MoveFileExW(backup.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH);
      [[fallthrough]];
    default:
      DeleteFileW(temporary.c_str());
      return WindowsFailure(error, kWriteFault, IoStep::kReplace, "cannot replace " + shown);
  }
}

}  // namespace

IoStatus WindowsFailure(DWORD error, int fallback, IoStep step, const std::string& what) {
  return IoStatus{CodeForWindowsError(error, fallback), what + ": " + WindowsErrorText(error),
                  step};
}

IoStatus ReadChunks(HANDLE file, const std::function<bool(std::string_view chunk)>& consume,
                    const std::string& shown) {
  std::string chunk(kReadChunk, '\0');
  for (;;) {
    DWORD count = 0;
    if (!::ReadFile(file, chunk.data(), kReadChunk, &count, nullptr)) {
      // The writing end of a pipe closed: that is the end of what it sends.
      if (GetLastError() == ERROR_BROKEN_PIPE) return {};
      return WindowsFailure(GetLastError(), kReadFailed, IoStep::kRead, "cannot read " + shown);
    }
    if (count == 0) return {};
    if (!consume(std::string_view(chunk.data(), count))) return {};
  }
}

IoStatus WriteNewFile(const std::wstring& path, std::string_view bytes) {
  const std::string shown = WideToUtf8(path);
  UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.Valid()) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
      return IoStatus{kFileExists, shown + " exists already", IoStep::kNameTaken};
    }
    return WindowsFailure(error, kWriteFault, IoStep::kCreate, "cannot create " + shown);
  }
  IoStatus status = WriteAll(file.Get(), bytes, shown);
  if (status.Ok() && !FlushFileBuffers(file.Get())) {
    status = WindowsFailure(GetLastError(), kWriteFault, IoStep::kFlush, "cannot flush " + shown);
  }
  if (!status.Ok()) {
    DeleteByHandle(file.Get());
    return status;
  }
  if (!file.Close()) {
    status = WindowsFailure(GetLastError(), kWriteFault, IoStep::kFlush, "cannot close " + shown);
    DeleteFileW(path.c_str());
  }
  return status;
}

IoStatus SaveSafely(const std::wstring& path, const std::wstring& backup, std::string_view bytes,
                    SaveMode mode) {
  const bool replacing =
      mode == SaveMode::kReplace && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  std::wstring temporary;
  if (IoStatus written = WriteTemporary(path, bytes, temporary); !written.Ok()) return written;
  return replacing ? PlaceOverOld(path, backup, temporary) : PlaceNew(path, temporary);
}

}  // namespace krt
