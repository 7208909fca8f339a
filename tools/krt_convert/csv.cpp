#include "krt_convert/csv.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "krt_convert/import_stream.h"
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

// A field keeps at most this many bytes. An address text keeps 30 characters; what is taken
// apart before that (an address written in lines, a full name split at its last blank, a
// phone's type) is a few lines long. A longer field is cut here, which the address's note
// names (the text is longer than 30 characters either way), so that one huge field takes no
// more memory than this.
constexpr std::size_t kFieldBytes = 1024;
// A row keeps at most this many fields; beyond them it is only counted (and whether one has
// text). The widest export known, Outlook's, has fewer than a hundred columns.
constexpr std::size_t kMaxColumns = 1024;

// One field as it stands in the file, its bytes cut after kFieldBytes.
struct RawField {
  std::string bytes;
  bool cut = false;
  bool text = false;  // a character other than a blank or tab
};

// One row as the file gives it; `line` is where it begins.
struct RawRow {
  std::vector<RawField> fields;  // at most the parser's limit
  std::size_t count = 0;         // all fields, kept or not
  bool textBeyond = false;       // a field beyond the kept ones is not empty
  int line = 0;
  std::optional<std::string> problem;  // why the row is left out
};

// Cuts bytes into rows and fields as they come; a quoted field may hold separators, doubled
// quotes and line breaks. The bytes are UTF-8 or windows-1252, in both of which the quote,
// the separator (an ASCII character) and the line ends are single bytes that no other
// character contains, so rows are found before the character set is applied.
class CsvRowParser {
 public:
  using RowTaker = std::function<void(RawRow)>;

  CsvRowParser(char separator, int line, std::size_t fieldLimit, RowTaker take)
      : separator_(separator), line_(line), fieldLimit_(fieldLimit), take_(std::move(take)) {}

  void Feed(std::string_view bytes) {
    for (const char c : bytes) Step(c);
  }

  // The input ends: a last row without its line end, or one whose quoted field does not end.
  void Finish() {
    if (state_ == State::kQuoted) {
      row_.problem = "das Feld in Anführungszeichen endet nicht; Rest der Datei übersprungen";
    }
    if (rowStarted_) EndRow();
  }

 private:
  enum class State { kFieldStart, kUnquoted, kQuoted, kQuoteInQuoted, kSkipToLineEnd };

  void Step(char c) {
    if (afterCr_) {
      afterCr_ = false;
      if (c == '\n') {  // CR LF is one line end
        if (state_ == State::kQuoted) Append(c);
        return;
      }
    }
    const bool lineEnd = c == '\r' || c == '\n';
    if (!rowStarted_) {
      rowStarted_ = true;
      row_.line = line_;
    }
    switch (state_) {
      case State::kFieldStart:
        if (c == '"') {
          state_ = State::kQuoted;
          return;
        }
        [[fallthrough]];
      case State::kUnquoted:
        if (c == separator_) return EndField();
        if (lineEnd) return EndLine(c);
        state_ = State::kUnquoted;
        return Append(c);
      case State::kQuoted:
        if (c == '"') {
          state_ = State::kQuoteInQuoted;
          return;
        }
        if (lineEnd) ++line_;
        afterCr_ = c == '\r';
        return Append(c);
      case State::kQuoteInQuoted:
        if (c == '"') {
          state_ = State::kQuoted;
          return Append(c);
        }
        if (c == separator_) return EndField();
        if (lineEnd) return EndLine(c);
        row_.problem =
            "nach dem schließenden Anführungszeichen folgt kein Trennzeichen; übersprungen";
        state_ = State::kSkipToLineEnd;
        return;
      case State::kSkipToLineEnd:
        if (lineEnd) EndLine(c);
        return;
    }
  }

  void Append(char c) {
    if (!fieldOpen_ && row_.fields.size() >= fieldLimit_) {
      row_.textBeyond = true;
      return;
    }
    RawField& field = CurrentField();
    if (c != ' ' && c != '\t') field.text = true;
    if (field.bytes.size() < kFieldBytes) {
      field.bytes += c;
    } else {
      field.cut = true;
    }
  }

  RawField& CurrentField() {
    if (!fieldOpen_) {
      row_.fields.emplace_back();
      fieldOpen_ = true;
    }
    return row_.fields.back();
  }

  // Ends the field, empty if nothing was appended.
  void EndField() {
    if (row_.fields.size() < fieldLimit_ || fieldOpen_) CurrentField();
    fieldOpen_ = false;
    ++row_.count;
    state_ = State::kFieldStart;
  }

  void EndLine(char c) {
    ++line_;
    afterCr_ = c == '\r';
    EndRow();
  }

  void EndRow() {
    EndField();
    take_(std::move(row_));
    row_ = RawRow{};
    rowStarted_ = false;
    state_ = State::kFieldStart;
  }

  char separator_;
  int line_;
  std::size_t fieldLimit_;
  RowTaker take_;
  RawRow row_;
  State state_ = State::kFieldStart;
  bool rowStarted_ = false;
  bool fieldOpen_ = false;
  bool afterCr_ = false;  // the byte before was a CR
};

struct Row {
  std::vector<std::u32string> fields;
  std::vector<bool> text;  // the field has a character other than a blank or tab
  std::size_t count = 0;   // all fields, kept or not
  bool textBeyond = false;
  int line = 0;
  std::optional<std::string> problem;  // why the row is left out
};

// The bytes without an incomplete UTF-8 sequence at their end, where a cut may have fallen.
std::string_view WithoutCutCharacter(std::string_view bytes) {
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    if (length > back) bytes.remove_suffix(back);
    break;
  }
  return bytes;
}

// The character set of the rows, decided from the start of the file.
enum class Charset { kUtf8, kWindows1252 };

// A row in the file's character set. Where the file was taken for UTF-8, a row that is not
// valid UTF-8 was written by another program or hand and is read as windows-1252, as a file
// that is not UTF-8 is; nothing of it is lost.
Row DecodeRow(RawRow raw, Charset charset, TextDecoder& decoder) {
  Row row{{}, {}, raw.count, raw.textBeyond, raw.line, std::move(raw.problem)};
  std::vector<std::string_view> texts;
  for (const RawField& field : raw.fields) {
    texts.push_back(field.cut ? WithoutCutCharacter(field.bytes) : std::string_view(field.bytes));
    row.text.push_back(field.text);
  }
  if (charset == Charset::kUtf8) {
    for (const std::string_view text : texts) {
      auto decoded = utf8::DecodeStrict(text);
      if (!decoded) {
        row.fields.clear();
        break;
      }
      row.fields.push_back(*std::move(decoded));
    }
    if (row.fields.size() == texts.size()) return row;
  }
  for (const std::string_view text : texts) {
    row.fields.push_back(decoder.Decode(text, "WINDOWS-1252").value_or(U"\uFFFD"));
  }
  return row;
}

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
      if (!meanings_[k] && row.text[k]) {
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

std::string HeaderMessage() {
  return "keine bekannte Spalte in der Kopfzeile; erwartet sind Name, Vorname, Strasse, PLZ/Ort, "
         "Telefon oder die Spalten eines Exports von Outlook, Google Kontakte oder Thunderbird, "
         "getrennt durch Komma, Semikolon oder Tabulator";
}

// Excel's own convention: a first line "sep=;" names the separator, and the header follows.
// Spreadsheets that save such a file again may repeat the separator after it.
struct SeparatorLine {
  char separator;
  std::size_t length;  // with its line end
};

// `whole` tells whether the bytes are the whole file or only its start.
std::optional<SeparatorLine> ReadSeparatorLine(std::string_view bytes, bool whole) {
  if (bytes.size() < 5 || AsciiUpper(bytes.substr(0, 4)) != "SEP=" ||
      static_cast<unsigned char>(bytes[4]) >= 0x80 || bytes[4] == '\r' || bytes[4] == '\n' ||
      bytes[4] == '"') {
    return std::nullopt;
  }
  const char separator = bytes[4];
  std::size_t end = 5;
  while (end < bytes.size() && bytes[end] == separator) ++end;
  if (end == bytes.size() && !whole) return std::nullopt;
  if (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') return std::nullopt;
  if (end < bytes.size() && bytes[end] == '\r') ++end;
  if (end < bytes.size() && bytes[end] == '\n') ++end;
  return SeparatorLine{separator, end};
}

// How much of the start of a file (after a conversion from UTF-16) decides its character set
// and its separator. That is sound because both show there: the header, which decides the
// separator, is the first line or the second after "sep=", and no program writes one of
// 64 KiB; a file in windows-1252 has an umlaut or a sign that is no valid UTF-8 in its first
// rows. A file whose start is plain ASCII is taken for UTF-8, and a later row that is no valid
// UTF-8 is read as windows-1252 (DecodeRow), so a late guess against the file loses nothing.
constexpr std::size_t kDecidingBytes = 64 * 1024;

// The start of a file is UTF-8 where it is valid UTF-8; where it is only the start, a
// character may be cut at its end.
bool IsUtf8(std::string_view bytes, bool whole) {
  return utf8::DecodeStrict(whole ? bytes : WithoutCutCharacter(bytes)).has_value();
}

// CSV read and converted row by row: whatever the file's size, it takes the memory of its
// first 64 KiB and of one row, its fields cut after kFieldBytes.
class CsvImport : public ImportStream {
 public:
  explicit CsvImport(ImportEvents events) : events_(std::move(events)) {}

  bool Feed(std::string_view bytes) override {
    empty_ = empty_ && bytes.empty();
    if (utf16_) {
      TakeText(utf16_->Feed(bytes), false);
    } else {
      raw_ += bytes;
      if (raw_.size() >= Utf16Stream::kDecidingBytes) DecideUtf16();
    }
    return !error_;
  }

  std::optional<InputError> Finish() override {
    if (empty_) return InputError{1, "die Datei ist leer; " + HeaderMessage()};
    if (!utf16_) DecideUtf16();
    TakeText(utf16_->Finish(), true);
    if (error_) return error_;
    parser_->Finish();
    if (auto unused = rows_->UnusedColumns()) events_.notice(*unused);
    return std::nullopt;
  }

 private:
  void DecideUtf16() {
    utf16_.emplace(raw_);
    TakeText(utf16_->Feed(std::exchange(raw_, {})), false);
  }

  // Text in UTF-8 or an 8-bit character set: its start is kept until it decides.
  void TakeText(std::string_view text, bool atEnd) {
    if (error_) return;
    if (parser_) return parser_->Feed(text);
    start_ += text;
    if (start_.size() <= kDecidingBytes && !atEnd) return;
    const bool whole = start_.size() <= kDecidingBytes;
    const std::size_t headerStart =
        Decide(std::string_view(start_).substr(0, kDecidingBytes), whole);
    if (parser_) parser_->Feed(std::string_view(start_).substr(headerStart));
    std::string().swap(start_);
  }

  // Decides the character set and the separator, and where the header begins.
  std::size_t Decide(std::string_view start, bool whole) {
    const std::size_t at = start.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    charset_ = IsUtf8(start.substr(at), whole) ? Charset::kUtf8 : Charset::kWindows1252;
    // The separator is the one the file declares, else the one with which the header names
    // the most known columns.
    const std::optional<SeparatorLine> declared = ReadSeparatorLine(start.substr(at), whole);
    const int headerLine = declared ? 2 : 1;
    const std::size_t headerStart = at + (declared ? declared->length : 0);
    int mostKnown = 0;
    char separator = ',';
    for (const char candidate : declared ? std::string(1, declared->separator) : ",;\t") {
      std::optional<Row> header =
          ReadHeader(start.substr(headerStart), candidate, headerLine, whole);
      if (!header || header->problem) continue;
      auto meanings = MeaningsOf(*header);
      const int known = KnownCount(meanings);
      if (known <= mostKnown) continue;
      mostKnown = known;
      separator = candidate;
      rows_.emplace(*std::move(header), std::move(meanings));
    }
    if (!rows_) {
      error_ = InputError{headerLine, HeaderMessage()};
      return headerStart;
    }
    parser_.emplace(separator, headerLine, rows_->Width(),
                    [this](RawRow raw) { TakeRow(std::move(raw)); });
    return headerStart;
  }

  std::optional<Row> ReadHeader(std::string_view bytes, char separator, int line, bool whole) {
    std::optional<Row> header;
    CsvRowParser parser(separator, line, kMaxColumns, [&](RawRow raw) {
      if (!header) header = DecodeRow(std::move(raw), charset_, decoder_);
    });
    const std::size_t end = bytes.find_first_of("\r\n");
    // A quoted header field may hold a line break; a row is read to its end all the same.
    parser.Feed(bytes.substr(0, end == std::string_view::npos ? bytes.size() : end + 1));
    if (!header) parser.Feed(bytes.substr(end == std::string_view::npos ? bytes.size() : end + 1));
    if (!header && whole) parser.Finish();
    return header;
  }

  // The parser's first row is the header, already read.
  void TakeRow(RawRow raw) {
    if (!headerPassed_) {
      headerPassed_ = true;
      return;
    }
    Row row = DecodeRow(std::move(raw), charset_, decoder_);
    if (row.problem) return events_.skipped(InputError{row.line, *row.problem});
    if (row.count == 1 && row.fields.size() == 1 && row.fields[0].empty()) return;  // empty line
    if (row.count > rows_->Width() && row.textBeyond) {
      return events_.skipped(
          InputError{row.line, std::to_string(row.count) + " Felder, die Kopfzeile hat " +
                                   std::to_string(rows_->Width()) + "; übersprungen"});
    }
    rows_->NoteUnusedText(row);
    events_.address(rows_->Read(std::move(row)));
  }

  ImportEvents events_;
  TextDecoder decoder_;
  bool empty_ = true;
  std::string raw_;  // the first bytes, until they decide whether the file is UTF-16
  std::optional<Utf16Stream> utf16_;
  std::string start_;  // the start of the text, until it decides the rest
  Charset charset_ = Charset::kUtf8;
  std::optional<RowReader> rows_;
  std::optional<CsvRowParser> parser_;
  bool headerPassed_ = false;
  std::optional<InputError> error_;
};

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

std::unique_ptr<ImportStream> CsvStream(ImportEvents events) {
  return std::make_unique<CsvImport>(std::move(events));
}

ParsedInput ParseCsv(std::string_view bytes) {
  ParsedInput result;
  CsvImport import(ImportEvents{
      [&](ImportedAddress address) { result.addresses.push_back(std::move(address)); },
      [&](const InputError& skipped) { result.skipped.push_back(skipped); },
      [&](const InputError& notice) { result.notices.push_back(notice); },
  });
  import.Feed(bytes);
  result.error = import.Finish();
  return result;
}

}  // namespace krt::convert
