// The program's whole state: the console and devices it works with, the variables that the
// menu and every dialog share, and the address table. main() makes one; every operation takes
// it, so a test can run many independent programs in one process.
#pragma once

#include <array>
#include <string>

#include "book/address_table.h"
#include "console/console.h"
#include "devices/file_system.h"
#include "devices/printer_port.h"

namespace krt {

constexpr int kMenuItemCount = 7;
// The state code with which the last menu item ends the main loop.
constexpr int kStateEndProgram = 100;

struct Program {
  Program(Console& console, FileSystem& files, PrinterPorts& ports)
      : console(console), files(files), ports(ports) {}

  Console& console;
  FileSystem& files;
  PrinterPorts& ports;

  int stateCode = 0;
  std::uint8_t lastKey = 0;
  int loopIndex = 0;
  std::string currentFileName = "NONAME.KRT";
  std::string previousFileName;

  // Menu texts and columns, indexed 1..7 (index 0 unused), set again by every menu pass.
  std::array<std::string, kMenuItemCount + 1> menuItems{};
  std::array<int, kMenuItemCount + 1> menuColumns{};
  int barRow = 5;
  int barIndex = 1;
  int rememberedRow = 5;
  int rememberedIndex = 1;

  AddressTable table;

  // Makes the next menu pass start on the item under the bar.
  void RememberBar() {
    rememberedRow = barRow;
    rememberedIndex = barIndex;
  }
};

}  // namespace krt
