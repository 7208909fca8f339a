// What the dialogue shares across dialogs: the console and devices it works with, the address
// table, the file names, and the main menu's bar. main() makes one; every dialog takes it, so a
// test can run many independent programs in one process. What serves one run of one dialog is
// that dialog's own.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "book/address_file.h"
#include "book/address_table.h"
#include "console/console.h"
#include "devices/file_system.h"
#include "devices/printer_port.h"

namespace krt {

// The main menu's items, numbered by their place from the top (1 to 7), which is the index of
// the menu's bar.
enum class MenuItem { kLoad = 1, kEntry, kSearch, kDeleteOrChange, kPrint, kSave, kQuit };
constexpr int kMenuItemCount = 7;

constexpr int MenuIndex(MenuItem item) {
  return static_cast<int>(item);
}
// The item at a bar index from 1 to kMenuItemCount.
constexpr MenuItem MenuItemAt(int index) {
  return static_cast<MenuItem>(index);
}

// The name in the status line while no file was loaded or saved.
constexpr std::string_view kUnnamedFile = "NONAME.KRT";

struct Program {
  Program(Console& console, FileSystem& files, PrinterPorts& ports)
      : console(console), files(files), ports(ports) {}

  Console& console;
  FileSystem& files;
  PrinterPorts& ports;

  AddressTable table;
  // The name in the status line.
  std::string currentFileName{kUnnamedFile};
  // The main-menu item the bar was left on: the one the last menu pass ran or showed the help
  // of, and the one the next pass starts on.
  MenuItem rememberedItem = MenuItem::kLoad;
  // Set by the last menu item; ends the main loop.
  bool endChosen = false;
  // True while the entry form of the last address is being filled: the address is in the table
  // but not yet complete.
  bool entryFormOpen = false;

  // The addresses as the last load or save left them, in the file's bytes (none at the start).
  std::string addressesInFile;
  // The file as the last load found it or the last save left it, so that a save over it can
  // tell whether another program changed it meanwhile.
  FileStamp fileInUse;

  // After a load (and at the start, for the empty table): the addresses held are those of a
  // file.
  void NoteAddressesInFile() { NoteAddressesInFile(WriteAddressFile(table)); }
  // After a save: the bytes just written are the addresses held, so they need not be built again.
  void NoteAddressesInFile(std::string written) { addressesInFile = std::move(written); }
  // True when ending now would lose addresses: they differ from those of the last load or save.
  // An address entered and removed again, or a text changed back, is no change.
  bool AddressesChanged() const { return WriteAddressFile(table) != addressesInFile; }
};

}  // namespace krt
