// A whole program on a scripted console, with files and printer ports in memory, for driving
// dialogs through keys and reading what the screen shows.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/scripted_console.h"
#include "devices/file_system.h"
#include "devices/printer_port.h"
#include "program/program.h"

namespace krt {
// A menu item in a failure message: its bar index.
void PrintTo(MenuItem item, std::ostream* out);
}  // namespace krt

namespace krt::testing {

// Files in memory: a map from name to bytes, listed in insertion order. Names are matched
// exactly; a replaced file is kept under its backup name, as on disk.
class MemoryFileSystem : public FileSystem {
 public:
  std::string directory = "C:\\KRT";
  std::vector<std::pair<std::string, std::string>> files;
  // Set to make the next operations fail with this code: opening a file, reading it once
  // opened (after its first chunk was handed over), saving one.
  int failOpenWith = 0;
  int failReadWith = 0;
  int failSaveWith = 0;
  // The step at which such a save fails.
  IoStep failSaveAt = IoStep::kWrite;
  // Files are read in chunks of this size, so that lines and line ends fall across chunks.
  std::size_t readChunk = 7;
  // The bytes handed to readers, in all.
  std::size_t bytesRead = 0;
  // Called after each Exists check with the name checked: another program at work meanwhile.
  std::function<void(const std::string& name)> afterExists;

  // Rescue directories after `directory`, each with the files a rescue wrote there, and the
  // code with which saving a rescue file in a directory fails (0: it works).
  std::vector<std::string> otherRescuePlaces;
  std::map<std::string, std::map<std::string, std::string>> rescuedElsewhere;
  std::map<std::string, int> failRescueIn;

  void Put(const std::string& name, std::string bytes);
  const std::string* Find(const std::string& name) const;

  std::string GetCurrentDirectory() override { return directory; }
  std::vector<std::string> FindAddressFiles() override;
  IoStatus ReadFile(const std::string& name,
                    const std::function<bool(std::string_view chunk)>& consume,
                    std::size_t nulRunNeeded) override;
  bool Exists(const std::string& name) override;
  IoStatus SaveFile(const std::string& name, std::string_view bytes) override;
  IoStatus SaveNewFile(const std::string& name, std::string_view bytes) override;
  FileStamp StampOf(const std::string& name) override;
  std::vector<std::string> RescueDirectories() override;
  IoStatus SaveRescueFile(const std::string& directory, const std::string& name,
                          std::string_view bytes) override;
};

// A printer that records every line it took. Write attempts are numbered from 1 on each port;
// `failures` makes chosen attempts fail with a code, `closeResult` is what Close gives. A port
// can stand for a print command that runs on after its input ended: PollClose finds it running
// `runningPolls` times (when negative, until it is aborted), and after Abort gives
// `abortResult`.
class RecordingPrinterPorts : public PrinterPorts {
 public:
  struct Port {
    std::string name;
    std::vector<std::string> lines;
    std::map<int, int> failures;  // write attempt number -> code
    IoStatus closeResult;
    int runningPolls = 0;
    IoStatus abortResult;
    int writesAttempted = 0;
    int pollsWhileRunning = 0;
    bool aborted = false;
    bool closed = false;
  };
  std::deque<Port> opened;
  // Given to each port opened from now on.
  std::map<int, int> failures;
  int notReadyWrites = 0;  // the first writes are not ready
  IoStatus closeResult;
  int runningPolls = 0;
  IoStatus abortResult;
  // Called before every write attempt, on any port.
  std::function<void()> onWrite;

  // Makes `count` write attempts from attempt `first` on fail with `code`.
  void FailWrites(int first, int count, int code = kPrinterNotReady);
  std::unique_ptr<PrinterChannel> OpenTextWrite(std::string_view portName) override;
};

struct TestProgram {
  // A program with its files in memory (`files`).
  TestProgram() : program(console, files, ports) {}
  // A program with its files elsewhere, e.g. in a real directory.
  explicit TestProgram(FileSystem& otherFiles) : program(console, otherFiles, ports) {}

  ScriptedConsole console;
  MemoryFileSystem files;
  RecordingPrinterPorts ports;
  Program program;

  // Start-up as the real program does it: the main screen painted, the menu not yet running.
  void StartUp();
  // Menu passes until the script runs out (the remaining keys all read), or the program ends.
  // Returns true when the last menu item ended the program.
  bool RunMenuUntilKeysRunOut();
  // Appends addresses given as five UTF-8 texts each.
  void AddAddress(std::string_view surname, std::string_view firstName = "",
                  std::string_view street = "", std::string_view postcodeCity = "",
                  std::string_view phone = "");
  // The five texts of address r (1-based), in code page 437.
  std::vector<std::string> Address(int record) const;
};

// The text of a row between two absolute columns, as UTF-8, for readable assertions.
std::string RowText(const Screen& screen, int row, int fromColumn = 1, int toColumn = 80);
// The text of a window-relative row of the given window.
std::string WindowRowText(const Screen& screen, const Window& window, int row);
// True when the two screens look the same to a user: same glyphs and colours; a blank's
// foreground does not show and is not compared.
bool SameCells(const Screen& a, const Screen& b);
// The first cell that looks different, as "column,row", or "" when none does.
std::string FirstDifference(const Screen& a, const Screen& b);

}  // namespace krt::testing
