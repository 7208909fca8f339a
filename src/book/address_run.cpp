#include "book/address_run.h"

#include <utility>

namespace krt {

AddressRun::AddressRun(AddressTable& table, std::optional<std::string> name)
    : table_(table), name_(std::move(name)), lastPosition_(table.RecordCount()) {
  LookAtAddressInHand();
}

AddressRun AddressRun::BeginShowAllRun(AddressTable& table) {
  return AddressRun(table, std::nullopt);
}

AddressRun AddressRun::BeginNameRun(AddressTable& table, std::string_view name) {
  return AddressRun(table, std::string(name));
}

void AddressRun::NextAddress() {
  ++position_;
  ++record_;
  LookAtAddressInHand();
}

// Whether the run shows a position is decided once, as the run reaches it.
void AddressRun::LookAtAddressInHand() {
  shows_ = InRun() && (!name_ || SurnameMatches());
  if (shows_) ++shownCount_;
}

bool AddressRun::SurnameMatches() const {
  return Address()[AddressTable::kSurname] == *name_;
}

// With d addresses removed earlier in the run, the one in hand at position i stands in slot
// i - d and the list ends at slot lastPosition - d: exactly lastPosition - i addresses follow.
void AddressRun::RemoveShownAddress() {
  table_.RemoveSlot(record_, lastPosition_ - position_);
  --record_;
}

}  // namespace krt
