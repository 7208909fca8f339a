// Address tables for the krt-convert tests, built from texts written in UTF-8.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "book/address_table.h"
#include "krt_convert/unicode_text.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace krt::convert {

// Where the two systems read character sets differently, the tests say which one they run on.
#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

using Texts = std::array<std::string, AddressTable::kFieldsPerAddress>;

// Texts given as code page 437 bytes.
inline AddressTable TableOfBytes(const std::vector<Texts>& addresses) {
  AddressTable table;
  for (const auto& address : addresses) {
    table.AppendAddress();
    for (int k = 0; k < AddressTable::kFieldsPerAddress; ++k) {
      table.SetText(table.RecordCount(), k, address[k]);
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
  for (int record = 1; record <= table.RecordCount(); ++record) {
    Texts texts;
    for (int k = 0; k < AddressTable::kFieldsPerAddress; ++k) {
      texts[k] = Cp437ToUtf8(table.Address(record)[k]);
    }
    addresses.push_back(texts);
  }
  return addresses;
}

// UTF-16 as Windows programs save "Unicode" text, with its byte-order mark.
inline std::string Utf16(std::string_view utf8, bool littleEndian) {
  std::string out = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
  const std::u32string text = utf8::DecodeStrict(utf8).value();
  for (const char32_t c : text) {
    std::u16string units;
    if (c >= 0x10000) {
      units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      units += static_cast<char16_t>(c);
    }
    for (const char16_t unit : units) {
      const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
      out += littleEndian ? std::string{low, high} : std::string{high, low};
    }
  }
  return out;
}

// Windows programs' 8-bit text, for texts of Latin-1 letters only.
inline std::string Utf8ToWindows1252(std::string_view utf8) {
  const std::u32string text = utf8::DecodeStrict(utf8).value();
  return std::string(text.begin(), text.end());
}

}  // namespace krt::convert
