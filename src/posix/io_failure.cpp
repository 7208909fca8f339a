/*
 * Translates errno values for the dialogs: CodeForError sorts them into the failure codes of
 * file_system.h, GermanErrorText gives German words for the user, and Failure packs code, step and
 * a detail into an IoStatus. The three are independent; Failure's detail uses the standard
 * library's message, not the German words.
 */
#include "posix/io_failure.h"

#include <cerrno>
#include <system_error>

namespace krt {

// Several values share one code: ENOSPC, EDQUOT and EFBIG all give kDiskFull, and EEXIST or
// ENOTEMPTY count as access denied. A value not listed, such as EAGAIN or EINTR, gives `fallback`,
// so the caller picks the code for its own operation.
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

// Lists more values than CodeForError, such as EPIPE and EBUSY; an unlisted value, say 999, yields
// "Systemfehler 999".
std::string GermanErrorText(int error) {
  switch (error) {
    case ENOENT:
      return "Datei oder Verzeichnis nicht gefunden";
    case EACCES:
      return "keine Berechtigung";
    case EPERM:
      return "nicht erlaubt";
    case ENOSPC:
      return "kein Platz mehr auf dem Datenträger";
    case EDQUOT:
      return "Speicherkontingent erschöpft";
    case EFBIG:
      return "Datei zu groß";
    case EROFS:
      return "Dateisystem nur lesbar";
    case EIO:
      return "Ein-/Ausgabefehler";
    case ENXIO:
      return "Gerät nicht bereit";
    case ENODEV:
      return "Gerät nicht vorhanden";
    case EAGAIN:
      return "nimmt gerade nichts an";
    case EBUSY:
      return "Gerät belegt";
    case EPIPE:
      return "der Empfänger liest nicht mehr";
    case ENOEXEC:
      return "kein ausführbares Programm";
    case EISDIR:
      return "ist ein Verzeichnis";
    case ENOTDIR:
      return "ein Teil des Pfads ist kein Verzeichnis";
    case ELOOP:
      return "zu viele symbolische Links";
    case ENAMETOOLONG:
      return "Name zu lang";
    case EMFILE:
    case ENFILE:
      return "zu viele offene Dateien";
    case ENOMEM:
      return "zu wenig Speicher";
    case ETXTBSY:
      return "Programmdatei ist in Benutzung";
    case EINTR:
      return "unterbrochen";
    default:
      return "Systemfehler " + std::to_string(error);
  }
}

// Example: ENOSPC with `what` "cannot write a" gives code kDiskFull and the detail "cannot write
// a: " followed by the library's text for ENOSPC.
IoStatus Failure(int error, int fallback, IoStep step, const std::string& what) {
  return IoStatus{CodeForError(error, fallback),
                  what + ": " + std::generic_category().message(error), step};
}

}  // namespace krt
