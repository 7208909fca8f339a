// Whole files by their Windows paths (UTF-16): read in chunks, written new, and saved safely.
// The address files of the dialogues and the files of krt-convert are saved by the same steps:
// the bytes go to a temporary file beside the target and are flushed to the disk first; then a
// new name is taken by a rename that never replaces, and an existing file is replaced by
// ReplaceFileW, which keeps the old one as the backup along with its attributes and rights.
#pragma once

#include "windows/windows_api.h"

#include <functional>
#include <string>
#include <string_view>

#include "devices/file_system.h"

namespace krt {

// A failed call of the Windows API as the program's outcome: the error's failure code (or
// `fallback`), `what` failed and the system's words for it.
IoStatus WindowsFailure(DWORD error, int fallback, IoStep step, const std::string& what);

// Reads the open file from where it stands to its end, handing each chunk to `consume`, which
// returns false to stop; `shown` names the file in a failure.
IoStatus ReadChunks(HANDLE file, const std::function<bool(std::string_view chunk)>& consume,
                    const std::string& shown);

// Writes a new file at `path`: an entry of that name, also a link, is never followed or
// replaced (kFileExists, kNameTaken); no other program may open it while it is written, and a
// file that could not be written whole is removed.
IoStatus WriteNewFile(const std::wstring& path, std::string_view bytes);

// Saves `bytes` as the file `path` so that a failure leaves the file that was there as it was;
// with kReplace, a replaced file is kept as `backup`. Where the name is free as the save
// begins, or with kCreateOnly, a file that is there or appears meanwhile is never replaced
// (kFileExists, kNameTaken).
IoStatus SaveSafely(const std::wstring& path, const std::wstring& backup, std::string_view bytes,
                    SaveMode mode = SaveMode::kReplace);

}  // namespace krt
