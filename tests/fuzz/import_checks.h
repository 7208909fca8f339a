// What every import parser must give for any input: a sound error line, or skipped parts with
// their lines; at most 400 addresses of texts that fit the address file, each address either
// written, left out as empty or counted beyond the 400th; and a file that reads back as the
// same table.
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

#include "book/address_file.h"
#include "book/address_table.h"
#include "krt_convert/imported_address.h"

namespace krt::fuzzing {

inline void CheckImported(const convert::ParsedInput& parsed) {
  if (parsed.error && parsed.error->line < 1) std::abort();
  if (parsed.error &&
      !(parsed.addresses.empty() && parsed.skipped.empty() && parsed.notices.empty())) {
    std::abort();
  }
  for (const auto* messages : {&parsed.skipped, &parsed.notices}) {
    for (const auto& message : *messages) {
      if (message.line < 1 || message.message.empty()) std::abort();
    }
  }
  for (const auto& address : parsed.addresses) {
    for (const std::string& note : address.notes) {
      if (note.empty()) std::abort();
    }
  }
  AddressTable table;
  const convert::ImportOutcome outcome = convert::FitAddresses(parsed.addresses, table);
  if (table.RecordCount() > AddressTable::kCapacity || table.RecordCount() > outcome.addressCount) {
    std::abort();
  }
  if (outcome.addressCount + outcome.leftOut != static_cast<int>(parsed.addresses.size())) {
    std::abort();
  }
  if ((outcome.firstUnwrittenLine > 0) != (outcome.addressCount > AddressTable::kCapacity)) {
    std::abort();
  }
  for (int record = 1; record <= table.RecordCount(); ++record) {
    for (const std::string& text : table.Address(record)) {
      if (text.size() > AddressTable::kFieldLength) std::abort();
      if (text.find_first_of(std::string_view("\r\x1A", 2)) != std::string::npos) std::abort();
    }
  }
  const std::string file = WriteAddressFile(table);
  AddressTable back;
  ReadAddressFile(file, back);
  if (WriteAddressFile(back) != file) std::abort();
}

}  // namespace krt::fuzzing
