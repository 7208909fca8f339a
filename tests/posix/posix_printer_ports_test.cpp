// Printer ports on real files, FIFOs and commands, in a scratch directory.
#include "posix/posix_printer_ports.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "support/eventually.h"
#include "support/scratch_directory.h"
#include "text/cp437.h"

namespace krt {
namespace {

namespace fs = std::filesystem;
using Env = std::map<std::string, std::string>;

using testing::FileBytes;
using testing::ScratchDirectory;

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
  const ScratchDirectory empty{"ports"};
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
  const ScratchDirectory first{"ports"};
  const ScratchDirectory second{"ports"};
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
  const ScratchDirectory dir{"ports"};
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
  EXPECT_EQ(FileBytes(file), " Satznummer : 1\r\n  M\x81ller\r\n \r\n");
}

TEST(PathPortTest, ClosingAPortThatNeverPrintedMakesNothing) {
  const ScratchDirectory dir{"ports"};
  PosixPrinterPorts ports(Env{{"KRT_LPT1", (dir / "never.txt").string()}});
  EXPECT_TRUE(ports.OpenTextWrite("LPT1")->Close().Ok());
  EXPECT_FALSE(fs::exists(dir / "never.txt"));
}

// Which failed opens can pass (the printer is "not ready" and the notice blinks) and which
// never can (the run ends and the reason is shown).
TEST(PathPortTest, ClassifiesFailedOpensAsNotReadyOrNeverReady) {
  const ScratchDirectory dir{"ports"};
  const std::string existing = (dir / "out.txt").string();
  const std::string inMissingDirectory = (dir / "missing" / "out.txt").string();
  struct Case {
    std::string path;
    int error;
    std::string reason;  // empty: not ready
  };
  for (const Case& c : std::vector<Case>{
           {existing, EISDIR, "Das Druckziel ist ein Verzeichnis: " + existing},
           {std::string(5000, 'x'), ENAMETOOLONG,
            "Der Pfad des Druckziels ist zu lang (5000 Zeichen)."},
           {existing, ENOTDIR, "Ein Teil des Pfads ist kein Verzeichnis: " + existing},
           {existing, ELOOP, "Zu viele symbolische Links im Pfad: " + existing},
           {existing, EACCES, "Kein Zugriff auf das Druckziel: " + existing},
           {existing, EPERM, "Kein Zugriff auf das Druckziel: " + existing},
           {existing, EROFS, "Das Druckziel ist schreibgeschützt: " + existing},
           {inMissingDirectory, ENOENT, ""},          // a stick not yet mounted
           {existing, ENOENT, ""},                    // the directory is there, the node is not
           {"/dev/krt-no-such-dir/lp0", ENOENT, ""},  // udev makes it with the device
           {existing, ENXIO, ""},                     // a FIFO without reader
           {existing, ENODEV, ""},
           {existing, EAGAIN, ""},
           {existing, EBUSY, ""},
           {existing, EIO, ""},
       }) {
    SCOPED_TRACE(std::strerror(c.error) + std::string(" ") + c.path.substr(0, 60));
    const std::optional<std::string> why = WhyPathCannotPrint(c.path, c.error);
    EXPECT_EQ(why.value_or(""), c.reason);
  }
}

// A path that can never be written fails the first line with its reason, and Close says it
// again for the report, at once.
TEST(PathPortTest, PathThatCanNeverBeWrittenFailsWithItsReason) {
  const ScratchDirectory dir{"ports"};
  fs::create_directory(dir / "folder");
  std::ofstream(dir / "plain") << "x";
  fs::create_symlink("loop-b", dir / "loop-a");
  fs::create_symlink("loop-a", dir / "loop-b");
  struct Case {
    std::string path;
    std::string reason;
  };
  for (const Case& c : std::vector<Case>{
           {(dir / "folder").string(), "ist ein Verzeichnis"},
           {(dir / std::string(10000, 'n')).string(), "zu lang"},
           {(dir / "plain" / "out.txt").string(), "kein Verzeichnis"},
           {(dir / "loop-a").string(), "symbolische Links"},
       }) {
    SCOPED_TRACE(c.reason);
    PosixPrinterPorts ports(Env{{"KRT_LPT1", c.path}});
    auto channel = ports.OpenTextWrite("LPT1");
    const IoStatus written = channel->WriteTextLine(" ");
    EXPECT_EQ(written.code, kPrinterFailed) << written.detail;
    EXPECT_NE(written.detail.find(c.reason), std::string::npos) << written.detail;
    const IoStatus closed = channel->Close();
    EXPECT_EQ(closed.code, kPrinterFailed);
    EXPECT_EQ(closed.detail, written.detail);
  }
}

TEST(PathPortTest, FileItMayNotWriteFailsWithItsReason) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write a read-only file";
  const ScratchDirectory dir{"ports"};
  std::ofstream(dir / "locked") << "x";
  fs::permissions(dir / "locked", fs::perms::owner_read);
  PosixPrinterPorts ports(Env{{"KRT_LPT1", (dir / "locked").string()}});
  auto channel = ports.OpenTextWrite("LPT1");
  const IoStatus written = channel->WriteTextLine(" ");
  EXPECT_EQ(written.code, kPrinterFailed);
  EXPECT_NE(written.detail.find("Kein Zugriff auf das Druckziel"), std::string::npos)
      << written.detail;
  EXPECT_EQ(channel->Close().code, kPrinterFailed);
}

// A folder that is not there yet (a stick, a share) is a printer that is not ready; once it
// appears, the line is printed.
TEST(PathPortTest, MissingFolderIsNotReadyUntilItAppears) {
  const ScratchDirectory dir{"ports"};
  PosixPrinterPorts ports(Env{{"KRT_LPT2", (dir / "stick" / "out.txt").string()}});
  auto channel = ports.OpenTextWrite("LPT2");
  EXPECT_EQ(channel->WriteTextLine(" ").code, kPrinterNotReady);
  fs::create_directory(dir / "stick");
  EXPECT_TRUE(channel->WriteTextLine(" ").Ok());
  EXPECT_TRUE(channel->Close().Ok());
  std::ifstream in(dir / "stick" / "out.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), " \r\n");
}

// A file as printer on a full disk is no printer that is off: the run fails and says why, in
// German.
TEST(PathPortTest, FullDiskFailsWithItsCause) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  PosixPrinterPorts ports(Env{{"KRT_LPT3", "/dev/full"}});
  auto channel = ports.OpenTextWrite("LPT3");
  const IoStatus status = channel->WriteTextLine(" ");
  EXPECT_EQ(status.code, kPrinterFailed);
  EXPECT_EQ(status.detail,
            "Das Druckziel nimmt nichts mehr an (kein Platz mehr auf dem Datenträger): /dev/full");
  EXPECT_EQ(channel->Close().detail, status.detail);
}

TEST(PathPortTest, MissingDefaultDeviceIsNotReadyAndNotMade) {
  if (fs::exists("/dev/lp2")) GTEST_SKIP() << "this machine has /dev/lp2";
  PosixPrinterPorts ports(Env{});
  auto channel = ports.OpenTextWrite("LPT3");
  EXPECT_EQ(channel->WriteTextLine(" ").code, kPrinterNotReady);
  EXPECT_FALSE(fs::exists("/dev/lp2"));
}

TEST(PathPortTest, FifoWithoutReaderIsNotReadyThenGetsTheExactBytes) {
  const ScratchDirectory dir{"ports"};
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
  const ScratchDirectory dir{"ports"};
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
  const ScratchDirectory dir{"ports"};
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
  EXPECT_EQ(FileBytes(dir / "arguments"), "0\n");
  EXPECT_EQ(FileBytes(dir / "input"), " \r\n Satznummer : 1\r\n  Müller\r\n");
}

TEST(CommandPortTest, ArgumentsReachTheCommandWordForWord) {
  const ScratchDirectory dir{"ports"};
  WriteRecordingLp(dir);
  PosixPrinterPorts ports(Env{{"KRT_LPT2", "|" + (dir / "lp").string() + " -d  office *"}});
  auto channel = ports.OpenTextWrite("LPT2");
  ASSERT_TRUE(channel->WriteTextLine(" ").Ok());
  EXPECT_TRUE(channel->Close().Ok());
  EXPECT_EQ(FileBytes(dir / "arguments"), "3\n-d\noffice\n*\n");  // no shell: * stays *
}

TEST(CommandPortTest, CommandThatFailsIsReportedWithItsOwnWords) {
  const ScratchDirectory dir{"ports"};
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
  const ScratchDirectory dir{"ports"};
  PosixPrinterPorts ports(Env{{"KRT_COM1", "|" + (dir / "missing-command").string() + " -x"}});
  auto channel = ports.OpenTextWrite("COM1");
  EXPECT_EQ(channel->WriteTextLine(" ").code, kPrinterFailed);
  EXPECT_EQ(channel->WriteTextLine(" ").code, kPrinterFailed);
  const IoStatus closed = channel->Close();
  EXPECT_EQ(closed.code, kPrinterFailed);
  // The system's reason in German, like the sentence around it.
  EXPECT_NE(
      closed.detail.find("missing-command startet nicht: Datei oder Verzeichnis nicht gefunden."),
      std::string::npos)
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
  testing::Eventually([&] {
    status = channel->WriteTextLine(kNumberLine);
    return status.code == kPrinterFailed;
  });
  EXPECT_EQ(status.code, kPrinterFailed);
  EXPECT_EQ(channel->Close().code, kPrinterFailed);
}

// A command busy with something else (here: writing messages) that takes no input is not a
// printer that is off: once it has refused for as long as it may take to end, the run fails
// and the report quotes it.
TEST(CommandPortTest, CommandThatTakesNothingFailsWithItsOwnWords) {
  const ScratchDirectory dir{"ports"};
  const fs::path script = dir / "talks.sh";
  std::ofstream(script) << "#!/bin/sh\nwhile :; do echo Papierstau >&2; sleep 0.01; done\n";
  fs::permissions(script, fs::perms::owner_all);
  PosixPrinterPorts ports(Env{{"KRT_COM3", "|" + script.string()}}, 300);
  auto channel = ports.OpenTextWrite("COM3");
  IoStatus status;
  testing::Eventually([&] {
    status = channel->WriteTextLine(std::string(1000, 'x'));
    return status.code == kPrinterFailed;
  });
  EXPECT_EQ(status.code, kPrinterFailed);
  EXPECT_NE(status.detail.find("Sekunden lang nichts an."), std::string::npos) << status.detail;
  EXPECT_NE(status.detail.find("Papierstau"), std::string::npos) << status.detail;
  channel->Abort();
  EXPECT_EQ(channel->Close().code, kPrinterFailed);
}

// Closing gives up on a command that does not end, whether the caller blocks in Close or polls
// with PollClose between key reads and never presses Esc.
TEST(CommandPortTest, CommandThatDoesNotEndIsStoppedAndReported) {
  for (const bool polling : {false, true}) {
    PosixPrinterPorts ports(Env{{"KRT_COM4", "|sleep 30"}}, 200);
    auto channel = ports.OpenTextWrite("COM4");
    ASSERT_TRUE(channel->WriteTextLine(kNumberLine).Ok());  // the pipe takes it; sleep never reads
    std::optional<IoStatus> closed;
    if (polling) {
      testing::Eventually([&] { return (closed = channel->PollClose()).has_value(); });
      ASSERT_TRUE(closed) << "PollClose kept waiting for a command that never ends";
    } else {
      closed = channel->Close();
    }
    EXPECT_EQ(closed->code, kPrinterFailed);
    EXPECT_NE(closed->detail.find("sleep endete nicht von selbst"), std::string::npos)
        << closed->detail;
  }
}

// True while the process exists and is not a zombie waiting for a parent that does not reap.
bool Running(pid_t pid) {
  if (::kill(pid, 0) != 0) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t end = line.rfind(')');
  return end == std::string::npos || line.size() < end + 3 || line[end + 2] != 'Z';
}

// The process ids a stand-in command wrote: its own and the one of the child it started.
std::vector<pid_t> WaitForPids(const fs::path& file, std::size_t count) {
  std::vector<pid_t> pids;
  testing::Eventually([&] {
    pids.clear();
    std::ifstream in(file);
    for (pid_t pid = 0; in >> pid;) pids.push_back(pid);
    return pids.size() >= count;
  });
  return pids;
}

// PollClose until it gives the result; fails the test instead of hanging.
IoStatus PollUntilClosed(PrinterChannel& channel) {
  std::optional<IoStatus> result;
  if (testing::Eventually([&] { return (result = channel.PollClose()).has_value(); })) {
    return *result;
  }
  ADD_FAILURE() << "PollClose did not finish";
  return {};
}

// A command that starts a child and then waits, with SIGTERM taken as it comes or ignored by
// both: stopping it must end the whole group, the child too.
class RunningCommandTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    WriteScript(dir / "hang", std::string(GetParam() ? "trap '' TERM\n" : "") +
                                  "here=$(dirname \"$0\")\n"
                                  "sleep 30 &\n"
                                  // Said before the pids are there, so that a test that
                                  // stops it at once finds the words in the report.
                                  "echo 'ich warte'\n"
                                  "echo $$ $! > \"$here/pids\"\n"
                                  "wait\n");
  }
  // Starts the command with one line and returns its pid and its child's.
  std::vector<pid_t> Start(PrinterChannel& channel) {
    EXPECT_TRUE(channel.WriteTextLine(kNumberLine).Ok());
    const std::vector<pid_t> pids = WaitForPids(dir / "pids", 2);
    EXPECT_EQ(pids.size(), 2u);
    return pids;
  }
  // The group has been sent SIGKILL by the time the result comes; a loaded machine may take a
  // moment to carry it out.
  void ExpectGone(const std::vector<pid_t>& pids) {
    for (const pid_t pid : pids) {
      EXPECT_TRUE(testing::Eventually([pid] { return !Running(pid); })) << pid;
    }
  }

  ScratchDirectory dir{"ports"};
  PosixPrinterPorts ports{Env{{"KRT_LPT2", "|" + (dir / "hang").string()}}};
};

TEST_P(RunningCommandTest, PollCloseWaitsWithoutBlockingAndAbortStopsTheWholeGroup) {
  auto channel = ports.OpenTextWrite("LPT2");
  const std::vector<pid_t> pids = Start(*channel);
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(channel->PollClose().has_value()) << "the command is still running";
  }
  for (const pid_t pid : pids) EXPECT_TRUE(Running(pid)) << pid;
  channel->Abort();
  const IoStatus closed = PollUntilClosed(*channel);
  EXPECT_EQ(closed.code, kPrinterFailed);
  EXPECT_NE(closed.detail.find("hang wurde abgebrochen. ich warte"), std::string::npos)
      << closed.detail;
  ExpectGone(pids);
  EXPECT_EQ(channel->PollClose()->detail, closed.detail) << "the same result again";
}

TEST_P(RunningCommandTest, ChannelThatGoesStopsItsCommand) {
  std::vector<pid_t> pids;
  {
    auto channel = ports.OpenTextWrite("LPT2");
    pids = Start(*channel);
  }
  ExpectGone(pids);
}

INSTANTIATE_TEST_SUITE_P(Cases, RunningCommandTest, ::testing::Values(false, true),
                         [](const auto& info) {
                           return info.param ? std::string("IgnoringSigterm")
                                             : std::string("TakingSigterm");
                         });

// `yes` writes without end and never reads: the pipe keeps what it can take, the report quotes
// its last words, and nothing of its output goes to a file.
TEST(CommandPortTest, OutputWithoutEndFillsNeitherTmpdirNorMemory) {
  const ScratchDirectory tmp{"ports"};
  const EnvironmentVariable tmpdir("TMPDIR", tmp.Path().string());
  PosixPrinterPorts ports(Env{{"KRT_COM1", "|yes Ende"}}, 300);
  auto channel = ports.OpenTextWrite("COM1");
  ASSERT_TRUE(channel->WriteTextLine(kNumberLine).Ok());
  const IoStatus closed = channel->Close();
  EXPECT_EQ(closed.code, kPrinterFailed);
  EXPECT_NE(closed.detail.find("yes endete nicht von selbst"), std::string::npos) << closed.detail;
  EXPECT_NE(closed.detail.find("Ende Ende Ende"), std::string::npos) << closed.detail;
  EXPECT_LT(closed.detail.size(), 300u);
  EXPECT_TRUE(fs::is_empty(tmp.Path()));
}

// Only the end of a long output is quoted, and it is cut at a whole character.
TEST(CommandPortTest, ReportQuotesTheLastWordsOfALongOutput) {
  const ScratchDirectory dir{"ports"};
  WriteScript(dir / "lp",
              "cat > /dev/null\n"
              "i=0; while [ $i -lt 3000 ]; do echo \"Zeile $i \xc3\xa4\xc3\xb6\xc3\xbc\"; "
              "i=$((i+1)); done\n"
              "echo 'lp: Drucker \"buero\" gibt es nicht' >&2\n"
              "exit 4\n");
  PosixPrinterPorts ports(Env{{"PATH", dir.Path().string()}});
  auto channel = ports.OpenTextWrite("LPT1");
  ASSERT_TRUE(channel->WriteTextLine(" ").Ok());
  const IoStatus closed = PollUntilClosed(*channel);
  EXPECT_EQ(closed.code, kPrinterFailed);
  const std::string start =
      "Der Druckbefehl " + (dir / "lp").string() + " endete mit Status 4. ...";
  ASSERT_EQ(closed.detail.substr(0, start.size()), start) << closed.detail;
  const std::string quote = closed.detail.substr(start.size());
  EXPECT_TRUE(
      quote.ends_with("Zeile 2999 \xc3\xa4\xc3\xb6\xc3\xbc lp: Drucker \"buero\" gibt es nicht"))
      << quote;
  EXPECT_LE(quote.size(), 160u);
  EXPECT_GE(quote.size(), 158u);
  EXPECT_NE(static_cast<unsigned char>(quote.front()) & 0xC0, 0x80) << "no half character";
}

TEST(CommandPortTest, RunThatPrintedNothingStartsNoCommand) {
  const ScratchDirectory dir{"ports"};
  WriteRecordingLp(dir);
  PosixPrinterPorts ports(Env{{"PATH", dir.Path().string()}});
  EXPECT_TRUE(ports.OpenTextWrite("LPT1")->Close().Ok());
  EXPECT_FALSE(fs::exists(dir / "arguments"));
}

}  // namespace
}  // namespace krt
