// Drives the program from its main menu into a dialog with scripted keys, on files in memory
// or on any other file system, and keeps the screen of every wait (each key read and each
// pause), so a test can read the sequence of screens a dialog showed.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_dialog.h"
#include "support/test_program.h"
#include "ui/dialog_kit.h"

namespace krt::testing {

// One address as five UTF-8 texts.
struct AddressTexts {
  std::string_view surname;
  std::string_view firstName = "";
  std::string_view street = "";
  std::string_view postcodeCity = "";
  std::string_view phone = "";
};

// One address screen as ShowAddress left it: the number and the surname shown.
struct ShownAddress {
  int number = 0;
  std::string surname;  // UTF-8, trailing blanks dropped
  bool operator==(const ShownAddress&) const = default;
};

std::string TrimRight(std::string text);
// Text of a window row from a column on, trailing blanks dropped.
std::string WindowText(const Screen& screen, const Window& window, int row, int fromColumn = 1);
// A framed row of a window: the texts at their columns, blanks elsewhere between its edges.
std::string FramedRow(const Window& window, std::vector<std::pair<int, std::string_view>> texts);
// A row of the dialog area as it reads with its frame: `utf8` from `column` on.
std::string FramedRow(int column, std::string_view utf8);
// The top edge of the dialog area with a title from `column` on.
std::string TitledEdge(int column, std::string_view utf8);
// The text row of the message box, with the text at its column.
std::string MessageBoxRow(int column, std::string_view utf8);

class DialogDriver {
 public:
  // A program after start-up, with its files in memory and no addresses.
  DialogDriver();
  // The same with these addresses held.
  explicit DialogDriver(const std::vector<AddressTexts>& addresses);
  // A program whose files are elsewhere.
  explicit DialogDriver(FileSystem& files);

  // Holds these addresses under this file name, with the status line showing them, as after
  // loading them.
  DialogDriver& Holding(const std::vector<AddressTexts>& addresses,
                        std::string_view fileName = kUnnamedFile);

  // Moves the bar from item 1 to `item` and presses Enter.
  DialogDriver& OpenMenuItem(MenuItem item);
  DialogDriver& Press(Key key);
  DialogDriver& Press(std::initializer_list<Key> keys);
  DialogDriver& Type(std::string_view utf8);
  // Types a line and ends it with Enter.
  DialogDriver& TypeLine(std::string_view utf8);

  // Runs menu passes until the keys run out; the last screen kept is the menu waiting again.
  void Run();

  ScriptedConsole& Console() { return test_.console; }
  Program& GetProgram() { return test_.program; }
  TestProgram& Test() { return test_; }

  const std::vector<Screen>& Waits() const { return waits_; }
  // The main screen with the bar on the item opened, as it stood before Enter.
  const Screen& Before() const { return waits_.at(openedAtWait_); }
  // The dialog's first screen: waiting for its first key or pausing.
  const Screen& Prompt() const { return waits_.at(PromptIndex()); }
  std::size_t PromptIndex() const { return openedAtWait_ + 1; }
  // The screen of the menu pass after the dialog.
  const Screen& After() const { return waits_.back(); }

  // The screens shown during pauses, told from key waits by the clock that a pause advances.
  std::vector<Screen> Pauses() const;
  // The address screens shown in `window`, one for each key wait during which one stood.
  std::vector<ShownAddress> ShownAddresses(const Window& window) const;
  // The surname of address r, as UTF-8.
  std::string Surname(int record) const;

 private:
  void KeepWaits();

  TestProgram test_;
  std::vector<Screen> waits_;
  std::vector<long> clock_;  // the virtual time at each wait
  std::size_t openedAtWait_ = 0;
};

// The five texts of each address held, in table order, as UTF-8.
std::vector<std::vector<std::string>> HeldAddresses(const TestProgram& test);
std::vector<std::string> TextsOf(const AddressTexts& address);

// The main screen of a program that holds `count` addresses under `fileName`, with the bar on
// `item`: what the screen must look like after a dialog that left them.
Screen MainScreenWith(int count, MenuItem item, std::string_view fileName = kUnnamedFile);

}  // namespace krt::testing
