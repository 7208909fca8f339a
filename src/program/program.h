// What the dialogue shares across dialogs: the console and devices it works with, the address
// table, the file names, and the main menu's bar. main() makes one; every dialog takes it, so a
// test can run many independent programs in one process. What serves one run of one dialog is
// that dialog's own.
#pragma once

#include <string>
#include <utility>

#include "book/address_file.h"
#include "book/address_table.h"
#include "console/console.h"
#include "devices/file_system.h"
#include "devices/printer_port.h"

namespace krt {

struct Program {
  Program(Console& console, FileSystem& files, PrinterPorts& ports)
      : console(console), files(files), ports(ports) {}

  Console& console;
  FileSystem& files;
  PrinterPorts& ports;

  AddressTable table;
  // The name in the status line.
  std::string currentFileName = "NONAME.KRT";
  // The main-menu item the bar was left on (1 to 7): the one the last menu pass ran or showed
  // the help of, and the one the next pass starts on.
  int rememberedIndex = 1;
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
