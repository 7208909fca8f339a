#include "krt_convert/imported_address.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "krt_convert/unicode_text.h"
#include "text/cp437.h"
#include "text/utf8.h"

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

// The texts a name must not merely repeat to be taken as the surname.
constexpr std::array<int, 4> kOtherFields = {AddressTable::kFirstName, AddressTable::kStreet,
                                             AddressTable::kPostcodeCity, AddressTable::kPhone};

// Letters that code page 437 lacks, in the order of their code points, and the letter each
// falls back on: the same letter without the accent that code page 437 lacks ("ǘ" becomes
// "ü"), else its base letter ("ř" becomes "r", "Ł" "L", "ş" "s", "İ" "I"), so that a name
// stays readable and a search for it finds it.
constexpr std::u32string_view kLettersWithoutGlyph =
    U"ÀÁÂÃÈÊËÌÍÎÏÒÓÔÕØÙÚÛÝãõøýĀā"
    U"ĂăĄąĆćĈĉĊċČčĎďĐđĒēĔĕĖėĘęĚě"
    U"ĜĝĞğĠġĢģĤĥĦħĨĩĪīĬĭĮįİıĴĵĶķ"
    U"ĹĺĻļĽľĿŀŁłŃńŅņŇňŌōŎŏŐőŔŕŖŗ"
    U"ŘřŚśŜŝŞşŠšŢţŤťŦŧŨũŪūŬŭŮůŰű"
    U"ŲųŴŵŶŷŸŹźŻżŽžƀƗƠơƯưƵƶǍǎǏǐǑ"
    U"ǒǓǔǕǖǗǘǙǚǛǜǞǟǠǡǤǥǦǧǨǩǪǫǬǭǰ"
    U"ǴǵǸǹǺǻȀȁȂȃȄȅȆȇȈȉȊȋȌȍȎȏȐȑȒȓ"
    U"ȔȕȖȗȘșȚțȞȟȦȧȨȩȪȫȬȭȮȯȰȱȲȳȻȼ"
    U"ɃɆɇɈɉɌɍɎɏḀḁḂḃḄḅḆḇḈḉḊḋḌḍḎḏḐ"
    U"ḑḒḓḔḕḖḗḘḙḚḛḜḝḞḟḠḡḢḣḤḥḦḧḨḩḪ"
    U"ḫḬḭḮḯḰḱḲḳḴḵḶḷḸḹḺḻḼḽḾḿṀṁṂṃṄ"
    U"ṅṆṇṈṉṊṋṌṍṎṏṐṑṒṓṔṕṖṗṘṙṚṛṜṝṞ"
    U"ṟṠṡṢṣṤṥṦṧṨṩṪṫṬṭṮṯṰṱṲṳṴṵṶṷṸ"
    U"ṹṺṻṼṽṾṿẀẁẂẃẄẅẆẇẈẉẊẋẌẍẎẏẐẑẒ"
    U"ẓẔẕẖẗẘẙẠạẢảẤấẦầẨẩẪẫẬậẮắẰằẲ"
    U"ẳẴẵẶặẸẹẺẻẼẽẾếỀềỂểỄễỆệỈỉỊịỌ"
    U"ọỎỏỐốỒồỔổỖỗỘộỚớỜờỞởỠỡỢợỤụỦ"
    U"ủỨứỪừỬửỮữỰựỲỳỴỵỶỷỸỹ";
constexpr std::u32string_view kFallbackLetters =
    U"AAAAEEEIIIIOOOOOUUUYaooyAa"
    U"AaAaCcCcCcCcDdDdEeEeEeEeEe"
    U"GgGgGgGgHhHhIiIiIiIiIiJjKk"
    U"LlLlLlLlLlNnNnNnOoOoOoRrRr"
    U"RrSsSsSsSsTtTtTtUuUuUuUuUu"
    U"UuWwYyYZzZzZzbIOoUuZzAaIiO"
    U"oUuÜüÜüÜüÜüÄäAaGgGgKkOoOoj"
    U"GgNnÅåAaAaEeEeIiIiOoOoRrRr"
    U"UuUuSsTtHhAaEeÖöOoOoOoYyCc"
    U"BEeJjRrYyAaBbBbBbÇçDdDdDdD"
    U"dDdEeEeEeEeEeFfGgHhHhHhHhH"
    U"hIiIïKkKkKkLlLlLlLlMmMmMmN"
    U"nNnNnNnOoOoOoOoPpPpRrRrRrR"
    U"rSsSsSsSsSsTtTtTtTtUuUuUuU"
    U"uUuVvVvWwWwWwWwWwXxXxYyZzZ"
    U"zZzhtwyAaAaAâAâAâAâAaAaAaA"
    U"aAaAaEeEeEeEêEêEêEêEeIiIiO"
    U"oOoOôOôOôOôOoOoOoOoOoOoUuU"
    U"uUuUuUuUuUuYyYyYyYy";
static_assert(kLettersWithoutGlyph.size() == kFallbackLetters.size());

std::optional<char32_t> FallbackLetter(char32_t c) {
  const auto at = std::lower_bound(kLettersWithoutGlyph.begin(), kLettersWithoutGlyph.end(), c);
  if (at == kLettersWithoutGlyph.end() || *at != c) return std::nullopt;
  return kFallbackLetters[static_cast<std::size_t>(at - kLettersWithoutGlyph.begin())];
}

bool IsCombiningMark(char32_t c) {
  return c >= 0x0300 && c <= 0x036F;
}

bool IsLineBreak(char32_t c) {
  return c == U'\n' || c == U'\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 ||
         c == 0x2029;
}

// Bytes the address file cannot hold (13, 26) and other controls that no one types on purpose.
bool IsControl(char32_t c) {
  return c < 0x20 || c == 0x7F;
}

// The byte of code page 437 whose glyph is the character, unless that byte ends a line (13, the
// glyph "♪") or the data (26, the glyph "→") in the address file.
std::optional<std::uint8_t> StorableByte(char32_t c) {
  const auto byte = UnicodeToCp437(c);
  if (byte && (*byte == 13 || *byte == 26)) return std::nullopt;
  return byte;
}

std::string Describe(const FittedText& text) {
  std::string what;
  const auto add = [&what](const std::string& part) {
    if (!what.empty()) what += ", ";
    what += part;
  };
  if (text.replaced) add("Zeichen ohne Entsprechung durch ? ersetzt");
  if (!text.simplified.empty()) add("Buchstaben ohne Entsprechung vereinfacht: " + text.simplified);
  if (text.blanked) add("Zeilenumbruch/Steuerzeichen durch Leerzeichen ersetzt");
  if (text.cut) add("auf 30 Zeichen gekürzt");
  return what;
}

std::u32string_view TrimBlanks(std::u32string_view text) {
  const auto first = text.find_first_not_of(U' ');
  if (first == std::u32string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(U' ') - first + 1);
}

std::string Quoted(std::u32string_view text) {
  std::string quoted = "\"";
  quoted += utf8::Encode(text);
  quoted += '"';
  return quoted;
}

// "a" and "b" with the separator between them, or the one that is not empty.
std::u32string Joined(std::u32string_view a, std::u32string_view b, std::u32string_view separator) {
  if (a.empty()) return std::u32string(b);
  if (b.empty()) return std::u32string(a);
  return std::u32string(a) + std::u32string(separator) + std::u32string(b);
}

bool HasText(std::u32string_view text) {
  return !TrimBlanks(text).empty();
}

// ---- An address written in lines ----

std::vector<std::u32string_view> LinesWithText(std::u32string_view text) {
  std::vector<std::u32string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !IsLineBreak(text[i])) continue;
    const std::u32string_view line = TrimBlanks(text.substr(start, i - start));
    if (!line.empty()) lines.push_back(line);
    start = i + 1;
  }
  return lines;
}

bool IsDigit(char32_t c) {
  return c >= U'0' && c <= U'9';
}

// "Springfield, IL 62701", "Home City, HM 12345-6789": a line that ends with a blank and a
// ZIP code of 5 digits, perhaps with 4 more after a hyphen.
bool EndsWithZipCode(std::u32string_view line) {
  if (line.size() > 5 && line[line.size() - 5] == U'-' &&
      std::all_of(line.end() - 4, line.end(), IsDigit)) {
    line.remove_suffix(5);
  }
  return line.size() > 6 && line[line.size() - 6] == U' ' &&
         std::all_of(line.end() - 5, line.end(), IsDigit);
}

// "33604 Bielefeld", "D-33604 Bielefeld", "1010 Wien": a postcode of 4 or 5 digits, perhaps
// after a country's letters and a hyphen, then the town.
bool BeginsWithPostcode(std::u32string_view line) {
  std::size_t at = 0;
  while (at < line.size() && at < 3 && line[at] >= U'A' && line[at] <= U'Z') ++at;
  if (at > 0 && (at == line.size() || line[at++] != U'-')) return false;
  std::size_t digits = 0;
  while (at + digits < line.size() && IsDigit(line[at + digits])) ++digits;
  return digits >= 4 && digits <= 5 && at + digits < line.size() && line[at + digits] == U' ';
}

// The last line that begins with a postcode (or ends with a ZIP code) holds postcode and town,
// the line before it the street, and the lines before that an extended part (c/o, a
// building); lines after it (the country) are left out, as the country of any address is.
// Nothing without such a line.
std::optional<Place> PlaceOfLines(std::u32string_view text) {
  const std::vector<std::u32string_view> lines = LinesWithText(text);
  for (std::size_t k = lines.size(); k-- > 0;) {
    if (!BeginsWithPostcode(lines[k]) && !EndsWithZipCode(lines[k])) continue;
    Place place;
    place.postcodeCity = std::u32string(lines[k]);
    if (k > 0) place.street = lines[k - 1];
    for (std::size_t before = 0; before + 1 < k; ++before) {
      place.extended = Joined(place.extended, lines[before], U", ");
    }
    return place;
  }
  return std::nullopt;
}

// A formatted address without a postcode line: the first line is the street, the others the
// place ("Springfield, IL 62701", a country).
Place FirstLineAndRest(std::u32string_view text) {
  const std::vector<std::u32string_view> lines = LinesWithText(text);
  Place place;
  place.street = lines.front();
  std::u32string rest;
  for (std::size_t k = 1; k < lines.size(); ++k) rest = Joined(rest, lines[k], U" ");
  place.postcodeCity = std::move(rest);
  return place;
}

bool HasLineBreak(std::u32string_view text) {
  return std::any_of(text.begin(), text.end(), IsLineBreak);
}

// Without postcode and town, a whole address may stand in lines: in the street (old address
// books), in the extended part (old Gmail cards) or as the formatted address (vCard's LABEL).
void CompletePlace(Place& place) {
  if (HasText(place.postcode) || HasText(place.city) ||
      (place.postcodeCity && HasText(*place.postcodeCity))) {
    return;
  }
  const bool noStreet = !HasText(place.street);
  std::u32string* lines = nullptr;
  if (HasLineBreak(place.street)) {
    lines = &place.street;
  } else if (noStreet && HasLineBreak(place.extended)) {
    lines = &place.extended;
  } else if (noStreet && !HasText(place.extended) && HasText(place.formatted)) {
    lines = &place.formatted;
  }
  if (lines == nullptr) return;
  std::optional<Place> split = PlaceOfLines(*lines);
  if (!split && lines == &place.formatted) split = FirstLineAndRest(*lines);
  if (!split) return;
  if (lines == &place.street) split->extended = Joined(split->extended, place.extended, U", ");
  split->postOfficeBox = std::move(place.postOfficeBox);
  place = std::move(*split);
}

std::u32string Street(Place& place, std::vector<std::string>& notes) {
  const std::u32string_view street = TrimBlanks(place.street);
  const std::u32string_view extended = TrimBlanks(place.extended);
  if (street.empty()) {
    if (!extended.empty()) return std::u32string(extended);
    if (!TrimBlanks(place.postOfficeBox).empty()) return std::move(place.postOfficeBox);
    return std::move(place.street);
  }
  if (extended.empty()) return std::move(place.street);
  if (street.size() + 2 + extended.size() > AddressTable::kFieldLength) {
    notes.push_back("Zusatz " + Quoted(extended) +
                    " passt nicht neben die Strasse, nicht übernommen");
    return std::move(place.street);
  }
  return Joined(street, extended, U", ");
}

bool RepeatsAField(std::u32string_view name, const ImportedAddress& address) {
  return std::any_of(kOtherFields.begin(), kOtherFields.end(),
                     [&](int field) { return name == TrimBlanks(address.fields[field]); });
}

// Without a family name, the first other name that says something the address does not
// already say: this tool writes the first name, the phone, the street or the place as the
// formatted name of an address without a surname.
std::u32string Surname(ContactParts& parts, const ImportedAddress& address) {
  if (!parts.family.empty()) return std::move(parts.family);
  parts.otherNames.insert(parts.otherNames.begin(), std::move(parts.fullName));
  for (std::u32string& name : parts.otherNames) {
    const std::u32string_view trimmed = TrimBlanks(name);
    if (!trimmed.empty() && !RepeatsAField(trimmed, address)) return std::move(name);
  }
  return {};
}

// A full name such as "Frank Dawson" of a contact without a family name: a search for the
// surname finds it only in Name. The words before the last become the first names, unless the
// contact has given names; then they must end with them ("Dr. Frank").
bool SplitFullName(const ContactParts& parts, ImportedAddress& address) {
  const std::u32string_view full = TrimBlanks(parts.fullName);
  const std::size_t blank = full.rfind(U' ');
  if (!parts.family.empty() || blank == std::u32string_view::npos || RepeatsAField(full, address)) {
    return false;
  }
  for (const std::u32string& other : parts.otherNames) {
    if (TrimBlanks(other) == full) return false;
  }
  const std::u32string_view head = TrimBlanks(full.substr(0, blank));
  std::u32string& firstName = address.fields[AddressTable::kFirstName];
  const std::u32string_view given = TrimBlanks(firstName);
  if (!given.empty() && head != given && !head.ends_with(U" " + std::u32string(given))) {
    return false;
  }
  std::u32string surname(full.substr(blank + 1));
  address.notes.push_back("Name und Vorname aus " + Quoted(full) +
                          " geteilt (kein Familienname angegeben)");
  if (given.empty()) firstName = head;
  address.fields[AddressTable::kSurname] = std::move(surname);
  return true;
}

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace

std::u32string JoinWithBlank(std::u32string_view a, std::u32string_view b) {
  return Joined(a, b, U" ");
}

ImportedAddress ComposeAddress(ContactParts parts, int line) {
  ImportedAddress address;
  address.line = line;
  auto& fields = address.fields;
  Place& place = parts.place;
  fields[AddressTable::kFirstName] = JoinWithBlank(parts.given, parts.additional);
  CompletePlace(place);
  fields[AddressTable::kStreet] = Street(place, address.notes);
  fields[AddressTable::kPostcodeCity] = place.postcodeCity
                                            ? std::move(*place.postcodeCity)
                                            : JoinWithBlank(place.postcode, place.city);
  fields[AddressTable::kPhone] = std::move(parts.phone);
  if (!SplitFullName(parts, address)) fields[AddressTable::kSurname] = Surname(parts, address);
  return address;
}

FittedText FitText(std::u32string_view text) {
  FittedText fitted;
  const auto simplify = [&fitted](std::u32string_view from, char32_t to) {
    const std::string change = utf8::Encode(from) + " → " + utf8::Encode(std::u32string(1, to));
    if (fitted.simplified.find(change) != std::string::npos) return;
    fitted.simplified += (fitted.simplified.empty() ? "" : ", ") + change;
  };
  std::u32string composed;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') continue;  // CR LF: one break
    if (!composed.empty()) {
      if (const auto together = Compose(composed.back(), c)) {
        composed.back() = *together;
        continue;
      }
      // An accent that makes no letter of code page 437 with the letter before it ("r" and a
      // combining caron) is left out; the letter stays.
      if (IsCombiningMark(c) && UnicodeToCp437(composed.back())) {
        simplify(std::u32string{composed.back(), c}, composed.back());
        continue;
      }
    }
    composed += c;
  }
  for (const char32_t c : composed) {
    if (IsLineBreak(c) || IsControl(c)) {
      fitted.bytes += ' ';
      fitted.blanked = true;
    } else if (const auto byte = StorableByte(c)) {
      fitted.bytes += static_cast<char>(*byte);
    } else if (const auto letter = FallbackLetter(c)) {
      fitted.bytes += static_cast<char>(UnicodeToCp437(*letter).value_or('?'));
      simplify(std::u32string(1, c), *letter);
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

std::optional<FittedAddress> FitAddress(const ImportedAddress& address) {
  std::array<FittedText, AddressTable::kFieldsPerAddress> fitted;
  bool blank = true;
  for (int k = 0; k < AddressTable::kFieldsPerAddress; ++k) {
    fitted[k] = FitText(address.fields[k]);
    blank = blank && IsBlank(fitted[k].bytes);
  }
  if (blank) return std::nullopt;
  FittedAddress result;
  const auto add = [&result](const std::string& change) {
    result.changes += (result.changes.empty() ? "" : "; ") + change;
  };
  for (const std::string& note : address.notes) add(note);
  for (int k = 0; k < AddressTable::kFieldsPerAddress; ++k) {
    result.texts[k] = std::move(fitted[k].bytes);
    if (fitted[k].Changed()) add(std::string(kFieldNames[k]) + ": " + Describe(fitted[k]));
  }
  return result;
}

std::string ChangeNote(const FittedAddress& address, int number, int line) {
  return "Adresse " + std::to_string(number) + " (Zeile " + std::to_string(line) + ", \"" +
         Cp437ToUtf8(address.texts[AddressTable::kSurname]) + "\"): " + address.changes;
}

ImportOutcome FitAddresses(const std::vector<ImportedAddress>& addresses, AddressTable& table) {
  ImportOutcome outcome;
  table.ResetTable();
  for (const auto& address : addresses) {
    const std::optional<FittedAddress> fitted = FitAddress(address);
    if (!fitted) {
      ++outcome.leftOut;
      continue;
    }
    ++outcome.addressCount;
    if (!table.AppendAddress()) {
      if (outcome.firstUnwrittenLine == 0) outcome.firstUnwrittenLine = address.line;
      continue;
    }
    for (int k = 0; k < AddressTable::kFieldsPerAddress; ++k) {
      table.SetText(table.RecordCount(), k, fitted->texts[k]);
    }
    if (!fitted->changes.empty()) {
      outcome.notes.push_back(ChangeNote(*fitted, table.RecordCount(), address.line));
    }
  }
  return outcome;
}

}  // namespace krt::convert
