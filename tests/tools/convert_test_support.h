// Address tables for the krt-convert tests, built from texts written in UTF-8.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "book/address_table.h"
#include "platform/cp437.h"

namespace krt::convert {

using Texts = std::array<std::string, AddressTable::kFieldsPerAddress>;

// Texts given as code page 437 bytes.
inline AddressTable TableOfBytes(const std::vector<Texts>& addresses) {
  AddressTable table;
  for (const auto& address : addresses) {
    table.AppendAddress();
    for (int k = 0; k < AddressTable::kFieldsPerAddress; ++k) {
      table.SetField(table.lastFieldIndex + k, address[k]);
    }
  }
  return table;
}

// Texts given in UTF-8, as they read.
inline AddressTable TableOf(const std::vector<Texts>& addresses) {
  std::vector<Texts> bytes = addresses;
  for (auto& address : bytes) {
    for (auto& text : address) text = Utf8ToCp437(text);
  }
  return TableOfBytes(bytes);
}

inline std::vector<Texts> AddressesOf(const AddressTable& table) {
  std::vector<Texts> addresses;
  for (int record = 1; record <= table.recordCount; ++record) {
    Texts texts;
    for (int k = 0; k < AddressTable::kFieldsPerAddress; ++k) {
      texts[k] = Cp437ToUtf8(table.Field(record * AddressTable::kFieldsPerAddress - 4 + k));
    }
    addresses.push_back(texts);
  }
  return addresses;
}

}  // namespace krt::convert
