// Printer channels on Windows. Nothing here may block the dialogue. Devices and files are
// opened for overlapped I/O: a line that the destination does not finish within a short wait
// stays in flight, and the next line is "not ready" until it has gone, so a printer that is off
// brings up the notice and Esc works as on Linux. A command is started on the first line with
// CreateProcessW, without cmd.exe, in a job object of its own, so that stopping it stops all it
// started; it is fed through an overlapped named pipe, and its output goes to another one of
// which only the last few KB are kept, for the report. The default printer is given a raw print
// job through the spooler, which takes the lines at once.
#include "windows/windows_printer_ports.h"

#include "windows/windows_api.h"

#include <winspool.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <utility>

#include "devices/printer_reports.h"
#include "text/cp437.h"
#include "windows/unique_handle.h"
#include "windows/windows_names.h"

namespace krt {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kPortDevices = {{
    {"LPT1", R"(\\.\LPT1)"},
    {"LPT2", R"(\\.\LPT2)"},
    {"LPT3", R"(\\.\LPT3)"},
    {"COM1", R"(\\.\COM1)"},
    {"COM2", R"(\\.\COM2)"},
    {"COM3", R"(\\.\COM3)"},
    {"COM4", R"(\\.\COM4)"},
}};

// How long a line may take to go out before the next one finds the printer not ready.
constexpr DWORD kWriteWaitMilliseconds = 50;
// How long closing waits for a device to take the rest of the printout.
constexpr int kDrainMilliseconds = 2000;
// A command that floods its output is read in bounded portions, so each call returns soon.
constexpr std::size_t kOutputReadPerCall = 1 << 20;
constexpr DWORD kPipeBufferBytes = 65536;
// How long the output of a command that has ended may take to arrive, portion by portion.
constexpr DWORD kLastOutputWaitMilliseconds = 100;
// The name of the document in the printer's queue.
constexpr wchar_t kDocumentName[] = L"K.R.T.";

// True once `patienceMs` have passed since closing began (the first call): a destination that
// does not take the rest, or a command that does not end, is given up then, so that a dialog
// waiting for it is never held for good, even by a user who does not know Esc.
class ClosingPatience {
 public:
  bool Over(int patienceMs) {
    const Clock::time_point now = Clock::now();
    if (!since_) since_ = now;
    return now - *since_ >= std::chrono::milliseconds(patienceMs);
  }

 private:
  std::optional<Clock::time_point> since_;
};

// One overlapped operation at a time on a handle: its OVERLAPPED and its event stay here, at
// one address, until the operation has ended, also when it is cancelled.
class Overlapped {
 public:
  Overlapped() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~Overlapped() { Reset(); }
  Overlapped(const Overlapped&) = delete;
  Overlapped& operator=(const Overlapped&) = delete;

  void Attach(UniqueHandle handle) {
    Reset();
    handle_ = std::move(handle);
  }
  bool Valid() const { return handle_.Valid(); }
  bool Pending() const { return pending_; }

  // Cancels the operation in flight, waits for it to end and closes the handle.
  void Reset() {
    Cancel();
    handle_.Close();
  }

 protected:
  // A fresh OVERLAPPED; writes go to the end of a file (devices and pipes have no position).
  OVERLAPPED* Fresh() {
    overlapped_ = OVERLAPPED{};
    overlapped_.Offset = 0xFFFFFFFF;
    overlapped_.OffsetHigh = 0xFFFFFFFF;
    overlapped_.hEvent = event_.Get();
    return &overlapped_;
  }

  // After ReadFile or WriteFile: true when the operation is done or in flight.
  bool Started(BOOL done) {
    if (done == FALSE && GetLastError() != ERROR_IO_PENDING) {
      lastError_ = GetLastError();
      return false;
    }
    pending_ = true;
    return true;
  }

  // Waits up to `waitMs` for the operation in flight. The bytes it moved, once it has ended;
  // std::nullopt while it runs. A failure comes as 0 bytes with `failed_` set.
  std::optional<DWORD> Finished(DWORD waitMs) {
    if (WaitForSingleObject(event_.Get(), waitMs) == WAIT_TIMEOUT) return std::nullopt;
    return Collect(FALSE);
  }

  // Ends the operation in flight; the bytes it moved before it was stopped.
  DWORD Cancel() {
    if (!pending_) return 0;
    CancelIoEx(handle_.Get(), &overlapped_);
    return Collect(TRUE).value_or(0);
  }

  UniqueHandle handle_;
  DWORD lastError_ = 0;
  bool failed_ = false;

 private:
  std::optional<DWORD> Collect(BOOL wait) {
    DWORD moved = 0;
    pending_ = false;
    failed_ = GetOverlappedResult(handle_.Get(), &overlapped_, &moved, wait) == FALSE;
    if (failed_) lastError_ = GetLastError();
    return moved;
  }

  UniqueHandle event_;
  OVERLAPPED overlapped_{};
  bool pending_ = false;
};

enum class SendResult { kTaken, kWouldBlock, kBroken };

// Writes without blocking for long: a write that the destination does not finish within a
// short wait stays in flight, and what comes next waits for it.
class OverlappedWriter : public Overlapped {
 public:
  // The bytes in flight are this object's own: the write ends before they go.
  ~OverlappedWriter() { Reset(); }
  OverlappedWriter() = default;
  OverlappedWriter(const OverlappedWriter&) = delete;
  OverlappedWriter& operator=(const OverlappedWriter&) = delete;

  // Offers `bytes` after what is still in flight. kTaken: all of them are taken or in flight.
  // Otherwise nothing of them was taken; LastError says why.
  SendResult Send(std::string_view bytes) {
    if (const SendResult earlier = Settle(kWriteWaitMilliseconds); earlier != SendResult::kTaken) {
      return earlier;
    }
    inFlight_.assign(bytes);
    if (!Issue()) return SendResult::kBroken;
    return Settle(kWriteWaitMilliseconds) == SendResult::kBroken ? SendResult::kBroken
                                                                 : SendResult::kTaken;
  }

  // Waits up to `waitMs` for what is in flight; kTaken once all of it has gone. A write that
  // failed leaves its bytes unsent.
  SendResult Settle(DWORD waitMs) {
    while (Pending()) {
      const std::optional<DWORD> written = Finished(waitMs);
      if (!written) return SendResult::kWouldBlock;
      inFlight_.erase(0, *written);
      if (failed_) return SendResult::kBroken;
      if (!inFlight_.empty() && !Issue()) return SendResult::kBroken;
    }
    return inFlight_.empty() ? SendResult::kTaken : SendResult::kBroken;
  }

  // Stops what is in flight; Unsent then counts what did not go out.
  void Stop() { inFlight_.erase(0, Cancel()); }
  std::size_t Unsent() const { return inFlight_.size(); }
  // Forgets what did not go out and closes the handle.
  void Drop() {
    Reset();
    inFlight_.clear();
  }
  DWORD LastError() const { return lastError_; }

 private:
  bool Issue() {
    const BOOL done = WriteFile(handle_.Get(), inFlight_.data(),
                                static_cast<DWORD>(inFlight_.size()), nullptr, Fresh());
    return Started(done);
  }

  std::string inFlight_;
};

// Reads a command's output as it comes, without waiting, into its tail.
class OverlappedReader : public Overlapped {
 public:
  // The buffer read into is this object's own: the read ends before it goes.
  ~OverlappedReader() { Reset(); }
  OverlappedReader() = default;
  OverlappedReader(const OverlappedReader&) = delete;
  OverlappedReader& operator=(const OverlappedReader&) = delete;

  // Takes what has arrived, a bounded amount, waiting up to `waitMs` for each portion; closes
  // the handle once every writer has closed the other end.
  void Collect(CommandOutputTail& tail, DWORD waitMs = 0) {
    std::size_t total = 0;
    while (Valid() && total < kOutputReadPerCall) {
      if (!Pending() && !Started(ReadFile(handle_.Get(), buffer_.data(),
                                          static_cast<DWORD>(buffer_.size()), nullptr, Fresh()))) {
        Reset();  // ERROR_BROKEN_PIPE: the command and all it started have closed it
        return;
      }
      const std::optional<DWORD> got = Finished(waitMs);
      if (!got) return;  // nothing more for now
      if (failed_) {
        Reset();
        return;
      }
      tail.Append(std::string_view(buffer_.data(), *got));
      total += *got;
    }
  }

 private:
  std::array<char, 16384> buffer_{};
};

// A device path: \\.\NAME, or a DOS device name such as LPT1, COM3: or PRN. Other programs may
// hold such a port for a while, and a port appears with its adapter.
bool IsDevicePath(std::string_view path) {
  if (path.starts_with(R"(\\.\)")) return true;
  if (path.ends_with(':')) path.remove_suffix(1);
  std::string name;
  for (const char c : path) name += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (name == "PRN" || name == "AUX") return true;
  return name.size() == 4 && (name.starts_with("LPT") || name.starts_with("COM")) &&
         name[3] >= '1' && name[3] <= '9';
}

bool IsDirectory(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Utf8ToWide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A device or file: opened on the first line, the exact bytes appended.
class PathChannel final : public PrinterChannel {
 public:
  explicit PathChannel(WindowsPrinterDestination destination)
      : destination_(std::move(destination)) {}

  IoStatus WriteTextLine(std::string_view cp437) override {
    if (!failure_.empty()) return Failed();
    if (!writer_.Valid() && !Open()) return failure_.empty() ? NotReady() : Failed();
    std::string line(cp437);
    line += "\r\n";
    switch (writer_.Send(line)) {
      case SendResult::kTaken:
        return {};
      case SendResult::kWouldBlock:
        lastError_ = ERROR_IO_PENDING;
        return NotReady();
      case SendResult::kBroken:
        // A device error: open again for the next line. A tail of a line that was broken off
        // cannot be completed any more.
        lastError_ = writer_.LastError();
        writer_.Drop();
        return NotReady();
    }
    return NotReady();
  }

  std::optional<IoStatus> PollClose() override {
    if (result_) return result_;
    if (patience_.Over(kDrainMilliseconds)) Abort();
    if (!aborted_ && writer_.Valid() && writer_.Settle(0) == SendResult::kWouldBlock) {
      return std::nullopt;
    }
    result_ = Finish();
    return result_;
  }

  void Abort() override { aborted_ = true; }

 private:
  bool Open() {
    const bool device = IsDevicePath(destination_.path);
    // A serial port is opened for this program alone; another program may read a file.
    const DWORD sharing = device ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE;
    UniqueHandle handle(CreateFileW(Utf8ToWide(destination_.path).c_str(), GENERIC_WRITE, sharing,
                                    nullptr,
                                    destination_.createIfMissing ? OPEN_ALWAYS : OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr));
    if (!handle.Valid()) {
      lastError_ = GetLastError();
      if (std::optional<std::string> why =
              WhyWindowsPathCannotPrint(destination_.path, lastError_)) {
        failure_ = std::move(*why);
      }
      return false;
    }
    writer_.Attach(std::move(handle));
    return true;
  }

  IoStatus Finish() {
    writer_.Stop();
    IoStatus status = failure_.empty() ? IoStatus{} : Failed();
    if (status.Ok() && writer_.Unsent() > 0) {
      status =
          IoStatus{kPrinterFailed, destination_.path + ": " + PrinterDidNotTake(writer_.Unsent())};
    }
    writer_.Drop();
    return status;
  }

  IoStatus NotReady() const {
    return IoStatus{kPrinterNotReady, destination_.path + ": " + WindowsErrorText(lastError_)};
  }

  IoStatus Failed() const { return IoStatus{kPrinterFailed, failure_}; }

  WindowsPrinterDestination destination_;
  OverlappedWriter writer_;
  DWORD lastError_ = 0;
  std::string failure_;  // why the path can never be written
  ClosingPatience patience_;
  bool aborted_ = false;
  std::optional<IoStatus> result_;
};

// A named pipe, our end overlapped, the command's end inheritable. 0 or a Windows error.
DWORD MakePipe(const std::wstring& name, bool toCommand, Overlapped& ours, UniqueHandle& theirs) {
  const DWORD direction = toCommand ? PIPE_ACCESS_OUTBOUND : PIPE_ACCESS_INBOUND;
  UniqueHandle server(CreateNamedPipeW(
      name.c_str(), direction | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
      kPipeBufferBytes, kPipeBufferBytes, 0, nullptr));
  if (!server.Valid()) return GetLastError();
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const DWORD access = toCommand ? GENERIC_READ : GENERIC_WRITE | FILE_READ_ATTRIBUTES;
  theirs = UniqueHandle(CreateFileW(name.c_str(), access, 0, &inherited, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!theirs.Valid()) return GetLastError();
  ours.Attach(std::move(server));
  return ERROR_SUCCESS;
}

// The program of a command line: its first word, without the quotes around it.
std::string ProgramOf(std::string_view commandLine) {
  if (commandLine.starts_with('"')) {
    const std::size_t end = commandLine.find('"', 1);
    return std::string(commandLine.substr(1, end == std::string_view::npos ? end : end - 1));
  }
  return std::string(commandLine.substr(0, commandLine.find_first_of(" \t")));
}

// Why a running command was stopped.
enum class StopReason { kNone, kTimedOut, kAborted };

// A print command in a job object of its own. Its standard output and error go to a pipe, not
// to the console (it runs without one); the last of it is quoted when it fails.
class CommandChannel final : public PrinterChannel {
 public:
  CommandChannel(WindowsPrinterDestination destination, std::wstring pipeName, int exitWaitMs)
      : destination_(std::move(destination)),
        pipeName_(std::move(pipeName)),
        exitWaitMs_(exitWaitMs) {}
  CommandChannel(const CommandChannel&) = delete;
  CommandChannel& operator=(const CommandChannel&) = delete;
  ~CommandChannel() override {
    if (!process_.Valid()) return;
    Abort();
    Close();  // waits until the stopped command has ended
  }

  IoStatus WriteTextLine(std::string_view cp437) override {
    if (!failure_.empty()) return Failed();
    if (!started_ && !Start()) return Failed();
    output_.Collect(outputTail_);
    std::string line = Cp437ToUtf8(cp437);
    line += "\r\n";
    switch (input_.Send(line)) {
      case SendResult::kTaken:
        return {};
      case SendResult::kWouldBlock:
        return IoStatus{kPrinterNotReady, Name() + ": " + WindowsErrorText(ERROR_IO_PENDING)};
      case SendResult::kBroken:
        failure_ = PrintCommandRefusedInput(Name(), WindowsErrorText(input_.LastError()));
        return Failed();
    }
    return Failed();
  }

  std::optional<IoStatus> PollClose() override {
    if (result_) return result_;
    if (!started_) {
      result_ = failure_.empty() ? IoStatus{} : Failed();
      return result_;
    }
    if (patience_.Over(exitWaitMs_)) Stop(StopReason::kTimedOut);
    output_.Collect(outputTail_);
    if (input_.Valid() && !EndInput()) return std::nullopt;
    if (!Ended()) return std::nullopt;
    // The last words may still be on their way through the pipe.
    output_.Collect(outputTail_, kLastOutputWaitMilliseconds);
    output_.Reset();
    result_ = Outcome();
    return result_;
  }

  void Abort() override { Stop(StopReason::kAborted); }

 private:
  std::string Name() const { return ProgramOf(destination_.command); }

  IoStatus Failed() const { return IoStatus{kPrinterFailed, failure_}; }

  bool Start() {
    if (destination_.command.empty()) {
      failure_ = PrintCommandMissing();
      return false;
    }
    UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
    if (!job.Valid()) return StartFailed(GetLastError());
    // However K.R.T. ends, even when Windows ends it without a word, nothing of the command
    // stays running: the job goes with its last handle.
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits,
                                 sizeof(limits))) {
      return StartFailed(GetLastError());
    }
    UniqueHandle commandInput;
    UniqueHandle commandOutput;
    if (const DWORD error = MakePipe(pipeName_ + L"-in", true, input_, commandInput)) {
      return StartFailed(error);
    }
    if (const DWORD error = MakePipe(pipeName_ + L"-out", false, output_, commandOutput)) {
      return StartFailed(error);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = commandInput.Get();
    startup.hStdOutput = commandOutput.Get();
    startup.hStdError = commandOutput.Get();
    std::wstring commandLine = Utf8ToWide(destination_.command);
    PROCESS_INFORMATION started{};
    // Suspended until it is in the job, so that nothing it starts escapes; without a console
    // window of its own, and without ours, so that it cannot draw over the dialogue.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &started)) {
      return StartFailed(GetLastError());
    }
    UniqueHandle process(started.hProcess);
    const UniqueHandle thread(started.hThread);
    if (!AssignProcessToJobObject(job.Get(), process.Get())) {
      const DWORD error = GetLastError();
      TerminateProcess(process.Get(), 1);
      WaitForSingleObject(process.Get(), INFINITE);
      return StartFailed(error);
    }
    ResumeThread(thread.Get());
    job_ = std::move(job);
    process_ = std::move(process);
    started_ = true;
    return true;
  }

  bool StartFailed(DWORD error) {
    input_.Drop();
    output_.Reset();
    failure_ = PrintCommandDoesNotStart(Name(), WindowsErrorText(error));
    return false;
  }

  // Ends the command's input once it has taken what is in flight; false while it has not.
  bool EndInput() {
    const SendResult rest = input_.Settle(0);
    if (rest == SendResult::kWouldBlock) return false;
    if (rest == SendResult::kBroken && failure_.empty()) {
      failure_ = PrintCommandRefusedInput(Name(), WindowsErrorText(input_.LastError()));
    }
    input_.Drop();  // end of input: the command finishes its job
    return true;
  }

  // Stops everything in the command's job at once.
  void Stop(StopReason reason) {
    if (!process_.Valid() || stopReason_ != StopReason::kNone) return;
    stopReason_ = reason;
    input_.Drop();
    TerminateJobObject(job_.Get(), 1);
  }

  // True once the command has ended.
  bool Ended() {
    if (WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT) return false;
    GetExitCodeProcess(process_.Get(), &exitCode_);
    process_.Close();
    return true;
  }

  IoStatus Outcome() {
    if (stopReason_ == StopReason::kTimedOut) {
      failure_ = PrintCommandTimedOut(Name(), exitWaitMs_);
    } else if (stopReason_ == StopReason::kAborted) {
      failure_ = PrintCommandAborted(Name());
    } else if (exitCode_ != 0) {
      failure_ = PrintCommandExitStatus(Name(), exitCode_);
    }
    if (failure_.empty()) return {};
    if (const std::string said = outputTail_.Quote(); !said.empty()) failure_ += " " + said;
    return Failed();
  }

  WindowsPrinterDestination destination_;
  std::wstring pipeName_;
  int exitWaitMs_;
  OverlappedWriter input_;
  OverlappedReader output_;
  CommandOutputTail outputTail_;
  UniqueHandle job_;
  UniqueHandle process_;  // while the command has not ended
  bool started_ = false;
  DWORD exitCode_ = 0;
  StopReason stopReason_ = StopReason::kNone;
  ClosingPatience patience_;
  std::string failure_;
  std::optional<IoStatus> result_;
};

class PrinterHandle {
 public:
  PrinterHandle() = default;
  ~PrinterHandle() { Reset(); }
  PrinterHandle(const PrinterHandle&) = delete;
  PrinterHandle& operator=(const PrinterHandle&) = delete;

  bool Open(const std::wstring& name) {
    Reset();
    std::wstring writable = name;
    return OpenPrinterW(writable.data(), &handle_, nullptr) != FALSE;
  }
  HANDLE Get() const { return handle_; }
  bool Valid() const { return handle_ != nullptr; }
  void Reset() {
    if (handle_ != nullptr) ClosePrinter(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

// A raw print job on a Windows printer: the spooler takes each line at once and hands the
// exact bytes to the printer when the job is complete. A run that printed nothing makes no job.
class SpoolerChannel final : public PrinterChannel {
 public:
  explicit SpoolerChannel(std::string printer) : printer_(std::move(printer)) {}
  SpoolerChannel(const SpoolerChannel&) = delete;
  SpoolerChannel& operator=(const SpoolerChannel&) = delete;
  // A job left unfinished is taken out of the queue.
  ~SpoolerChannel() override {
    if (jobOpen_) AbortPrinter(handle_.Get());
  }

  IoStatus WriteTextLine(std::string_view cp437) override {
    if (!failure_.empty()) return Failed();
    if (!jobOpen_ && !StartJob()) return Failed();
    std::string line(cp437);
    line += "\r\n";
    std::string_view rest = line;
    while (!rest.empty()) {
      DWORD written = 0;
      if (!WritePrinter(handle_.Get(), const_cast<char*>(rest.data()),
                        static_cast<DWORD>(rest.size()), &written) ||
          written == 0) {
        return Fail("nimmt den Druck nicht an", GetLastError());
      }
      rest.remove_prefix(written);
    }
    return {};
  }

  std::optional<IoStatus> PollClose() override {
    if (!result_) result_ = Finish();
    return result_;
  }

  void Abort() override { aborted_ = true; }

 private:
  bool StartJob() {
    if (!handle_.Open(Utf8ToWide(printer_))) {
      Fail("ist nicht zu erreichen", GetLastError());
      return false;
    }
    std::wstring document = kDocumentName;
    std::wstring dataType = L"RAW";
    DOC_INFO_1W job{document.data(), nullptr, dataType.data()};
    if (StartDocPrinterW(handle_.Get(), 1, reinterpret_cast<BYTE*>(&job)) == 0) {
      Fail("nimmt keinen Druckauftrag an", GetLastError());
      return false;
    }
    jobOpen_ = true;
    StartPagePrinter(handle_.Get());
    return true;
  }

  IoStatus Finish() {
    if (jobOpen_ && aborted_) {
      AbortPrinter(handle_.Get());
      jobOpen_ = false;
      failure_ = "Der Druckauftrag an den Drucker " + printer_ + " wurde abgebrochen.";
    } else if (jobOpen_) {
      EndPagePrinter(handle_.Get());
      const bool ended = EndDocPrinter(handle_.Get()) != FALSE;
      const DWORD error = GetLastError();
      jobOpen_ = false;
      if (!ended && failure_.empty()) Fail("hat den Druckauftrag nicht angenommen", error);
    }
    handle_.Reset();
    return failure_.empty() ? IoStatus{} : Failed();
  }

  IoStatus Fail(std::string_view what, DWORD error) {
    failure_ =
        "Der Drucker " + printer_ + " " + std::string(what) + ": " + WindowsErrorText(error) + ".";
    return Failed();
  }

  IoStatus Failed() const { return IoStatus{kPrinterFailed, failure_}; }

  std::string printer_;
  PrinterHandle handle_;
  bool jobOpen_ = false;
  bool aborted_ = false;
  std::string failure_;
  std::optional<IoStatus> result_;
};

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

WindowsPrinterDestination ConfiguredDestination(const std::string& value) {
  WindowsPrinterDestination destination;
  if (value.front() == '|') {
    destination.command = Trimmed(std::string_view(value).substr(1));
    destination.commandMissing = destination.command.empty();
  } else {
    destination.path = value;
    destination.createIfMissing = true;
  }
  return destination;
}

std::string EnvironmentValue(const std::string& name) {
  const std::wstring wideName = Utf8ToWide(name);
  const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (size == 0) return "";
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
  value.resize(length < size ? length : 0);
  return WideToUtf8(value);
}

std::map<std::string, std::string> ReadEnvironment() {
  std::map<std::string, std::string> environment;
  for (const auto& [port, device] : kPortDevices) {
    const std::string variable = "KRT_" + std::string(port);
    if (std::string value = EnvironmentValue(variable); !value.empty()) {
      environment[variable] = std::move(value);
    }
  }
  return environment;
}

// The name of the default Windows printer; empty when there is none.
std::string DefaultPrinter() {
  DWORD size = 0;
  GetDefaultPrinterW(nullptr, &size);
  if (size == 0) return "";
  std::wstring name(size, L'\0');
  if (!GetDefaultPrinterW(name.data(), &size)) return "";
  name.resize(size > 0 ? size - 1 : 0);  // without its final null
  return WideToUtf8(name);
}

}  // namespace

std::optional<std::string> WhyWindowsPathCannotPrint(const std::string& path,
                                                     unsigned long windowsError) {
  const bool device = IsDevicePath(path);
  switch (windowsError) {
    case ERROR_ACCESS_DENIED:
      if (IsDirectory(path)) return "Das Druckziel ist ein Verzeichnis: " + path;
      // Another program holds the port; it may let go of it.
      if (device) return std::nullopt;
      return "Kein Zugriff auf das Druckziel: " + path;
    case ERROR_WRITE_PROTECT:
      return "Das Druckziel ist schreibgeschützt: " + path;
    case ERROR_FILENAME_EXCED_RANGE:
      return "Der Pfad des Druckziels ist zu lang (" + std::to_string(Utf8ToWide(path).size()) +
             " Zeichen).";
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
      return "Der Name des Druckziels ist ungültig: " + path;
    case ERROR_PATH_NOT_FOUND:
      if (device) return std::nullopt;
      return "Das Verzeichnis des Druckziels gibt es nicht: " + path;
    default:
      // ERROR_FILE_NOT_FOUND (a port without its adapter), ERROR_SHARING_VIOLATION,
      // ERROR_NOT_READY, ERROR_GEN_FAILURE, a network path that does not answer, ...: the
      // printer may be there the next time.
      return std::nullopt;
  }
}

WindowsPrinterPorts::WindowsPrinterPorts()
    : WindowsPrinterPorts(ReadEnvironment(), DefaultPrinter()) {}

WindowsPrinterPorts::WindowsPrinterPorts(const std::map<std::string, std::string>& environment,
                                         const std::string& defaultPrinter, int commandExitWaitMs)
    : commandExitWaitMs_(commandExitWaitMs) {
  for (const auto& [port, device] : kPortDevices) {
    const auto found = environment.find("KRT_" + std::string(port));
    WindowsPrinterDestination destination;
    if (found != environment.end() && !found->second.empty()) {
      destination = ConfiguredDestination(found->second);
    } else if (port == "LPT1" && !defaultPrinter.empty()) {
      destination.printer = defaultPrinter;
    } else {
      destination.path = device;
    }
    destinations_.emplace(std::string(port), std::move(destination));
  }
}

WindowsPrinterDestination WindowsPrinterPorts::DestinationOf(std::string_view portName) const {
  const auto found = destinations_.find(portName);
  return found == destinations_.end() ? WindowsPrinterDestination{} : found->second;
}

std::unique_ptr<PrinterChannel> WindowsPrinterPorts::OpenTextWrite(std::string_view portName) {
  const auto found = destinations_.find(portName);
  if (found == destinations_.end()) return std::make_unique<UnknownPortChannel>(portName);
  const WindowsPrinterDestination& destination = found->second;
  if (destination.IsCommand()) {
    // A pipe name no other channel of this or another program uses.
    const std::wstring pipeName = L"\\\\.\\pipe\\krt-print-" +
                                  std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(reinterpret_cast<std::uintptr_t>(this)) + L"-" +
                                  std::to_wstring(++commandsStarted_);
    return std::make_unique<CommandChannel>(destination, pipeName, commandExitWaitMs_);
  }
  if (!destination.printer.empty()) return std::make_unique<SpoolerChannel>(destination.printer);
  return std::make_unique<PathChannel>(destination);
}

}  // namespace krt
