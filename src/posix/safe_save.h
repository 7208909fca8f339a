// Saving a file so that nothing the user had is lost: not the old bytes, not a link, not an
// owner, not a file that another program saved meanwhile.
#pragma once

#include <sys/types.h>
#include <filesystem>
#include <optional>
#include <string_view>

#include "devices/file_system.h"

namespace krt {

// Saves `bytes` as the file `path` and keeps the file it replaces as `backup`. A symlink at
// `path` stays and its target gets the bytes, the backup (of `backup`'s name) lying beside the
// target; another user's link in a shared directory (sticky, writable by all) is not followed
// (kForeignLink), as the kernel would not follow it either. A file with other hard links, or
// whose owner or group the new file cannot get, is rewritten in place after a copy went to
// `backup`. Where no file was there, one that appears meanwhile is never replaced (kFileExists,
// kNameTaken). Any other failure leaves the old file as it was.
IoStatus SaveSafely(const std::filesystem::path& path, const std::filesystem::path& backup,
                    std::string_view bytes, SaveMode mode = SaveMode::kReplace);

// The process that made a temporary file of a save, from its name ".krt-<pid>-XXXXXX.tmp";
// nothing for every other name.
std::optional<pid_t> TemporaryFileOwner(std::string_view name);

// Removes the temporary files in `directory` whose process no longer exists: what a save that
// was killed left behind.
void RemoveStaleTemporaries(const std::filesystem::path& directory);

}  // namespace krt
