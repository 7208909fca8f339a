/*
 * Keeps the 400 fixed address slots and checks every record number against the capacity, not the
 * count, so slots past the count stay reachable. Changing the count only moves recordCount_ and
 * leaves texts in place; only BlankSlot, and so ClearAllAddresses and RemoveSlot, blanks a slot.
 */
#include "book/address_table.h"

#include <stdexcept>

namespace krt {

namespace {

void CheckRecord(int record) {
  if (record < 1 || record > AddressTable::kCapacity) throw std::out_of_range("address number");
}

}  // namespace

AddressTable::Texts AddressTable::Address(int record) const {
  CheckRecord(record);
  return Texts(addresses_[record - 1]);
}

void AddressTable::SetText(int record, int field, std::string_view text) {
  CheckRecord(record);
  if (field < 0 || field >= kFieldsPerAddress) throw std::out_of_range("address text");
  // substr keeps at most the first 30 bytes; a 45-byte text keeps 30.
  addresses_[record - 1][field].assign(text.substr(0, kFieldLength));
}

// A removed or cleared address leaves one blank in each of its texts.
void AddressTable::BlankSlot(int record) {
  CheckRecord(record);
  for (std::string& text : addresses_[record - 1]) text.assign(1, ' ');
}

void AddressTable::ResetTable() {
  recordCount_ = 0;
}

bool AddressTable::AppendAddress() {
  if (IsFull()) return false;
  ++recordCount_;
  return true;
}

void AddressTable::DiscardLastAddress() {
  if (recordCount_ == 0) return;
  --recordCount_;
}

void AddressTable::ClearAllAddresses() {
  for (int record = 1; record <= recordCount_; ++record) BlankSlot(record);
  ResetTable();
}

void AddressTable::RemoveSlot(int record, int following) {
  BlankSlot(record);
  for (int moved = record + 1; moved <= record + following; ++moved) {
    // Copies upward, so each address is read before its slot is overwritten: RemoveSlot(3, 2)
    // blanks 3, copies 4 to 3 and 5 to 4, and slot 5 keeps its old texts.
    for (int k = 0; k < kFieldsPerAddress; ++k) SetText(moved - 1, k, Address(moved)[k]);
  }
}

void AddressTable::CommitRemovals(int removed) {
  recordCount_ -= removed;
}

std::string FieldLabel(int field, std::size_t width) {
  std::string label(kFieldNames.at(static_cast<std::size_t>(field)));
  label.resize(width, ' ');
  return label + ": ";
}

}  // namespace krt
