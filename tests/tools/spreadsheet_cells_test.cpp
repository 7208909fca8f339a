// What a spreadsheet makes of a CSV field on opening, and the warnings of the --excel export.
#include "krt_convert/spreadsheet_cells.h"

#include <gtest/gtest.h>

#include "tools/convert_test_support.h"

namespace krt::convert {
namespace {

// Each text is converted to code page 437 first, because the classifier works on the bytes an
// address file holds. The cases include several limits. "12345678901" has 11 digits and stays
// text, while "491711234567" has 12 and becomes kLongNumber. A leading minus before letters is a
// formula, but before "0171" it is kLeadingZero. "50 %" is a number, and "100% Bio" is text.
TEST(HowSpreadsheetReadsTest, NamesEveryTextThatWouldChange) {
  const std::vector<std::pair<std::string, CellReading>> cases = {
      // As written: texts, numbers a spreadsheet shows the same, phone numbers with blanks.
      {"Müller", CellReading::kText},
      {"089 1234567", CellReading::kText},
      {"0211-445566", CellReading::kText},  // no month 445566
      {"80331 München", CellReading::kText},
      {"12345", CellReading::kText},
      {"-5", CellReading::kText},
      {"1,5", CellReading::kText},
      {"12345678901", CellReading::kText},
      {"Weg 1/2", CellReading::kText},
      {"", CellReading::kText},
      {"   ", CellReading::kText},
      // Formulas.
      {"=1+2", CellReading::kFormula},
      {"-Anna", CellReading::kFormula},
      {"@home", CellReading::kFormula},
      {"+ 49 711", CellReading::kFormula},
      // Numbers that lose their look.
      {"0891234567", CellReading::kLeadingZero},
      {"01067", CellReading::kLeadingZero},
      {" 0711", CellReading::kLeadingZero},
      {"-0171", CellReading::kLeadingZero},
      {"+491711234567", CellReading::kPlusSign},
      {"+49 171 1234567", CellReading::kPlusSign},
      {"491711234567", CellReading::kLongNumber},
      {"1.000", CellReading::kNumber},
      {"1e5", CellReading::kNumber},
      {"1,000,000", CellReading::kNumber},
      {"(123)", CellReading::kNegative},
      {"50%", CellReading::kNumber},
      {"50 %", CellReading::kNumber},
      {"100% Bio", CellReading::kText},
      // Dates, times, truth values.
      {"1/2", CellReading::kDate},
      {"01.05", CellReading::kDate},
      {"1.5.", CellReading::kDate},
      {"1.5.24", CellReading::kDate},
      {"12/31/2024", CellReading::kDate},
      {"2024-05-01", CellReading::kDate},
      {"3-4", CellReading::kDate},
      {"12:30", CellReading::kTime},
      {"8:05:59", CellReading::kTime},
      {"wahr", CellReading::kTruthValue},
      {"FALSE", CellReading::kTruthValue},
  };
  for (const auto& [text, reading] : cases) {
    // The text is quoted in the failure message so that leading or trailing blanks show.
    EXPECT_EQ(HowSpreadsheetReads(Utf8ToCp437(text)), reading) << '"' << text << '"';
  }
}

// Warnings run address by address and, within one, in field order: name, then PLZ/Ort, then
// Telefon. Each names the address by its surname. "01067 Dresden" and "Weg 1" draw none, because a
// spreadsheet keeps them as text. The second address gives three warnings for its formula, its
// date and its plus sign.
TEST(SpreadsheetWarningsTest, NameAddressFieldAndWhatHappens) {
  const AddressTable table = TableOf({{"Müller", "Jürgen", "Weg 1", "01067 Dresden", "0891234567"},
                                      {"=1+2", "", "", "01.05", "+491711234567"}});
  // Every warning ends with this hint, so the expected strings append it.
  const std::string tail = " (--to xlsx schreibt es als Text)";
  EXPECT_EQ(SpreadsheetWarnings(table, CellChanges::kAll),
            (std::vector<std::string>{
                "Adresse 1 (\"Müller\"), Telefon \"0891234567\": eine Tabellenkalkulation liest "
                "das als Zahl und lässt die führende Null weg" +
                    tail,
                "Adresse 2 (\"=1+2\"), Name \"=1+2\": eine Tabellenkalkulation liest das als "
                "Formel" +
                    tail,
                "Adresse 2 (\"=1+2\"), PLZ/Ort \"01.05\": eine Tabellenkalkulation liest das als "
                "Datum" +
                    tail,
                "Adresse 2 (\"=1+2\"), Telefon \"+491711234567\": eine Tabellenkalkulation nimmt "
                "das + am Anfang als Vorzeichen oder Formel und zeigt es nicht" +
                    tail}));
  // With kFormulasOnly only the "=1+2" name remains out of the four.
  EXPECT_EQ(SpreadsheetWarnings(table, CellChanges::kFormulasOnly).size(), 1u);
}

}  // namespace
}  // namespace krt::convert
