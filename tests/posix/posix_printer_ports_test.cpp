// Printer ports on real files, FIFOs and commands, in a scratch directory.
#include "posix/posix_printer_ports.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "text/cp437.h"

namespace krt {
namespace {

namespace fs = std::filesystem;
using Env = std::map<std::string, std::string>;

class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (fs::temp_directory_path() / "krt-ports-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~ScratchDirectory() { fs::remove_all(path_); }
  fs::path operator/(const std::string& name) const { return path_ / name; }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteScript(const fs::path& file, const std::string& body) {
  std::ofstream(file) << "#!/bin/sh\n" << body;
  fs::permissions(file, fs::perms::owner_all);
}

// Sets an environment variable for one test and puts the old value back.
class EnvironmentVariable {
 public:
  EnvironmentVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~EnvironmentVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A printout with characters outside ASCII: "Müller" is 4D 81 6C 6C 65 72 in code page 437.
const std::string kNumberLine = " Satznummer : 1";
const std::string kNameLine = "  " + Utf8ToCp437("Müller");

// ---- Where each port goes ------------------------------------------------------------------

PrinterDestination Path(const std::string& path, bool create) {
  PrinterDestination destination;
  destination.path = path;
  destination.createIfMissing = create;
  return destination;
}

PrinterDestination Command(std::vector<std::string> words) {
  PrinterDestination destination;
  destination.command = std::move(words);
  return destination;
}

TEST(PrinterDestinationTest, WithoutVariablesPortsGoToTheDevices) {
  const ScratchDirectory empty;
  const PosixPrinterPorts ports(Env{{"PATH", empty.Path().string()}});
  EXPECT_EQ(ports.DestinationOf("LPT1"), Path("/dev/lp0", false));
  EXPECT_EQ(ports.DestinationOf("LPT2"), Path("/dev/lp1", false));
  EXPECT_EQ(ports.DestinationOf("LPT3"), Path("/dev/lp2", false));
  EXPECT_EQ(ports.DestinationOf("COM1"), Path("/dev/ttyS0", false));
  EXPECT_EQ(ports.DestinationOf("COM2"), Path("/dev/ttyS1", false));
  EXPECT_EQ(ports.DestinationOf("COM3"), Path("/dev/ttyS2", false));
  EXPECT_EQ(ports.DestinationOf("COM4"), Path("/dev/ttyS3", false));
}

TEST(PrinterDestinationTest, Lpt1UsesTheSpoolerWhenLpIsOnPath) {
  const ScratchDirectory first;
  const ScratchDirectory second;
  WriteScript(second / "lp", "exit 0\n");
  std::ofstream(first / "lp") << "not executable";  // skipped: cannot be run
  const std::string path = first.Path().string() + ":" + second.Path().string();
  const PosixPrinterPorts ports(Env{{"PATH", path}});
  EXPECT_EQ(ports.DestinationOf("LPT1"), Command({(second / "lp").string()}));
  EXPECT_EQ(ports.DestinationOf("LPT2"), Path("/dev/lp1", false));
}

TEST(PrinterDestinationTest, VariablesSetPathsAndCommands) {
  PrinterDestination missing;
  missing.commandMissing = true;
  const PosixPrinterPorts ports(Env{{"KRT_LPT1", "/var/spool/out.txt"},
                                    {"KRT_LPT2", "|lp -d office"},
                                    {"KRT_LPT3", "| lpr  -P\tkeller  "},
                                    {"KRT_COM1", "|"},
                                    {"KRT_COM2", ""},
                                    {"PATH", ""}});
  EXPECT_EQ(ports.DestinationOf("LPT1"), Path("/var/spool/out.txt", true));
  EXPECT_EQ(ports.DestinationOf("LPT2"), Command({"lp", "-d", "office"}));
  EXPECT_EQ(ports.DestinationOf("LPT3"), Command({"lpr", "-P", "keller"}));
  EXPECT_EQ(ports.DestinationOf("COM1"), missing);
  EXPECT_EQ(ports.DestinationOf("COM2"), Path("/dev/ttyS1", false));  // empty: as if unset
}

// ---- Paths ---------------------------------------------------------------------------------

TEST(PathPortTest, FileIsMadeOnTheFirstLineAndAppendedTo) {
  const ScratchDirectory dir;
  const fs::path file = dir / "printout.txt";
  PosixPrinterPorts ports(Env{{"KRT_COM2", file.string()}});
  auto channel = ports.OpenTextWrite("COM2");
  EXPECT_FALSE(fs::exists(file));  // opening reaches nothing yet
  ASSERT_TRUE(channel->WriteTextLine(kNumberLine).Ok());
  ASSERT_TRUE(channel->WriteTextLine(kNameLine).Ok());
  EXPECT_TRUE(channel->Close().Ok());
  auto again = ports.OpenTextWrite("COM2");
  ASSERT_TRUE(again->WriteTextLine(" ").Ok());
  EXPECT_TRUE(again->Close().Ok());
  EXPECT_EQ(Contents(file), " Satznummer : 1\r\n  M\x81ller\r\n \r\n");
}

TEST(PathPortTest, ClosingAPortThatNeverPrintedMakesNothing) {
  const ScratchDirectory dir;
  PosixPrinterPorts ports(Env{{"KRT_LPT1", (dir / "never.txt").string()}});
  EXPECT_TRUE(ports.OpenTextWrite("LPT1")->Close().Ok());
  EXPECT_FALSE(fs::exists(dir / "never.txt"));
}

TEST(PathPortTest, UnreachablePathIsNotReady) {
  const ScratchDirectory dir;
  PosixPrinterPorts ports(Env{{"KRT_LPT1", (dir / "no-such-dir" / "out.txt").string()}});
  auto channel = ports.OpenTextWrite("LPT1");
  const IoStatus status = channel->WriteTextLine(" ");
  EXPECT_EQ(status.code, kPrinterNotReady);
  EXPECT_NE(status.detail.find("no-such-dir"), std::string::npos) << status.detail;
  EXPECT_TRUE(channel->Close().Ok());
}

TEST(PathPortTest, MissingDefaultDeviceIsNotReadyAndNotMade) {
  if (fs::exists("/dev/lp2")) GTEST_SKIP() << "this machine has /dev/lp2";
  PosixPrinterPorts ports(Env{});
  auto channel = ports.OpenTextWrite("LPT3");
  EXPECT_EQ(channel->WriteTextLine(" ").code, kPrinterNotReady);
  EXPECT_FALSE(fs::exists("/dev/lp2"));
}

TEST(PathPortTest, FifoWithoutReaderIsNotReadyThenGetsTheExactBytes) {
  const ScratchDirectory dir;
  const fs::path fifo = dir / "printer";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  PosixPrinterPorts ports(Env{{"KRT_LPT1", fifo.string()}});
  auto channel = ports.OpenTextWrite("LPT1");
  EXPECT_EQ(channel->WriteTextLine(" ").code, kPrinterNotReady);  // returns at once
  EXPECT_EQ(channel->WriteTextLine(" ").code, kPrinterNotReady);

  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(channel->WriteTextLine(" ").Ok());
  ASSERT_TRUE(channel->WriteTextLine(kNumberLine).Ok());
  ASSERT_TRUE(channel->WriteTextLine(kNameLine).Ok());
  EXPECT_TRUE(channel->Close().Ok());
  std::string received(100, '\0');
  const ssize_t got = ::read(reader, received.data(), received.size());
  ::close(reader);
  ASSERT_GT(got, 0);
  received.resize(static_cast<std::size_t>(got));
  EXPECT_EQ(received, " \r\n Satznummer : 1\r\n  M\x81ller\r\n");
}

TEST(PathPortTest, FifoWhoseReaderLeftIsNotReadyAndDoesNotKillTheProgram) {
  const ScratchDirectory dir;
  const fs::path fifo = dir / "printer";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  PosixPrinterPorts ports(Env{{"KRT_LPT1", fifo.string()}});
  auto channel = ports.OpenTextWrite("LPT1");
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_TRUE(channel->WriteTextLine(" ").Ok());
  ::close(reader);
  EXPECT_EQ(channel->WriteTextLine(kNumberLine).code, kPrinterNotReady);  // EPIPE, no SIGPIPE
  // A reader that comes back gets the refused line when it is offered again.
  reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_TRUE(channel->WriteTextLine(kNumberLine).Ok());
  std::string received(100, '\0');
  const ssize_t got = ::read(reader, received.data(), received.size());
  ::close(reader);
  ASSERT_GT(got, 0);
  received.resize(static_cast<std::size_t>(got));
  EXPECT_EQ(received, " Satznummer : 1\r\n");
  EXPECT_TRUE(channel->Close().Ok());
}

// ---- Commands ------------------------------------------------------------------------------

// A stand-in `lp` that keeps its arguments and its input beside itself.
void WriteRecordingLp(const ScratchDirectory& dir) {
  WriteScript(dir / "lp",
              "here=$(dirname \"$0\")\n"
              "printf '%s\\n' \"$#\" \"$@\" > \"$here/arguments\"\n"
              "cat > \"$here/input\"\n");
}

TEST(CommandPortTest, Lpt1WithoutVariableSendsUtf8ToTheLpFoundOnPath) {
  const ScratchDirectory dir;
  WriteRecordingLp(dir);
  const char* oldPath = std::getenv("PATH");
  const EnvironmentVariable path("PATH", dir.Path().string() + ":" + (oldPath ? oldPath : ""));
  std::optional<EnvironmentVariable> unset;
  if (std::getenv("KRT_LPT1") != nullptr) unset.emplace("KRT_LPT1", "");
  PosixPrinterPorts ports;
  auto channel = ports.OpenTextWrite("LPT1");
  ASSERT_TRUE(channel->WriteTextLine(" ").Ok());
  ASSERT_TRUE(channel->WriteTextLine(kNumberLine).Ok());
  ASSERT_TRUE(channel->WriteTextLine(kNameLine).Ok());
  const IoStatus closed = channel->Close();
  EXPECT_TRUE(closed.Ok()) << closed.detail;
  EXPECT_EQ(Contents(dir / "arguments"), "0\n");
  EXPECT_EQ(Contents(dir / "input"), " \r\n Satznummer : 1\r\n  Müller\r\n");
}

TEST(CommandPortTest, ArgumentsReachTheCommandWordForWord) {
  const ScratchDirectory dir;
  WriteRecordingLp(dir);
  PosixPrinterPorts ports(Env{{"KRT_LPT2", "|" + (dir / "lp").string() + " -d  office *"}});
  auto channel = ports.OpenTextWrite("LPT2");
  ASSERT_TRUE(channel->WriteTextLine(" ").Ok());
  EXPECT_TRUE(channel->Close().Ok());
  EXPECT_EQ(Contents(dir / "arguments"), "3\n-d\noffice\n*\n");  // no shell: * stays *
}

TEST(CommandPortTest, CommandThatFailsIsReportedWithItsOwnWords) {
  const ScratchDirectory dir;
  WriteScript(dir / "lp",
              "cat > /dev/null\necho 'lp: Drucker \"buero\" gibt es nicht' >&2\nexit 3\n");
  PosixPrinterPorts ports(Env{{"PATH", dir.Path().string()}});
  auto channel = ports.OpenTextWrite("LPT1");
  ASSERT_TRUE(channel->WriteTextLine(" ").Ok());
  const IoStatus closed = channel->Close();
  EXPECT_EQ(closed.code, kPrinterFailed);
  EXPECT_NE(closed.detail.find("Status 3"), std::string::npos) << closed.detail;
  EXPECT_NE(closed.detail.find("lp: Drucker \"buero\" gibt es nicht"), std::string::npos)
      << closed.detail;
}

TEST(CommandPortTest, CommandThatCannotStartFailsAtOnce) {
  const ScratchDirectory dir;
  PosixPrinterPorts ports(Env{{"KRT_COM1", "|" + (dir / "missing-command").string() + " -x"}});
  auto channel = ports.OpenTextWrite("COM1");
  EXPECT_EQ(channel->WriteTextLine(" ").code, kPrinterFailed);
  EXPECT_EQ(channel->WriteTextLine(" ").code, kPrinterFailed);
  const IoStatus closed = channel->Close();
  EXPECT_EQ(closed.code, kPrinterFailed);
  EXPECT_NE(closed.detail.find("missing-command startet nicht"), std::string::npos)
      << closed.detail;
}

TEST(CommandPortTest, MissingCommandIsReported) {
  PosixPrinterPorts ports(Env{{"KRT_COM1", "|  "}});
  auto channel = ports.OpenTextWrite("COM1");
  EXPECT_EQ(channel->WriteTextLine(" ").code, kPrinterFailed);
  EXPECT_EQ(channel->Close().code, kPrinterFailed);
}

TEST(CommandPortTest, CommandThatStopsReadingFailsWithoutKillingTheProgram) {
  PosixPrinterPorts ports(Env{{"KRT_COM3", "|true"}});
  auto channel = ports.OpenTextWrite("COM3");
  IoStatus status;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    status = channel->WriteTextLine(kNumberLine);
    if (status.code == kPrinterFailed) break;
    if (status.code == kPrinterNotReady) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  EXPECT_EQ(status.code, kPrinterFailed);
  EXPECT_EQ(channel->Close().code, kPrinterFailed);
}

TEST(CommandPortTest, CommandThatDoesNotEndIsStoppedAndReported) {
  PosixPrinterPorts ports(Env{{"KRT_COM4", "|sleep 30"}}, 200);
  auto channel = ports.OpenTextWrite("COM4");
  ASSERT_TRUE(channel->WriteTextLine(kNumberLine).Ok());  // the pipe takes it; sleep never reads
  const IoStatus closed = channel->Close();
  EXPECT_EQ(closed.code, kPrinterFailed);
  EXPECT_NE(closed.detail.find("sleep endete nicht von selbst"), std::string::npos)
      << closed.detail;
}

TEST(CommandPortTest, RunThatPrintedNothingStartsNoCommand) {
  const ScratchDirectory dir;
  WriteRecordingLp(dir);
  PosixPrinterPorts ports(Env{{"PATH", dir.Path().string()}});
  EXPECT_TRUE(ports.OpenTextWrite("LPT1")->Close().Ok());
  EXPECT_FALSE(fs::exists(dir / "arguments"));
}

}  // namespace
}  // namespace krt
