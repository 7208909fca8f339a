#include "krt_convert/imported_address.h"

#include <string_view>

#include "krt_convert/unicode_text.h"
#include "text/cp437.h"

namespace krt::convert {

namespace {

// A letter followed by a combining accent, as some systems store umlauts, is put together
// where the result is a character that code page 437 may have.
struct Composition {
  char32_t mark;
  std::u32string_view bases;
  std::u32string_view results;
};

constexpr std::array<Composition, 7> kCompositions = {{
    {0x0308, U"aeiouyAEIOU", U"äëïöüÿÄËÏÖÜ"},
    {0x0301, U"aeiouyAEIOU", U"áéíóúýÁÉÍÓÚ"},
    {0x0300, U"aeiouAEIOU", U"àèìòùÀÈÌÒÙ"},
    {0x0302, U"aeiouAEIOU", U"âêîôûÂÊÎÔÛ"},
    {0x0303, U"nNaoAO", U"ñÑãõÃÕ"},
    {0x030A, U"aA", U"åÅ"},
    {0x0327, U"cC", U"çÇ"},
}};

std::optional<char32_t> Compose(char32_t base, char32_t mark) {
  for (const auto& composition : kCompositions) {
    if (composition.mark != mark) continue;
    const auto at = composition.bases.find(base);
    if (at != std::u32string_view::npos) return composition.results[at];
  }
  return std::nullopt;
}

bool IsLineBreak(char32_t c) {
  return c == U'\n' || c == U'\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 ||
         c == 0x2029;
}

// Bytes the address file cannot hold (13, 26) and other controls that no one types on purpose.
bool IsControl(char32_t c) {
  return c < 0x20 || c == 0x7F;
}

std::string Describe(const FittedText& text) {
  std::string what;
  const auto add = [&what](const char* part) {
    if (!what.empty()) what += ", ";
    what += part;
  };
  if (text.replaced) add("Zeichen ohne Entsprechung durch ? ersetzt");
  if (text.blanked) add("Zeilenumbruch/Steuerzeichen durch Leerzeichen ersetzt");
  if (text.cut) add("auf 30 Zeichen gekürzt");
  return what;
}

std::u32string_view TrimBlanks(std::u32string_view text) {
  const auto first = text.find_first_not_of(U' ');
  if (first == std::u32string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(U' ') - first + 1);
}

std::u32string Street(Place& place) {
  const std::u32string_view street = TrimBlanks(place.street);
  const std::u32string_view extended = TrimBlanks(place.extended);
  if (street.empty()) {
    if (!extended.empty()) return std::u32string(extended);
    if (!TrimBlanks(place.postOfficeBox).empty()) return std::move(place.postOfficeBox);
    return std::move(place.street);
  }
  if (extended.empty() || street.size() + 2 + extended.size() > AddressTable::kFieldLength) {
    return std::move(place.street);
  }
  std::u32string joined(street);
  joined += U", ";
  joined += extended;
  return joined;
}

// Without a family name, the first other name that says something the address does not
// already say: this tool writes the first name, the phone, the street or the place as the
// formatted name of an address without a surname.
std::u32string Surname(ContactParts& parts, const ImportedAddress& address) {
  if (!parts.family.empty()) return std::move(parts.family);
  for (std::u32string& name : parts.otherNames) {
    const std::u32string_view trimmed = TrimBlanks(name);
    if (trimmed.empty()) continue;
    bool repeats = false;
    for (const int k : {AddressTable::kFirstName, AddressTable::kStreet,
                        AddressTable::kPostcodeCity, AddressTable::kPhone}) {
      repeats = repeats || trimmed == TrimBlanks(address.fields[k]);
    }
    if (!repeats) return std::move(name);
  }
  return {};
}

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace

std::u32string JoinWithBlank(std::u32string_view a, std::u32string_view b) {
  if (a.empty()) return std::u32string(b);
  if (b.empty()) return std::u32string(a);
  return std::u32string(a) + U' ' + std::u32string(b);
}

ImportedAddress ComposeAddress(ContactParts parts, int line) {
  ImportedAddress address;
  address.line = line;
  auto& fields = address.fields;
  Place& place = parts.place;
  fields[AddressTable::kFirstName] = JoinWithBlank(parts.given, parts.additional);
  fields[AddressTable::kStreet] = Street(place);
  fields[AddressTable::kPostcodeCity] = place.postcodeCity
                                            ? std::move(*place.postcodeCity)
                                            : JoinWithBlank(place.postcode, place.city);
  fields[AddressTable::kPhone] = std::move(parts.phone);
  fields[AddressTable::kSurname] = Surname(parts, address);
  return address;
}

FittedText FitText(std::u32string_view text) {
  FittedText fitted;
  std::u32string composed;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') continue;  // CR LF: one break
    if (!composed.empty()) {
      if (const auto together = Compose(composed.back(), c)) {
        composed.back() = *together;
        continue;
      }
    }
    composed += c;
  }
  for (const char32_t c : composed) {
    if (IsLineBreak(c) || IsControl(c)) {
      fitted.bytes += ' ';
      fitted.blanked = true;
    } else if (const auto byte = UnicodeToCp437(c)) {
      fitted.bytes += static_cast<char>(*byte);
    } else {
      fitted.bytes += '?';
      fitted.replaced = true;
    }
  }
  if (fitted.bytes.size() > AddressTable::kFieldLength) {
    fitted.bytes.resize(AddressTable::kFieldLength);
    fitted.cut = true;
  }
  return fitted;
}

ImportOutcome FitAddresses(const std::vector<ImportedAddress>& addresses, AddressTable& table) {
  ImportOutcome outcome;
  table.ResetTable();
  for (const auto& address : addresses) {
    std::array<FittedText, AddressTable::kFieldsPerAddress> fitted;
    bool blank = true;
    for (int k = 0; k < AddressTable::kFieldsPerAddress; ++k) {
      fitted[k] = FitText(address.fields[k]);
      blank = blank && IsBlank(fitted[k].bytes);
    }
    if (blank) {
      ++outcome.leftOut;
      continue;
    }
    ++outcome.addressCount;
    if (!table.AppendAddress()) {
      if (outcome.firstUnwrittenLine == 0) outcome.firstUnwrittenLine = address.line;
      continue;
    }
    std::string changes;
    for (int k = 0; k < AddressTable::kFieldsPerAddress; ++k) {
      table.SetText(table.recordCount, k, fitted[k].bytes);
      if (!fitted[k].Changed()) continue;
      changes += changes.empty() ? "" : "; ";
      changes += std::string(kFieldNames[k]) + ": " + Describe(fitted[k]);
    }
    if (changes.empty()) continue;
    const std::string surname =
        Cp437ToUtf8(table.Address(table.recordCount)[AddressTable::kSurname]);
    outcome.notes.push_back("Adresse " + std::to_string(table.recordCount) + " (Zeile " +
                            std::to_string(address.line) + ", \"" + surname + "\"): " + changes);
  }
  return outcome;
}

}  // namespace krt::convert
