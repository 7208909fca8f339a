// The addresses in memory: one flat array of field texts, five per address, with the two
// counters that say how much of it is in use and the state of the run with which a dialog
// walks it. Address r occupies fields 5r-4 .. 5r (surname, first name, street, postcode and
// town, phone). Slots after recordCount may hold leftovers; nothing reads them.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace krt {

class AddressTable {
 public:
  static constexpr int kCapacity = 400;
  static constexpr int kFieldsPerAddress = 5;
  static constexpr int kFieldCount = kCapacity * kFieldsPerAddress;
  static constexpr std::size_t kFieldLength = 30;

  enum FieldOffset { kSurname = 0, kFirstName = 1, kStreet = 2, kPostcodeCity = 3, kPhone = 4 };

  int recordCount = 0;
  int lastFieldIndex = -4;

  // Run state.
  int browseCursor = 1;
  int hitCount = 0;
  int browseTotal = 0;
  int moveLimit = 0;
  int moveIndex = 0;
  int moveCounter = 0;

  std::string searchName;
  std::string editName;

  // Field text by its 1-based index.
  std::string& Field(int index);
  const std::string& Field(int index) const;
  // Stores a text cut to 30 bytes.
  void SetField(int index, std::string_view text);

  bool IsFull() const { return recordCount >= kCapacity; }

  void ResetTable();
  // Takes the next slot; false, with nothing changed, when the table is full.
  bool AppendAddress();
  void DiscardLastAddress();
  void ClearAllAddresses();
  void BeginShowAllRun();
  void BeginNameRun();
  bool SurnameMatches(std::string_view name) const;
  // Removes the address in hand, shown at run position `position`, moving the rest down.
  void RemoveShownAddress(int position);
  void CommitRemovals(int removed);
  void NextAddress() { browseCursor += kFieldsPerAddress; }

  // Text k (a FieldOffset) of the address in hand.
  const std::string& Shown(int offset) const { return Field(browseCursor + offset); }

 private:
  void BlankSlot(int firstField);

  std::array<std::string, kFieldCount> fields_;
};

// The labels before an address's five texts in the form, the search and the print box.
constexpr std::array<std::string_view, AddressTable::kFieldsPerAddress> kFieldLabels = {
    "Name    : ", "Vorname : ", "Strasse : ", "PLZ/Ort : ", "Telefon : "};

}  // namespace krt
