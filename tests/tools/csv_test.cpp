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

// A spreadsheet that opens a CSV takes "=..." and "+", "-" or "@" before anything but a digit
// for a formula; numbers with a sign stay numbers (and lose the sign, which --to xlsx avoids).
TEST(CsvExportTest, WarnsOfTextsThatASpreadsheetTakesForFormulas) {
  const AddressTable table = TableOf({{"=1+2", "-Anna", "@home", "+ 49 711", "+491711234567"},
                                      {"Meier", "-", "-5", "a=b", "=HYPERLINK(\"x\")"},
                                      {"", "", "1/2", "", "08912345678"}});
  EXPECT_EQ(FormulaWarnings(table),
            (std::vector<std::string>{
                "Adresse 1 (\"=1+2\"), Name \"=1+2\": eine Tabellenkalkulation liest das als "
                "Formel (--to xlsx schreibt es als Text)",
                "Adresse 1 (\"=1+2\"), Vorname \"-Anna\": eine Tabellenkalkulation liest das als "
                "Formel (--to xlsx schreibt es als Text)",
                "Adresse 1 (\"=1+2\"), Strasse \"@home\": eine Tabellenkalkulation liest das als "
                "Formel (--to xlsx schreibt es als Text)",
                "Adresse 1 (\"=1+2\"), PLZ/Ort \"+ 49 711\": eine Tabellenkalkulation liest das "
                "als Formel (--to xlsx schreibt es als Text)",
                "Adresse 2 (\"Meier\"), Telefon \"=HYPERLINK(\"x\")\": eine Tabellenkalkulation "
                "liest das als Formel (--to xlsx schreibt es als Text)"}));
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

struct HeaderCase {
  std::string name;
  std::string csv;  // a header and one row
  Texts expected;
};

// Columns are found by their names, in this tool's CSV and in the exports of mail programs.
TEST(CsvImportTest, ColumnsByTheirNames) {
  const std::vector<HeaderCase> cases = {
      {"own columns in another order, Straße, case, blanks and an unknown column",
       "telefon; PLZ / Ort ;Straße;E-Mail;NAME;Vorname\n"
       "0711 1;70173 Stuttgart;Hauptstr. 1;a@example.de;Müller;Hans\n",
       {"Müller", "Hans", "Hauptstr. 1", "70173 Stuttgart", "0711 1"}},
      {"postcode and town in columns of their own",
       "Name;Ort;PLZ\nA;Stuttgart;70173\n",
       {"A", "", "", "70173 Stuttgart"}},
      {"tab as the separator", "Name\tTelefon\nMeier\t0711 2\n", {"Meier", "", "", "", "0711 2"}},
      {"Outlook, German: home address, home phone before mobile and business",
       "\"Anrede\",\"Vorname\",\"Weitere Vornamen\",\"Nachname\",\"Firma\",\"Straße geschäftlich\","
       "\"Ort geschäftlich\",\"Postleitzahl geschäftlich\",\"Straße privat\",\"Ort privat\","
       "\"Postleitzahl privat\",\"Telefon geschäftlich\",\"Telefon privat\",\"Mobiltelefon\","
       "\"E-Mail-Adresse\"\n"
       "\"Herr\",\"Jürgen\",\"Karl\",\"Müller\",\"\",\"Firmenweg 1\",\"Ulm\",\"89073\","
       "\"Äußere Straße 5\",\"München\",\"80331\",\"0731 1\",\"089 2\",\"0171 "
       "3\",\"jm@example.org\"\n",
       {"Müller", "Jürgen Karl", "Äußere Straße 5", "80331 München", "089 2"}},
      {"Outlook, German: business address only, mobile before business phone",
       "Vorname,Nachname,Straße geschäftlich,Ort geschäftlich,Postleitzahl geschäftlich,"
       "Straße privat,Ort privat,Postleitzahl privat,Telefon geschäftlich,Telefon privat,"
       "Mobiltelefon\n"
       "Eva,Schulz,Firmenweg 1,Ulm,89073,,,,0731 1,,0171 3\n",
       {"Schulz", "Eva", "Firmenweg 1", "89073 Ulm", "0171 3"}},
      {"Outlook, English: the company as the name, street 2, the phone before the fax",
       "First Name,Middle Name,Last Name,Company,Business Street,Business Street 2,Business City,"
       "Business Postal Code,Home Street,Home City,Home Postal Code,Business Fax,Business Phone,"
       "Home Phone,Mobile Phone\n"
       ",,,ACME GmbH,Industriestr. 5,Halle 3,Stuttgart,70565,,,,0711 9,0711 8,,\n",
       {"ACME GmbH", "", "Industriestr. 5, Halle 3", "70565 Stuttgart", "0711 8"}},
      {"Outlook, English: a fax when there is nothing else",
       "Last Name,Business Fax,Home Phone\nMeier,0711 9,\n",
       {"Meier", "", "", "", "0711 9"}},
      {"Google: family name, extended address, a mobile before a fax",
       "Name,Given Name,Additional Name,Family Name,Phone 1 - Type,Phone 1 - Value,"
       "Phone 2 - Type,Phone 2 - Value,Address 1 - Street,Address 1 - City,"
       "Address 1 - Postal Code,Address 1 - Extended Address\n"
       "Jürgen Müller,Jürgen,,Müller,Work Fax,0711 1,Mobile,0171 2,Äußere Straße 5,München,"
       "80331,Rückgebäude\n",
       {"Müller", "Jürgen", "Äußere Straße 5, Rückgebäude", "80331 München", "0171 2"}},
      {"Google: the primary number, marked with *",
       "Name,Given Name,Family Name,Phone 1 - Type,Phone 1 - Value,Phone 2 - Type,Phone 2 - Value\n"
       "Eva Schulz,Eva,Schulz,Mobile,0171 1,* Home,089 2\n",
       {"Schulz", "Eva", "", "", "089 2"}},
      {"Google: the full name without a family name",
       "Name,Given Name,Family Name,Phone 1 - Value\nStadtwerke München,,,089 2361\n",
       {"Stadtwerke München", "", "", "", "089 2361"}},
      {"Thunderbird: work address, mobile before work phone",
       "First Name,Last Name,Display Name,Work Phone,Home Phone,Fax Number,Mobile Number,"
       "Home Address,Home Address 2,Home City,Home ZipCode,Work Address,Work City,Work ZipCode,"
       "Organization\n"
       "Jane,Doe,Jane Doe,0711 4,,0711 6,0171 5,,,,,Werkstr. 2,Ulm,89073,ACME\n",
       {"Doe", "Jane", "Werkstr. 2", "89073 Ulm", "0171 5"}},
      {"Thunderbird: the display name without a last name",
       "First Name,Last Name,Display Name,Organization\n,,Hausmeister,ACME\n",
       {"Hausmeister"}},
      {"Thunderbird with semicolons",
       "Display Name;First Name;Last Name;Primary Email\nJohn Doe;John;Doe;john@doe.invalid\n",
       {"Doe", "John"}},
      {"street and place from the same address",
       "Last Name,Home Street,Home City,Business Street,Business City,Business Postal Code\n"
       "Meier,Heimweg 1,Ulm,Werkstr. 2,Neu-Ulm,89231\n",
       {"Meier", "", "Heimweg 1", "Ulm"}},
  };
  for (const auto& c : cases) {
    const ParsedInput parsed = ParseCsv(c.csv);
    ASSERT_FALSE(parsed.error) << c.name << ": " << parsed.error->message;
    EXPECT_TRUE(parsed.skipped.empty()) << c.name;
    EXPECT_EQ(Import(c.csv), (std::vector<Texts>{c.expected})) << c.name;
  }
}

TEST(CsvImportTest, RowsWithoutNamePlaceAndPhoneAreLeftOut) {
  const ParsedInput parsed = ParseCsv(
      "First Name,Last Name,Primary Email,Notes\n,,a@example.com,\n,,,nur eine Notiz\n"
      "John,,john@example.com,\n");
  AddressTable table;
  const ImportOutcome outcome = FitAddresses(parsed.addresses, table);
  EXPECT_EQ(outcome.leftOut, 2);
  EXPECT_EQ(AddressesOf(table), (std::vector<Texts>{{"", "John"}}));
}

struct SkippedRow {
  std::string name;
  std::string csv;
  std::vector<Texts> expected;
  int line;
  std::string words;
};

// A row that cannot be read is skipped and named; the rows around it import.
TEST(CsvImportTest, SkipsRowsItCannotRead) {
  const std::string header = "Name,Vorname,Strasse,PLZ/Ort,Telefon\r\n";
  const std::vector<SkippedRow> cases = {
      {"text after the closing quote",
       header + "\"A\"B,C\r\nD,E\r\n",
       {{"D", "E"}},
       2,
       "schließenden Anführungszeichen"},
      {"more fields than the header",
       header + "1,2,3,4,5,6\r\nD,E,,,,\r\n",
       {{"D", "E"}},
       2,
       "6 Felder, die Kopfzeile hat 5"},
      {"a quoted field that never ends",
       header + "A,B,C,D,E\r\nA,\"offen\r\nB,C\r\n",
       {{"A", "B", "C", "D", "E"}},
       3,
       "Rest der Datei"},
  };
  for (const auto& c : cases) {
    const ParsedInput parsed = ParseCsv(c.csv);
    ASSERT_FALSE(parsed.error) << c.name;
    EXPECT_EQ(Import(c.csv), c.expected) << c.name;
    ASSERT_EQ(parsed.skipped.size(), 1u) << c.name;
    EXPECT_EQ(parsed.skipped[0].line, c.line) << c.name;
    EXPECT_NE(parsed.skipped[0].message.find(c.words), std::string::npos)
        << c.name << ": " << parsed.skipped[0].message;
  }
}

struct BadCsv {
  std::string name;
  std::string input;
  std::string words;
};

class CsvBadInput : public ::testing::TestWithParam<BadCsv> {};

TEST_P(CsvBadInput, IsRefusedNamingWhatItExpected) {
  const ParsedInput parsed = ParseCsv(GetParam().input);
  ASSERT_TRUE(parsed.error);
  EXPECT_EQ(parsed.error->line, 1);
  EXPECT_NE(parsed.error->message.find(GetParam().words), std::string::npos)
      << parsed.error->message;
  EXPECT_NE(parsed.error->message.find("Name, Vorname, Strasse, PLZ/Ort, Telefon"),
            std::string::npos);
  EXPECT_TRUE(parsed.addresses.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvBadInput,
    ::testing::Values(BadCsv{"UnknownColumns", "E-Mail,Notiz\na@example.de,x\n", "keine bekannte"},
                      BadCsv{"NoHeader", "Müller,Hans,Weg 1,12345 Ort,0711\n", "keine bekannte"},
                      BadCsv{"QuoteInTheHeader", "\"Name,Telefon\n", "keine bekannte"},
                      BadCsv{"Empty", "", "leer"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace krt::convert
