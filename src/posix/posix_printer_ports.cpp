// Printer channels on POSIX. Nothing here may block the dialogue. Paths are opened and written
// with O_NONBLOCK, so a FIFO without a reader (ENXIO), a missing device or folder, a full device
// buffer (EAGAIN) or a device error is "not ready" for that line, and the line can be offered
// again; a path that can never be written (a directory, a loop of links, no permission, a full
// or read-only file system) fails with its reason instead. A command is started on the first line
// with posix_spawnp, without a shell, as the leader of a process group of its own, so that it can
// be stopped whole. It cannot be "not ready" for long, so a command that does not start, or stops
// reading, fails the run; its output goes to a pipe of which only the last few KB are kept, for the
// report.
#include "posix/posix_printer_ports.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "devices/printer_reports.h"
#include "posix/io_failure.h"
#include "posix/unique_fd.h"
#include "text/cp437.h"

namespace krt {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kDefaultDevices = {{
    {"LPT1", "/dev/lp0"},
    {"LPT2", "/dev/lp1"},
    {"LPT3", "/dev/lp2"},
    {"COM1", "/dev/ttyS0"},
    {"COM2", "/dev/ttyS1"},
    {"COM3", "/dev/ttyS2"},
    {"COM4", "/dev/ttyS3"},
}};

// How long closing waits for a device to take the rest of a line it took only partly.
constexpr int kDrainMilliseconds = 2000;
// A command that floods its output is read in bounded portions, so each call returns soon.
constexpr std::size_t kOutputReadPerCall = 1 << 20;
// How long a command may take to end after SIGTERM before it gets SIGKILL.
constexpr auto kTermGrace = std::chrono::milliseconds(1000);

std::string SystemError(int error) {
  return GermanErrorText(error);
}

// A write that cannot raise SIGPIPE: the signal is blocked for the call and one that the call
// raised is taken back, so a reader that went away shows as EPIPE only.
ssize_t WriteWithoutSigpipe(int fd, std::string_view bytes) {
  sigset_t pipeSignal;
  sigset_t previousMask;
  sigset_t pendingBefore;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  sigprocmask(SIG_BLOCK, &pipeSignal, &previousMask);
  sigpending(&pendingBefore);
  const ssize_t written = ::write(fd, bytes.data(), bytes.size());
  const int error = errno;
  if (written < 0 && error == EPIPE && !sigismember(&pendingBefore, SIGPIPE)) {
    const timespec noWait{0, 0};
    sigtimedwait(&pipeSignal, nullptr, &noWait);
  }
  sigprocmask(SIG_SETMASK, &previousMask, nullptr);
  errno = error;
  return written;
}

void SetNonBlocking(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

enum class SendResult { kTaken, kWouldBlock, kBroken };

// The common part of both channels: a descriptor that takes bytes without blocking, and the
// tail of a line that the destination took only partly, sent before anything else.
class DescriptorChannel : public PrinterChannel {
 protected:
  // Sends the held-back tail, then `bytes`. kTaken: all of `bytes` is taken or held back.
  // Otherwise nothing of `bytes` was taken; `lastError_` says why.
  SendResult Send(std::string_view bytes) {
    if (const SendResult tail = SendHeldBack(); tail != SendResult::kTaken) return tail;
    const ssize_t written = WriteWithoutSigpipe(fd_.Get(), bytes);
    if (written < 0) return Refusal();
    heldBack_.assign(bytes.substr(static_cast<std::size_t>(written)));
    return SendResult::kTaken;
  }

  // True once `patienceMs` have passed since closing began (the first call): a destination that
  // does not take the rest, or a command that does not end, is given up then, so that a dialog
  // waiting for it is never held for good, even by a user who does not know Esc.
  bool PatienceOver(int patienceMs) {
    const Clock::time_point now = Clock::now();
    if (!closingSince_) closingSince_ = now;
    return now - *closingSince_ >= std::chrono::milliseconds(patienceMs);
  }

  // Offers the held-back tail once, without waiting; kTaken when nothing is left of it.
  SendResult SendHeldBack() {
    while (!heldBack_.empty()) {
      const ssize_t written = WriteWithoutSigpipe(fd_.Get(), heldBack_);
      if (written < 0) return Refusal();
      heldBack_.erase(0, static_cast<std::size_t>(written));
    }
    return SendResult::kTaken;
  }

  UniqueFd fd_;
  std::optional<Clock::time_point> closingSince_;
  std::string heldBack_;
  int lastError_ = 0;

 private:
  SendResult Refusal() {
    lastError_ = errno;
    if (lastError_ == EAGAIN || lastError_ == EWOULDBLOCK || lastError_ == EINTR) {
      return SendResult::kWouldBlock;
    }
    return SendResult::kBroken;
  }
};

// A write failure that waiting cannot mend: the file system of a file as printer is full or
// read-only. The printer is not "off"; the user learns the cause instead.
bool IsLastingWriteFailure(int error) {
  return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EROFS;
}

// A device, FIFO or file: opened on the first line, the exact bytes appended.
class PathChannel final : public DescriptorChannel {
 public:
  explicit PathChannel(PrinterDestination destination) : destination_(std::move(destination)) {}

  IoStatus WriteTextLine(std::string_view cp437) override {
    if (!failure_.empty()) return Failed();
    if (!fd_.Valid() && !Open()) return failure_.empty() ? NotReady() : Failed();
    std::string line(cp437);
    line += "\r\n";
    switch (Send(line)) {
      case SendResult::kTaken:
        return {};
      case SendResult::kWouldBlock:
        return NotReady();
      case SendResult::kBroken:
        if (IsLastingWriteFailure(lastError_)) {
          failure_ = "Das Druckziel nimmt nichts mehr an (" + SystemError(lastError_) +
                     "): " + destination_.path;
          return Failed();
        }
        // A FIFO whose reader left, a device error: open again for the next line. A tail of
        // a line that was broken off cannot be completed any more.
        heldBack_.clear();
        fd_.Reset();
        return NotReady();
    }
    return NotReady();
  }

  std::optional<IoStatus> PollClose() override {
    if (result_) return result_;
    if (PatienceOver(kDrainMilliseconds)) Abort();
    if (!aborted_ && fd_.Valid() && SendHeldBack() == SendResult::kWouldBlock) {
      return std::nullopt;
    }
    result_ = Finish();
    return result_;
  }

  void Abort() override { aborted_ = true; }

 private:
  bool Open() {
    int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (destination_.createIfMissing) flags |= O_CREAT;
    fd_ = UniqueFd(::open(destination_.path.c_str(), flags, 0666));
    if (!fd_.Valid()) {
      lastError_ = errno;
      if (std::optional<std::string> why = WhyPathCannotPrint(destination_.path, lastError_)) {
        failure_ = std::move(*why);
      }
      return false;
    }
    SendBytesUnchanged();
    return true;
  }

  // A serial port would otherwise turn LF into CR LF.
  void SendBytesUnchanged() {
    termios settings{};
    if (::isatty(fd_.Get()) == 0 || ::tcgetattr(fd_.Get(), &settings) != 0) return;
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    ::tcsetattr(fd_.Get(), TCSANOW, &settings);
  }

  IoStatus Finish() {
    IoStatus status = failure_.empty() ? IoStatus{} : Failed();
    if (status.Ok() && !heldBack_.empty()) {
      status = Failure(PrinterDidNotTake(heldBack_.size()));
    }
    heldBack_.clear();
    if (const int error = fd_.Close(); error != 0 && status.Ok()) {
      status = Failure("Schließen fehlgeschlagen (" + SystemError(error) + ").");
    }
    return status;
  }

  IoStatus NotReady() const {
    return IoStatus{kPrinterNotReady, destination_.path + ": " + SystemError(lastError_)};
  }

  IoStatus Failed() const { return IoStatus{kPrinterFailed, failure_}; }

  IoStatus Failure(const std::string& what) const {
    return IoStatus{kPrinterFailed, destination_.path + ": " + what};
  }

  PrinterDestination destination_;
  std::string failure_;  // why the path can never be written
  bool aborted_ = false;
  std::optional<IoStatus> result_;
};

// The settings for posix_spawnp, released when they go.
class SpawnSettings {
 public:
  SpawnSettings() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
  }
  ~SpawnSettings() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  // The command reads `input` and writes `output` (both standard output and error), starts
  // with no signal blocked or ignored, and leads a process group of its own. 0 or an errno.
  int Prepare(int input, int output) {
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    const short flags = POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    for (const int error : {posix_spawn_file_actions_adddup2(&actions_, input, STDIN_FILENO),
                            posix_spawn_file_actions_adddup2(&actions_, output, STDOUT_FILENO),
                            posix_spawn_file_actions_adddup2(&actions_, output, STDERR_FILENO),
                            posix_spawnattr_setsigmask(&attributes_, &none),
                            posix_spawnattr_setsigdefault(&attributes_, &all),
                            posix_spawnattr_setpgroup(&attributes_, 0),
                            posix_spawnattr_setflags(&attributes_, flags)}) {
      if (error != 0) return error;
    }
    return 0;
  }

  const posix_spawn_file_actions_t* Actions() const { return &actions_; }
  const posix_spawnattr_t* Attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

// Why a running command was stopped.
enum class StopReason { kNone, kTimedOut, kAborted };

// A print command, fed through a pipe. Its standard output and error go to another pipe, not
// to the terminal; the last of it is quoted when it fails.
class CommandChannel final : public DescriptorChannel {
 public:
  CommandChannel(PrinterDestination destination, int exitWaitMs)
      : destination_(std::move(destination)), exitWaitMs_(exitWaitMs) {}
  CommandChannel(const CommandChannel&) = delete;
  CommandChannel& operator=(const CommandChannel&) = delete;
  ~CommandChannel() override {
    if (pid_ < 0) return;
    Abort();
    Close();  // waits until the stopped command is reaped
  }

  IoStatus WriteTextLine(std::string_view cp437) override {
    if (!failure_.empty()) return Failed();
    if (!spawned_ && !Start()) return Failed();
    ReadOutput();
    std::string line = Cp437ToUtf8(cp437);
    line += "\r\n";
    switch (Send(line)) {
      case SendResult::kTaken:
        refusingSince_.reset();
        return {};
      case SendResult::kWouldBlock:
        if (RefusingTooLong()) return Failed();
        return IoStatus{kPrinterNotReady, Name() + ": " + SystemError(lastError_)};
      case SendResult::kBroken:
        failure_ = PrintCommandRefusedInput(Name(), SystemError(lastError_));
        return Failed();
    }
    return Failed();
  }

  std::optional<IoStatus> PollClose() override {
    if (result_) return result_;
    if (!spawned_) {
      result_ = failure_.empty() ? IoStatus{} : Failed();
      return result_;
    }
    if (PatienceOver(exitWaitMs_)) Stop(StopReason::kTimedOut);
    ReadOutput();
    if (fd_.Valid() && !EndInput()) return std::nullopt;
    if (!Reaped()) return std::nullopt;
    ReadOutput();
    output_.Reset();
    result_ = Outcome();
    return result_;
  }

  void Abort() override { Stop(StopReason::kAborted); }

 private:
  std::string Name() const {
    return destination_.command.empty() ? "" : destination_.command.front();
  }

  IoStatus Failed() const { return IoStatus{kPrinterFailed, failure_}; }

  // A command that takes no input for as long as it may take to end (it is busy with something
  // else, e.g. writing messages) is no printer that is off: after that time the run fails and
  // the report quotes what the command said.
  bool RefusingTooLong() {
    const Clock::time_point now = Clock::now();
    if (!refusingSince_) refusingSince_ = now;
    if (now - *refusingSince_ < std::chrono::milliseconds(exitWaitMs_)) return false;
    failure_ = "Der Druckbefehl " + Name() + " nahm " + std::to_string(exitWaitMs_ / 1000) +
               " Sekunden lang nichts an.";
    if (const std::string said = outputTail_.Quote(); !said.empty()) failure_ += " " + said;
    return true;
  }

  bool Start() {
    if (destination_.command.empty()) {
      failure_ = PrintCommandMissing();
      return false;
    }
    std::array<int, 2> input{};
    std::array<int, 2> output{};
    if (::pipe2(input.data(), O_CLOEXEC) != 0) return StartFailed(errno);
    UniqueFd inputRead(input[0]);
    UniqueFd inputWrite(input[1]);
    if (::pipe2(output.data(), O_CLOEXEC) != 0) return StartFailed(errno);
    UniqueFd outputRead(output[0]);
    UniqueFd outputWrite(output[1]);
    SpawnSettings settings;
    if (const int error = settings.Prepare(inputRead.Get(), outputWrite.Get())) {
      return StartFailed(error);
    }
    std::vector<char*> argv;
    for (std::string& word : destination_.command) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // An exec that fails comes back from posix_spawnp itself.
    if (const int error = ::posix_spawnp(&pid, argv[0], settings.Actions(), settings.Attributes(),
                                         argv.data(), environ)) {
      return StartFailed(error);
    }
    pid_ = pid;
    spawned_ = true;
    SetNonBlocking(inputWrite.Get());
    SetNonBlocking(outputRead.Get());
    fd_ = std::move(inputWrite);
    output_ = std::move(outputRead);
    return true;
  }

  bool StartFailed(int error) {
    failure_ = PrintCommandDoesNotStart(Name(), SystemError(error));
    return false;
  }

  // Reads what the command wrote, a bounded amount, without waiting.
  void ReadOutput() {
    std::array<char, 16384> buffer{};
    std::size_t total = 0;
    while (output_.Valid() && total < kOutputReadPerCall) {
      const ssize_t got = ::read(output_.Get(), buffer.data(), buffer.size());
      if (got > 0) {
        outputTail_.Append(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
        total += static_cast<std::size_t>(got);
      } else if (got == 0) {
        output_.Reset();  // every writer has closed it
      } else if (errno != EINTR) {
        return;  // nothing more for now
      }
    }
  }

  // Ends the command's input once it has taken the held-back tail; false while it has not.
  bool EndInput() {
    if (SendHeldBack() == SendResult::kWouldBlock) return false;
    if (!heldBack_.empty() && failure_.empty()) {
      failure_ = PrintCommandRefusedInput(Name(), SystemError(lastError_));
    }
    heldBack_.clear();
    fd_.Reset();  // end of input: the command finishes its job
    return true;
  }

  // Stops the command's whole process group: SIGTERM now, SIGKILL after a grace (Reaped).
  void Stop(StopReason reason) {
    if (pid_ < 0 || stopReason_ != StopReason::kNone) return;
    stopReason_ = reason;
    heldBack_.clear();
    fd_.Reset();
    ::kill(-pid_, SIGTERM);
    stopSentAt_ = Clock::now();
  }

  // True once the command has ended; it is then reaped.
  bool Reaped() {
    int status = 0;
    const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
    if (ended == pid_ || (ended < 0 && errno != EINTR)) {
      exitStatus_ = ended == pid_ ? status : 0;
      pid_ = -1;
      return true;
    }
    if (stopReason_ != StopReason::kNone && !killed_ && Clock::now() - stopSentAt_ >= kTermGrace) {
      ::kill(-pid_, SIGKILL);
      killed_ = true;
    }
    return false;
  }

  IoStatus Outcome() {
    if (stopReason_ == StopReason::kTimedOut) {
      failure_ = PrintCommandTimedOut(Name(), exitWaitMs_);
    } else if (stopReason_ == StopReason::kAborted) {
      failure_ = PrintCommandAborted(Name());
    } else if (WIFEXITED(exitStatus_) && WEXITSTATUS(exitStatus_) != 0) {
      failure_ =
          PrintCommandExitStatus(Name(), static_cast<unsigned long>(WEXITSTATUS(exitStatus_)));
    } else if (WIFSIGNALED(exitStatus_)) {
      failure_ = "Der Druckbefehl " + Name() + " wurde durch Signal " +
                 std::to_string(WTERMSIG(exitStatus_)) + " beendet.";
    }
    if (failure_.empty()) return {};
    if (const std::string said = outputTail_.Quote(); !said.empty()) failure_ += " " + said;
    return Failed();
  }

  PrinterDestination destination_;
  int exitWaitMs_;
  UniqueFd output_;
  CommandOutputTail outputTail_;
  pid_t pid_ = -1;  // while the command has not been reaped
  bool spawned_ = false;
  int exitStatus_ = 0;
  StopReason stopReason_ = StopReason::kNone;
  Clock::time_point stopSentAt_;
  bool killed_ = false;
  std::string failure_;
  std::optional<IoStatus> result_;
  std::optional<Clock::time_point> refusingSince_;
};

std::vector<std::string> SplitOnBlanks(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = text.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(text.find_first_of(" \t", start), text.size());
    words.emplace_back(text.substr(start, end - start));
    at = end;
  }
  return words;
}

// The first executable regular file named `name` in the directories of `path`.
std::string FindOnPath(std::string_view path, std::string_view name) {
  std::size_t at = 0;
  while (at <= path.size()) {
    const std::size_t end = std::min(path.find(':', at), path.size());
    // An empty entry is the current directory.
    const std::string directory =
        end == at ? std::string(".") : std::string(path.substr(at, end - at));
    const std::string candidate = directory + "/" + std::string(name);
    struct stat info {};
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    at = end + 1;
  }
  return "";
}

PrinterDestination ConfiguredDestination(const std::string& value) {
  PrinterDestination destination;
  if (value.front() == '|') {
    destination.command = SplitOnBlanks(std::string_view(value).substr(1));
    destination.commandMissing = destination.command.empty();
  } else {
    destination.path = value;
    destination.createIfMissing = true;
  }
  return destination;
}

std::map<std::string, std::string> ReadEnvironment() {
  std::map<std::string, std::string> environment;
  for (const auto& [port, device] : kDefaultDevices) {
    const std::string variable = "KRT_" + std::string(port);
    if (const char* value = std::getenv(variable.c_str())) environment[variable] = value;
  }
  if (const char* path = std::getenv("PATH")) environment["PATH"] = path;
  return environment;
}

}  // namespace

std::optional<std::string> WhyPathCannotPrint(const std::string& path, int openError) {
  switch (openError) {
    case EISDIR:
      return "Das Druckziel ist ein Verzeichnis: " + path;
    case ENAMETOOLONG:
      return "Der Pfad des Druckziels ist zu lang (" + std::to_string(path.size()) + " Zeichen).";
    case ENOTDIR:
      return "Ein Teil des Pfads ist kein Verzeichnis: " + path;
    case ELOOP:
      return "Zu viele symbolische Links im Pfad: " + path;
    case EACCES:
    case EPERM:
      return "Kein Zugriff auf das Druckziel: " + path;
    case EROFS:
      return "Das Druckziel ist schreibgeschützt: " + path;
    case ENOENT:
      // A device node comes and goes with its device, and a folder appears when a stick is
      // mounted or a share connected: not there yet is "not ready".
      return std::nullopt;
    default:
      // ENXIO (a FIFO without reader, a device without its hardware), ENODEV, EAGAIN, EBUSY,
      // EIO, ...: the printer may be there the next time.
      return std::nullopt;
  }
}

PosixPrinterPorts::PosixPrinterPorts() : PosixPrinterPorts(ReadEnvironment()) {}

PosixPrinterPorts::PosixPrinterPorts(const std::map<std::string, std::string>& environment,
                                     int commandExitWaitMs)
    : commandExitWaitMs_(commandExitWaitMs) {
  const auto lookUp = [&](const std::string& name) {
    const auto found = environment.find(name);
    return found == environment.end() ? std::string() : found->second;
  };
  const std::string spooler = FindOnPath(lookUp("PATH"), "lp");
  for (const auto& [port, device] : kDefaultDevices) {
    const std::string value = lookUp("KRT_" + std::string(port));
    PrinterDestination destination;
    if (!value.empty()) {
      destination = ConfiguredDestination(value);
    } else if (port == "LPT1" && !spooler.empty()) {
      destination.command = {spooler};
    } else {
      destination.path = device;
    }
    destinations_.emplace(std::string(port), std::move(destination));
  }
}

PrinterDestination PosixPrinterPorts::DestinationOf(std::string_view portName) const {
  const auto found = destinations_.find(portName);
  return found == destinations_.end() ? PrinterDestination{} : found->second;
}

std::unique_ptr<PrinterChannel> PosixPrinterPorts::OpenTextWrite(std::string_view portName) {
  const auto found = destinations_.find(portName);
  if (found == destinations_.end()) return std::make_unique<UnknownPortChannel>(portName);
  if (found->second.IsCommand())
    return std::make_unique<CommandChannel>(found->second, commandExitWaitMs_);
  return std::make_unique<PathChannel>(found->second);
}

}  // namespace krt
