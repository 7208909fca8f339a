#include "krt_convert/vcard.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>

#include "krt_convert/unicode_text.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace krt::convert {

namespace {

constexpr std::size_t kFoldWidth = 75;

// ---- Writing ----

std::string EscapeText(std::string_view utf8) {
  std::string out;
  for (const char c : utf8) {
    if (c == '\\' || c == ',' || c == ';') out += '\\';
    out += c;
  }
  return out;
}

// A long line continues on lines that begin with a blank; no UTF-8 sequence is split.
void AppendFolded(std::string& out, std::string_view line) {
  std::size_t width = kFoldWidth;
  while (line.size() > width) {
    std::size_t cut = width;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    out.append(line.substr(0, cut));
    out += "\r\n ";
    line.remove_prefix(cut);
    width = kFoldWidth - 1;
  }
  out.append(line);
  out += "\r\n";
}

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The name the phone lists the contact by.
std::string FormattedName(AddressTable::Texts address) {
  const auto text = [&](int field) { return Trim(address[field]); };
  std::string name(text(AddressTable::kFirstName));
  if (!text(AddressTable::kSurname).empty()) {
    if (!name.empty()) name += ' ';
    name += text(AddressTable::kSurname);
  }
  for (const int fallback :
       {AddressTable::kPhone, AddressTable::kStreet, AddressTable::kPostcodeCity}) {
    if (!name.empty()) break;
    name = text(fallback);
  }
  return Cp437ToUtf8(name);
}

// 64 bits of FNV-1a over the text, from the given start.
std::uint64_t Fnv1a(std::string_view text, std::uint64_t hash) {
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3u;
  }
  return hash;
}

// A UUID made from a text: the same text gives the same UUID. Version 8 (made by the
// application) in the UUID's own bits.
std::string UuidOf(std::string_view text) {
  std::array<std::uint64_t, 2> halves = {Fnv1a(text, 0xCBF29CE484222325u),
                                         Fnv1a(text, 0x84222325CBF29CE4u)};
  halves[0] = (halves[0] & ~std::uint64_t{0xF000}) | std::uint64_t{0x8000};
  halves[1] = (halves[1] & ~(std::uint64_t{3} << 62)) | (std::uint64_t{2} << 62);
  char hex[33];
  std::snprintf(hex, sizeof hex, "%016llx%016llx", static_cast<unsigned long long>(halves[0]),
                static_cast<unsigned long long>(halves[1]));
  const std::string digits(hex, 32);
  return digits.substr(0, 8) + "-" + digits.substr(8, 4) + "-" + digits.substr(12, 4) + "-" +
         digits.substr(16, 4) + "-" + digits.substr(20);
}

void AppendCard(std::string& out, AddressTable::Texts address, std::string_view uid) {
  const auto utf8 = [&](int field) { return EscapeText(Cp437ToUtf8(address[field])); };
  const auto field = [&](int field) -> const std::string& { return address[field]; };
  out += "BEGIN:VCARD\r\nVERSION:4.0\r\n";
  AppendFolded(out, "UID:urn:uuid:" + std::string(uid));
  AppendFolded(out, "FN:" + EscapeText(FormattedName(address)));
  if (!field(AddressTable::kSurname).empty() || !field(AddressTable::kFirstName).empty()) {
    AppendFolded(
        out, "N:" + utf8(AddressTable::kSurname) + ";" + utf8(AddressTable::kFirstName) + ";;;");
  }
  if (!field(AddressTable::kStreet).empty() || !field(AddressTable::kPostcodeCity).empty()) {
    const PostcodeCity place = SplitPostcodeCity(field(AddressTable::kPostcodeCity));
    AppendFolded(out, "ADR:;;" + utf8(AddressTable::kStreet) + ";" +
                          EscapeText(Cp437ToUtf8(place.city)) + ";;" +
                          EscapeText(Cp437ToUtf8(place.postcode)) + ";");
  }
  if (!field(AddressTable::kPhone).empty()) AppendFolded(out, "TEL:" + utf8(AddressTable::kPhone));
  out += "END:VCARD\r\n";
}

// ---- Reading ----

struct PhysicalLine {
  std::string_view text;
  int number;
};

// CR LF, LF and CR all end a line.
std::vector<PhysicalLine> SplitLines(std::string_view bytes, int firstLine) {
  std::vector<PhysicalLine> lines;
  std::size_t start = 0;
  int number = firstLine;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') continue;
    lines.push_back({bytes.substr(start, i - start), number++});
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < bytes.size()) lines.push_back({bytes.substr(start), number});
  return lines;
}

// How much the card's owner prefers a phone number or address: PREF=1 (or a bare PREF, or
// TYPE=PREF) before PREF=2 and so on, then those without, and faxes and pagers last.
constexpr int kNoPreference = 101;
constexpr int kSecondary = 102;

struct Property {
  std::string name;  // upper case, without group
  std::string encoding;
  std::string charset;
  std::vector<std::string> types;  // upper case
  int preference = kNoPreference;
  std::string label;  // vCard 4.0 keeps the printed address in ADR's parameter LABEL
  std::string value;
};

// A parameter value of vCard 4.0 writes a line break as "^n" (some programs as "\n"), a double
// quote as "^'" and a caret as "^^".
std::string DecodeParameterValue(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char next = i + 1 < value.size() ? value[i + 1] : '\0';
    const bool caret = value[i] == '^' && (next == 'n' || next == '\'' || next == '^');
    const bool backslash = value[i] == '\\' && (next == 'n' || next == 'N');
    if (!caret && !backslash) {
      out += value[i];
      continue;
    }
    out += next == '\'' ? '"' : next == '^' ? '^' : '\n';
    ++i;
  }
  return out;
}

int PreferenceValue(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return 1;
  return std::clamp(value, 1, kNoPreference - 1);
}

void TakeParameter(Property& property, std::string_view parameter) {
  const auto equals = parameter.find('=');
  const std::string key = AsciiUpper(parameter.substr(0, equals));
  if (equals == std::string_view::npos) {
    // vCard 2.1 names types and the encoding without "TYPE=" and "ENCODING=".
    if (key == "QUOTED-PRINTABLE" || key == "BASE64" || key == "8BIT" || key == "7BIT") {
      property.encoding = key;
    } else {
      property.types.push_back(key);
    }
    return;
  }
  std::string_view raw = parameter.substr(equals + 1);
  if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"')
    raw = raw.substr(1, raw.size() - 2);
  const std::string value = AsciiUpper(raw);
  if (key == "ENCODING") property.encoding = value;
  if (key == "CHARSET") property.charset = value;
  if (key == "LABEL") property.label = DecodeParameterValue(raw);
  if (key == "PREF") property.preference = std::min(property.preference, PreferenceValue(raw));
  if (key != "TYPE") return;
  std::size_t start = 0;
  while (start <= value.size()) {
    const std::size_t comma = std::min(value.find(',', start), value.size());
    property.types.push_back(value.substr(start, comma - start));
    start = comma + 1;
  }
}

bool HasType(const Property& property, std::string_view type) {
  return std::find(property.types.begin(), property.types.end(), type) != property.types.end();
}

// NAME;PARAM=VALUE;...:VALUE, with an optional "group." before the name and parameter values
// possibly in double quotes. Nothing when the line has no colon.
std::optional<Property> ParseProperty(std::string_view line) {
  Property property;
  std::vector<std::string_view> parts;
  bool quoted = false;
  std::size_t start = 0;
  std::size_t colon = std::string_view::npos;
  for (std::size_t i = 0; i < line.size() && colon == std::string_view::npos; ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (quoted) continue;
    if (line[i] == ';' || line[i] == ':') {
      parts.push_back(line.substr(start, i - start));
      start = i + 1;
      if (line[i] == ':') colon = i;
    }
  }
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view name = parts.front();
  if (const auto dot = name.rfind('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
  property.name = AsciiUpper(name);
  for (std::size_t k = 1; k < parts.size(); ++k) TakeParameter(property, parts[k]);
  if (HasType(property, "PREF")) property.preference = std::min(property.preference, 1);
  const bool secondary = (HasType(property, "FAX") || HasType(property, "PAGER")) &&
                         !HasType(property, "VOICE") && !HasType(property, "CELL");
  if (secondary && property.preference == kNoPreference) property.preference = kSecondary;
  property.value = line.substr(colon + 1);
  return property;
}

// A value with blanks around it ("begin:vcard ") is the value without them.
std::string TrimmedValue(std::string_view value) {
  const auto first = value.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return AsciiUpper(value.substr(first, value.find_last_not_of(" \t") - first + 1));
}

bool IsVcard(std::string_view value) {
  return TrimmedValue(value) == "VCARD";
}

bool IsEndOfCard(std::string_view line) {
  const auto colon = line.find(':');
  return colon != std::string_view::npos && TrimmedValue(line.substr(0, colon)) == "END" &&
         IsVcard(line.substr(colon + 1));
}

bool IsQuotedPrintable(const Property& property) {
  return property.encoding == "QUOTED-PRINTABLE";
}
bool IsBase64(const Property& property) {
  return property.encoding == "BASE64" || property.encoding == "B";
}

// Splits a structured value at the separators that are not escaped; the parts keep their
// escapes.
std::vector<std::u32string> Split(std::u32string_view value, char32_t separator) {
  std::vector<std::u32string> parts(1);
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == U'\\' && i + 1 < value.size()) {
      parts.back() += value.substr(i, 2);
      ++i;
    } else if (value[i] == separator) {
      parts.emplace_back();
    } else {
      parts.back() += value[i];
    }
  }
  return parts;
}

std::u32string Unescape(std::u32string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != U'\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char32_t next = text[++i];
    out += (next == U'n' || next == U'N') ? U'\n' : next;
  }
  return out;
}

std::u32string_view Component(const std::vector<std::u32string>& components, std::size_t k) {
  return k < components.size() ? std::u32string_view(components[k]) : std::u32string_view();
}

// A component of N may list several names ("Hans,Peter"): they are joined with blanks. Such
// lists came with vCard 3.0; in 2.1 a comma is a character of the name ("Jürgen, Karl").
std::u32string Names(const std::vector<std::u32string>& components, std::size_t k, bool version21) {
  if (version21) return Unescape(Component(components, k));
  std::u32string names;
  for (const auto& name : Split(Component(components, k), U',')) {
    names = JoinWithBlank(names, Unescape(name));
  }
  return names;
}

// The value of the most preferred property of a kind, the first one among equals.
template <typename Value>
struct Preferred {
  std::optional<Value> value;
  int preference = kSecondary + 1;

  bool Wants(const Property& property) const { return property.preference < preference; }
  void Take(const Property& property, Value taken) {
    value = std::move(taken);
    preference = property.preference;
  }
};

struct Card {
  int line = 0;
  bool version21 = false;
  std::optional<InputError> unreadable;  // a text in a character set that cannot be read
  std::optional<std::u32string> formattedName, organization;
  std::optional<std::vector<std::u32string>> name;
  Preferred<std::vector<std::u32string>> address;
  Preferred<std::u32string> label;  // the address as printed on an envelope
  Preferred<std::u32string> phone;
};

// "tel:+49-171-1;ext=23" is the number +49-171-1; what follows a ';' are the URI's parameters
// (an extension, a phone context), no digits to dial.
std::u32string WithoutTelScheme(std::u32string phone) {
  const std::u32string_view scheme = U"tel:";
  if (phone.size() < scheme.size()) return phone;
  for (std::size_t k = 0; k < scheme.size(); ++k) {
    if ((phone[k] | 0x20) != scheme[k]) return phone;
  }
  phone.erase(0, scheme.size());
  phone.erase(std::min(phone.find(U';'), phone.size()));
  return phone;
}

ImportedAddress ToAddress(Card card) {
  ContactParts parts;
  if (card.name) {
    parts.family = Names(*card.name, 0, card.version21);
    parts.given = Names(*card.name, 1, card.version21);
    parts.additional = Names(*card.name, 2, card.version21);
  }
  if (card.formattedName) parts.fullName = std::move(*card.formattedName);
  if (card.organization) parts.otherNames.push_back(std::move(*card.organization));
  if (card.address.value) {
    std::vector<std::u32string>& adr = *card.address.value;
    if (adr.size() < 6) adr.resize(6);
    parts.place.postOfficeBox = std::move(adr[0]);
    parts.place.extended = std::move(adr[1]);
    parts.place.street = std::move(adr[2]);
    parts.place.city = std::move(adr[3]);
    parts.place.postcode = std::move(adr[5]);
  }
  // Counts where ADR has no street, postcode or town: where there is none, or only a country.
  if (card.label.value) parts.place.formatted = std::move(*card.label.value);
  if (card.phone.value) parts.phone = WithoutTelScheme(std::move(*card.phone.value));
  return ComposeAddress(std::move(parts), card.line);
}

class VcardReader {
 public:
  VcardReader(std::string_view bytes, int firstLine) : lines_(SplitLines(bytes, firstLine)) {}

  ParsedInput Read() {
    while (next_ < lines_.size()) ReadLogicalLine();
    EndOutsideRun();
    if (depth_ > 0) {
      const int last = lines_.empty() ? 1 : lines_.back().number;
      SkipCard("die Karte endet nicht mit END:VCARD (die Datei hört in Zeile " +
               std::to_string(last) + " auf); Karte übersprungen");
    }
    if (!sawCard_) {
      result_.skipped.clear();
      result_.error = InputError{1, "keine vCard gefunden (BEGIN:VCARD fehlt)"};
    }
    return std::move(result_);
  }

 private:
  void Skip(int line, std::string message) {
    result_.skipped.push_back(InputError{line, std::move(message)});
  }

  void SkipCard(std::string message) {
    Skip(card_.line, std::move(message));
    depth_ = 0;
  }

  // Lines outside the cards are reported as one run each.
  void Outside(int number) {
    if (outsideFirst_ == 0) outsideFirst_ = number;
    outsideLast_ = number;
  }

  void EndOutsideRun() {
    if (outsideFirst_ == 0) return;
    Skip(outsideFirst_, outsideLast_ == outsideFirst_
                            ? "steht außerhalb einer vCard; übersprungen"
                            : "bis Zeile " + std::to_string(outsideLast_) +
                                  " außerhalb einer vCard; übersprungen");
    outsideFirst_ = 0;
  }

  // A line and its folded continuations (vCard 2.1 keeps the blank that begins them).
  std::string NextUnfolded() {
    std::string line(lines_[next_++].text);
    while (next_ < lines_.size() && !lines_[next_].text.empty() &&
           (lines_[next_].text[0] == ' ' || lines_[next_].text[0] == '\t')) {
      line += lines_[next_++].text.substr(card_.version21 ? 0 : 1);
    }
    return line;
  }

  // Quoted-printable values go on after a soft line break ('=' at the line end).
  void JoinSoftLineBreaks(std::string& value) {
    while (!value.empty() && value.back() == '=' && next_ < lines_.size() &&
           !IsEndOfCard(lines_[next_].text)) {
      value.pop_back();
      value += lines_[next_++].text;
    }
  }

  void ReadLogicalLine() {
    const int number = lines_[next_].number;
    const std::string line = NextUnfolded();
    if (line.find_first_not_of(" \t") == std::string::npos) return;
    auto property = ParseProperty(line);
    if (property && property->name == "BEGIN" && IsVcard(property->value)) {
      return Begin(number);
    }
    if (depth_ == 0) return Outside(number);
    if (!property) {
      // vCard 2.1 lets base64 data run on over unindented lines.
      if (!inBase64_) Skip(number, "keine vCard-Eigenschaft (ohne Doppelpunkt); übersprungen");
      return;
    }
    inBase64_ = IsBase64(*property);
    if (IsQuotedPrintable(*property)) JoinSoftLineBreaks(property->value);
    if (property->name == "BEGIN") {
      ++depth_;
    } else if (property->name == "END") {
      End();
    } else if (depth_ == 1) {
      Take(number, *property);
    }
  }

  // A card inside a card is the AGENT of vCard 2.1; any other BEGIN:VCARD in a card means the
  // card before it never ended.
  void Begin(int number) {
    EndOutsideRun();
    sawCard_ = true;
    if (depth_ > 1 || (depth_ == 1 && agentFollows_)) {
      ++depth_;
      return;
    }
    if (depth_ == 1) {
      SkipCard("die Karte endet nicht mit END:VCARD (die nächste beginnt in Zeile " +
               std::to_string(number) + "); Karte übersprungen");
    }
    depth_ = 1;
    inBase64_ = false;
    agentFollows_ = false;
    card_ = Card{};
    card_.line = number;
  }

  void End() {
    if (--depth_ > 0) return;
    if (card_.unreadable) {
      Skip(card_.unreadable->line, card_.unreadable->message);
    } else {
      result_.addresses.push_back(ToAddress(std::move(card_)));
    }
  }

  void Take(int number, Property& property) {
    agentFollows_ = property.name == "AGENT" && property.value.empty();
    if (property.name == "VERSION") {
      card_.version21 = TrimmedValue(property.value) == "2.1";
      return;
    }
    const bool wanted = (property.name == "N" && !card_.name) ||
                        (property.name == "FN" && !card_.formattedName) ||
                        (property.name == "ORG" && !card_.organization) ||
                        (property.name == "ADR" && card_.address.Wants(property)) ||
                        (property.name == "LABEL" && card_.label.Wants(property)) ||
                        (property.name == "TEL" && card_.phone.Wants(property));
    if (!wanted) return;
    auto value = Decode(number, property);
    if (!value) return;
    if (property.name == "N") {
      card_.name = Split(*value, U';');
    } else if (property.name == "ADR") {
      auto components = Split(*value, U';');
      for (auto& component : components) component = Unescape(component);
      TakeLabelOf(property);
      card_.address.Take(property, std::move(components));
    } else if (property.name == "ORG") {
      card_.organization = Unescape(Split(*value, U';').front());
    } else if (property.name == "FN") {
      card_.formattedName = Unescape(*value);
    } else if (property.name == "LABEL") {
      card_.label.Take(property, Unescape(*value));
    } else if (value->find(U'@') == std::u32string::npos) {  // a pager's e-mail address is no phone
      card_.phone.Take(property, Unescape(*value));
    }
  }

  // The address as printed that an ADR of vCard 4.0 carries beside its parts.
  void TakeLabelOf(const Property& address) {
    if (address.label.empty() || !card_.label.Wants(address)) return;
    if (auto label = decoder_.Decode(address.label, kUtf8)) card_.label.Take(address, *label);
  }

  // The property's text; its value is undone of the transfer encoding on the way.
  std::optional<std::u32string> Decode(int number, Property& property) {
    if (IsQuotedPrintable(property)) property.value = DecodeQuotedPrintable(property.value);
    if (IsBase64(property)) property.value = DecodeBase64(property.value);
    auto text =
        decoder_.Decode(property.value, property.charset.empty() ? kUtf8 : property.charset);
    if (!text && !card_.unreadable) {
      card_.unreadable =
          InputError{number, "Zeichensatz " + property.charset + " unbekannt; Karte ab Zeile " +
                                 std::to_string(card_.line) + " übersprungen"};
    }
    return text;
  }

  std::vector<PhysicalLine> lines_;
  std::size_t next_ = 0;
  int depth_ = 0;
  bool sawCard_ = false;
  bool inBase64_ = false;
  bool agentFollows_ = false;
  int outsideFirst_ = 0;
  int outsideLast_ = 0;
  Card card_;
  TextDecoder decoder_;
  ParsedInput result_;
};

}  // namespace

CardBoundary BoundaryOf(std::string_view line) {
  const auto property = ParseProperty(line);
  if (!property) return CardBoundary::kNone;
  if (property->name == "BEGIN") {
    return IsVcard(property->value) ? CardBoundary::kBeginCard : CardBoundary::kBeginOther;
  }
  return property->name == "END" && IsVcard(property->value) ? CardBoundary::kEndCard
                                                             : CardBoundary::kNone;
}

PostcodeCity SplitPostcodeCity(std::string_view text) {
  std::string_view rest = text.substr(std::min(text.find_first_not_of(' '), text.size()));
  std::size_t digits = 0;
  while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) ++digits;
  if (digits < 4 || digits > 5) return {"", std::string(text)};
  if (digits == rest.size()) return {std::string(rest), ""};
  if (rest[digits] != ' ' || digits + 1 == rest.size()) return {"", std::string(text)};
  return {std::string(rest.substr(0, digits)), std::string(rest.substr(digits + 1))};
}

VcardExport ExportVcard(const AddressTable& table, std::string_view source) {
  VcardExport result;
  // Equal addresses in one file are told apart by how many came before them.
  std::map<std::string, int> seen;
  for (int record = 1; record <= table.RecordCount(); ++record) {
    const AddressTable::Texts address = table.Address(record);
    bool blank = true;
    std::string identity(source);
    for (int k = 0; k < AddressTable::kFieldsPerAddress; ++k) {
      blank = blank && IsBlank(address[k]);
      identity += '\n' + address[k];
    }
    if (blank) {
      result.notes.push_back("Adresse " + std::to_string(record) + " ist leer: keine Karte");
      continue;
    }
    const int earlier = seen[identity]++;
    AppendCard(result.bytes, address, UuidOf(identity + '\n' + std::to_string(earlier)));
  }
  return result;
}

namespace {
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
}  // namespace

ParsedInput ParseVcard(std::string_view input, int firstLine) {
  const std::string utf8 = Utf16ToUtf8(std::string(input));
  std::string_view bytes = utf8;
  if (bytes.starts_with(kUtf8Mark)) bytes.remove_prefix(kUtf8Mark.size());
  return ParseVcardPiece(bytes, firstLine);
}

ParsedInput ParseVcardPiece(std::string_view text, int firstLine) {
  return VcardReader(text, firstLine).Read();
}

}  // namespace krt::convert
