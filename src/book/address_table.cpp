#include "book/address_table.h"

#include <stdexcept>

namespace krt {

namespace {

int FirstFieldOf(int record) {
  if (record < 1 || record > AddressTable::kCapacity) throw std::out_of_range("address number");
  return (record - 1) * AddressTable::kFieldsPerAddress + 1;
}

}  // namespace

AddressTable::Texts AddressTable::Address(int record) const {
  return Texts(&fields_[FirstFieldOf(record) - 1], kFieldsPerAddress);
}

void AddressTable::SetText(int record, int field, std::string_view text) {
  if (field < 0 || field >= kFieldsPerAddress) throw std::out_of_range("address text");
  SetField(FirstFieldOf(record) + field, text);
}

std::string& AddressTable::MutableField(int index) {
  if (index < 1 || index > kFieldCount) throw std::out_of_range("address field index");
  return fields_[index - 1];
}

const std::string& AddressTable::Field(int index) const {
  if (index < 1 || index > kFieldCount) throw std::out_of_range("address field index");
  return fields_[index - 1];
}

void AddressTable::SetField(int index, std::string_view text) {
  MutableField(index).assign(text.substr(0, kFieldLength));
}

// A removed or cleared address leaves one blank in each of its texts.
void AddressTable::BlankSlot(int record) {
  for (int k = 0; k < kFieldsPerAddress; ++k) SetText(record, k, " ");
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
  for (int record = 1; record <= recordCount; ++record) BlankSlot(record);
  ResetTable();
}

void AddressTable::RemoveSlot(int record, int following) {
  BlankSlot(record);
  for (int moved = record + 1; moved <= record + following; ++moved) {
    for (int k = 0; k < kFieldsPerAddress; ++k) SetText(moved - 1, k, Address(moved)[k]);
  }
}

void AddressTable::CommitRemovals(int removed) {
  recordCount -= removed;
  lastFieldIndex -= kFieldsPerAddress * removed;
}

std::string FieldLabel(int field, std::size_t width) {
  std::string label(kFieldNames.at(static_cast<std::size_t>(field)));
  label.resize(width, ' ');
  return label + ": ";
}

}  // namespace krt
