#include "book/address_file.h"

#include <algorithm>

namespace krt {

namespace {

constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr char kEndOfData = 26;
// Reading, a CR ends a text and a Ctrl-Z the data; writing, each text ends with CR LF.
constexpr char kLineOrDataEndBytes[] = {kCarriageReturn, kEndOfData};
constexpr std::string_view kLineOrDataEnd(kLineOrDataEndBytes, 2);
constexpr char kLineEndBytes[] = {kCarriageReturn, kLineFeed};
constexpr std::string_view kLineEnd(kLineEndBytes, 2);

}  // namespace

bool AddressFileReader::Feed(std::string_view bytes) {
  while (!bytes.empty() && state_ != State::kDone) {
    switch (state_) {
      case State::kBetweenAddresses:
        BeginAddress(bytes);
        break;
      case State::kInText:
        TakeText(bytes);
        break;
      case State::kSkippingRestOfLine:
        SkipRestOfLine(bytes);
        break;
      case State::kAfterCarriageReturn:
        EndLine(bytes);
        break;
      case State::kDone:
        break;
    }
  }
  return state_ != State::kDone;
}

// Any byte but Ctrl-Z begins an address, also a line end: an empty line after the last address
// is a further, empty address.
void AddressFileReader::BeginAddress(std::string_view& bytes) {
  if (bytes.front() == kEndOfData) {
    state_ = State::kDone;
  } else if (addresses_.size() == static_cast<std::size_t>(AddressTable::kCapacity)) {
    truncated_ = true;
    state_ = State::kDone;
  } else {
    // Room for a whole table at once: growing by doubling would hold two copies at its peak.
    if (addresses_.empty()) addresses_.reserve(AddressTable::kCapacity);
    addresses_.emplace_back();
    field_ = 0;
    state_ = State::kInText;
  }
}

// The first 30 bytes of a line are its text; a CR ends the line, a Ctrl-Z the data, and the
// texts of the address not reached stay empty.
void AddressFileReader::TakeText(std::string_view& bytes) {
  std::string& text = addresses_.back()[static_cast<std::size_t>(field_)];
  const std::size_t room = AddressTable::kFieldLength - text.size();
  const std::size_t length =
      std::min(bytes.find_first_of(kLineOrDataEnd), std::min(room, bytes.size()));
  text.append(bytes.substr(0, length));
  bytes.remove_prefix(length);
  if (text.size() == AddressTable::kFieldLength) {
    state_ = State::kSkippingRestOfLine;
  } else if (!bytes.empty()) {
    SkipRestOfLine(bytes);
  }
}

void AddressFileReader::SkipRestOfLine(std::string_view& bytes) {
  const std::size_t end = bytes.find_first_of(kLineOrDataEnd);
  if (end == std::string_view::npos) {
    bytes = {};
  } else if (bytes[end] == kEndOfData) {
    state_ = State::kDone;
  } else {
    bytes.remove_prefix(end + 1);
    state_ = State::kAfterCarriageReturn;
  }
}

// One LF right after the CR belongs to the line end.
void AddressFileReader::EndLine(std::string_view& bytes) {
  if (bytes.front() == kLineFeed) bytes.remove_prefix(1);
  NextLine();
}

void AddressFileReader::NextLine() {
  if (++field_ == AddressTable::kFieldsPerAddress) {
    state_ = State::kBetweenAddresses;
  } else {
    state_ = State::kInText;
  }
}

AddressFileReading AddressFileReader::Finish(AddressTable& table) {
  table.ResetTable();
  for (const Texts& texts : addresses_) {
    table.AppendAddress();
    for (int k = 0; k < AddressTable::kFieldsPerAddress; ++k) {
      table.SetText(table.RecordCount(), k, texts[static_cast<std::size_t>(k)]);
    }
  }
  return AddressFileReading{truncated_};
}

AddressFileReading ReadAddressFile(std::string_view bytes, AddressTable& table) {
  AddressFileReader reader;
  reader.Feed(bytes);
  return reader.Finish(table);
}

std::string WriteAddressFile(const AddressTable& table) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(table.RecordCount()) * 60);
  for (int record = 1; record <= table.RecordCount(); ++record) {
    for (const std::string& text : table.Address(record)) {
      bytes += text;
      bytes += kLineEnd;
    }
  }
  return bytes;
}

}  // namespace krt
