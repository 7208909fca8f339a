/*
 * Implements the program's file system and printer ports in memory, and adds helpers that drive
 * and inspect a whole Program. MemoryFileSystem keeps files as an ordered list of name and bytes
 * pairs. Its switches let a test make opens, reads, saves and rescue saves fail at chosen points.
 * RecordingPrinterPorts hands out channels that append written lines to a Port kept in a deque.
 * The screen helpers compare cells as a user sees them, ignoring a blank's foreground and blink.
 */
#include "support/test_program.h"

#include <algorithm>

#include "shell/main_menu.h"
#include "text/cp437.h"

namespace krt {

// GoogleTest finds this through argument-dependent lookup, so it has to stay in namespace krt
// alongside MenuItem.
void PrintTo(MenuItem item, std::ostream* out) {
  *out << "menu item " << MenuIndex(item);
}

}  // namespace krt

namespace krt::testing {

// An existing name has its bytes replaced in place and keeps its position. A new name is appended,
// so FindAddressFiles lists files in insertion order.
void MemoryFileSystem::Put(const std::string& name, std::string bytes) {
  for (auto& [existing, content] : files) {
    if (existing == name) {
      content = std::move(bytes);
      return;
    }
  }
  files.emplace_back(name, std::move(bytes));
}

// Linear search by exact name. A returned pointer becomes invalid when a later Put appends and the
// vector grows.
const std::string* MemoryFileSystem::Find(const std::string& name) const {
  for (const auto& [existing, content] : files) {
    if (existing == name) return &content;
  }
  return nullptr;
}

// The size check excludes a file named just ".KRT"; the suffix match is case-sensitive.
std::vector<std::string> MemoryFileSystem::FindAddressFiles() {
  std::vector<std::string> names;
  for (const auto& [name, content] : files) {
    if (name.size() > 4 && name.ends_with(".KRT")) names.push_back(name);
  }
  return names;
}

// Hands the content over in chunks of readChunk bytes; e.g. 16 bytes with readChunk 7 arrive as 7,
// 7 and 2. A consumer returning false ends the read with success. failReadWith is checked after
// each chunk, so the first chunk is always delivered, and again after the loop, so an empty file
// fails too.
IoStatus MemoryFileSystem::ReadFile(const std::string& name,
                                    const std::function<bool(std::string_view chunk)>& consume,
                                    std::size_t /*nulRunNeeded*/) {
  if (!IsPlainFileName(name)) return IoStatus{kInvalidName, "not a file name", IoStep::kName};
  if (failOpenWith != 0) return IoStatus{failOpenWith, "simulated open failure", IoStep::kOpen};
  const std::string* content = Find(name);
  if (content == nullptr) return IoStatus{kFileNotFound, "no such file", IoStep::kOpen};
  // The content is copied first, so a consumer that writes files cannot change or invalidate the
  // bytes being handed over.
  const std::string bytes = *content;
  for (std::size_t at = 0; at < bytes.size(); at += readChunk) {
    const std::string_view chunk = std::string_view(bytes).substr(at, readChunk);
    bytesRead += chunk.size();
    if (!consume(chunk)) return {};
    if (failReadWith != 0) return IoStatus{failReadWith, "simulated read failure", IoStep::kRead};
  }
  if (failReadWith != 0) return IoStatus{failReadWith, "simulated read failure", IoStep::kRead};
  return {};
}

bool MemoryFileSystem::Exists(const std::string& name) {
  // The answer is taken before afterExists runs, so a callback that creates or removes the file
  // affects only later calls.
  const bool found = Find(name) != nullptr;
  if (afterExists) afterExists(name);
  return found;
}

// The name check comes before the simulated failure. The previous content moves to
// BackupName(name) before the new bytes are stored, so each save overwrites the earlier backup.
IoStatus MemoryFileSystem::SaveFile(const std::string& name, std::string_view bytes) {
  if (!IsPlainFileName(name)) return IoStatus{kInvalidName, "not a file name", IoStep::kName};
  if (failSaveWith != 0) return IoStatus{failSaveWith, "simulated failure", failSaveAt};
  if (const std::string* old = Find(name)) Put(BackupName(name), *old);
  Put(name, std::string(bytes));
  return {};
}

IoStatus MemoryFileSystem::SaveNewFile(const std::string& name, std::string_view bytes) {
  // A taken name is refused before SaveFile's checks, so it is reported even while failSaveWith is
  // set.
  if (Find(name) != nullptr) return IoStatus{kFileExists, "the name is taken", IoStep::kNameTaken};
  return SaveFile(name, bytes);
}

FileStamp MemoryFileSystem::StampOf(const std::string& name) {
  const std::string* content = Find(name);
  if (content == nullptr) return {};
  // Only the name, the content size and a std::hash of the content are filled in; the other fields
  // are 0. A missing file gives a default stamp.
  return FileStamp{name, 0, 0, content->size(), 0, std::hash<std::string>{}(*content)};
}

std::vector<std::string> MemoryFileSystem::RescueDirectories() {
  // The working directory always comes first, followed by otherRescuePlaces in order.
  std::vector<std::string> places = {directory};
  places.insert(places.end(), otherRescuePlaces.begin(), otherRescuePlaces.end());
  return places;
}

IoStatus MemoryFileSystem::SaveRescueFile(const std::string& place, const std::string& name,
                                          std::string_view bytes) {
  // A configured failure for the place takes precedence. The working directory goes through
  // SaveNewFile into `files`; other places go into rescuedElsewhere, which likewise refuses a
  // taken name.
  if (const auto failing = failRescueIn.find(place); failing != failRescueIn.end()) {
    return IoStatus{failing->second, "simulated failure", IoStep::kCreate};
  }
  if (place == directory) return SaveNewFile(name, bytes);
  auto& there = rescuedElsewhere[place];
  if (there.contains(name)) return IoStatus{kFileExists, "the name is taken", IoStep::kNameTaken};
  there[name] = std::string(bytes);
  return {};
}

namespace {
// Holds references to the ports object and to one of its opened ports; both must outlive the
// channel.
class RecordingChannel : public PrinterChannel {
 public:
  RecordingChannel(RecordingPrinterPorts& ports, RecordingPrinterPorts::Port& port)
      : ports_(ports), port_(port) {}
  IoStatus WriteTextLine(std::string_view cp437) override {
    if (ports_.onWrite) ports_.onWrite();
    // The attempt is numbered before the failure lookup, so a failed attempt still counts. A
    // failed line is not recorded.
    const auto failure = port_.failures.find(++port_.writesAttempted);
    if (failure != port_.failures.end()) return IoStatus{failure->second, "simulated failure"};
    port_.lines.emplace_back(cp437);
    return {};
  }
  std::optional<IoStatus> PollClose() override {
    // A positive runningPolls counts down to 0, while a negative one never changes, so only Abort
    // ends it. For example, 2 gives two nullopt polls and then the close result.
    if (!port_.aborted && port_.runningPolls != 0) {
      if (port_.runningPolls > 0) --port_.runningPolls;
      ++port_.pollsWhileRunning;
      return std::nullopt;
    }
    port_.closed = true;
    return port_.aborted ? port_.abortResult : port_.closeResult;
  }
  void Abort() override { port_.aborted = true; }

 private:
  RecordingPrinterPorts& ports_;
  RecordingPrinterPorts::Port& port_;
};
}  // namespace

// FailWrites(3, 2, c) makes attempts 3 and 4 fail; a later call overwrites an earlier code for the
// same attempt. Only ports opened afterwards are affected.
void RecordingPrinterPorts::FailWrites(int first, int count, int code) {
  for (int attempt = first; attempt < first + count; ++attempt) failures[attempt] = code;
}

std::unique_ptr<PrinterChannel> RecordingPrinterPorts::OpenTextWrite(std::string_view portName) {
  // Each port copies the current settings. Adding to a deque keeps references to earlier ports
  // valid, and the channels hold such references.
  opened.push_back(
      Port{std::string(portName), {}, failures, closeResult, runningPolls, abortResult});
  for (int attempt = 1; attempt <= notReadyWrites; ++attempt) {
    // try_emplace leaves any code already set for that attempt in `failures`.
    opened.back().failures.try_emplace(attempt, kPrinterNotReady);
  }
  return std::make_unique<RecordingChannel>(*this, opened.back());
}

void TestProgram::StartUp() {
  krt::StartUp(program);
}

// Passes repeat until a menu item sets endChosen. A ScriptExhausted thrown during a pass skips
// ShutDown and gives false.
bool TestProgram::RunMenuUntilKeysRunOut() {
  try {
    do {
      RunMenuPass(program);
    } while (!program.endChosen);
    ShutDown(program.console);
    return true;
  } catch (const ScriptExhausted&) {
    return false;
  }
}

void TestProgram::AddAddress(std::string_view surname, std::string_view firstName,
                             std::string_view street, std::string_view postcodeCity,
                             std::string_view phone) {
  AddressTable& table = program.table;
  // The new record is the last one, so RecordCount() after appending is its number. Each UTF-8
  // text is converted to code page 437 before it is stored.
  table.AppendAddress();
  const std::string_view texts[] = {surname, firstName, street, postcodeCity, phone};
  for (int k = 0; k < AddressTable::kFieldsPerAddress; ++k) {
    table.SetText(table.RecordCount(), k, Utf8ToCp437(texts[k]));
  }
}

std::vector<std::string> TestProgram::Address(int record) const {
  const AddressTable::Texts texts = program.table.Address(record);
  return std::vector<std::string>(texts.begin(), texts.end());
}

// Collects the raw code page 437 bytes from fromColumn to toColumn inclusive, then converts the
// whole run to UTF-8.
std::string RowText(const Screen& screen, int row, int fromColumn, int toColumn) {
  std::string bytes;
  for (int column = fromColumn; column <= toColumn; ++column) {
    bytes += static_cast<char>(screen.At(column, row).glyph);
  }
  return Cp437ToUtf8(bytes);
}

std::string WindowRowText(const Screen& screen, const Window& window, int row) {
  // Window rows count from 1, so row 1 is window.top itself.
  return RowText(screen, window.top + row - 1, window.left, window.right);
}

bool SameCells(const Screen& a, const Screen& b) {
  return FirstDifference(a, b).empty();
}

// A blank shows only its background, so its foreground and blink do not count.
bool LookAlike(const Cell& a, const Cell& b) {
  if (a.glyph != b.glyph) return false;
  if (a.glyph == ' ') return (a.attribute & 0x70) == (b.attribute & 0x70);
  return a.attribute == b.attribute;
}

std::string FirstDifference(const Screen& a, const Screen& b) {
  // Scans rows top to bottom and each row left to right, so the cell reported is the topmost, then
  // leftmost, difference.
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      if (!LookAlike(a.At(column, row), b.At(column, row))) {
        return std::to_string(column) + "," + std::to_string(row);
      }
    }
  }
  return "";
}

}  // namespace krt::testing
