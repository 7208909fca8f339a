// What the load and save dialogs share: their framed window with the directory and the listing
// of address files, the name input line, and the rule that turns a typed line into a name.
#pragma once

#include <string>
#include <string_view>

#include "program/program.h"

namespace krt {

// The text that, typed alone, leaves a file dialog.
constexpr std::string_view kCancelText = "*";
constexpr std::string_view kAddressFileExtension = ".KRT";
constexpr std::size_t kTypedNameLength = 8;

// The load and save dialogs' window.
constexpr Window kFileDialog{5, 4, 76, 20};

// The file dialogs' window, light grey on black, cleared, with its double frame and the title
// at (24,1).
void DrawFileDialogFrame(Console& console, std::string_view title);
// Makes the file dialog's window current again, e.g. after a message box.
void SelectFileDialogWindow(Console& console);
// The directory at (3,5) and the address files from (3,6) on, four columns of ten; the 41st
// name goes over the first. Writes "Keine *.KRT Dateien vorhanden." when there is none. A
// control byte (0-31, 127) in a name or the directory shows as '?'.
void ShowDirectoryAndListing(Program& program);
// The input line: "Dateiname: " at (3,3) over a rule of 33 hyphens.
void ShowNameInput(Console& console);
// Reads the typed name at (15,3) with the cursor shown: the first 8 characters, a to z in
// capitals. The cursor stays shown.
std::string ReadTypedName(Console& console);
// Shows a text centred in the message box for the message time.
void ShowCentredMessage(Console& console, std::string_view text);
// "Dateiname falsch eingegeben." in the message box for the message time.
void ShowWrongName(Console& console);

}  // namespace krt
