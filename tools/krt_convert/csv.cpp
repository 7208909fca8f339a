#include "krt_convert/csv.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

#include "krt_convert/spreadsheet_cells.h"
#include "krt_convert/unicode_text.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace krt::convert {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// ---- Writing ----

void AppendField(std::string& out, std::string_view utf8, char separator) {
  const bool quote =
      utf8.find_first_of(std::string{separator, '"', '\r', '\n'}) != std::string_view::npos ||
      (!utf8.empty() && (utf8.front() == ' ' || utf8.back() == ' '));
  if (!quote) {
    out += utf8;
    return;
  }
  out += '"';
  for (const char c : utf8) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// ---- Reading: rows and fields ----

struct Row {
  std::vector<std::u32string> fields;
  int line = 0;
  std::optional<std::string> problem;  // why the row is left out
};

// Reads rows field by field; a quoted field may hold separators, doubled quotes and line
// breaks.
class CsvReader {
 public:
  // Reads from `start`, which is on line `line` of the text.
  CsvReader(std::u32string_view text, char32_t separator, std::size_t start = 0, int line = 1)
      : text_(text), separator_(separator), position_(start), line_(line) {}

  bool AtEnd() const { return position_ >= text_.size(); }

  Row ReadRow() {
    Row row{{}, line_, {}};
    while (true) {
      row.fields.push_back(ReadField(row));
      if (AtEnd()) break;
      const char32_t c = text_[position_++];
      if (c == separator_) continue;
      EndLine(c);
      break;
    }
    return row;
  }

 private:
  void EndLine(char32_t c) {
    if (c == U'\r' && !AtEnd() && text_[position_] == U'\n') ++position_;
    ++line_;
  }

  bool AtLineEnd() const {
    return AtEnd() || text_[position_] == U'\r' || text_[position_] == U'\n';
  }
  bool AtFieldEnd() const { return AtLineEnd() || text_[position_] == separator_; }

  std::u32string ReadField(Row& row) {
    std::u32string field;
    if (AtEnd() || text_[position_] != U'"') {
      while (!AtFieldEnd()) field += text_[position_++];
      return field;
    }
    ++position_;
    while (true) {
      if (AtEnd()) {
        row.problem = "das Feld in Anführungszeichen endet nicht; Rest der Datei übersprungen";
        return field;
      }
      const char32_t c = text_[position_++];
      if (c == U'"') {
        if (!AtEnd() && text_[position_] == U'"') {
          field += U'"';
          ++position_;
          continue;
        }
        if (!AtFieldEnd()) {
          row.problem =
              "nach dem schließenden Anführungszeichen folgt kein Trennzeichen; "
              "übersprungen";
          while (!AtLineEnd()) ++position_;
        }
        return field;
      }
      if (c == U'\n' || (c == U'\r' && (AtEnd() || text_[position_] != U'\n'))) ++line_;
      field += c;
    }
  }

  std::u32string_view text_;
  char32_t separator_;
  std::size_t position_;
  int line_;
};

// ---- Reading: what the columns mean ----

enum class Part {
  kFamily,
  kName,  // this tool's surname; a full name where the header also has a family name
  kDisplayName,
  kCompany,
  kGiven,
  kAdditional,
  kStreet,
  kHouseNumber,  // joined to the street after a blank
  kExtended,
  kPostOfficeBox,
  kPostcode,
  kCity,
  kPostcodeCity,
  kFormatted,  // the whole address in lines
  kPhone,
  kPhoneType,
};

// `order` tells apart the addresses of a contact (0 this tool's, 1 home, 2 business, 3 other,
// 10 + n Google's address n) and ranks the phones (lower first; faxes and pagers from 100).
struct Meaning {
  Part part;
  int order = 0;
};

struct KnownColumn {
  std::string_view header;
  Meaning meaning;
};

// The headers of this tool, of the lists people keep by hand, and of the exports of Outlook and
// Thunderbird (German and English) and Google Contacts; they compare as Normalized() gives them.
constexpr KnownColumn kKnownColumns[] = {
    {"Name", {Part::kName}},
    {"Nachname", {Part::kFamily}},
    {"Familienname", {Part::kFamily}},
    {"Last Name", {Part::kFamily}},
    {"Family Name", {Part::kFamily}},
    {"Display Name", {Part::kDisplayName}},
    {"Anzeigename", {Part::kDisplayName}},
    {"Firma", {Part::kCompany}},
    {"Organisation", {Part::kCompany}},
    {"Company", {Part::kCompany}},
    {"Organization", {Part::kCompany}},
    {"Organization 1 - Name", {Part::kCompany}},
    {"Organization Name", {Part::kCompany}},
    {"Vorname", {Part::kGiven}},
    {"First Name", {Part::kGiven}},
    {"Given Name", {Part::kGiven}},
    {"Weitere Vornamen", {Part::kAdditional}},
    {"Middle Name", {Part::kAdditional}},
    {"Additional Name", {Part::kAdditional}},
    {"Strasse", {Part::kStreet, 0}},
    {"Hausnr.", {Part::kHouseNumber, 0}},
    {"Hausnummer", {Part::kHouseNumber, 0}},
    {"PLZ/Ort", {Part::kPostcodeCity, 0}},
    {"PLZ", {Part::kPostcode, 0}},
    {"Postleitzahl", {Part::kPostcode, 0}},
    {"Ort", {Part::kCity, 0}},
    {"Wohnort", {Part::kCity, 0}},
    {"Stadt", {Part::kCity, 0}},
    {"Straße privat", {Part::kStreet, 1}},
    {"Privat: Adresse", {Part::kStreet, 1}},
    {"Home Street", {Part::kStreet, 1}},
    {"Home Address", {Part::kStreet, 1}},
    {"Straße privat 2", {Part::kExtended, 1}},
    {"Privat: Adresse 2", {Part::kExtended, 1}},
    {"Home Street 2", {Part::kExtended, 1}},
    {"Home Address 2", {Part::kExtended, 1}},
    {"Postfach privat", {Part::kPostOfficeBox, 1}},
    {"Home Address PO Box", {Part::kPostOfficeBox, 1}},
    {"Postleitzahl privat", {Part::kPostcode, 1}},
    {"Privat: PLZ", {Part::kPostcode, 1}},
    {"Home Postal Code", {Part::kPostcode, 1}},
    {"Home ZipCode", {Part::kPostcode, 1}},
    {"Ort privat", {Part::kCity, 1}},
    {"Privat: Ort", {Part::kCity, 1}},
    {"Home City", {Part::kCity, 1}},
    {"Straße geschäftlich", {Part::kStreet, 2}},
    {"Dienstlich: Adresse", {Part::kStreet, 2}},
    {"Business Street", {Part::kStreet, 2}},
    {"Work Address", {Part::kStreet, 2}},
    {"Straße geschäftlich 2", {Part::kExtended, 2}},
    {"Dienstlich: Adresse 2", {Part::kExtended, 2}},
    {"Business Street 2", {Part::kExtended, 2}},
    {"Work Address 2", {Part::kExtended, 2}},
    {"Postfach geschäftlich", {Part::kPostOfficeBox, 2}},
    {"Business Address PO Box", {Part::kPostOfficeBox, 2}},
    {"Postleitzahl geschäftlich", {Part::kPostcode, 2}},
    {"Dienstlich: PLZ", {Part::kPostcode, 2}},
    {"Business Postal Code", {Part::kPostcode, 2}},
    {"Work ZipCode", {Part::kPostcode, 2}},
    {"Ort geschäftlich", {Part::kCity, 2}},
    {"Dienstlich: Ort", {Part::kCity, 2}},
    {"Business City", {Part::kCity, 2}},
    {"Work City", {Part::kCity, 2}},
    {"Weitere Straße", {Part::kStreet, 3}},
    {"Other Street", {Part::kStreet, 3}},
    {"Weitere Straße 2", {Part::kExtended, 3}},
    {"Other Street 2", {Part::kExtended, 3}},
    {"Weitere Postleitzahl", {Part::kPostcode, 3}},
    {"Other Postal Code", {Part::kPostcode, 3}},
    {"Weiterer Ort", {Part::kCity, 3}},
    {"Other City", {Part::kCity, 3}},
    {"Telefon", {Part::kPhone, 0}},
    {"Tel.", {Part::kPhone, 0}},
    {"Telefonnummer", {Part::kPhone, 0}},
    {"Festnetz", {Part::kPhone, 0}},
    {"Haupttelefon", {Part::kPhone, 1}},
    {"Primary Phone", {Part::kPhone, 1}},
    {"Telefon privat", {Part::kPhone, 2}},
    {"Tel. privat", {Part::kPhone, 2}},
    {"Home Phone", {Part::kPhone, 2}},
    {"Mobiltelefon", {Part::kPhone, 3}},
    {"Mobil-Tel.-Nr.", {Part::kPhone, 3}},
    {"Handy", {Part::kPhone, 3}},
    {"Mobil", {Part::kPhone, 3}},
    {"Mobilnummer", {Part::kPhone, 3}},
    {"Handynummer", {Part::kPhone, 3}},
    {"Mobile Phone", {Part::kPhone, 3}},
    {"Mobile Number", {Part::kPhone, 3}},
    {"Telefon geschäftlich", {Part::kPhone, 4}},
    {"Tel. dienstlich", {Part::kPhone, 4}},
    {"Business Phone", {Part::kPhone, 4}},
    {"Work Phone", {Part::kPhone, 4}},
    {"Telefon privat 2", {Part::kPhone, 5}},
    {"Home Phone 2", {Part::kPhone, 5}},
    {"Telefon geschäftlich 2", {Part::kPhone, 6}},
    {"Business Phone 2", {Part::kPhone, 6}},
    {"Mobiltelefon 2", {Part::kPhone, 7}},
    {"Mobile Phone 2", {Part::kPhone, 7}},
    {"Telefon Firma", {Part::kPhone, 8}},
    {"Company Main Phone", {Part::kPhone, 8}},
    {"Weiteres Telefon", {Part::kPhone, 9}},
    {"Other Phone", {Part::kPhone, 9}},
    {"Autotelefon", {Part::kPhone, 10}},
    {"Car Phone", {Part::kPhone, 10}},
    {"Fax privat", {Part::kPhone, 100}},
    {"Home Fax", {Part::kPhone, 100}},
    {"Fax geschäftlich", {Part::kPhone, 101}},
    {"Business Fax", {Part::kPhone, 101}},
    {"Fax-Nummer", {Part::kPhone, 102}},
    {"Fax Number", {Part::kPhone, 102}},
    {"Weiteres Fax", {Part::kPhone, 103}},
    {"Other Fax", {Part::kPhone, 103}},
    {"Pager", {Part::kPhone, 110}},
    {"Pager-Nummer", {Part::kPhone, 110}},
    {"Pager Number", {Part::kPhone, 110}},
};

constexpr int kFaxRank = 100;
constexpr int kGoogleFirst = 10;

// Characters that only set a header's words apart: "Telefon (privat)", "Tel. privat",
// "Privat: PLZ" and "Mobil-Tel.-Nr." are written in many ways by hand and by programs.
bool IsHeaderPunctuation(char32_t c) {
  const bool asciiLetterOrDigit =
      (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
  return (c < 0x80 && !asciiLetterOrDigit) || c == 0xA0 || (c >= 0x2000 && c <= 0x206F) ||
         c == 0xFEFF;
}

// A header as it compares: lower case, without blanks and punctuation, "ss" for "ß".
std::u32string Normalized(std::u32string_view header) {
  std::u32string out;
  for (char32_t c : header) {
    if (IsHeaderPunctuation(c)) continue;
    if (c == U'ß') {
      out += U"ss";
      continue;
    }
    if ((c >= U'A' && c <= U'Z') || c == U'Ä' || c == U'Ö' || c == U'Ü') c += 0x20;
    out += c;
  }
  return out;
}

// Google numbers its repeated columns: "Address 2 - Street", "Phone 1 - Value" (normalized:
// "address2street", "phone1value").
std::optional<Meaning> GoogleColumn(std::u32string_view header) {
  const auto numbered = [&](std::u32string_view prefix) -> std::optional<int> {
    if (!header.starts_with(prefix)) return std::nullopt;
    std::size_t at = prefix.size();
    int number = 0;
    while (at < header.size() && header[at] >= U'0' && header[at] <= U'9' && number < 50) {
      number = number * 10 + static_cast<int>(header[at++] - U'0');
    }
    if (at == prefix.size()) return std::nullopt;
    header.remove_prefix(at);
    return kGoogleFirst + number;
  };
  if (const auto order = numbered(U"address")) {
    if (header == U"street") return Meaning{Part::kStreet, *order};
    if (header == U"extendedaddress") return Meaning{Part::kExtended, *order};
    if (header == U"pobox") return Meaning{Part::kPostOfficeBox, *order};
    if (header == U"postalcode") return Meaning{Part::kPostcode, *order};
    if (header == U"city") return Meaning{Part::kCity, *order};
    if (header == U"formatted") return Meaning{Part::kFormatted, *order};
  } else if (const auto rank = numbered(U"phone")) {
    if (header == U"value") return Meaning{Part::kPhone, *rank};
    if (header == U"type" || header == U"label") return Meaning{Part::kPhoneType, *rank};
  }
  return std::nullopt;
}

// The known headers as they compare, worked out once.
const std::vector<std::pair<std::u32string, Meaning>>& NormalizedKnownColumns() {
  static const auto columns = [] {
    std::vector<std::pair<std::u32string, Meaning>> normalized;
    for (const KnownColumn& known : kKnownColumns) {
      normalized.emplace_back(Normalized(utf8::DecodeStrict(known.header).value()), known.meaning);
    }
    return normalized;
  }();
  return columns;
}

std::optional<Meaning> MeaningOf(std::u32string_view header) {
  const std::u32string normalized = Normalized(header);
  for (const auto& [known, meaning] : NormalizedKnownColumns()) {
    if (normalized == known) return meaning;
  }
  return GoogleColumn(normalized);
}

// The meaning of each column of a header. "Name" is the surname, as this tool writes it,
// unless the header also has a family name: then it is a full name, as Google writes it.
std::vector<std::optional<Meaning>> MeaningsOf(const Row& header) {
  std::vector<std::optional<Meaning>> meanings;
  for (const auto& field : header.fields) meanings.push_back(MeaningOf(field));
  const bool hasFamily = std::any_of(meanings.begin(), meanings.end(), [](const auto& meaning) {
    return meaning && meaning->part == Part::kFamily;
  });
  for (auto& meaning : meanings) {
    if (meaning && meaning->part == Part::kName && !hasFamily) meaning->part = Part::kFamily;
  }
  return meanings;
}

int KnownCount(const std::vector<std::optional<Meaning>>& meanings) {
  return static_cast<int>(std::count_if(meanings.begin(), meanings.end(),
                                        [](const auto& meaning) { return meaning.has_value(); }));
}

struct PhoneCandidate {
  std::u32string number;
  std::u32string type;
};

// What the columns of one row say, gathered by kind.
struct Contact {
  ContactParts parts;
  std::u32string name, displayName, company;
  std::map<int, Place> places;
  std::map<int, std::u32string> houseNumbers;  // of the places of the same order
  std::map<int, PhoneCandidate> phones;
};

bool HasText(const Place& place) {
  return !place.street.empty() || !place.extended.empty() || !place.postOfficeBox.empty() ||
         !place.postcode.empty() || !place.city.empty() || !place.formatted.empty() ||
         (place.postcodeCity && !place.postcodeCity->empty());
}

// Where a column's text goes.
std::u32string& SlotOf(Contact& contact, Meaning meaning) {
  const auto place = [&]() -> Place& { return contact.places[meaning.order]; };
  switch (meaning.part) {
    case Part::kFamily:
      return contact.parts.family;
    case Part::kName:
      return contact.name;
    case Part::kDisplayName:
      return contact.displayName;
    case Part::kCompany:
      return contact.company;
    case Part::kGiven:
      return contact.parts.given;
    case Part::kAdditional:
      return contact.parts.additional;
    case Part::kStreet:
      return place().street;
    case Part::kHouseNumber:
      return contact.houseNumbers[meaning.order];
    case Part::kExtended:
      return place().extended;
    case Part::kPostOfficeBox:
      return place().postOfficeBox;
    case Part::kPostcode:
      return place().postcode;
    case Part::kCity:
      return place().city;
    case Part::kPostcodeCity:
      return place().postcodeCity ? *place().postcodeCity : place().postcodeCity.emplace();
    case Part::kFormatted:
      return place().formatted;
    case Part::kPhone:
      return contact.phones[meaning.order].number;
    case Part::kPhoneType:
      break;
  }
  return contact.phones[meaning.order].type;
}

class RowReader {
 public:
  RowReader(Row header, std::vector<std::optional<Meaning>> meanings)
      : header_(std::move(header)),
        meanings_(std::move(meanings)),
        unusedWithText_(meanings_.size(), false) {}

  std::size_t Width() const { return meanings_.size(); }

  // Marks the columns of no known meaning where the row has text.
  void NoteUnusedText(const Row& row) {
    for (std::size_t k = 0; k < row.fields.size() && k < meanings_.size(); ++k) {
      if (!meanings_[k] && row.fields[k].find_first_not_of(U" \t") != std::u32string::npos) {
        unusedWithText_[k] = true;
      }
    }
  }

  // Names the columns whose text no address takes, each once.
  std::optional<InputError> UnusedColumns() const {
    std::string names;
    int count = 0;
    for (std::size_t k = 0; k < meanings_.size(); ++k) {
      if (!unusedWithText_[k]) continue;
      const std::u32string& header = header_.fields[k];
      names += (count++ == 0 ? "\"" : ", \"") +
               (header.empty() ? "Spalte " + std::to_string(k + 1) : utf8::Encode(header)) + "\"";
    }
    if (count == 0) return std::nullopt;
    return InputError{header_.line,
                      std::string(count == 1 ? "Spalte" : "Spalten") +
                          " mit Daten nicht übernommen (kein Feld in K.R.T.): " + names};
  }

  // Where a header names a text twice, the first column that is not empty counts.
  ImportedAddress Read(Row row) const {
    Contact contact;
    for (std::size_t k = 0; k < row.fields.size() && k < meanings_.size(); ++k) {
      if (!meanings_[k]) continue;
      std::u32string& slot = SlotOf(contact, *meanings_[k]);
      if (slot.empty()) slot = std::move(row.fields[k]);
    }
    ContactParts& parts = contact.parts;
    for (std::u32string* name : {&contact.name, &contact.displayName, &contact.company}) {
      parts.otherNames.push_back(std::move(*name));
    }
    for (auto& [order, number] : contact.houseNumbers) {
      Place& place = contact.places[order];
      place.street = JoinWithBlank(place.street, number);
    }
    TakePlace(parts, contact.places);
    parts.phone = BestPhone(contact.phones);
    return ComposeAddress(std::move(parts), row.line);
  }

 private:
  // Street and place come from the same address: the first one with a street, post office box
  // or postcode, else the first one that has anything (Outlook's column "Ort" is the place of a
  // meeting, beside its home and business addresses).
  static void TakePlace(ContactParts& parts, std::map<int, Place>& places) {
    Place* chosen = nullptr;
    for (auto& [order, place] : places) {
      const bool postal =
          !place.street.empty() || !place.postOfficeBox.empty() || !place.postcode.empty();
      if (postal) {
        chosen = &place;
        break;
      }
      if (chosen == nullptr && HasText(place)) chosen = &place;
    }
    if (chosen != nullptr) parts.place = std::move(*chosen);
  }

  // Google marks the primary number with "*" in its type and names faxes and pagers there.
  static int Rank(int order, std::u32string_view type) {
    if (type.find(U'*') != std::u32string_view::npos) return 0;
    const std::u32string lower = Normalized(type);
    if (lower.find(U"fax") != std::u32string::npos ||
        lower.find(U"pager") != std::u32string::npos) {
      return order + kFaxRank;
    }
    return order;
  }

  static std::u32string BestPhone(std::map<int, PhoneCandidate>& phones) {
    std::u32string* best = nullptr;
    int bestRank = 0;
    for (auto& [order, phone] : phones) {
      if (phone.number.empty()) continue;
      const int rank = Rank(order, phone.type);
      if (best == nullptr || rank < bestRank) {
        best = &phone.number;
        bestRank = rank;
      }
    }
    return best != nullptr ? std::move(*best) : std::u32string();
  }

  Row header_;
  std::vector<std::optional<Meaning>> meanings_;
  std::vector<bool> unusedWithText_;
};

std::u32string DecodeCsvText(std::string_view bytes) {
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  return TextDecoder().Decode(bytes, kUtf8).value();  // UTF-8 is always known
}

std::string HeaderMessage() {
  return "keine bekannte Spalte in der Kopfzeile; erwartet sind Name, Vorname, Strasse, PLZ/Ort, "
         "Telefon oder die Spalten eines Exports von Outlook, Google Kontakte oder Thunderbird, "
         "getrennt durch Komma, Semikolon oder Tabulator";
}

bool IsEmpty(const std::u32string& field) {
  return field.empty();
}

// Excel's own convention: a first line "sep=;" names the separator, and the header follows.
// Spreadsheets that save such a file again may repeat the separator after it.
struct SeparatorLine {
  char32_t separator;
  std::size_t headerStart;
};

std::optional<SeparatorLine> ReadSeparatorLine(std::u32string_view text) {
  if (text.size() < 5 || Normalized(text.substr(0, 3)) != U"sep" || text[3] != U'=' ||
      text[4] == U'\r' || text[4] == U'\n' || text[4] == U'"') {
    return std::nullopt;
  }
  const char32_t separator = text[4];
  std::size_t end = 5;
  while (end < text.size() && text[end] == separator) ++end;
  if (end < text.size() && text[end] != U'\r' && text[end] != U'\n') return std::nullopt;
  if (end < text.size() && text[end] == U'\r') ++end;
  if (end < text.size() && text[end] == U'\n') ++end;
  return SeparatorLine{separator, end};
}

}  // namespace

std::string ExportCsv(const AddressTable& table, CsvStyle style) {
  const char separator = style == CsvStyle::kExcel ? ';' : ',';
  std::string out(style == CsvStyle::kExcel ? kByteOrderMark : "");
  for (std::size_t k = 0; k < kFieldNames.size(); ++k) {
    if (k > 0) out += separator;
    out += kFieldNames[k];
  }
  out += "\r\n";
  for (int record = 1; record <= table.RecordCount(); ++record) {
    const AddressTable::Texts address = table.Address(record);
    for (int k = 0; k < AddressTable::kFieldsPerAddress; ++k) {
      if (k > 0) out += separator;
      AppendField(out, Cp437ToUtf8(address[k]), separator);
    }
    out += "\r\n";
  }
  return out;
}

std::vector<std::string> FormulaWarnings(const AddressTable& table) {
  return SpreadsheetWarnings(table, CellChanges::kFormulasOnly);
}

ParsedInput ParseCsv(std::string_view bytes) {
  ParsedInput result;
  if (bytes.empty()) {
    result.error = InputError{1, "die Datei ist leer; " + HeaderMessage()};
    return result;
  }
  const std::u32string text = DecodeCsvText(Utf16ToUtf8(std::string(bytes)));
  // The separator is the one the file declares, else the one with which the header names the
  // most known columns.
  const std::optional<SeparatorLine> declared = ReadSeparatorLine(text);
  const int headerLine = declared ? 2 : 1;
  std::optional<CsvReader> reader;
  std::optional<RowReader> rows;
  int mostKnown = 0;
  const auto separators = declared ? std::u32string(1, declared->separator) : U",;\t";
  for (const char32_t separator : separators) {
    CsvReader candidate(text, separator, declared ? declared->headerStart : 0, headerLine);
    Row header = candidate.ReadRow();
    auto meanings = MeaningsOf(header);
    const int known = KnownCount(meanings);
    if (header.problem || known <= mostKnown) continue;
    mostKnown = known;
    reader = candidate;
    rows.emplace(std::move(header), std::move(meanings));
  }
  if (!reader) {
    result.error = InputError{headerLine, HeaderMessage()};
    return result;
  }
  while (!reader->AtEnd()) {
    Row row = reader->ReadRow();
    if (row.problem) {
      result.skipped.push_back(InputError{row.line, *row.problem});
      continue;
    }
    if (row.fields.size() == 1 && row.fields[0].empty()) continue;  // an empty line
    if (row.fields.size() > rows->Width() &&
        !std::all_of(row.fields.begin() + rows->Width(), row.fields.end(), IsEmpty)) {
      result.skipped.push_back(
          InputError{row.line, std::to_string(row.fields.size()) + " Felder, die Kopfzeile hat " +
                                   std::to_string(rows->Width()) + "; übersprungen"});
      continue;
    }
    rows->NoteUnusedText(row);
    result.addresses.push_back(rows->Read(std::move(row)));
  }
  if (auto unused = rows->UnusedColumns()) result.notices.push_back(*std::move(unused));
  return result;
}

}  // namespace krt::convert
