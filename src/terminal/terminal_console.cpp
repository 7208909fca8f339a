#include "terminal/terminal_console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <utility>

#include "console/key_decoder.h"
#include "terminal/locale_text.h"
#include "terminal/screen_writer.h"
#include "terminal/signal_pipe.h"
#include "terminal/terminal_guard.h"
#include "terminal/terminfo.h"

namespace krt {

namespace {

constexpr int kInputFd = STDIN_FILENO;
constexpr int kOutputFd = STDOUT_FILENO;
constexpr std::size_t kReadChunk = 256;
// After the terminal reported its end, how long a hangup signal may take to arrive.
constexpr int kHangupGraceMs = 50;

long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int EscapeDelayMs() {
  const char* value = std::getenv("ESCDELAY");
  if (value == nullptr || *value == '\0') return KeyDecoder::kDefaultEscapeDelayMs;
  char* end = nullptr;
  const long delay = std::strtol(value, &end, 10);
  if (*end != '\0' || delay < 0 || delay > 10000) return KeyDecoder::kDefaultEscapeDelayMs;
  return static_cast<int>(delay);
}

struct TerminalSize {
  int height = Screen::kRows;
  int width = Screen::kColumns;
  bool operator==(const TerminalSize&) const = default;
  bool HoldsScreen() const { return height >= Screen::kRows && width >= Screen::kColumns; }
};

// A terminal that does not say its size is taken to hold the picture.
TerminalSize QuerySize() {
  winsize size{};
  if (ioctl(kOutputFd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return TerminalSize{};
  }
  return TerminalSize{size.ws_row, size.ws_col};
}

// Writes what `fd` takes without waiting; gives the bytes it did not take because it would have
// to wait. Nothing when the other side is gone.
std::string_view WriteWhatFits(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      return bytes;
    } else if (n == 0 || errno != EINTR) {
      return {};
    }
  }
  return bytes;
}

// The terminal's output through a file description of the program's own, which never blocks:
// a terminal that stops reading (a hung connection, a stopped terminal program) must not hold
// the program in a write where no signal reaches it. Where the terminal cannot be opened
// again, standard output itself is switched to not blocking for the program's run.
class TerminalOutput {
 public:
  TerminalOutput() {
    const char* name = ttyname(kOutputFd);
    if (name != nullptr) fd_ = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ >= 0) return;
    fd_ = kOutputFd;
    foundFlags_ = fcntl(kOutputFd, F_GETFL);
    if (foundFlags_ >= 0) fcntl(kOutputFd, F_SETFL, foundFlags_ | O_NONBLOCK);
  }
  ~TerminalOutput() {
    if (fd_ != kOutputFd) {
      close(fd_);
    } else if (foundFlags_ >= 0) {
      fcntl(kOutputFd, F_SETFL, foundFlags_);
    }
  }
  TerminalOutput(const TerminalOutput&) = delete;
  TerminalOutput& operator=(const TerminalOutput&) = delete;

  int Fd() const { return fd_; }

  // Writes what the terminal takes now; gives the bytes it did not take. Empty also when the
  // terminal is gone: its input side reports that.
  std::string_view WriteNow(std::string_view bytes) const { return WriteWhatFits(fd_, bytes); }

 private:
  int fd_ = -1;
  int foundFlags_ = -1;
};

// Most terminals open at 80x24; the xterm window-size request asks them for the missing row.
std::string GrowRequest(const TerminalSize& size) {
  if (size.HoldsScreen()) return {};
  return "\x1b[8;" + std::to_string(std::max(size.height, Screen::kRows)) + ";" +
         std::to_string(std::max(size.width, Screen::kColumns)) + "t";
}

// Keys one at a time, unechoed, Enter as CR; Ctrl-C, Ctrl-\ and Ctrl-Z still signal. No flow
// control, so Ctrl-S cannot freeze the display; output goes out as written, so a line feed
// moves the cursor down without a carriage return.
termios ProgramModes(termios modes) {
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

}  // namespace

class TerminalConsole::Terminal {
 public:
  Terminal();
  ~Terminal() = default;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // The next key, waited for until `deadlineMs` (on NowMs' clock) or, without one, until it
  // comes. Shows the picture first and again after every wake (a resize, a return from Ctrl-Z).
  std::optional<Key> ReadKey(const Screen& screen, std::optional<long> deadlineMs);
  void Sleep(const Screen& screen, int milliseconds);

 private:
  // Sets the program's modes and queues the bytes that open its screen.
  void TakeTerminal();
  // Sends the bytes that close the program's screen and restores the modes found at start.
  void GiveBackTerminal();
  // Ctrl-Z: gives the terminal back, stops, and takes it again when continued.
  void Suspend();
  void Show(const Screen& screen);
  void FollowSize();
  // Waits at most `timeoutMs` (forever if negative) for input or a signal. Feeds the bytes
  // that arrive to the decoder; input stays unread while the picture does not fit.
  void WaitForInput(long timeoutMs);
  // Acts on the signals that arrived: throws Interrupted for a request to end; true after a
  // Ctrl-Z, when the terminal was given back and taken again.
  bool HandleSignals();
  // Sends bytes to the terminal, waiting while it does not take them, and answering the
  // signals meanwhile: a request to end throws at once, leaving the rest unsent. False when a
  // Ctrl-Z cut the bytes short: everything is to be drawn again.
  bool Send(std::string_view bytes);
  // Sends the bytes that close the program's screen at its end, as far as the terminal takes
  // them: after a signal to end, without waiting for a terminal that has stopped reading.
  void SendLeaveBytes(std::string_view bytes) const;

  // Before the guard: its last steps, run when the members after it are gone, use these.
  TerminalOutput output_;
  bool endingBySignal_ = false;
  TerminalGuard guard_;
  termios foundModes_{};
  TerminalCodes codes_;
  bool lineDrawing_ = false;
  std::string enterBytes_;
  std::string leaveBytes_;
  ScreenWriter writer_;
  SignalPipe signals_;
  KeyDecoder decoder_;
  TerminalSize size_;
  std::optional<TerminalSize> noticeShownFor_;
  std::string pending_;  // goes out with the next picture, in the same write
};

TerminalConsole::Terminal::Terminal()
    : guard_(kInputFd),
      codes_(ReadTerminalCodes(kOutputFd)),
      lineDrawing_(!LocaleSpeaksUtf8() && !codes_.lineDrawingOn.empty()),
      writer_(codes_, MakeLocaleGlyphTable(lineDrawing_ ? codes_.lineDrawingMap : "")),
      decoder_(EscapeDelayMs(), MakeLocaleCharacterReader()),
      size_(QuerySize()) {
  tcgetattr(kInputFd, &foundModes_);
  enterBytes_ = codes_.enterFullScreen + (lineDrawing_ ? codes_.lineDrawingSetUp : "");
  leaveBytes_ = codes_.resetAttributes + (lineDrawing_ ? codes_.lineDrawingOff : "") +
                codes_.cursorNormal +
                (codes_.leaveFullScreen.empty() ? codes_.clearScreen : codes_.leaveFullScreen);
  writer_.SetTerminalSize(size_.width, size_.height);
  pending_ = GrowRequest(size_);
  TakeTerminal();
  guard_.PushUndo([this, leave = leaveBytes_] { SendLeaveBytes(leave); });
  guard_.SetEmergencyBytes(output_.Fd(), leaveBytes_);
}

void TerminalConsole::Terminal::TakeTerminal() {
  const termios modes = ProgramModes(foundModes_);
  tcsetattr(kInputFd, TCSADRAIN, &modes);
  pending_ += enterBytes_;
  writer_.Forget();
  noticeShownFor_.reset();
}

void TerminalConsole::Terminal::GiveBackTerminal() {
  Send(std::exchange(pending_, std::string()) + leaveBytes_);
  tcsetattr(kInputFd, TCSADRAIN, &foundModes_);
}

void TerminalConsole::Terminal::Suspend() {
  GiveBackTerminal();
  struct sigaction stop {};
  struct sigaction ours {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &ours);
  sigset_t suspend;
  sigset_t before;
  sigemptyset(&suspend);
  sigaddset(&suspend, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &suspend, &before);
  raise(SIGTSTP);  // the process stops here until it is continued
  sigprocmask(SIG_SETMASK, &before, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  size_ = QuerySize();
  writer_.SetTerminalSize(size_.width, size_.height);
  TakeTerminal();
}

void TerminalConsole::Terminal::FollowSize() {
  const TerminalSize size = QuerySize();
  if (size == size_) return;
  size_ = size;
  writer_.SetTerminalSize(size.width, size.height);
  noticeShownFor_.reset();
}

void TerminalConsole::Terminal::Show(const Screen& screen) {
  for (;;) {
    FollowSize();
    std::string out = std::exchange(pending_, std::string());
    if (!size_.HoldsScreen()) {
      if (noticeShownFor_ != size_)
        out += writer_.Notice(TooSmallNotice(size_.width, size_.height));
      noticeShownFor_ = size_;
    } else {
      out += writer_.Update(screen);
    }
    if (out.empty() || Send(out)) return;
  }
}

bool TerminalConsole::Terminal::HandleSignals() {
  std::optional<int> ending;
  bool stop = false;
  for (const int signalNumber : signals_.Take()) {
    stop = stop || signalNumber == SIGTSTP;
    if (!ending && SignalPipe::EndsTheProgram(signalNumber)) ending = signalNumber;
    // A resize needs nothing here: the size is read again where the picture is shown.
  }
  if (ending) {
    endingBySignal_ = true;
    throw Interrupted(*ending);
  }
  if (stop) Suspend();
  return stop;
}

bool TerminalConsole::Terminal::Send(std::string_view bytes) {
  for (bytes = output_.WriteNow(bytes); !bytes.empty(); bytes = output_.WriteNow(bytes)) {
    std::array<pollfd, 2> watched = {pollfd{signals_.ReadEnd(), POLLIN, 0},
                                     pollfd{output_.Fd(), POLLOUT, 0}};
    if (poll(watched.data(), watched.size(), -1) > 0 && watched[0].revents != 0 &&
        HandleSignals()) {
      return false;
    }
  }
  return true;
}

void TerminalConsole::Terminal::SendLeaveBytes(std::string_view bytes) const {
  std::string_view rest = output_.WriteNow(bytes);
  // The signal handlers are gone by now: another signal ends the wait, and the program.
  while (!rest.empty() && !endingBySignal_) {
    pollfd output{output_.Fd(), POLLOUT, 0};
    poll(&output, 1, -1);
    rest = output_.WriteNow(rest);
  }
}

void TerminalConsole::Terminal::WaitForInput(long timeoutMs) {
  std::array<pollfd, 2> watched = {pollfd{signals_.ReadEnd(), POLLIN, 0},
                                   pollfd{kInputFd, POLLIN, 0}};
  const nfds_t watching = size_.HoldsScreen() ? 2 : 1;
  const int timeout = timeoutMs < 0 ? -1 : static_cast<int>(std::min<long>(timeoutMs, 1 << 30));
  if (poll(watched.data(), watching, timeout) <= 0) return;
  if (watched[0].revents != 0 && HandleSignals()) return;
  if (watching < 2 || watched[1].revents == 0) return;
  std::array<char, kReadChunk> bytes{};
  const ssize_t count = read(kInputFd, bytes.data(), bytes.size());
  if (count > 0) {
    decoder_.Feed(std::string_view(bytes.data(), static_cast<std::size_t>(count)), NowMs());
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
    // A closed terminal also sends a hangup; it ends the program the way a hangup does.
    pollfd hangup{signals_.ReadEnd(), POLLIN, 0};
    if (poll(&hangup, 1, kHangupGraceMs) > 0) HandleSignals();
    throw TerminalClosed();
  }
}

std::optional<Key> TerminalConsole::Terminal::ReadKey(const Screen& screen,
                                                      std::optional<long> deadlineMs) {
  // Keys typed ahead are taken before the picture is drawn, so a burst costs one update.
  WaitForInput(0);
  for (;;) {
    if (const auto key = decoder_.Next(NowMs())) return key;
    Show(screen);
    if (const auto key = decoder_.Next(NowMs())) return key;
    long wait = decoder_.MillisecondsUntilDecided(NowMs()).value_or(-1);
    if (deadlineMs) {
      const long left = *deadlineMs - NowMs();
      if (left <= 0) return std::nullopt;
      wait = wait < 0 ? left : std::min(wait, left);
    }
    WaitForInput(wait);
  }
}

void TerminalConsole::Terminal::Sleep(const Screen& screen, int milliseconds) {
  const long deadline = NowMs() + milliseconds;
  Show(screen);
  // Keys typed meanwhile stay unread in the terminal for the next key read.
  for (long left = milliseconds; left > 0; left = deadline - NowMs()) {
    pollfd signal{signals_.ReadEnd(), POLLIN, 0};
    if (poll(&signal, 1, static_cast<int>(left)) > 0) {
      HandleSignals();
      Show(screen);
    }
  }
}

void ReportWithoutWaiting(std::string_view line) {
  const std::string text = std::string(line) + "\n";
  const int flags = fcntl(STDERR_FILENO, F_GETFL);
  if (flags >= 0) fcntl(STDERR_FILENO, F_SETFL, flags | O_NONBLOCK);
  WriteWhatFits(STDERR_FILENO, text);
  if (flags >= 0) fcntl(STDERR_FILENO, F_SETFL, flags);
}

TerminalConsole::TerminalConsole() {
  if (!isatty(kInputFd) || !isatty(kOutputFd)) {
    throw std::runtime_error("Ein- und Ausgabe müssen ein Terminal sein.");
  }
  std::setlocale(LC_CTYPE, "");
  terminal_ = std::make_unique<Terminal>();
}

TerminalConsole::~TerminalConsole() = default;

void TerminalConsole::Pause(int milliseconds) {
  terminal_->Sleep(screen_, milliseconds);
}

Date TerminalConsole::GetDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

Key TerminalConsole::WaitForKey() {
  return *terminal_->ReadKey(screen_, std::nullopt);
}

std::optional<Key> TerminalConsole::WaitForKeyWithin(int milliseconds) {
  return terminal_->ReadKey(screen_, NowMs() + milliseconds);
}

}  // namespace krt
