// Drives the program from its main menu into the load or save dialog with scripted keys, on
// any file system (in memory or a real directory), and keeps the screen of every wait: each
// key read and each pause.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "console/scripted_console.h"
#include "program/main_screen.h"
#include "shell/main_menu.h"
#include "support/test_program.h"
#include "text/cp437.h"

namespace krt::testing {

using AddressFields = std::array<std::string, 5>;  // UTF-8

// The file dialogs' window, (5,4)-(76,20).
inline const Window kFileDialog{5, 4, 76, 20};
constexpr int kLoadItem = 1;
constexpr int kSaveItem = 6;

// A row of the file dialog's window, as UTF-8.
inline std::string DialogRow(const Screen& screen, int row) {
  return WindowRowText(screen, kFileDialog, row);
}

// A framed row of the file dialog: the texts at their columns, blanks elsewhere.
inline std::string FramedDialogRow(std::vector<std::pair<int, std::string_view>> texts = {}) {
  std::string inside(kFileDialog.Width() - 2, ' ');
  for (const auto& [column, utf8] : texts) {
    const std::string bytes = Utf8ToCp437(utf8);
    inside.replace(column - 2, bytes.size(), bytes);
  }
  return "║" + Cp437ToUtf8(inside.substr(0, kFileDialog.Width() - 2)) + "║";
}

// The text row of the message box, with the text at its column.
inline std::string MessageBoxRow(int column, std::string_view utf8) {
  std::string inside(37, ' ');
  const std::string bytes = Utf8ToCp437(utf8);
  inside.replace(column - 2, bytes.size(), bytes);
  return "║" + Cp437ToUtf8(inside) + "║";
}

class FileDialogDriver {
 public:
  explicit FileDialogDriver(FileSystem& files) : program_(console_, files, ports_) {
    StartUp(program_);
    console_.OnWait([this](const Screen& screen) {
      waits_.push_back(screen);
      clock_.push_back(console_.ElapsedMilliseconds());
    });
  }

  // Holds these addresses under this file name, with the status line showing them, as after
  // loading them.
  FileDialogDriver& Holding(const std::vector<AddressFields>& addresses,
                            std::string_view fileName = "NONAME.KRT") {
    for (const AddressFields& a : addresses) {
      program_.table.AppendAddress();
      for (int k = 0; k < 5; ++k) {
        program_.table.SetField(program_.table.lastFieldIndex + k, Utf8ToCp437(a[k]));
      }
    }
    program_.currentFileName = Utf8ToCp437(fileName);
    // Blanks the status line first, as a dialog's cleared area does, so that no character of
    // the longer name painted at start-up stays.
    SelectMainWindow(program_);
    console_.WriteText(std::string(50, ' '));
    SelectMainWindow(program_);
    RedrawStatusAndMenu(program_);
    return *this;
  }

  FileDialogDriver& OpenMenuItem(int item) {
    for (int i = 1; i < item; ++i) console_.Press(keys::kDown);
    console_.Press(keys::kEnter);
    openedAtWait_ = static_cast<std::size_t>(item - 1);
    return *this;
  }
  FileDialogDriver& Press(std::initializer_list<Key> keys) {
    console_.Press(keys);
    return *this;
  }
  FileDialogDriver& TypeLine(std::string_view utf8) {
    console_.TypeUtf8(utf8);
    console_.Press(keys::kEnter);
    return *this;
  }

  // Menu passes until the keys run out; the last screen kept is the menu waiting again.
  void Run() {
    try {
      do {
        RunMenuPass(program_);
      } while (program_.stateCode != kStateEndProgram);
    } catch (const ScriptExhausted&) {
    }
  }

  Program& GetProgram() { return program_; }
  ScriptedConsole& Console() { return console_; }
  const std::vector<Screen>& Waits() const { return waits_; }
  // The main screen with the bar on the item opened, as it stood before Enter.
  const Screen& Before() const { return waits_.at(openedAtWait_); }
  // The dialog's first screen: waiting for the first key of the name.
  const Screen& Prompt() const { return waits_.at(PromptIndex()); }
  std::size_t PromptIndex() const { return openedAtWait_ + 1; }
  const Screen& After() const { return waits_.back(); }

  // The screens shown during pauses, told from key waits by the clock that a pause advances.
  std::vector<Screen> Pauses() const {
    std::vector<Screen> pauses;
    for (std::size_t i = 0; i < waits_.size(); ++i) {
      const long next = i + 1 < clock_.size() ? clock_[i + 1] : console_.ElapsedMilliseconds();
      if (next > clock_[i]) pauses.push_back(waits_[i]);
    }
    return pauses;
  }
  // The surname of address r, as UTF-8.
  std::string Surname(int record) const {
    return Cp437ToUtf8(program_.table.Field(5 * record - 4));
  }

 private:
  ScriptedConsole console_;
  RecordingPrinterPorts ports_;
  Program program_;
  std::vector<Screen> waits_;
  std::vector<long> clock_;  // the virtual time at each wait
  std::size_t openedAtWait_ = 0;
};

// The main screen of a program that holds `count` addresses under `fileName`, with the bar on
// `item`: what the screen must look like after a file dialog that left them.
inline Screen MainScreenAfter(std::string_view fileName, int count, int item) {
  MemoryFileSystem files;
  FileDialogDriver reference(files);
  reference.Holding(std::vector<AddressFields>(count, AddressFields{"X"}), fileName);
  for (int i = 1; i < item; ++i) reference.Press({keys::kDown});
  reference.Run();
  return reference.After();
}

}  // namespace krt::testing
