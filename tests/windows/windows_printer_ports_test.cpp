// Printer ports on Windows, on real files, DOS devices, named pipes and commands, in a scratch
// directory. The print commands are played by print_command_stand_in.exe beside this program.
#include "windows/windows_printer_ports.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "text/cp437.h"

namespace krt {
namespace {

namespace fs = std::filesystem;
using Env = std::map<std::string, std::string>;

// A fresh folder under the system temporary path, named from the process id, the tick count and an
// attempt number. create_directory returns false when the name is taken, so the loop tries the
// next attempt. The destructor removes the folder and its contents, ignoring errors.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    for (int attempt = 0;; ++attempt) {
      path_ = fs::temp_directory_path() /
              ("krt-ports-" + std::to_string(GetCurrentProcessId()) + "-" +
               std::to_string(GetTickCount64()) + "-" + std::to_string(attempt));
      if (fs::create_directory(path_)) break;
    }
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  fs::path operator/(const std::string& name) const { return path_ / name; }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

std::string Contents(const fs::path& file) {
  // Binary mode keeps \r\n exactly as written.
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The stand-in print command, with how it is to behave.
std::string StandIn(const std::string& how) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const fs::path program = fs::path(self).parent_path() / "print_command_stand_in.exe";
  std::string commandLine = "\"";
  commandLine += program.string();
  commandLine += "\" ";
  commandLine += how;
  return commandLine;
}

// The value of a KRT_ variable that makes a port a command.
std::string Piped(std::string commandLine) {
  // A leading | marks a KRT_ value as a command rather than a path.
  commandLine.insert(0, 1, '|');
  return commandLine;
}

// A printout with characters outside ASCII: "Müller" is 4D 81 6C 6C 65 72 in code page 437.
const std::string kNumberLine = " Satznummer : 1";
// After conversion this line carries byte 0x81. A port writing to a path must pass it through
// unchanged, while a command port must hand it on as UTF-8, as the command test expects.
const std::string kNameLine = "  " + Utf8ToCp437("Müller");

// PollClose until it gives the result; fails the test instead of hanging.
IoStatus PollUntilClosed(PrinterChannel& channel) {
  // Asks every 5 ms for at most 20 seconds; on timeout it records a failure and returns a default
  // IoStatus.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (const std::optional<IoStatus> result = channel.PollClose()) return *result;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ADD_FAILURE() << "PollClose did not finish";
  return {};
}

// Waits until the file is there; fails the test instead of hanging.
void WaitFor(const fs::path& file) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(file) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A fatal assertion in a void helper returns from this helper only, not from the calling test.
  ASSERT_TRUE(fs::exists(file)) << file;
}

// ---- Where each port goes ------------------------------------------------------------------

WindowsPrinterDestination Path(const std::string& path, bool create) {
  // createIfMissing is set by the expectation: true for paths given in KRT_ variables, false for
  // the default device paths.
  WindowsPrinterDestination destination;
  destination.path = path;
  destination.createIfMissing = create;
  return destination;
}

WindowsPrinterDestination Command(const std::string& commandLine) {
  WindowsPrinterDestination destination;
  destination.command = commandLine;
  return destination;
}

WindowsPrinterDestination Printer(const std::string& name) {
  WindowsPrinterDestination destination;
  destination.printer = name;
  return destination;
}

TEST(WindowsPrinterDestinationTest, WithoutVariablesPortsAreTheDevicesAndLpt1TheDefaultPrinter) {
  // Without KRT_ variables, each LPT and COM port maps to its DOS device path. Only LPT1 switches
  // to the default printer when one is named, and PRN gets an empty destination.
  for (const std::string& defaultPrinter : {std::string(), std::string("Büro")}) {
    SCOPED_TRACE(defaultPrinter);
    const WindowsPrinterPorts ports(Env{}, defaultPrinter);
    EXPECT_EQ(ports.DestinationOf("LPT1"),
              defaultPrinter.empty() ? Path(R"(\\.\LPT1)", false) : Printer(defaultPrinter));
    EXPECT_EQ(ports.DestinationOf("LPT2"), Path(R"(\\.\LPT2)", false));
    EXPECT_EQ(ports.DestinationOf("LPT3"), Path(R"(\\.\LPT3)", false));
    EXPECT_EQ(ports.DestinationOf("COM1"), Path(R"(\\.\COM1)", false));
    EXPECT_EQ(ports.DestinationOf("COM4"), Path(R"(\\.\COM4)", false));
    EXPECT_EQ(ports.DestinationOf("PRN"), WindowsPrinterDestination{});
  }
}

TEST(WindowsPrinterDestinationTest, VariablesSetPathsAndCommands) {
  WindowsPrinterDestination missing;
  missing.commandMissing = true;
  // Blanks after | and trailing white space are trimmed while inner blanks stay. A lone | gives
  // commandMissing. Any other non-empty value is a path that may be created, even a device path.
  const WindowsPrinterPorts ports(Env{{"KRT_LPT1", R"(C:\Druck\aus.txt)"},
                                      {"KRT_LPT2", "|print /D:\\\\server\\laser"},
                                      {"KRT_LPT3", "|  \"C:\\Program Files\\p.exe\"  -x\t"},
                                      {"KRT_COM1", "|"},
                                      {"KRT_COM2", ""},
                                      {"KRT_COM3", R"(\\.\COM7)"}},
                                  "Büro");
  EXPECT_EQ(ports.DestinationOf("LPT1"), Path(R"(C:\Druck\aus.txt)", true));
  EXPECT_EQ(ports.DestinationOf("LPT2"), Command("print /D:\\\\server\\laser"));
  EXPECT_EQ(ports.DestinationOf("LPT3"), Command("\"C:\\Program Files\\p.exe\"  -x"));
  EXPECT_EQ(ports.DestinationOf("COM1"), missing);
  EXPECT_EQ(ports.DestinationOf("COM2"), Path(R"(\\.\COM2)", false));  // empty: as if unset
  EXPECT_EQ(ports.DestinationOf("COM3"), Path(R"(\\.\COM7)", true));
}

// ---- Paths ---------------------------------------------------------------------------------

// Which failed opens can pass (the printer is "not ready" and the notice blinks) and which
// never can (the run ends and the reason is shown).
TEST(WindowsPathPortTest, ClassifiesFailedOpensAsNotReadyOrNeverReady) {
  // WhyWindowsPathCannotPrint judges a path together with the error of its open; an empty reason
  // means the open may succeed later. The same error is judged by the path: access denied on a
  // folder or file never passes, while on a COM port it only means another program holds the port.
  const ScratchDirectory dir;
  const std::string file = (dir / "out.txt").string();
  const std::string folder = dir.Path().string();
  struct Case {
    std::string path;
    DWORD error;
    std::string reason;  // empty: not ready
  };
  for (const Case& c : std::vector<Case>{
           {folder, ERROR_ACCESS_DENIED, "Das Druckziel ist ein Verzeichnis: " + folder},
           {file, ERROR_ACCESS_DENIED, "Kein Zugriff auf das Druckziel: " + file},
           {R"(\\.\COM1)", ERROR_ACCESS_DENIED, ""},  // another program holds the port
           {"com2:", ERROR_ACCESS_DENIED, ""},
           {file, ERROR_WRITE_PROTECT, "Das Druckziel ist schreibgeschützt: " + file},
           {std::string(300, 'x'), ERROR_FILENAME_EXCED_RANGE,
            "Der Pfad des Druckziels ist zu lang (300 Zeichen)."},
           {"a?b", ERROR_INVALID_NAME, "Der Name des Druckziels ist ungültig: a?b"},
           {file, ERROR_PATH_NOT_FOUND, "Das Verzeichnis des Druckziels gibt es nicht: " + file},
           {R"(\\.\LPT2)", ERROR_PATH_NOT_FOUND, ""},
           {R"(\\.\LPT2)", ERROR_FILE_NOT_FOUND, ""},  // a port without its adapter
           {file, ERROR_SHARING_VIOLATION, ""},
           {R"(\\.\LPT1)", ERROR_NOT_READY, ""},
           {R"(\\.\LPT1)", ERROR_GEN_FAILURE, ""},
           {R"(\\server\laser)", ERROR_BAD_NETPATH, ""},
       }) {
    // The path is cut to 60 characters so the 300-character case keeps the trace short.
    SCOPED_TRACE(c.path.substr(0, 60) + " " + std::to_string(c.error));
    const std::optional<std::string> why = WhyWindowsPathCannotPrint(c.path, c.error);
    EXPECT_EQ(why.value_or(""), c.reason);
  }
}

TEST(WindowsPathPortTest, FileIsMadeOnTheFirstLineAndAppendedTo) {
  const ScratchDirectory dir;
  const fs::path file = dir / "printout.txt";
  WindowsPrinterPorts ports(Env{{"KRT_LPT1", file.string()}}, "");
  auto channel = ports.OpenTextWrite("LPT1");
  // The file is made only when the first line is written; a later open appends to it.
  EXPECT_FALSE(fs::exists(file));  // opening reaches nothing yet
  ASSERT_TRUE(channel->WriteTextLine(kNumberLine).Ok());
  ASSERT_TRUE(channel->WriteTextLine(kNameLine).Ok());
  EXPECT_TRUE(channel->Close().Ok());
  auto again = ports.OpenTextWrite("LPT1");
  ASSERT_TRUE(again->WriteTextLine(" ").Ok());
  EXPECT_TRUE(again->Close().Ok());
  // Two lines from the first channel, then one from the second, each ending in \r\n, with 0x81
  // kept as the code page 437 byte.
  EXPECT_EQ(Contents(file), " Satznummer : 1\r\n  M\x81ller\r\n \r\n");
  // A channel closed without a line neither truncates nor extends the file.
  EXPECT_TRUE(ports.OpenTextWrite("LPT1")->Close().Ok());  // printed nothing, changed nothing
  EXPECT_EQ(Contents(file), " Satznummer : 1\r\n  M\x81ller\r\n \r\n");
}

TEST(WindowsPathPortTest, PathThatCanNeverBeWrittenFailsWithItsReason) {
  const ScratchDirectory dir;
  fs::create_directory(dir / "folder");
  struct Case {
    std::string path;
    std::string reason;
  };
  // A folder, and a path whose directory is missing, each fail on the first line with
  // kPrinterFailed and a reason; Close repeats that same detail.
  for (const Case& c : std::vector<Case>{
           {(dir / "folder").string(), "ist ein Verzeichnis"},
           {(dir / "missing" / "out.txt").string(), "Verzeichnis des Druckziels gibt es nicht"},
       }) {
    SCOPED_TRACE(c.reason);
    WindowsPrinterPorts ports(Env{{"KRT_LPT1", c.path}}, "");
    auto channel = ports.OpenTextWrite("LPT1");
    const IoStatus written = channel->WriteTextLine(" ");
    EXPECT_EQ(written.code, kPrinterFailed) << written.detail;
    EXPECT_NE(written.detail.find(c.reason), std::string::npos) << written.detail;
    const IoStatus closed = channel->Close();
    EXPECT_EQ(closed.code, kPrinterFailed);
    EXPECT_EQ(closed.detail, written.detail);
  }
  // The missing directory was not created on the way.
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

// Where the port LPT3 of this machine goes for a test, and back to what it was afterwards. Under
// wine that is the prefix's link dosdevices/lpt3, which the test run points at the file it names
// in KRT_TEST_LPT3_PRINTOUT; on Windows the DOS device LPT3 is pointed at a scratch file.
class Lpt3Printout {
 public:
  // When the variable is given, that file is only emptied, so Received shows just this test's
  // bytes. Otherwise LPT3 is pointed at a scratch file, and defined_ records whether that worked.
  Lpt3Printout() {
    if (const char* given = std::getenv("KRT_TEST_LPT3_PRINTOUT")) {
      file_ = given;
      std::ofstream(file_, std::ios::binary | std::ios::trunc).close();
      return;
    }
    file_ = scratch_ / "lpt3.bin";
    std::ofstream(file_).close();
    defined_ = DefineDosDeviceW(0, L"LPT3", file_.wstring().c_str()) != FALSE;
  }
  // Removes exactly the definition this object made, so the earlier LPT3 mapping applies again.
  ~Lpt3Printout() {
    if (defined_) {
      DefineDosDeviceW(DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, L"LPT3",
                       file_.wstring().c_str());
    }
  }
  std::string Received() const { return Contents(file_); }

 private:
  // Declared before file_, so the folder already exists when the constructor places lpt3.bin in
  // it.
  ScratchDirectory scratch_;
  fs::path file_;
  bool defined_ = false;
};

// LPT3 as it is on the machine, a DOS device, gets the exact bytes.
TEST(WindowsPathPortTest, DevicePortGetsTheExactBytes) {
  // Made before the ports, so LPT3 already points at the file when the channel opens.
  const Lpt3Printout printout;
  WindowsPrinterPorts ports(Env{}, "");
  auto channel = ports.OpenTextWrite("LPT3");
  const IoStatus first = channel->WriteTextLine(kNumberLine);
  ASSERT_TRUE(first.Ok()) << first.detail;
  ASSERT_TRUE(channel->WriteTextLine(kNameLine).Ok());
  const IoStatus closed = channel->Close();
  EXPECT_TRUE(closed.Ok()) << closed.detail;
  EXPECT_EQ(printout.Received(), " Satznummer : 1\r\n  M\x81ller\r\n");
}

// A named pipe plays a printer: absent, then there but not reading (its buffer full, like a
// printer that is off), then reading.
class PipePrinter {
 public:
  explicit PipePrinter(const std::string& name) : name_(name) {}
  ~PipePrinter() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  // The printer comes: a pipe that holds only a few bytes.
  void SwitchOn() {
    // An inbound pipe with one instance and 16-byte buffers, so a line or two fills it while
    // nobody reads. The handle is closed by the destructor.
    handle_ =
        CreateNamedPipeA(name_.c_str(), PIPE_ACCESS_INBOUND,
                         PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 16, 16, 0, nullptr);
    ASSERT_NE(handle_, INVALID_HANDLE_VALUE) << GetLastError();
  }
  // Takes `count` bytes, waiting for them.
  std::string Take(std::size_t count) {
    // Asks for at most what is still wanted, up to 256 bytes at a time; a failed read ends the
    // loop with whatever arrived.
    std::string bytes;
    while (bytes.size() < count) {
      char buffer[256];
      DWORD got = 0;
      const DWORD wanted = static_cast<DWORD>(std::min(sizeof(buffer), count - bytes.size()));
      if (!ReadFile(handle_, buffer, wanted, &got, nullptr)) break;
      bytes.append(buffer, got);
    }
    return bytes;
  }

 private:
  std::string name_;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

std::string PipeName(const std::string& what) {
  // The process id in the name keeps pipes of parallel runs apart.
  return R"(\\.\pipe\krt-printer-)" + what + "-" + std::to_string(GetCurrentProcessId());
}

TEST(WindowsPathPortTest, PrinterThatIsAbsentOrFullIsNotReadyThenGetsTheRest) {
  const std::string name = PipeName("full");
  PipePrinter printer(name);
  WindowsPrinterPorts ports(Env{{"KRT_COM2", name}}, "");
  auto channel = ports.OpenTextWrite("COM2");
  // Before SwitchOn no pipe exists, so the open fails and the line is reported not ready.
  EXPECT_EQ(channel->WriteTextLine(kNumberLine).code, kPrinterNotReady);  // not there yet
  printer.SwitchOn();
  // The first lines go into the pipe or stay in flight; then the printer takes no more.
  IoStatus status;
  std::size_t taken = 0;
  // The loop body is empty because the condition both writes and counts; taken ends as the number
  // of lines accepted before the first refusal, at most 10.
  for (; taken < 10 && (status = channel->WriteTextLine(kNumberLine)).Ok(); ++taken) {
  }
  ASSERT_EQ(status.code, kPrinterNotReady) << "a printer that takes nothing took 10 lines";
  const std::string line = kNumberLine + "\r\n";
  // The reader runs on its own thread because the pipe only drains while the main thread keeps
  // offering the refused line. It expects taken + 1 lines: the accepted ones plus that refused
  // line once it is accepted.
  std::thread reader([&] {
    EXPECT_EQ(printer.Take(line.size() * (taken + 1)), [&] {
      std::string all;
      for (std::size_t i = 0; i <= taken; ++i) all += line;
      return all;
    }());
  });
  // Offers the refused line again every 20 ms for up to 10 seconds while the printer is not ready.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((status = channel->WriteTextLine(kNumberLine)).code == kPrinterNotReady &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(status.Ok()) << status.detail;  // the refused line, offered again
  // Close is polled while the reader may still be draining; the join comes after so the reader's
  // expectation has run.
  const IoStatus closed = PollUntilClosed(*channel);
  reader.join();
  EXPECT_TRUE(closed.Ok()) << closed.detail;
}

// Closing waits for a printer that takes nothing only a bounded time, and Esc ends the wait at
// once; either way the report says how much was not printed.
TEST(WindowsPathPortTest, ClosingGivesUpOnAPrinterThatTakesNothing) {
  // The pipe is filled until a write is refused. Closing then ends with kPrinterFailed and a count
  // of characters not printed, either after a bounded wait or, with Abort, at once.
  for (const bool abort : {false, true}) {
    SCOPED_TRACE(abort ? "Esc" : "waiting");
    const std::string name = PipeName(abort ? "abort" : "wait");
    PipePrinter printer(name);
    printer.SwitchOn();
    WindowsPrinterPorts ports(Env{{"KRT_LPT3", name}}, "");
    auto channel = ports.OpenTextWrite("LPT3");
    // The loop body is empty: it writes until a line is refused.
    while (channel->WriteTextLine(kNumberLine).Ok()) {
    }
    if (abort) {
      channel->Abort();
      EXPECT_TRUE(channel->PollClose().has_value()) << "Abort ends the wait at once";
    }
    const IoStatus closed = PollUntilClosed(*channel);
    EXPECT_EQ(closed.code, kPrinterFailed);
    EXPECT_NE(closed.detail.find("Zeichen wurden nicht gedruckt"), std::string::npos)
        << closed.detail;
  }
}

// ---- Commands ------------------------------------------------------------------------------

TEST(WindowsCommandPortTest, CommandGetsUtf8AndItsCommandLineAsWritten) {
  const ScratchDirectory dir;
  const std::string commandLine = StandIn("record " + dir.Path().string()) + "  * \"a b\"";
  WindowsPrinterPorts ports(Env{{"KRT_LPT2", Piped(commandLine)}}, "");
  auto channel = ports.OpenTextWrite("LPT2");
  ASSERT_TRUE(channel->WriteTextLine(" ").Ok());
  ASSERT_TRUE(channel->WriteTextLine(kNumberLine).Ok());
  ASSERT_TRUE(channel->WriteTextLine(kNameLine).Ok());
  const IoStatus closed = PollUntilClosed(*channel);
  EXPECT_TRUE(closed.Ok()) << closed.detail;
  // The code page 437 byte reaches the command as UTF-8 ü, with each line ending in \r\n.
  EXPECT_EQ(Contents(dir / "input"), " \r\n Satznummer : 1\r\n  Müller\r\n");
  const std::string arguments = Contents(dir / "arguments");
  // arguments holds the raw bytes of the wide command line, read back here as wchar_t units.
  const std::wstring received(reinterpret_cast<const wchar_t*>(arguments.data()),
                              arguments.size() / sizeof(wchar_t));
  EXPECT_EQ(received, fs::path(commandLine).wstring());  // no shell: * stays *
}

TEST(WindowsCommandPortTest, CommandThatFailsIsReportedWithItsOwnWords) {
  WindowsPrinterPorts ports(Env{{"KRT_LPT1", Piped(StandIn("fail 3 \"Drucker buero fehlt\""))}},
                            "");
  auto channel = ports.OpenTextWrite("LPT1");
  ASSERT_TRUE(channel->WriteTextLine(" ").Ok());
  const IoStatus closed = PollUntilClosed(*channel);
  EXPECT_EQ(closed.code, kPrinterFailed);
  EXPECT_NE(closed.detail.find("print_command_stand_in.exe endete mit Status 3."),
            std::string::npos)
      << closed.detail;
  EXPECT_TRUE(closed.detail.ends_with(" Drucker buero fehlt")) << closed.detail;
}

TEST(WindowsCommandPortTest, CommandThatCannotStartOrIsMissingFailsAtOnce) {
  const ScratchDirectory dir;
  struct Case {
    std::string value;
    std::string report;
  };
  // A command file that does not exist and a | with nothing after it both fail on every write and
  // on Close, each with its own report.
  for (const Case& c : std::vector<Case>{
           {Piped((dir / "fehlt.exe").string() + " -x"), "fehlt.exe startet nicht: "},
           {"|  ", "Nach dem Zeichen | fehlt der Druckbefehl."},
       }) {
    SCOPED_TRACE(c.value);
    WindowsPrinterPorts ports(Env{{"KRT_COM1", c.value}}, "");
    auto channel = ports.OpenTextWrite("COM1");
    EXPECT_EQ(channel->WriteTextLine(" ").code, kPrinterFailed);
    EXPECT_EQ(channel->WriteTextLine(" ").code, kPrinterFailed);
    const IoStatus closed = channel->Close();
    EXPECT_EQ(closed.code, kPrinterFailed);
    EXPECT_NE(closed.detail.find(c.report), std::string::npos) << closed.detail;
  }
}

TEST(WindowsCommandPortTest, CommandThatStopsReadingFails) {
  WindowsPrinterPorts ports(Env{{"KRT_COM3", Piped(StandIn("quit"))}}, "");
  auto channel = ports.OpenTextWrite("COM3");
  IoStatus status;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    status = channel->WriteTextLine(kNumberLine);
    if (status.code == kPrinterFailed) break;
    if (status.code == kPrinterNotReady) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  EXPECT_EQ(status.code, kPrinterFailed);
  EXPECT_NE(status.detail.find("hat nicht alles angenommen"), std::string::npos) << status.detail;
  EXPECT_EQ(PollUntilClosed(*channel).code, kPrinterFailed);
}

// Closing gives up on a command that does not end, and on one that writes without end.
TEST(WindowsCommandPortTest, CommandThatDoesNotEndIsStoppedAndReported) {
  for (const bool flooding : {false, true}) {
    SCOPED_TRACE(flooding ? "flood" : "sleep");
    const ScratchDirectory dir;
    const std::string how = flooding ? "flood " + dir.Path().string() : "sleep";
    // The ports get 300 as a third argument. With sleep the command never reads and never ends;
    // with flood it writes without end. Closing must stop either and report that it did not end by
    // itself.
    WindowsPrinterPorts ports(Env{{"KRT_COM4", Piped(StandIn(how))}}, "", 300);
    auto channel = ports.OpenTextWrite("COM4");
    ASSERT_TRUE(channel->WriteTextLine(kNumberLine).Ok());  // the pipe takes it; it never reads
    if (flooding) WaitFor(dir / "flooding");
    const IoStatus closed = PollUntilClosed(*channel);
    EXPECT_EQ(closed.code, kPrinterFailed);
    EXPECT_NE(closed.detail.find("endete nicht von selbst"), std::string::npos) << closed.detail;
    if (flooding) {
      // The detail ends with the command's last words yet stays under 400 characters.
      EXPECT_TRUE(closed.detail.ends_with("Ende Ende Ende")) << closed.detail;
      EXPECT_LT(closed.detail.size(), 400u);
    }
  }
}

// True while the process with this id runs.
bool Running(DWORD pid) {
  // SYNCHRONIZE is enough for a zero-time wait; a process that cannot be opened counts as not
  // running.
  const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (process == nullptr) return false;
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

// The process ids the stand-in wrote: its own and its child's.
std::vector<DWORD> WaitForPids(const fs::path& file) {
  // Reads the file again every 5 ms until it holds two ids or 20 seconds pass, then returns
  // whatever it holds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    std::vector<DWORD> pids;
    std::ifstream in(file);
    for (DWORD pid = 0; in >> pid;) pids.push_back(pid);
    if (pids.size() >= 2 || std::chrono::steady_clock::now() > deadline) return pids;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void ExpectGone(const std::vector<DWORD>& pids) {
  // One 10-second deadline is shared by all the ids, not restarted for each.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (const DWORD pid : pids) {
    while (Running(pid) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(Running(pid)) << pid;
  }
}

// Esc, or a channel that goes, stops the command and everything it started.
TEST(WindowsCommandPortTest, AbortStopsTheWholeJob) {
  for (const bool dropChannel : {false, true}) {
    SCOPED_TRACE(dropChannel ? "channel goes" : "Abort");
    const ScratchDirectory dir;
    WindowsPrinterPorts ports(Env{{"KRT_LPT2", Piped(StandIn("hang " + dir.Path().string()))}}, "");
    auto channel = ports.OpenTextWrite("LPT2");
    ASSERT_TRUE(channel->WriteTextLine(kNumberLine).Ok());
    const std::vector<DWORD> pids = WaitForPids(dir / "pids");
    ASSERT_EQ(pids.size(), 2u);
    // While the command runs, PollClose has no result however often it is asked.
    for (int i = 0; i < 5; ++i) {
      EXPECT_FALSE(channel->PollClose().has_value()) << "the command is still running";
    }
    for (const DWORD pid : pids) EXPECT_TRUE(Running(pid)) << pid;
    if (dropChannel) {
      // Destroying the channel alone, with no Abort, must stop the job.
      channel.reset();
    } else {
      channel->Abort();
      const IoStatus closed = PollUntilClosed(*channel);
      EXPECT_EQ(closed.code, kPrinterFailed);
      EXPECT_NE(closed.detail.find("print_command_stand_in.exe wurde abgebrochen. ich warte"),
                std::string::npos)
          << closed.detail;
    }
    ExpectGone(pids);
  }
}

TEST(WindowsCommandPortTest, RunThatPrintedNothingStartsNoCommand) {
  const ScratchDirectory dir;
  // A channel closed without a line starts no command, so record never runs and no arguments file
  // appears.
  WindowsPrinterPorts ports(Env{{"KRT_LPT1", Piped(StandIn("record " + dir.Path().string()))}}, "");
  EXPECT_TRUE(ports.OpenTextWrite("LPT1")->Close().Ok());
  EXPECT_FALSE(fs::exists(dir / "arguments"));
}

// ---- The spooler ---------------------------------------------------------------------------

TEST(WindowsSpoolerPortTest, PrinterThatIsNotThereFailsWithItsName) {
  // No printer by this name exists. The first line fails with a detail naming the printer, and
  // Close repeats that detail.
  WindowsPrinterPorts ports(Env{}, "Kein Drucker hier");
  auto channel = ports.OpenTextWrite("LPT1");
  const IoStatus written = channel->WriteTextLine(kNumberLine);
  EXPECT_EQ(written.code, kPrinterFailed);
  EXPECT_NE(written.detail.find("Der Drucker Kein Drucker hier ist nicht zu erreichen: "),
            std::string::npos)
      << written.detail;
  EXPECT_EQ(channel->Close().detail, written.detail);
}

}  // namespace
}  // namespace krt
