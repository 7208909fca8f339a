#include "windows/console_endings.h"

#include <atomic>
#include <csignal>
#include <stdexcept>

namespace krt {

namespace {

// How long the handler holds the process for the rescue; Windows may end it sooner.
constexpr DWORD kRescueGraceMs = 20000;

// What the handler, which Windows calls without any argument of ours, shares with the
// program's waits: the only process-wide record of the Windows edge.
struct EndingRecord {
  HANDLE requested = nullptr;  // set by the handler
  HANDLE finished = nullptr;   // set when the program no longer needs the handler to wait
  std::atomic<int> signalNumber{0};
};

EndingRecord& Record() {
  static EndingRecord record;
  return record;
}

BOOL WINAPI HandleControlEvent(DWORD controlEvent) {
  EndingRecord& record = Record();
  int expected = 0;
  record.signalNumber.compare_exchange_strong(expected,
                                              ConsoleEndings::SignalNumberOf(controlEvent));
  SetEvent(record.requested);
  WaitForSingleObject(record.finished, kRescueGraceMs);
  return TRUE;
}

HANDLE MakeEvent() {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (event == nullptr) throw std::runtime_error("CreateEvent fehlgeschlagen");
  return event;
}

}  // namespace

ConsoleEndings::ConsoleEndings() {
  EndingRecord& record = Record();
  record.requested = MakeEvent();
  record.finished = MakeEvent();
  record.signalNumber = 0;
  SetConsoleCtrlHandler(HandleControlEvent, TRUE);
}

ConsoleEndings::~ConsoleEndings() {
  EndingRecord& record = Record();
  SetConsoleCtrlHandler(HandleControlEvent, FALSE);
  // A handler still waiting returns now; the handles stay open for it, the process ends soon.
  SetEvent(record.finished);
}

HANDLE ConsoleEndings::Requested() const {
  return Record().requested;
}

int ConsoleEndings::SignalNumber() const {
  return Record().signalNumber;
}

int ConsoleEndings::SignalNumberOf(DWORD controlEvent) {
  switch (controlEvent) {
    case CTRL_C_EVENT:
      return SIGINT;
    case CTRL_BREAK_EVENT:
      return SIGBREAK;
    default:
      return SIGTERM;
  }
}

}  // namespace krt
