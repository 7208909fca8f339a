// MenuItem::kLoad. The file is read in chunks, only as far as the table can use it, so a file of
// any size takes little memory and a sparse one is read at once. A failure while reading does
// not end the program: only a file read without failure replaces the addresses.
#include "files/load_dialog.h"

#include <utility>

#include "book/address_file.h"
#include "files/file_dialog.h"
#include "program/main_screen.h"
#include "text/cp437.h"
#include "ui/dialog_kit.h"

namespace krt {

namespace {

void LeaveDialog(Program& program) {
  SelectFileDialogWindow(program.console);
  ReturnToMainScreen(program);
}

void LoadAddresses(Program& program, AddressFileReader& reader) {
  const AddressFileReading reading = reader.Finish(program.table);
  program.NoteAddressesInFile();
  if (reading.truncated)
    ShowCentredMessage(program.console, "Nur die ersten 400 Adressen geladen.");
  LeaveDialog(program);
}

// The file was opened but could not be read to its end: nothing of it is kept, and the name of
// the addresses held is given back.
void ReportReadFailure(Program& program, const std::string& heldFileName) {
  ShowCentredMessage(program.console, "Lesefehler: Adressen unverändert."_cp);
  program.currentFileName = heldFileName;
  LeaveDialog(program);
}

void ReportFailedOpen(Console& console, int code) {
  if (code == kDriveNotReady) {
    ShowMessage(console, 13, "Diskettenfehler");
  } else {
    ShowWrongName(console);
  }
}

}  // namespace

void RunLoadDialog(Program& program) {
  Console& console = program.console;
  // Each attempt makes the typed name the current one; a cancel or a failed read gives this back.
  const std::string heldFileName = program.currentFileName;
  for (;;) {
    DrawFileDialogFrame(program.console, "< Einlesen der Adressen >");
    ShowDirectoryAndListing(program);
    ShowNameInput(program.console);
    const std::string typed = ReadTypedName(program.console);
    console.HideCursor();
    if (typed == kCancelText) {
      program.currentFileName = heldFileName;
      ReturnToMainScreen(program);
      return;
    }
    program.currentFileName = typed + std::string(kAddressFileExtension);
    // Taken before reading: a change while the file is read makes the stamp differ at the next
    // save, which then asks.
    FileStamp stamp = program.files.StampOf(program.currentFileName);
    AddressFileReader reader;
    const IoStatus opened = program.files.ReadFile(
        program.currentFileName, [&reader](std::string_view chunk) { return reader.Feed(chunk); },
        AddressFileReader::kNulRunNeeded);
    if (opened.Ok()) {
      program.fileInUse = std::move(stamp);
      LoadAddresses(program, reader);
      return;
    }
    if (opened.step == IoStep::kRead) {
      ReportReadFailure(program, heldFileName);
      return;
    }
    ReportFailedOpen(program.console, opened.code);
  }
}

}  // namespace krt
