#include "krt_convert/vcard.h"

#include <cctype>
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
std::string FormattedName(const AddressTable& table, int first) {
  const auto text = [&](int offset) { return Trim(table.Field(first + offset)); };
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

void AppendCard(std::string& out, const AddressTable& table, int first) {
  const auto utf8 = [&](int offset) {
    return EscapeText(Cp437ToUtf8(table.Field(first + offset)));
  };
  const auto field = [&](int offset) -> const std::string& { return table.Field(first + offset); };
  out += "BEGIN:VCARD\r\nVERSION:4.0\r\n";
  AppendFolded(out, "FN:" + EscapeText(FormattedName(table, first)));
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
std::vector<PhysicalLine> SplitLines(std::string_view bytes) {
  std::vector<PhysicalLine> lines;
  std::size_t start = 0;
  int number = 1;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') continue;
    lines.push_back({bytes.substr(start, i - start), number++});
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < bytes.size()) lines.push_back({bytes.substr(start), number});
  return lines;
}

struct Property {
  std::string name;  // upper case, without group
  std::string encoding;
  std::string charset;
  std::string value;
};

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
  for (std::size_t k = 1; k < parts.size(); ++k) {
    const std::string_view parameter = parts[k];
    const auto equals = parameter.find('=');
    const std::string key = AsciiUpper(parameter.substr(0, equals));
    std::string value;
    if (equals != std::string_view::npos) {
      std::string_view raw = parameter.substr(equals + 1);
      if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"')
        raw = raw.substr(1, raw.size() - 2);
      value = AsciiUpper(raw);
    }
    if (key == "ENCODING") property.encoding = value;
    if (key == "CHARSET") property.charset = value;
    // vCard 2.1 names the encoding without "ENCODING=".
    if (equals == std::string_view::npos &&
        (key == "QUOTED-PRINTABLE" || key == "BASE64" || key == "8BIT" || key == "7BIT")) {
      property.encoding = key;
    }
  }
  property.value = line.substr(colon + 1);
  return property;
}

bool IsQuotedPrintable(const Property& property) {
  return property.encoding == "QUOTED-PRINTABLE";
}
bool IsBase64(const Property& property) {
  return property.encoding == "BASE64" || property.encoding == "B";
}

// Splits a structured value at the semicolons that are not escaped.
std::vector<std::u32string> SplitComponents(std::u32string_view value) {
  std::vector<std::u32string> components(1);
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == U'\\' && i + 1 < value.size()) {
      components.back() += value.substr(i, 2);
      ++i;
    } else if (value[i] == U';') {
      components.emplace_back();
    } else {
      components.back() += value[i];
    }
  }
  return components;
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

struct Card {
  int line = 0;
  bool version21 = false;
  std::optional<std::u32string> formattedName, phone;
  std::optional<std::vector<std::u32string>> name, address;
};

std::u32string_view Component(const std::vector<std::u32string>& components, std::size_t k) {
  return k < components.size() ? std::u32string_view(components[k]) : std::u32string_view();
}

std::u32string TrimBlanks(std::u32string_view text) {
  const auto first = text.find_first_not_of(U' ');
  if (first == std::u32string_view::npos) return {};
  return std::u32string(text.substr(first, text.find_last_not_of(U' ') - first + 1));
}

ImportedAddress ToAddress(const Card& card) {
  ImportedAddress address;
  address.line = card.line;
  auto& fields = address.fields;
  if (card.address) {
    const auto& adr = *card.address;
    // Street; where it is empty, the extended address or the post office box.
    for (const std::size_t k : {2, 1, 0}) {
      if (fields[AddressTable::kStreet].empty()) fields[AddressTable::kStreet] = Component(adr, k);
    }
    const auto postcode = Component(adr, 5);
    const auto city = Component(adr, 3);
    fields[AddressTable::kPostcodeCity] = postcode;
    if (!postcode.empty() && !city.empty()) fields[AddressTable::kPostcodeCity] += U' ';
    fields[AddressTable::kPostcodeCity] += city;
  }
  if (card.phone) {
    std::u32string_view phone = *card.phone;
    if (phone.size() >= 4 && (phone[0] | 0x20) == U't' && (phone[1] | 0x20) == U'e' &&
        (phone[2] | 0x20) == U'l' && phone[3] == U':') {
      phone.remove_prefix(4);
    }
    fields[AddressTable::kPhone] = phone;
  }
  if (card.name && (!Component(*card.name, 0).empty() || !Component(*card.name, 1).empty())) {
    fields[AddressTable::kSurname] = Component(*card.name, 0);
    fields[AddressTable::kFirstName] = Component(*card.name, 1);
  } else if (card.formattedName) {
    // An FN that only repeats the phone, street or place is no name (this tool writes such
    // an FN for addresses without names).
    const std::u32string name = TrimBlanks(*card.formattedName);
    bool repeats = false;
    for (const int k : {AddressTable::kPhone, AddressTable::kStreet, AddressTable::kPostcodeCity}) {
      repeats = repeats || (!name.empty() && name == TrimBlanks(fields[k]));
    }
    if (!repeats) fields[AddressTable::kSurname] = *card.formattedName;
  }
  return address;
}

class VcardReader {
 public:
  explicit VcardReader(std::string_view bytes) : lines_(SplitLines(bytes)) {}

  ParsedInput Read() {
    while (next_ < lines_.size() && !result_.error) ReadLogicalLine();
    if (result_.error) return std::move(result_);
    if (depth_ > 0) {
      const int last = lines_.empty() ? 1 : lines_.back().number;
      Fail(card_.line, "die Karte endet nicht mit END:VCARD (die Datei hört in Zeile " +
                           std::to_string(last) + " auf)");
    } else if (result_.addresses.empty()) {
      Fail(1, "keine vCard gefunden (BEGIN:VCARD fehlt)");
    }
    return std::move(result_);
  }

 private:
  void Fail(int line, std::string message) {
    if (!result_.error) result_.error = InputError{line, std::move(message)};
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
           AsciiUpper(lines_[next_].text) != "END:VCARD") {
      value.pop_back();
      value += lines_[next_++].text;
    }
  }

  void ReadLogicalLine() {
    const int number = lines_[next_].number;
    const std::string line = NextUnfolded();
    if (line.find_first_not_of(" \t") == std::string::npos) return;
    auto property = ParseProperty(line);
    if (!property) {
      // vCard 2.1 lets base64 data run on over unindented lines.
      if (inBase64_ && depth_ > 0) return;
      Fail(number,
           depth_ > 0 ? "Zeile ohne Doppelpunkt, keine vCard-Eigenschaft" : "BEGIN:VCARD erwartet");
      return;
    }
    inBase64_ = IsBase64(*property);
    if (IsQuotedPrintable(*property)) JoinSoftLineBreaks(property->value);
    if (property->name == "BEGIN") return Begin(number, *property);
    if (property->name == "END") return End(number);
    if (depth_ == 0) return Fail(number, "BEGIN:VCARD erwartet");
    if (depth_ == 1) Take(number, *property);
  }

  void Begin(int number, const Property& property) {
    if (depth_ == 0 && AsciiUpper(property.value) != "VCARD") {
      return Fail(number, "BEGIN:VCARD erwartet");
    }
    if (depth_++ == 0) {
      card_ = Card{};
      card_.line = number;
    }
  }

  void End(int number) {
    if (depth_ == 0) return Fail(number, "END ohne BEGIN:VCARD");
    if (--depth_ == 0) result_.addresses.push_back(ToAddress(card_));
  }

  void Take(int number, const Property& property) {
    if (property.name == "VERSION") {
      card_.version21 = property.value == "2.1";
      return;
    }
    const bool wanted =
        (property.name == "N" && !card_.name) || (property.name == "FN" && !card_.formattedName) ||
        (property.name == "ADR" && !card_.address) || (property.name == "TEL" && !card_.phone);
    if (!wanted) return;
    auto value = Decode(number, property);
    if (!value) return;
    if (property.name == "N" || property.name == "ADR") {
      auto components = SplitComponents(*value);
      for (auto& component : components) component = Unescape(component);
      (property.name == "N" ? card_.name : card_.address) = std::move(components);
    } else {
      (property.name == "FN" ? card_.formattedName : card_.phone) = Unescape(*value);
    }
  }

  std::optional<std::u32string> Decode(int number, const Property& property) {
    std::string charset(kUtf8);
    if (!property.charset.empty()) {
      const auto named = CharsetByName(property.charset);
      if (!named) {
        Fail(number, "unbekannter Zeichensatz " + property.charset);
        return std::nullopt;
      }
      charset = *named;
    }
    std::string bytes = property.value;
    if (IsQuotedPrintable(property)) bytes = DecodeQuotedPrintable(bytes);
    if (IsBase64(property)) bytes = DecodeBase64(bytes);
    return DecodeText(bytes, charset);
  }

  std::vector<PhysicalLine> lines_;
  std::size_t next_ = 0;
  int depth_ = 0;
  bool inBase64_ = false;
  Card card_;
  ParsedInput result_;
};

}  // namespace

PostcodeCity SplitPostcodeCity(std::string_view text) {
  std::size_t digits = 0;
  while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
  if (digits < 4 || digits > 5) return {"", std::string(text)};
  if (digits == text.size()) return {std::string(text), ""};
  if (text[digits] != ' ' || digits + 1 == text.size()) return {"", std::string(text)};
  return {std::string(text.substr(0, digits)), std::string(text.substr(digits + 1))};
}

VcardExport ExportVcard(const AddressTable& table) {
  VcardExport result;
  for (int record = 1; record <= table.recordCount; ++record) {
    const int first = record * AddressTable::kFieldsPerAddress - 4;
    bool blank = true;
    for (int k = 0; k < AddressTable::kFieldsPerAddress; ++k) {
      blank = blank && IsBlank(table.Field(first + k));
    }
    if (blank) {
      result.notes.push_back("Adresse " + std::to_string(record) + " ist leer: keine Karte");
      continue;
    }
    AppendCard(result.bytes, table, first);
  }
  return result;
}

ParsedInput ParseVcard(std::string_view input) {
  const std::string utf8 = Utf16ToUtf8(std::string(input));
  std::string_view bytes = utf8;
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  return VcardReader(bytes).Read();
}

}  // namespace krt::convert
