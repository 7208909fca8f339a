// Printer channels on POSIX. Nothing here may block the dialogue: paths are opened and written
// with O_NONBLOCK, so a FIFO without a reader (ENXIO), a missing device (ENOENT), a full
// device buffer (EAGAIN) or a device error is "not ready" for that line, and the line can be
// offered again. A command is started on the first line, with fork and exec and no shell; it
// cannot be "not ready" for long, so a command that does not start, or stops reading, fails
// the run, and Close reports its exit status and what it wrote.
#include "posix/posix_printer_ports.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "posix/unique_fd.h"
#include "text/cp437.h"

namespace krt {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kDefaultDevices = {{
    {"LPT1", "/dev/lp0"},
    {"LPT2", "/dev/lp1"},
    {"LPT3", "/dev/lp2"},
    {"COM1", "/dev/ttyS0"},
    {"COM2", "/dev/ttyS1"},
    {"COM3", "/dev/ttyS2"},
    {"COM4", "/dev/ttyS3"},
}};

// How long Close waits for a device to take the rest of a line it took only partly.
constexpr int kDrainMilliseconds = 2000;
// How much of a command's output a failure report quotes.
constexpr std::size_t kQuotedOutput = 160;
constexpr int kExitPollMilliseconds = 10;
constexpr int kTermGraceMilliseconds = 1000;

std::string SystemError(int error) {
  return std::strerror(error);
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

enum class SendResult { kTaken, kWouldBlock, kBroken };

// The common part of both channels: a descriptor that takes bytes without blocking, and the
// tail of a line that a device took only partly, sent before anything else.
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

  // Waits a short time for the device to take the held-back tail; true when it did.
  bool DrainHeldBack() {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kDrainMilliseconds);
    while (!heldBack_.empty() && fd_.Valid()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd ready{fd_.Get(), POLLOUT, 0};
      ::poll(&ready, 1, static_cast<int>(left.count()));
      if (SendHeldBack() == SendResult::kBroken) return false;
    }
    return heldBack_.empty();
  }

  UniqueFd fd_;
  std::string heldBack_;
  int lastError_ = 0;

 private:
  SendResult SendHeldBack() {
    while (!heldBack_.empty()) {
      const ssize_t written = WriteWithoutSigpipe(fd_.Get(), heldBack_);
      if (written < 0) return Refusal();
      heldBack_.erase(0, static_cast<std::size_t>(written));
    }
    return SendResult::kTaken;
  }

  SendResult Refusal() {
    lastError_ = errno;
    if (lastError_ == EAGAIN || lastError_ == EWOULDBLOCK || lastError_ == EINTR) {
      return SendResult::kWouldBlock;
    }
    return SendResult::kBroken;
  }
};

// A device, FIFO or file: opened on the first line, the exact bytes appended.
class PathChannel : public DescriptorChannel {
 public:
  explicit PathChannel(PrinterDestination destination) : destination_(std::move(destination)) {}

  IoStatus WriteTextLine(std::string_view cp437) override {
    if (!fd_.Valid() && !Open()) return NotReady();
    std::string line(cp437);
    line += "\r\n";
    switch (Send(line)) {
      case SendResult::kTaken:
        return {};
      case SendResult::kWouldBlock:
        return NotReady();
      case SendResult::kBroken:
        // A FIFO whose reader left, a device error: open again for the next line. A tail of
        // a line that was broken off cannot be completed any more.
        heldBack_.clear();
        fd_.Reset();
        return NotReady();
    }
    return NotReady();
  }

  IoStatus Close() override {
    IoStatus status;
    if (!DrainHeldBack()) {
      status = Failure(std::to_string(heldBack_.size()) +
                       " Zeichen wurden nicht gedruckt: der Drucker ist nicht bereit.");
    }
    if (const int error = fd_.Close(); error != 0 && status.Ok()) {
      status = Failure("Schließen fehlgeschlagen (" + SystemError(error) + ").");
    }
    return status;
  }

 private:
  bool Open() {
    int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (destination_.createIfMissing) flags |= O_CREAT;
    fd_ = UniqueFd(::open(destination_.path.c_str(), flags, 0666));
    if (!fd_.Valid()) {
      lastError_ = errno;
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

  IoStatus NotReady() const {
    return IoStatus{kPrinterNotReady, destination_.path + ": " + SystemError(lastError_)};
  }

  IoStatus Failure(const std::string& what) const {
    return IoStatus{kPrinterFailed, destination_.path + ": " + what};
  }

  PrinterDestination destination_;
};

// The command's own words from its output: the last lines, on one line, cut short.
std::string QuotedOutput(int fd) {
  std::string output;
  if (::lseek(fd, 0, SEEK_SET) == 0) {
    std::array<char, 4096> buffer{};
    ssize_t got = 0;
    while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) {
      output.append(buffer.data(), static_cast<std::size_t>(got));
    }
  }
  for (char& c : output) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  const auto first = output.find_first_not_of(' ');
  const auto last = output.find_last_not_of(' ');
  if (first == std::string::npos) return "";
  output = output.substr(first, last - first + 1);
  if (output.size() > kQuotedOutput) output = "..." + output.substr(output.size() - kQuotedOutput);
  return output;
}

// A print command, fed through a pipe. Its standard output and error go to a scratch file, not
// to the terminal, and are quoted when it fails.
class CommandChannel : public DescriptorChannel {
 public:
  CommandChannel(PrinterDestination destination, int exitWaitMs)
      : destination_(std::move(destination)), exitWaitMs_(exitWaitMs) {}
  CommandChannel(const CommandChannel&) = delete;
  CommandChannel& operator=(const CommandChannel&) = delete;
  ~CommandChannel() override { Close(); }

  IoStatus WriteTextLine(std::string_view cp437) override {
    if (!failure_.empty()) return Failed();
    if (pid_ < 0 && !Start()) return Failed();
    std::string line = Cp437ToUtf8(cp437);
    line += "\r\n";
    switch (Send(line)) {
      case SendResult::kTaken:
        return {};
      case SendResult::kWouldBlock:
        return IoStatus{kPrinterNotReady, Name() + ": " + SystemError(lastError_)};
      case SendResult::kBroken:
        failure_ = "Der Druckbefehl " + Name() + " hat nicht alles angenommen (" +
                   SystemError(lastError_) + ").";
        return Failed();
    }
    return Failed();
  }

  IoStatus Close() override {
    if (pid_ < 0) return failure_.empty() ? IoStatus{} : Failed();
    if (!DrainHeldBack() && failure_.empty()) {
      failure_ = "Der Druckbefehl " + Name() + " hat nicht alles angenommen.";
    }
    fd_.Reset();  // end of input: the command finishes its job
    bool stopped = false;
    const int status = AwaitExit(stopped);
    if (stopped) {
      failure_ = "Der Druckbefehl " + Name() + " endete nicht von selbst und wurde nach " +
                 std::to_string(exitWaitMs_ / 1000) + " Sekunden abgebrochen.";
    } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
      failure_ = "Der Druckbefehl " + Name() + " endete mit Status " +
                 std::to_string(WEXITSTATUS(status)) + ".";
    } else if (WIFSIGNALED(status)) {
      failure_ = "Der Druckbefehl " + Name() + " wurde durch Signal " +
                 std::to_string(WTERMSIG(status)) + " beendet.";
    }
    if (failure_.empty()) return {};
    if (const std::string said = QuotedOutput(output_.Get()); !said.empty()) {
      failure_ += " " + said;
    }
    output_.Reset();
    return Failed();
  }

 private:
  std::string Name() const {
    return destination_.command.empty() ? "" : destination_.command.front();
  }

  IoStatus Failed() const { return IoStatus{kPrinterFailed, failure_}; }

  bool Start() {
    if (destination_.command.empty()) {
      failure_ = "Nach dem Zeichen | fehlt der Druckbefehl.";
      return false;
    }
    std::array<int, 2> input{};
    std::array<int, 2> execReport{};
    if (::pipe2(input.data(), O_CLOEXEC) != 0) return StartFailed(errno);
    UniqueFd inputRead(input[0]);
    UniqueFd inputWrite(input[1]);
    if (::pipe2(execReport.data(), O_CLOEXEC) != 0) return StartFailed(errno);
    UniqueFd reportRead(execReport[0]);
    UniqueFd reportWrite(execReport[1]);
    if (!OpenScratchFile()) return StartFailed(errno);

    std::vector<char*> argv;
    for (std::string& word : destination_.command) argv.push_back(word.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0) return StartFailed(errno);
    if (pid == 0) RunInChild(inputRead.Get(), reportWrite.Get(), argv);

    pid_ = pid;
    reportWrite.Reset();
    int execError = 0;
    if (ReadFully(reportRead.Get(), &execError, sizeof execError)) {
      WaitForExit();
      pid_ = -1;
      return StartFailed(execError);
    }
    ::fcntl(inputWrite.Get(), F_SETFL, ::fcntl(inputWrite.Get(), F_GETFL) | O_NONBLOCK);
    fd_ = std::move(inputWrite);
    return true;
  }

  // Only async-signal-safe calls between fork and exec.
  [[noreturn]] void RunInChild(int inputRead, int reportWrite, const std::vector<char*>& argv) {
    ::dup2(inputRead, STDIN_FILENO);
    ::dup2(output_.Get(), STDOUT_FILENO);
    ::dup2(output_.Get(), STDERR_FILENO);
    ::execvp(argv[0], argv.data());
    const int error = errno;
    [[maybe_unused]] const ssize_t ignored = ::write(reportWrite, &error, sizeof error);
    ::_exit(127);
  }

  bool OpenScratchFile() {
    const char* directory = std::getenv("TMPDIR");
    std::string pattern =
        std::string(directory != nullptr && *directory != '\0' ? directory : "/tmp") +
        "/krt-print-XXXXXX";
    output_ = UniqueFd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!output_.Valid()) return false;
    ::unlink(pattern.c_str());
    return true;
  }

  static bool ReadFully(int fd, void* data, std::size_t size) {
    ssize_t got = 0;
    do {
      got = ::read(fd, data, size);
    } while (got < 0 && errno == EINTR);
    return got == static_cast<ssize_t>(size);
  }

  bool StartFailed(int error) {
    failure_ = "Der Druckbefehl " + Name() + " startet nicht: " + SystemError(error) + ".";
    return false;
  }

  int WaitForExit() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
  }

  std::optional<int> WaitForExitWithin(int milliseconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
      int status = 0;
      const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
      if (ended == pid_ || (ended < 0 && errno != EINTR)) {
        pid_ = -1;
        return status;
      }
      if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
      ::poll(nullptr, 0, kExitPollMilliseconds);
    }
  }

  // The exit status. A command that is still running after the printout has gone to it (one
  // that waits for a network peer, say) would hold the dialogue: it is stopped, and `stopped`
  // says so.
  int AwaitExit(bool& stopped) {
    if (const auto status = WaitForExitWithin(exitWaitMs_)) return *status;
    stopped = true;
    ::kill(pid_, SIGTERM);
    if (const auto status = WaitForExitWithin(kTermGraceMilliseconds)) return *status;
    ::kill(pid_, SIGKILL);
    return WaitForExit();
  }

  PrinterDestination destination_;
  int exitWaitMs_;
  UniqueFd output_;
  pid_t pid_ = -1;
  std::string failure_;
};

// A channel that cannot print at all, for a name that is not one of the seven ports.
class UnknownPortChannel : public PrinterChannel {
 public:
  explicit UnknownPortChannel(std::string_view name)
      : status_{kPrinterFailed, "Unbekannter Druckeranschluss " + std::string(name) + "."} {}
  IoStatus WriteTextLine(std::string_view) override { return status_; }
  IoStatus Close() override { return status_; }

 private:
  IoStatus status_;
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
