// CSV files for spreadsheets: what is written, and files as spreadsheet programs save them.
#include "krt_convert/csv.h"

#include <gtest/gtest.h>

#include "krt_convert/unicode_text.h"
#include "tools/convert_test_support.h"

namespace krt::convert {
namespace {

std::vector<Texts> Import(std::string_view csv) {
  const ParsedInput parsed = ParseCsv(csv);
  EXPECT_FALSE(parsed.error) << "line " << parsed.error->line << ": " << parsed.error->message;
  AddressTable table;
  FitAddresses(parsed.addresses, table);
  return AddressesOf(table);
}

TEST(CsvExportTest, PlainAndExcelStyle) {
  const AddressTable table = TableOf({{"Müller, geb. Schulz", "Anna", "Weg \"3\"", "12345 Ort", ""},
                                      {" Meier", "Otto;Karl", "", "", "0711 1"}});
  EXPECT_EQ(ExportCsv(table, CsvStyle::kPlain),
            "Name,Vorname,Strasse,PLZ/Ort,Telefon\r\n"
            "\"Müller, geb. Schulz\",Anna,\"Weg \"\"3\"\"\",12345 Ort,\r\n"
            "\" Meier\",Otto;Karl,,,0711 1\r\n");
  EXPECT_EQ(ExportCsv(table, CsvStyle::kExcel),
            "\xEF\xBB\xBFName;Vorname;Strasse;PLZ/Ort;Telefon\r\n"
            "Müller, geb. Schulz;Anna;\"Weg \"\"3\"\"\";12345 Ort;\r\n"
            "\" Meier\";\"Otto;Karl\";;;0711 1\r\n");
}

TEST(CsvImportTest, QuotedFieldsHoldSeparatorsQuotesAndLineBreaks) {
  const std::string_view csv =
      "Name,Vorname,Strasse,PLZ/Ort,Telefon\r\n"
      "\"Müller, geb. Schulz\",Anna,\"Gartenweg 3\r\nHinterhaus\",12345 Irgendwo,"
      "\"0123 \"\"privat\"\"\"\r\n"
      "Meier,Otto,,,\r\n"
      "\r\n"
      "Kurz,Zeile\r\n"
      "\"\",\"\",\"\",\"\",\"\"";
  const ParsedInput parsed = ParseCsv(csv);
  ASSERT_FALSE(parsed.error);
  ASSERT_EQ(parsed.addresses.size(), 4u);
  EXPECT_EQ(parsed.addresses[1].line, 4);  // the quoted line break counts
  EXPECT_EQ(parsed.addresses[2].line, 6);
  // The row of empty fields is no address.
  EXPECT_EQ(Import(csv),
            (std::vector<Texts>{{"Müller, geb. Schulz", "Anna", "Gartenweg 3 Hinterhaus",
                                 "12345 Irgendwo", "0123 \"privat\""},
                                {"Meier", "Otto", "", "", ""},
                                {"Kurz", "Zeile", "", "", ""}}));
}

TEST(CsvImportTest, ExcelStyleWithByteOrderMarkAndSemicolons) {
  EXPECT_EQ(Import("\xEF\xBB\xBFName;Vorname;Strasse;PLZ/Ort;Telefon;;\r\n"
                   "Groß;Jörg;\"Weg 1; Haus 2\";01067 Dresden;0351,123;;\r\n"),
            (std::vector<Texts>{{"Groß", "Jörg", "Weg 1; Haus 2", "01067 Dresden", "0351,123"}}));
}

TEST(CsvImportTest, Windows1252WithoutByteOrderMarkAndLowerCaseHeader) {
  EXPECT_EQ(Import("name;vorname;strasse;plz/ort;telefon\n"
                   "M\xFCller;J\xF6rg;Stra\xDF"
                   "e 1;\x80 5;\n"),
            (std::vector<Texts>{{"Müller", "Jörg", "Straße 1", "? 5", ""}}));
}

TEST(CsvImportTest, Utf16WithByteOrderMarkInEitherByteOrder) {
  for (const bool littleEndian : {true, false}) {
    EXPECT_EQ(
        Import(Utf16("Name,Vorname,Strasse,PLZ/Ort,Telefon\r\nGroß,Jörg 😀,,,\r\n", littleEndian)),
        (std::vector<Texts>{{"Groß", "Jörg ?", "", "", ""}}));
  }
}

struct BadCsv {
  std::string name;
  std::string input;
  int line;
  std::string words;
};

class CsvBadInput : public ::testing::TestWithParam<BadCsv> {};

TEST_P(CsvBadInput, IsRefusedWithItsLine) {
  const ParsedInput parsed = ParseCsv(GetParam().input);
  ASSERT_TRUE(parsed.error);
  EXPECT_EQ(parsed.error->line, GetParam().line);
  EXPECT_NE(parsed.error->message.find(GetParam().words), std::string::npos)
      << parsed.error->message;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvBadInput,
    ::testing::Values(
        BadCsv{"UnterminatedQuotedField",
               "Name,Vorname,Strasse,PLZ/Ort,Telefon\r\nA,B,C,D,E\r\nA,\"offen\r\nB,C\r\n", 3,
               "Anführungszeichen endet nicht"},
        BadCsv{"TextAfterClosingQuote", "Name,Vorname,Strasse,PLZ/Ort,Telefon\n\"A\"B,C\n", 2,
               "schließenden"},
        BadCsv{"TooManyFields", "Name,Vorname,Strasse,PLZ/Ort,Telefon\n1,2,3,4,5,6\n", 2,
               "6 Felder"},
        BadCsv{"WrongHeader", "Name,Vorname,Ort\nA,B,C\n", 1, "Kopfzeile"},
        BadCsv{"NoHeader", "Müller,Hans,Weg 1,12345 Ort,0711\n", 1, "Kopfzeile"},
        BadCsv{"Empty", "", 1, "leer"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace krt::convert
