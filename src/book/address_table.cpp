#include "book/address_table.h"

#include <stdexcept>

namespace krt {

std::string& AddressTable::Field(int index) {
  if (index < 1 || index > kFieldCount) throw std::out_of_range("address field index");
  return fields_[index - 1];
}

const std::string& AddressTable::Field(int index) const {
  if (index < 1 || index > kFieldCount) throw std::out_of_range("address field index");
  return fields_[index - 1];
}

void AddressTable::SetField(int index, std::string_view text) {
  Field(index).assign(text.substr(0, kFieldLength));
}

// A removed or cleared address leaves one blank in each of its texts.
void AddressTable::BlankSlot(int firstField) {
  for (int k = 0; k < kFieldsPerAddress; ++k) Field(firstField + k).assign(1, ' ');
}

void AddressTable::ResetTable() {
  recordCount = 0;
  lastFieldIndex = -4;
}

bool AddressTable::AppendAddress() {
  if (IsFull()) return false;
  ++recordCount;
  lastFieldIndex += kFieldsPerAddress;
  return true;
}

void AddressTable::DiscardLastAddress() {
  if (recordCount == 0) return;
  --recordCount;
  lastFieldIndex -= kFieldsPerAddress;
}

void AddressTable::ClearAllAddresses() {
  browseCursor = 1;
  for (int position = 1; position <= recordCount; ++position) {
    BlankSlot(browseCursor);
    NextAddress();
  }
  ResetTable();
}

void AddressTable::BeginShowAllRun() {
  hitCount = 0;
  browseCursor = 1;
  browseTotal = recordCount;
  moveLimit = recordCount;
}

void AddressTable::BeginNameRun() {
  hitCount = 0;
  browseCursor = 1;
}

bool AddressTable::SurnameMatches(std::string_view name) const {
  return Shown(kSurname) == name;
}

// The move loop is bounded by the run's start count, so with d removals before it in the same
// run it moves exactly the moveLimit - position addresses that follow the one removed.
void AddressTable::RemoveShownAddress(int position) {
  const int removed = browseCursor;
  BlankSlot(removed);
  moveIndex = removed + kFieldsPerAddress;
  for (moveCounter = position + 1; moveCounter <= moveLimit; ++moveCounter) {
    for (int k = 0; k < kFieldsPerAddress; ++k) {
      Field(moveIndex + k - kFieldsPerAddress) = Field(moveIndex + k);
    }
    moveIndex += kFieldsPerAddress;
  }
  browseCursor = removed - kFieldsPerAddress;
}

void AddressTable::CommitRemovals(int removed) {
  recordCount -= removed;
  lastFieldIndex -= kFieldsPerAddress * removed;
}

}  // namespace krt
