// The files of a conversion on Windows: paths given as UTF-8 reach the system as UTF-16, and the
// output is saved by the Windows edge's safe save.
#include "krt_convert/files.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "devices/failure_reasons.h"
#include "windows/unique_handle.h"
#include "windows/windows_file_io.h"
#include "windows/windows_names.h"

namespace krt::convert {

namespace {

constexpr std::string_view kExists = "die Datei gibt es schon (--force ersetzt sie)";

// What a failed open or read means, for a sentence after the file's name.
std::string ReasonForWindowsError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return "Datei oder Verzeichnis nicht gefunden";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return std::string(kExists);
    default:
      return SaveFailureDetail(CodeForWindowsError(error, kWriteFault));
  }
}

std::string Failure(const std::string& action, const std::string& path, DWORD error) {
  return action + " " + path + ": " + ReasonForWindowsError(error);
}

// What stands at the path when it is something other than a file that a save could replace;
// nothing for a file or a free name.
std::optional<std::string> NotAFile(const std::wstring& path) {
  if (IsDeviceName(WideToUtf8(std::filesystem::path(path).filename().native()))) {
    return "ist ein Gerät, keine Datei";
  }
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return "ist ein Verzeichnis, keine Datei";
  }
  return std::nullopt;
}

std::optional<std::string> ReadHandle(HANDLE file, const std::string& what,
                                      const std::function<bool(std::string_view chunk)>& consume) {
  const IoStatus read = ReadChunks(file, consume, what);
  if (read.Ok()) return std::nullopt;
  return what + ": " + SaveFailureDetail(read.code);
}

}  // namespace

std::string ReasonForErrno(int error) {
  switch (error) {
    case ENOENT:
      return "Datei oder Verzeichnis nicht gefunden";
    case EEXIST:
      return std::string(kExists);
    case EACCES:
      return SaveFailureDetail(kAccessDenied);
    case ENOSPC:
      return SaveFailureDetail(kDiskFull);
    case EROFS:
      return SaveFailureDetail(kWriteProtected);
    case EIO:
    case EPIPE:
      return SaveFailureDetail(kWriteFault);
    default:
      return "Systemfehler " + std::to_string(error);
  }
}

// Windows keeps no holes that a reader could pass over cheaply enough to matter for the files
// a conversion reads: every byte is read.
std::optional<std::string> ReadInputInChunks(
    const std::string& path, const std::function<bool(std::string_view chunk)>& consume,
    std::size_t) {
  if (path == "-") {
    return ReadHandle(GetStdHandle(STD_INPUT_HANDLE), "Lesen der Standardeingabe", consume);
  }
  const std::wstring wide = Utf8ToWide(path);
  if (const auto kind = NotAFile(wide)) return "Lesen von " + path + ": " + *kind;
  UniqueHandle file(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.Valid()) return Failure("Lesen von", path, GetLastError());
  return ReadHandle(file.Get(), "Lesen von " + path, consume);
}

std::optional<std::string> WriteOutput(const std::string& path, std::string_view bytes,
                                       bool replace) {
  const std::wstring wide = Utf8ToWide(path);
  if (const auto kind = NotAFile(wide)) return "Schreiben von " + path + ": " + *kind;
  // Without `replace`, a file that is there, or that another program makes meanwhile, stays.
  const IoStatus saved = SaveSafely(wide, BackupPath(wide).native(), bytes,
                                    replace ? SaveMode::kReplace : SaveMode::kCreateOnly);
  if (!replace && saved.step == IoStep::kNameTaken) {
    return "Schreiben von " + path + ": " + std::string(kExists);
  }
  if (!saved.Ok()) return "Schreiben von " + path + ": " + SaveFailureDetail(saved.code);
  return std::nullopt;
}

namespace {

// The directory for temporary files by a path of plain ASCII letters, which every C library
// function opens whatever the system's code page: its short form where the long one has other
// letters (a user name with umlauts), else nothing.
std::wstring AsciiTemporaryDirectory() {
  std::wstring path(MAX_PATH + 1, L'\0');
  path.resize(GetTempPathW(static_cast<DWORD>(path.size()), path.data()));
  const auto isAscii = [](const std::wstring& text) {
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c > 0 && c < 0x80; });
  };
  if (path.empty() || isAscii(path)) return path;
  std::wstring shortPath(MAX_PATH + 1, L'\0');
  shortPath.resize(
      GetShortPathNameW(path.c_str(), shortPath.data(), static_cast<DWORD>(shortPath.size())));
  return isAscii(shortPath) ? shortPath : std::wstring();
}

}  // namespace

TemporaryFile::TemporaryFile(std::string_view suffix) {
  // Where the directory for temporary files has no such path, the working directory takes the
  // file by its bare name.
  const std::wstring directory = AsciiTemporaryDirectory();
  const std::wstring stem = directory + L"krt-" + std::to_wstring(GetCurrentProcessId()) + L"-";
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    const std::wstring name = stem + std::to_wstring(attempt) + Utf8ToWide(suffix);
    const UniqueHandle file(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_TEMPORARY, nullptr));
    if (file.Valid()) path_ = WideToUtf8(name);
    if (!file.Valid() && GetLastError() != ERROR_FILE_EXISTS) break;
  }
}

TemporaryFile::~TemporaryFile() {
  if (!path_.empty()) DeleteFileW(Utf8ToWide(path_).c_str());
}

}  // namespace krt::convert
