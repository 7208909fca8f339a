// The addresses in memory, in the order they were entered or read: at most 400, each five texts
// of at most 30 bytes (surname, first name, street, postcode and town, phone). Slots after
// the count held may hold leftovers (of addresses removed, discarded or cleared, or of a list read
// earlier); nothing shows, searches, prints or saves them, and an append is followed by writing
// all five texts of the slot it takes. The dialogs walk the table with the runs of
// address_run.h.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace krt {

class AddressTable {
 public:
  static constexpr int kCapacity = 400;
  static constexpr int kFieldsPerAddress = 5;
  static constexpr std::size_t kFieldLength = 30;

  // The texts of an address, in this order everywhere: table, screens, files and printout.
  enum FieldOffset { kSurname = 0, kFirstName = 1, kStreet = 2, kPostcodeCity = 3, kPhone = 4 };
  using Texts = std::span<const std::string, kFieldsPerAddress>;

  // Addresses held, 0 to 400.
  int RecordCount() const { return recordCount_; }

  // The five texts of address r (1-based, up to the capacity).
  Texts Address(int record) const;
  // Stores text `field` (a FieldOffset) of address r, cut to 30 bytes.
  void SetText(int record, int field, std::string_view text);

  bool IsFull() const { return recordCount_ >= kCapacity; }

  void ResetTable();
  // Takes the next slot; false, with nothing changed, when the table is full.
  bool AppendAddress();
  void DiscardLastAddress();
  // Blanks the texts of every address held, then empties the table.
  void ClearAllAddresses();
  // Blanks address r and moves the `following` addresses after it one slot down, keeping their
  // order; the count stays until CommitRemovals.
  void RemoveSlot(int record, int following);
  void CommitRemovals(int removed);

 private:
  void BlankSlot(int record);

  int recordCount_ = 0;
  std::array<std::array<std::string, kFieldsPerAddress>, kCapacity> addresses_;
};

// The names of the five texts, in their order. The screens label the texts with them and the
// converter's CSV header and notes name them so.
inline constexpr std::array<std::string_view, AddressTable::kFieldsPerAddress> kFieldNames = {
    "Name", "Vorname", "Strasse", "PLZ/Ort", "Telefon"};

// What stands before an address's number on the screens and on the printout.
inline constexpr std::string_view kRecordNumberLabel = "Satznummer : ";

// A name as a label: padded with blanks to `width`, then ": ". The entry form, the record
// display and the print box use width 8 ("Name    : "), the change screen 7 ("Name   : ").
std::string FieldLabel(int field, std::size_t width);

}  // namespace krt
