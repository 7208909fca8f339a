// The one way the dialogs walk the table: a show-all run visits every address in table order, a
// name run the addresses whose surname equals a typed name. The search, the deletion, the
// change and the printing all run so:
//
//   for (AddressRun run = AddressRun::BeginNameRun(table, name); run.InRun(); run.NextAddress())
//     if (run.ShowsAddress()) { ...show run.Address() as number run.Position(), ask, act... }
//
// The positions run from 1 to the count the table had when the run began; that count is fixed,
// so removals during the run do not shorten it, and the number of an address is its position
// when the run began. After RemoveShownAddress the address that moved into its slot is the next
// one the run looks at, still numbered by its old position.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "book/address_table.h"

namespace krt {

class AddressRun {
 public:
  // Every address, from the first.
  static AddressRun BeginShowAllRun(AddressTable& table);
  // The addresses whose surname equals `name`: same length, same bytes, case and blanks
  // included; an empty name finds the empty surnames.
  static AddressRun BeginNameRun(AddressTable& table, std::string_view name);

  // True while the run has an address in hand.
  bool InRun() const { return position_ <= lastPosition_; }
  // Moves on to the next position.
  void NextAddress();
  // True when the run shows the address in hand: always in a show-all run, in a name run when
  // its surname matched as the run reached it (a change of it later does not count).
  bool ShowsAddress() const { return shows_; }
  // How many addresses the run has shown so far, the one in hand included.
  int ShownCount() const { return shownCount_; }

  // The position of the address in hand when the run began: the number the dialogs show.
  int Position() const { return position_; }
  AddressTable::Texts Address() const { return table_.Address(record_); }
  // Replaces one text of the address in hand, cut to 30 bytes.
  void SetText(int field, std::string_view text) { table_.SetText(record_, field, text); }
  // Removes the address in hand and moves those after it one slot down. The table's count
  // stays; the dialog commits the removals (AddressTable::CommitRemovals) at once or at the end.
  void RemoveShownAddress();

 private:
  AddressRun(AddressTable& table, std::optional<std::string> name);
  void LookAtAddressInHand();
  bool SurnameMatches() const;

  AddressTable& table_;
  std::optional<std::string> name_;  // none in a show-all run
  int lastPosition_;
  int position_ = 1;
  int record_ = 1;  // the slot of the address in hand
  bool shows_ = false;
  int shownCount_ = 0;
};

}  // namespace krt
