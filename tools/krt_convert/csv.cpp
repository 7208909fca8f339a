#include "krt_convert/csv.h"

#include <algorithm>
#include <vector>

#include "krt_convert/unicode_text.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace krt::convert {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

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

struct Row {
  std::vector<std::u32string> fields;
  int line = 0;
};

// Reads rows field by field; a quoted field may hold separators, doubled quotes and line
// breaks.
class CsvReader {
 public:
  CsvReader(std::u32string_view text, char32_t separator) : text_(text), separator_(separator) {}

  bool AtEnd() const { return position_ >= text_.size(); }
  const std::optional<InputError>& Error() const { return error_; }

  Row ReadRow() {
    Row row{{}, line_};
    while (true) {
      row.fields.push_back(ReadField());
      if (error_ || AtEnd()) break;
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

  bool AtFieldEnd() const {
    return AtEnd() || text_[position_] == separator_ || text_[position_] == U'\r' ||
           text_[position_] == U'\n';
  }

  std::u32string ReadField() {
    std::u32string field;
    if (AtEnd() || text_[position_] != U'"') {
      while (!AtFieldEnd()) field += text_[position_++];
      return field;
    }
    const int startLine = line_;
    ++position_;
    while (true) {
      if (AtEnd()) {
        error_ = InputError{startLine, "Feld in Anführungszeichen endet nicht"};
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
          error_ =
              InputError{line_, "nach dem schließenden Anführungszeichen folgt kein Trennzeichen"};
        }
        return field;
      }
      if (c == U'\n' || (c == U'\r' && (AtEnd() || text_[position_] != U'\n'))) ++line_;
      field += c;
    }
  }

  std::u32string_view text_;
  char32_t separator_;
  std::size_t position_ = 0;
  int line_ = 1;
  std::optional<InputError> error_;
};

bool IsEmpty(const std::u32string& field) {
  return field.empty();
}

// The header names the five texts in order (case and surrounding blanks do not matter);
// empty columns after them are allowed.
bool IsHeader(const Row& row) {
  if (row.fields.size() < kFieldLabels.size()) return false;
  for (std::size_t k = 0; k < row.fields.size(); ++k) {
    std::string label = utf8::Encode(row.fields[k]);
    label.erase(0, label.find_first_not_of(' '));
    label.erase(label.find_last_not_of(' ') + 1);
    if (k >= kFieldLabels.size() ? !label.empty()
                                 : AsciiUpper(label) != AsciiUpper(kFieldLabels[k])) {
      return false;
    }
  }
  return true;
}

std::u32string DecodeCsvText(std::string_view bytes) {
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    bytes.remove_prefix(kByteOrderMark.size());
  }
  return DecodeText(bytes, kUtf8);
}

std::string HeaderMessage() {
  return "Kopfzeile Name,Vorname,Strasse,PLZ/Ort,Telefon (Komma oder Semikolon) erwartet";
}

}  // namespace

std::string ExportCsv(const AddressTable& table, CsvStyle style) {
  const char separator = style == CsvStyle::kExcel ? ';' : ',';
  std::string out(style == CsvStyle::kExcel ? kByteOrderMark : "");
  for (std::size_t k = 0; k < kFieldLabels.size(); ++k) {
    if (k > 0) out += separator;
    out += kFieldLabels[k];
  }
  out += "\r\n";
  for (int record = 1; record <= table.recordCount; ++record) {
    const int first = record * AddressTable::kFieldsPerAddress - 4;
    for (int k = 0; k < AddressTable::kFieldsPerAddress; ++k) {
      if (k > 0) out += separator;
      AppendField(out, Cp437ToUtf8(table.Field(first + k)), separator);
    }
    out += "\r\n";
  }
  return out;
}

ParsedInput ParseCsv(std::string_view bytes) {
  ParsedInput result;
  if (bytes.empty()) {
    result.error = InputError{1, "die Datei ist leer; " + HeaderMessage()};
    return result;
  }
  const std::u32string text = DecodeCsvText(Utf16ToUtf8(std::string(bytes)));
  std::optional<CsvReader> reader;
  for (const char32_t separator : {U',', U';'}) {
    CsvReader candidate(text, separator);
    if (IsHeader(candidate.ReadRow()) && !candidate.Error()) {
      reader = candidate;
      break;
    }
  }
  if (!reader) {
    result.error = InputError{1, HeaderMessage()};
    return result;
  }
  while (!reader->AtEnd()) {
    Row row = reader->ReadRow();
    if (reader->Error()) {
      result.error = reader->Error();
      return result;
    }
    if (row.fields.size() == 1 && row.fields[0].empty()) continue;  // an empty line
    if (row.fields.size() > kFieldLabels.size() &&
        !std::all_of(row.fields.begin() + kFieldLabels.size(), row.fields.end(), IsEmpty)) {
      result.error =
          InputError{row.line, std::to_string(row.fields.size()) + " Felder, höchstens 5 erwartet"};
      return result;
    }
    ImportedAddress address;
    address.line = row.line;
    for (std::size_t k = 0; k < kFieldLabels.size() && k < row.fields.size(); ++k) {
      address.fields[k] = std::move(row.fields[k]);
    }
    result.addresses.push_back(std::move(address));
  }
  return result;
}

}  // namespace krt::convert
