// File names on Windows: the program's code page 437 names as the UTF-16 names of the Windows
// API and back, which names Windows takes for a file at all, and what its error codes mean in
// the program's failure codes.
#pragma once

#include "windows/windows_api.h"

#include <optional>
#include <string>
#include <string_view>

namespace krt {

std::wstring Cp437ToWide(std::string_view cp437);
// The name in code page 437; nothing when a character of it has no code page 437 byte (such a
// file cannot be named in the dialogue).
std::optional<std::string> WideToCp437(std::wstring_view wide);
// UTF-16 to UTF-8, for messages that quote the system.
std::string WideToUtf8(std::wstring_view wide);
// UTF-8 to UTF-16, for paths and command lines the user gave in the environment.
std::wstring Utf8ToWide(std::string_view utf8);

// True for the names Windows keeps for devices: CON, PRN, AUX, NUL, COM1 .. COM9, LPT1 ..
// LPT9, with any extension, in any case.
bool IsDeviceName(std::string_view name);

// True when the name can be a file in the current directory on Windows: a plain file name
// (not empty, no path), none of the characters Windows forbids in names (< > : " / \ | ? * and
// the control characters), no device name (CON, PRN, AUX, NUL, COM1 .. COM9, LPT1 .. LPT9,
// with any extension, in any case), and no dot or blank at its end, which Windows would drop.
bool IsWindowsFileName(std::string_view cp437);

// The program's failure code (file_system.h) for a Windows error code; `fallback` for those it
// does not know.
int CodeForWindowsError(DWORD error, int fallback);

// The system's words for the error, UTF-8, without the line end.
std::string WindowsErrorText(DWORD error);

}  // namespace krt
