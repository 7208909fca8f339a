/*
 * Predicts how a spreadsheet reads each text of an address table when it opens the CSV, and words
 * warnings from that. HowSpreadsheetReads tries the readings in a fixed order and the first match
 * wins: formula, plus sign, truth value, time, date, number in parentheses, plain number,
 * percentage, and finally text. Dates and times are recognised from groups of digits split at one
 * separator. Numbers are recognised by a shape that records sign, leading zero, digit count and
 * separators, which HowNumberReads then ranks. SpreadsheetWarnings applies this to every field of
 * every record.
 */
#include "krt_convert/spreadsheet_cells.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include "krt_convert/unicode_text.h"
#include "text/cp437.h"

namespace krt::convert {

namespace {

// Excel's "General" format shows at most 11 characters of a number before it turns to an
// exponent; a phone number of 12 digits already loses its look.
constexpr std::size_t kDigitsShownWhole = 11;

// The cast keeps bytes above 127, such as code page 437 letters, from reaching isdigit as negative
// values.
bool IsDigit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

std::string_view TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The runs of digits of a text made of digits and `separator` alone, in order; nothing when
// it holds anything else or an empty run (a trailing separator, as in "1.5.", is allowed).
std::optional<std::vector<int>> DigitGroups(std::string_view text, char separator) {
  // Only a trailing dot is dropped; in "1-" or "1/" the empty last group remains and makes the
  // text fail.
  if (!text.empty() && text.back() == separator && separator == '.') text.remove_suffix(1);
  std::vector<int> groups;
  std::size_t start = 0;
  // The loop ends once start passes the end after the last group. Groups of at most 4 digits keep
  // stoi in range, and an empty text yields one empty group and so nothing. Example: "2024-05-01"
  // split at '-' gives {2024, 5, 1}; "1..5" fails on its empty group.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(separator, start), text.size());
    const std::string_view group = text.substr(start, end - start);
    if (group.empty() || group.size() > 4 || !std::all_of(group.begin(), group.end(), IsDigit)) {
      return std::nullopt;
    }
    groups.push_back(std::stoi(std::string(group)));
    start = end + 1;
  }
  return groups;
}

bool IsDayMonth(int day, int month) {
  return day >= 1 && day <= 31 && month >= 1 && month <= 12;
}

// Day and month in either order, with a year after them or a year first (2024-05-01).
bool IsDate(std::string_view text) {
  for (const char separator : {'.', '/', '-'}) {
    const auto groups = DigitGroups(text, separator);
    if (!groups || groups->size() < 2 || groups->size() > 3) continue;
    const std::vector<int>& g = *groups;
    // Example: "01.05" gives {1, 5}, a valid day and month; "13/25" fits neither order and is no
    // date.
    if (IsDayMonth(g[0], g[1]) || IsDayMonth(g[1], g[0])) return true;
    // Year first: "2024-05-01" matches only here, with 2024 as year, 5 as month and 1 as day.
    if (g.size() == 3 && IsDayMonth(g[2], g[1]) && g[0] >= 1000) return true;
  }
  return false;
}

bool IsTime(std::string_view text) {
  const auto groups = DigitGroups(text, ':');
  // First group at most 24, later ones below 60: "12:30" is a time, while "25:00" and "12:60" are
  // not.
  return groups && groups->size() >= 2 && groups->size() <= 3 && (*groups)[0] <= 24 &&
         std::all_of(groups->begin() + 1, groups->end(), [](int part) { return part < 60; });
}

// A number as spreadsheets read one: a sign, digits with '.' or ',' between them, an exponent.
struct NumberShape {
  bool plus = false;
  bool leadingZero = false;
  bool separatorsOrExponent = false;
  std::size_t digits = 0;
};

// A '-' sign is accepted, but only '+' is recorded. A separator counts only between two digits, so
// "1." stops the loop early and fails the final check.
std::optional<NumberShape> ShapeOfNumber(std::string_view text) {
  NumberShape shape;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    shape.plus = text[0] == '+';
    text.remove_prefix(1);
  }
  if (text.empty() || !IsDigit(text[0])) return std::nullopt;
  // "0891" has a leading zero; "0" and "0,5" do not.
  shape.leadingZero = text.size() > 1 && text[0] == '0' && IsDigit(text[1]);
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    if (IsDigit(text[i])) {
      ++shape.digits;
    } else if ((text[i] == '.' || text[i] == ',') && i + 1 < text.size() && IsDigit(text[i + 1])) {
      shape.separatorsOrExponent = true;
    } else {
      break;
    }
  }
  // An exponent needs at least one digit after its optional sign, as in "1e5" or "2,5E-3"; "1e" is
  // no number.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::string_view exponent = text.substr(i + 1);
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) exponent.remove_prefix(1);
    if (exponent.empty() || !std::all_of(exponent.begin(), exponent.end(), IsDigit)) {
      return std::nullopt;
    }
    shape.separatorsOrExponent = true;
    i = text.size();
  }
  // Anything left unread, as in "12a", means the text is no number.
  if (i != text.size()) return std::nullopt;
  return shape;
}

// The checks run in order, so "+0123" reads as kPlusSign and "0123456789012" as kLeadingZero. The
// digit count includes digits after a separator.
CellReading HowNumberReads(const NumberShape& shape, std::string_view text) {
  if (shape.plus) return CellReading::kPlusSign;
  if (shape.leadingZero) return CellReading::kLeadingZero;
  if (shape.digits > kDigitsShownWhole) return CellReading::kLongNumber;
  // One decimal comma ("1,5") is shown as written in a German spreadsheet; a dot or several
  // separators are thousands or another locale's decimals, and change.
  const bool oneComma = std::count(text.begin(), text.end(), ',') == 1 &&
                        text.find_first_of(".eE") == std::string_view::npos;
  // Example: "1,5" stays text, while "1.5", "1,234,567" and "1,5e3" are numbers; a plain "42" has
  // no separator and stays text.
  if (shape.separatorsOrExponent && !oneComma) return CellReading::kNumber;
  return CellReading::kText;
}

// kText has no words; SpreadsheetWarnings skips it before asking.
std::string_view WordsFor(CellReading reading) {
  switch (reading) {
    case CellReading::kText:
      break;
    case CellReading::kFormula:
      return "liest das als Formel";
    case CellReading::kLeadingZero:
      return "liest das als Zahl und lässt die führende Null weg";
    case CellReading::kPlusSign:
      return "nimmt das + am Anfang als Vorzeichen oder Formel und zeigt es nicht";
    case CellReading::kLongNumber:
      return "liest das als Zahl und zeigt es mit Exponent (ab 16 Stellen gerundet)";
    case CellReading::kNumber:
      return "liest das als Zahl und zeigt es anders";
    case CellReading::kDate:
      return "liest das als Datum";
    case CellReading::kTime:
      return "liest das als Uhrzeit";
    case CellReading::kTruthValue:
      return "liest das als Wahrheitswert";
    case CellReading::kNegative:
      return "liest das als negative Zahl";
  }
  return "";
}

}  // namespace

CellReading HowSpreadsheetReads(std::string_view text) {
  // These first two checks look at the untrimmed text, so a blank in front keeps a text from
  // counting as a formula here.
  if (!text.empty() && text[0] == '=') return CellReading::kFormula;
  const bool sign = !text.empty() && (text[0] == '+' || text[0] == '-' || text[0] == '@');
  // Example: "-Meier" and "@x" are formulas, while "-5" and "@1" go on to the later checks.
  if (sign && text.size() > 1 && !IsDigit(text[1])) return CellReading::kFormula;
  const std::string_view trimmed = TrimBlanks(text);
  if (trimmed.empty()) return CellReading::kText;
  // Any '+' in front after trimming, as in "+49 89 123", is marked, whatever follows it.
  if (trimmed[0] == '+') return CellReading::kPlusSign;
  static constexpr std::array<std::string_view, 4> kTruthValues = {"WAHR", "FALSCH", "TRUE",
                                                                   "FALSE"};
  // Case does not matter: "wahr" and "False" both match.
  const std::string upper = AsciiUpper(trimmed);
  if (std::find(kTruthValues.begin(), kTruthValues.end(), upper) != kTruthValues.end()) {
    return CellReading::kTruthValue;
  }
  // Times are tried before dates; a text with ':' never splits into date groups anyway.
  if (IsTime(trimmed)) return CellReading::kTime;
  if (IsDate(trimmed)) return CellReading::kDate;
  if (trimmed.size() > 2 && trimmed.front() == '(' && trimmed.back() == ')') {
    // Example: "(123)" reads as negative, while "(+123)" and "(1a)" do not.
    const auto inner = ShapeOfNumber(trimmed.substr(1, trimmed.size() - 2));
    if (inner && !inner->plus) return CellReading::kNegative;
  }
  if (const auto shape = ShapeOfNumber(trimmed)) return HowNumberReads(*shape, trimmed);
  // A percentage is a number of its own format (50% shows as 50.00%).
  if (trimmed.size() > 1 && trimmed.back() == '%' &&
      ShapeOfNumber(TrimBlanks(trimmed.substr(0, trimmed.size() - 1)))) {
    // "50 %" counts too, since the blank before the sign is trimmed.
    return CellReading::kNumber;
  }
  return CellReading::kText;
}

std::vector<std::string> SpreadsheetWarnings(const AddressTable& table, CellChanges which) {
  std::vector<std::string> warnings;
  for (int record = 1; record <= table.RecordCount(); ++record) {
    const AddressTable::Texts address = table.Address(record);
    for (int k = 0; k < AddressTable::kFieldsPerAddress; ++k) {
      // Texts are checked as stored, in code page 437; only the message converts them to UTF-8.
      const std::string& text = address[k];
      const CellReading reading = HowSpreadsheetReads(text);
      if (reading == CellReading::kText) continue;
      // kFormulasOnly keeps formulas and drops every other reading.
      if (which == CellChanges::kFormulasOnly && reading != CellReading::kFormula) continue;
      warnings.push_back("Adresse " + std::to_string(record) + " (\"" +
                         Cp437ToUtf8(address[AddressTable::kSurname]) + "\"), " +
                         std::string(kFieldNames[k]) + " \"" + Cp437ToUtf8(text) +
                         "\": eine Tabellenkalkulation " + std::string(WordsFor(reading)) +
                         " (--to xlsx schreibt es als Text)");
    }
  }
  return warnings;
}

}  // namespace krt::convert
