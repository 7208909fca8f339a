// Reads the screen of the running krt.exe from its console, for the end-to-end tests: what
// tmux shows of a wine console holds the exact glyphs but not always the colours. Attaches to
// the console of the process named on the command line and writes its active screen buffer to
// a file: 25 rows of glyphs in UTF-8, then 25 rows of attributes, two hex digits per cell.
// Usage: console_reader.exe PROGRAM.exe OUTPUT_FILE
#include <windows.h>
// Needs the types of windows.h.
#include <tlhelp32.h>

#include <array>
#include <cstdio>
#include <cwchar>
#include <string>

namespace {

constexpr SHORT kColumns = 80;
constexpr SHORT kRows = 25;

DWORD FindProcess(const wchar_t* name) {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  DWORD found = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && found == 0;
       more = Process32NextW(snapshot, &entry)) {
    if (_wcsicmp(entry.szExeFile, name) == 0) found = entry.th32ProcessID;
  }
  CloseHandle(snapshot);
  return found;
}

std::string Utf8(const wchar_t* text, int length) {
  std::string out(static_cast<std::size_t>(length) * 3, '\0');
  out.resize(static_cast<std::size_t>(WideCharToMultiByte(
      CP_UTF8, 0, text, length, out.data(), static_cast<int>(out.size()), nullptr, nullptr)));
  return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  const DWORD process = FindProcess(argv[1]);
  if (process == 0) return 3;
  FreeConsole();
  if (!AttachConsole(process)) return 4;
  const HANDLE screen =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (screen == INVALID_HANDLE_VALUE) return 5;
  std::array<CHAR_INFO, kColumns * kRows> cells{};
  SMALL_RECT region{0, 0, kColumns - 1, kRows - 1};
  if (!ReadConsoleOutputW(screen, cells.data(), COORD{kColumns, kRows}, COORD{0, 0}, &region)) {
    return 6;
  }
  std::string text;
  std::string attributes;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const CHAR_INFO& cell = cells[static_cast<std::size_t>(row * kColumns + column)];
      text += Utf8(&cell.Char.UnicodeChar, 1);
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", cell.Attributes & 0xFF);
      attributes += hex;
    }
    text += '\n';
    attributes += '\n';
  }
  FILE* out = _wfopen(argv[2], L"wb");
  if (out == nullptr) return 7;
  std::fputs(text.c_str(), out);
  std::fputs(attributes.c_str(), out);
  std::fclose(out);
  return 0;
}
