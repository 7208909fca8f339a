/*
 * Converts between the program's code page 437 names and the UTF-16 and UTF-8 text used by the
 * Windows API and by messages. It decides whether Windows may take a name as a file in the current
 * directory. It also maps Windows error codes and texts onto the program's failure codes and
 * messages. Bytes below 32 keep the same code points both ways, so a control byte passes through a
 * conversion and back unchanged.
 */
#include "windows/windows_names.h"

#include <array>

#include "devices/file_system.h"
#include "text/cp437.h"

namespace krt {

namespace {

// Only ASCII letters are folded; code page 437 letters such as "ä" stay as they are.
char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool IsDeviceName(std::string_view name) {
  // The base is everything before the first dot, so "CON.TXT" and "con.tar.gz" both give "CON". A
  // name without a dot is taken whole.
  std::string base(name.substr(0, name.find('.')));
  for (char& c : base) c = UpperAscii(c);
  // Windows also takes "CON .TXT" for CON: blanks before the extension do not count.
  while (!base.empty() && base.back() == ' ') base.pop_back();
  constexpr std::array<std::string_view, 4> kDevices = {"CON", "PRN", "AUX", "NUL"};
  for (const std::string_view device : kDevices) {
    if (base == device) return true;
  }
  // Exactly four characters, with a digit from 1 to 9 after COM or LPT. So "COM0" and "COM10" pass
  // as ordinary names here.
  if (base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT"))) {
    return base[3] >= '1' && base[3] <= '9';
  }
  return false;
}

std::wstring Cp437ToWide(std::string_view cp437) {
  std::wstring wide;
  // Each byte gives one UTF-16 unit, so the byte count is the exact size.
  wide.reserve(cp437.size());
  for (const char byte : cp437) {
    const auto b = static_cast<std::uint8_t>(byte);
    // The bytes below 32 are controls in names, not the glyphs the screen shows for them.
    wide += b < 0x20 ? static_cast<wchar_t>(b) : static_cast<wchar_t>(Cp437ToUnicode(b));
  }
  return wide;
}

std::optional<std::string> WideToCp437(std::wstring_view wide) {
  std::string cp437;
  cp437.reserve(wide.size());
  for (const wchar_t c : wide) {
    // Control characters go back as the same bytes, as Cp437ToWide passed them.
    if (c < 0x20) {
      cp437 += static_cast<char>(c);
      continue;
    }
    const auto byte = UnicodeToCp437(static_cast<char32_t>(c));
    // A single character without a code page 437 byte makes the whole name fail.
    if (!byte) return std::nullopt;
    cp437 += static_cast<char>(*byte);
  }
  return cp437;
}

std::string WideToUtf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  // The first call, with no buffer, counts the bytes. The size is passed explicitly, so no
  // terminating null is counted or written.
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

std::wstring Utf8ToWide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  return wide;
}

bool IsWindowsFileName(std::string_view name) {
  if (!IsPlainFileName(name)) return false;
  for (const char c : name) {
    // The cast lets the bytes from 128 to 255, the code page 437 letters, pass instead of
    // comparing as negative chars.
    if (static_cast<std::uint8_t>(c) < 0x20) return false;
    if (std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) return false;
  }
  // "A.KRT." or "A.KRT " is refused, since Windows would drop that end and reach "A.KRT".
  if (name.back() == '.' || name.back() == ' ') return false;
  return !IsDeviceName(name);
}

int CodeForWindowsError(DWORD error, int fallback) {
  switch (error) {
    // The codes from DOS's days are the program's own. Only these pass as they are: Windows's
    // own 81 and 82 are not the program's kForeignLink and kLinkLoop.
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_FAULT:
    case ERROR_FILE_EXISTS:
      return static_cast<int>(error);
    case ERROR_ALREADY_EXISTS:
      return kFileExists;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
    case ERROR_INVALID_DRIVE:
      return kInvalidName;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return kAccessDenied;
    case ERROR_WRITE_PROTECT:
      return kWriteProtected;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return kDiskFull;
    case ERROR_READ_FAULT:
      return kReadFailed;
    // Windows's word for a chain of links that does not end.
    case ERROR_CANT_RESOLVE_FILENAME:
      return kLinkLoop;
    // A drive that is not ready, or a medium that failed or went away.
    case ERROR_NOT_READY:
    case ERROR_CRC:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_GEN_FAILURE:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_NO_MEDIA_IN_DRIVE:
    case ERROR_IO_DEVICE:
      return kDriveNotReady;
    default:
      // Any other error gets the caller's fallback, such as kWriteFault for saves or kFileNotFound
      // for opens.
      return fallback;
  }
}

std::string WindowsErrorText(DWORD error) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address through `text`,
  // hence the cast of its address. The text is freed by LocalFree below, after conversion. On
  // failure length is 0.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring_view words(text == nullptr ? L"" : text, length);
  // Line ends, blanks and a final period are trimmed, so a text ending in ".\r\n" loses all three.
  while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' ||
                            words.back() == L' ' || words.back() == L'.')) {
    words.remove_suffix(1);
  }
  // When there are no words, the message is the error's number, as in "Windows-Fehler 5".
  std::string utf8 = words.empty() ? "Windows-Fehler " + std::to_string(error) : WideToUtf8(words);
  LocalFree(text);
  return utf8;
}

}  // namespace krt
