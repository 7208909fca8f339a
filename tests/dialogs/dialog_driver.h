// Drives the program from its main menu into one dialog with scripted keys and keeps the
// screen of every key wait, so a test can read the sequence of screens a dialog showed.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "program/main_screen.h"
#include "support/test_program.h"
#include "text/cp437.h"

namespace krt::testing {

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

inline const Window kDialogArea{20, 4, 65, 23};
inline const Window kInnerWindow{21, 5, 64, 22};

inline std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Text of a window row from a column on, trailing blanks dropped.
inline std::string WindowText(const Screen& screen, const Window& window, int row,
                              int fromColumn = 1) {
  return TrimRight(
      RowText(screen, window.top + row - 1, window.left + fromColumn - 1, window.right));
}

// A row of the dialog area as it reads with its frame: `utf8` from `column` on, blanks
// elsewhere between the two edges.
inline std::string FramedRow(int column, std::string_view utf8) {
  std::string inside(kDialogArea.Width() - 2, ' ');
  inside.replace(column - 2, Utf8ToCp437(utf8).size(), Utf8ToCp437(utf8));
  return "║" + Cp437ToUtf8(inside.substr(0, kDialogArea.Width() - 2)) + "║";
}

// The top edge of the dialog area with a title from `column` on.
inline std::string TitledEdge(int column, std::string_view utf8) {
  std::string edge(kDialogArea.Width(), '\xcd');
  edge.front() = '\xc9';
  edge.back() = '\xbb';
  const std::string title = Utf8ToCp437(utf8);
  edge.replace(column - 1, title.size(), title);
  return Cp437ToUtf8(edge);
}

class DialogDriver {
 public:
  // Starts the program as it is after start-up with these addresses held and the status line
  // showing their count, as after loading them.
  explicit DialogDriver(const std::vector<AddressTexts>& addresses) {
    test_.StartUp();
    for (const AddressTexts& a : addresses) {
      test_.AddAddress(a.surname, a.firstName, a.street, a.postcodeCity, a.phone);
    }
    SelectMainWindow(test_.program);
    RedrawStatusAndMenu(test_.program);
    test_.console.OnWait([this](const Screen& screen) { waits_.push_back(screen); });
  }

  ScriptedConsole& Console() { return test_.console; }
  Program& GetProgram() { return test_.program; }
  TestProgram& Test() { return test_; }

  // Moves the bar from item 1 to `item` and presses Enter.
  DialogDriver& OpenMenuItem(int item) {
    for (int i = 1; i < item; ++i) test_.console.Press(keys::kDown);
    test_.console.Press(keys::kEnter);
    openedAtWait_ = item - 1;
    return *this;
  }
  DialogDriver& Press(Key key) {
    test_.console.Press(key);
    return *this;
  }
  DialogDriver& Press(std::initializer_list<Key> keys) {
    test_.console.Press(keys);
    return *this;
  }
  DialogDriver& Type(std::string_view utf8) {
    test_.console.TypeUtf8(utf8);
    return *this;
  }
  // Types a line and ends it with Enter.
  DialogDriver& TypeLine(std::string_view utf8) {
    test_.console.TypeUtf8(utf8);
    test_.console.Press(keys::kEnter);
    return *this;
  }

  // Runs menu passes until the keys run out; the last screen kept is the menu waiting again.
  void Run() { test_.RunMenuUntilKeysRunOut(); }

  const std::vector<Screen>& Waits() const { return waits_; }
  // The main screen with the bar on the item opened, as it stood before Enter.
  const Screen& Before() const { return waits_.at(openedAtWait_); }
  // The screen of the menu pass after the dialog.
  const Screen& After() const { return waits_.back(); }

  // The address screens shown in `window`, one for each key wait during which one stood.
  std::vector<ShownAddress> ShownAddresses(const Window& window) const {
    std::vector<ShownAddress> shown;
    for (std::size_t i = openedAtWait_ + 1; i < waits_.size(); ++i) {
      const std::string label = WindowText(waits_[i], window, 4, 3);
      if (!label.starts_with("Satznummer : ")) continue;
      const std::string surname = RowText(waits_[i], window.top + 6, window.left + 12,
                                          window.left + 12 + AddressTable::kFieldLength - 1);
      shown.push_back({std::stoi(label.substr(13)), TrimRight(surname)});
    }
    return shown;
  }

 private:
  TestProgram test_;
  std::vector<Screen> waits_;
  std::size_t openedAtWait_ = 0;
};

// The five texts of each address held, in table order, as UTF-8.
inline std::vector<std::vector<std::string>> HeldAddresses(const TestProgram& test) {
  std::vector<std::vector<std::string>> held;
  for (int r = 1; r <= test.program.table.recordCount; ++r) {
    std::vector<std::string> texts;
    for (const std::string& text : test.Address(r)) texts.push_back(Cp437ToUtf8(text));
    held.push_back(texts);
  }
  return held;
}

inline std::vector<std::string> TextsOf(const AddressTexts& a) {
  return {std::string(a.surname), std::string(a.firstName), std::string(a.street),
          std::string(a.postcodeCity), std::string(a.phone)};
}

// The main screen of a program that holds `count` addresses, with the bar on `item`: what the
// screen must look like after a dialog that left that many addresses.
inline Screen MainScreenWith(int count, int item) {
  TestProgram test;
  test.StartUp();
  for (int i = 0; i < count; ++i) test.AddAddress("X");
  SelectMainWindow(test.program);
  RedrawStatusAndMenu(test.program);
  for (int i = 1; i < item; ++i) test.console.Press(keys::kDown);
  Screen last;
  test.console.OnWait([&last](const Screen& screen) { last = screen; });
  test.RunMenuUntilKeysRunOut();
  return last;
}

}  // namespace krt::testing
