#include "posix/io_failure.h"

#include <cerrno>
#include <system_error>

namespace krt {

int CodeForError(int error, int fallback) {
  switch (error) {
    case ENOENT:
      return kFileNotFound;
    case ELOOP:
      return kLinkLoop;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
      return kInvalidName;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENOTEMPTY:
    case EEXIST:
    case ETXTBSY:
      return kAccessDenied;
    case EROFS:
      return kWriteProtected;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    // The medium failed or is not there: to the user that is a drive that is not ready.
    case EIO:
    case ENOMEDIUM:
    case ENXIO:
    case ENODEV:
      return kDriveNotReady;
    default:
      return fallback;
  }
}

IoStatus Failure(int error, int fallback, IoStep step, const std::string& what) {
  return IoStatus{CodeForError(error, fallback),
                  what + ": " + std::generic_category().message(error), step};
}

}  // namespace krt
