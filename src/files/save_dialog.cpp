// MenuItem::kSave. It looks like the load dialog: the same frame, directory and listing, with
// a line that says what is saved and one that says what to type. An existing file is replaced
// only after a question, also one that another program made while the user typed the name, and
// the file system keeps the old one as NAME.BAK. A failed save leaves the old file as it was,
// says why in the message box, and asks for a name again.
#include "files/save_dialog.h"

#include <utility>

#include "book/address_file.h"
#include "devices/failure_reasons.h"
#include "files/file_dialog.h"
#include "program/main_screen.h"
#include "text/cp437.h"
#include "ui/dialog_kit.h"

namespace krt {

namespace {

constexpr int kHintRow = 16;

void ShowWhatIsSaved(Program& program) {
  Console& console = program.console;
  const int count = program.table.RecordCount();
  console.MoveCursor(3, 2);
  if (count == 0) {
    console.WriteText("Keine Adressen vorhanden: gespeichert wird eine leere Datei.");
  } else if (count == 1) {
    console.WriteText("1 Adresse wird gespeichert. Unter welchem Namen?");
  } else {
    console.WriteNumber(count);
    console.WriteText(" Adressen werden gespeichert. Unter welchem Namen?");
  }
  WriteTextAt(console, 3, kHintRow,
              "Name ohne .KRT eingeben und Return drücken, * führt zurück."_cp);
}

// True when the file is the one the last load or save used and another program changed it
// since (another copy of this one saved its addresses there).
bool ChangedSinceUsed(Program& program, const std::string& name) {
  return program.fileInUse.name == name && program.files.StampOf(name) != program.fileInUse;
}

// Asks on the hint row, with the cursor hidden; true for j. A file that changed since this
// program used it gets a question of its own, so that the user does not drop another
// program's addresses by habit.
bool ConfirmReplace(Program& program, const std::string& name) {
  Console& console = program.console;
  WriteBlanksAt(console, 2, kHintRow, 70);
  const std::string question =
      ChangedSinceUsed(program, name)
          ? name + " wurde inzwischen geändert. Trotzdem ersetzen <J/N>?"_cp
          : name + " gibt es schon. Ersetzen (alte als " + BackupName(name) + ") <J/N>?";
  return AskYesNoAt(console, At{3, kHintRow}, question) == 'j';
}

// The cause in the message box; a failure that left the file damaged also says where the old
// addresses are.
void ReportSaveFailure(Program& program, const std::string& name, const IoStatus& status) {
  if (status.step == IoStep::kName) {
    ShowWrongName(program.console);
    return;
  }
  const FailureReason& reason = SaveFailureReason(status.code);
  if (status.step == IoStep::kBackup && reason.code == kWriteFault) {
    ShowCentredMessage(program.console, "Fehler bei .BAK: nicht gespeichert.");
  } else {
    ShowCentredMessage(program.console,
                       Utf8ToCp437(std::string(reason.brief) + ": nicht gespeichert."));
  }
  if (status.step == IoStep::kDamaged) {
    ShowCentredMessage(program.console, name + " ist beschädigt."_cp);
    ShowCentredMessage(program.console, "Alte Adressen stehen in " + BackupName(name) + ".");
  }
}

// One attempt; true when the dialog is done (saved or cancelled).
bool RunSaveAttempt(Program& program) {
  DrawFileDialogFrame(program.console, "< Speichern der Adressen >");
  ShowDirectoryAndListing(program);
  ShowNameInput(program.console);
  ShowWhatIsSaved(program);
  const std::string typed = ReadTypedName(program.console);
  program.console.HideCursor();
  if (typed == kCancelText) return true;
  // An empty line would make the hidden file ".KRT", which the listing never shows.
  if (typed.empty()) {
    ShowWrongName(program.console);
    return false;
  }
  const std::string name = typed + std::string(kAddressFileExtension);
  const bool exists = program.files.Exists(name);
  if (exists && !ConfirmReplace(program, name)) return false;
  std::string bytes = WriteAddressFile(program.table);
  IoStatus saved =
      exists ? program.files.SaveFile(name, bytes) : program.files.SaveNewFile(name, bytes);
  // Another program made the file after the check: it is replaced only after the question.
  while (saved.step == IoStep::kNameTaken) {
    if (!ConfirmReplace(program, name)) return false;
    saved = program.files.SaveFile(name, bytes);
  }
  if (!saved.Ok()) {
    ReportSaveFailure(program, name, saved);
    return false;
  }
  program.currentFileName = name;
  program.fileInUse = program.files.StampOf(name);
  program.NoteAddressesInFile(std::move(bytes));
  return true;
}

}  // namespace

// Leaves its own area cleared and the main window selected; the menu repaints the status line
// and the items. The dialog's window stays clear of the frame's bottom edge and the shadow.
void RunSaveDialog(Program& program) {
  while (!RunSaveAttempt(program)) {
  }
  Console& console = program.console;
  SelectFileDialogWindow(program.console);
  UseNormalColours(console);
  console.ClearWindow();
  SelectMainWindow(program.console);
}

}  // namespace krt
