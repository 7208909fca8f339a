// CSV files for spreadsheets: what is written, and files as spreadsheet programs save them.
#include "krt_convert/csv.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "krt_convert/unicode_text.h"
#include "tools/convert_test_support.h"

namespace krt::convert {
namespace {

// Runs the whole import path: parse, fit into code page 437 records, then read them back as UTF-8.
// The expected texts therefore show what the address file will hold, including '?' for missing
// characters and rows that fitting leaves out. The streamed message is evaluated only when the
// expectation fails, so parsed.error is dereferenced only when it holds an error.
std::vector<Texts> Import(std::string_view csv) {
  const ParsedInput parsed = ParseCsv(csv);
  EXPECT_FALSE(parsed.error) << "line " << parsed.error->line << ": " << parsed.error->message;
  AddressTable table;
  // The ImportOutcome with its counts and notes is dropped here; tests that check it call
  // FitAddresses themselves.
  FitAddresses(parsed.addresses, table);
  return AddressesOf(table);
}

// Plain style separates with commas and quotes any field holding a comma, a quote or a leading
// blank, doubling inner quotes. Excel style starts with a UTF-8 byte-order mark and separates with
// semicolons, so the comma in the first surname needs no quotes but "Otto;Karl" does. Both styles
// end lines with CR LF and write an empty last field as nothing after the separator.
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
  // Flagged are "=1+2", "-Anna", "@home", "+ 49 711" (a blank follows the plus) and the HYPERLINK
  // text. Not flagged are "+491711234567" and "-5" (a digit follows the sign), "-" alone, "a=b"
  // (the sign is not first) and the empty third row.
  const AddressTable table = TableOf({{"=1+2", "-Anna", "@home", "+ 49 711", "+491711234567"},
                                      {"Meier", "-", "-5", "a=b", "=HYPERLINK(\"x\")"},
                                      {"", "", "1/2", "", "08912345678"}});
  // Warnings come in address order, then field order, and name each address by its number and its
  // surname as given.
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
  // ParseCsv still keeps the row of empty quoted fields as its fourth address; only FitAddresses
  // drops it.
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

// The byte-order mark marks UTF-8 and the header's semicolons set the separator, so the comma in
// the phone number stays in its field. The two trailing columns, unnamed and empty, cause no
// error.
TEST(CsvImportTest, ExcelStyleWithByteOrderMarkAndSemicolons) {
  EXPECT_EQ(Import("\xEF\xBB\xBFName;Vorname;Strasse;PLZ/Ort;Telefon;;\r\n"
                   "Groß;Jörg;\"Weg 1; Haus 2\";01067 Dresden;0351,123;;\r\n"),
            (std::vector<Texts>{{"Groß", "Jörg", "Weg 1; Haus 2", "01067 Dresden", "0351,123"}}));
}

// Without a byte-order mark, bytes that are not valid UTF-8 are read as windows-1252. 0xFC, 0xF6
// and 0xDF give ü, ö and ß; 0x80 is the euro sign, which code page 437 lacks, hence '?'. Header
// names match in any case. The string is split after the \xDF escape because a hex escape takes
// every hex digit that follows it, and 'e' is one.
TEST(CsvImportTest, Windows1252WithoutByteOrderMarkAndLowerCaseHeader) {
  EXPECT_EQ(Import("name;vorname;strasse;plz/ort;telefon\n"
                   "M\xFCller;J\xF6rg;Stra\xDF"
                   "e 1;\x80 5;\n"),
            (std::vector<Texts>{{"Müller", "Jörg", "Straße 1", "? 5", ""}}));
}

// Utf16 prepends the byte-order mark for either byte order. The emoji, beyond 16 bits, is a
// surrogate pair in the input and becomes a single '?' in the table.
TEST(CsvImportTest, Utf16WithByteOrderMarkInEitherByteOrder) {
  for (const bool littleEndian : {true, false}) {
    EXPECT_EQ(
        Import(Utf16("Name,Vorname,Strasse,PLZ/Ort,Telefon\r\nGroß,Jörg 😀,,,\r\n", littleEndian)),
        (std::vector<Texts>{{"Groß", "Jörg ?", "", "", ""}}));
  }
}

// name labels a failing case; a braced expected list shorter than five leaves the remaining
// std::array texts empty.
struct HeaderCase {
  std::string name;
  std::string csv;  // a header and one row
  Texts expected;
};

// Columns are found by their names, in this tool's CSV and in the exports of mail programs.
TEST(CsvImportTest, ColumnsByTheirNames) {
  // The expected addresses show how columns are chosen. Names still match with other spacing, case
  // or ß for ss, and unknown columns are ignored without skipping the row. Postcode and town join
  // as postcode, blank, town; a second street line joins with a comma. A home address wins over a
  // business one, with street and place from the same address. A plain or home phone comes before
  // a mobile, a mobile before a business phone, any phone before a fax, and a Google number marked
  // * wins.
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
  // ASSERT_FALSE returns from the whole test, so a case that fails to parse stops the cases after
  // it; a case must also skip no row.
  for (const auto& c : cases) {
    const ParsedInput parsed = ParseCsv(c.csv);
    ASSERT_FALSE(parsed.error) << c.name << ": " << parsed.error->message;
    EXPECT_TRUE(parsed.skipped.empty()) << c.name;
    EXPECT_EQ(Import(c.csv), (std::vector<Texts>{c.expected})) << c.name;
  }
}

// The German exports of Thunderbird and Outlook 365, Google's current export and the lists
// people keep by hand: headers with punctuation, house numbers apart, mobile numbers by their
// German names.
TEST(CsvImportTest, GermanExportsAndHandMadeLists) {
  // A plain "Ort" column holding "Büro" sits beside the home address, and the expected place shows
  // it does not replace "Ort privat". "Telefon (privat)" must match despite its parentheses.
  const std::string outlookHeader =
      "Vorname;Nachname;Straße privat;Ort privat;Postleitzahl privat;Land/Region privat;"
      "Telefon geschäftlich;Telefon (privat);Mobiltelefon;Ort;E-Mail-Adresse\r\n";
  const std::string outlookRow =
      "Jürgen;Müller;Äußere Straße 5;München;80331;Deutschland;0731 1;089 2;0171 3;Büro;"
      "jm@example.org\r\n";
  const Texts outlookAddress = {"Müller", "Jürgen", "Äußere Straße 5", "80331 München", "089 2"};
  std::string outlookTabs = outlookHeader + outlookRow;
  // Every semicolon becomes a tab; no field contains one, so the columns stay the same.
  std::replace(outlookTabs.begin(), outlookTabs.end(), ';', '\t');
  // The same Outlook rows come as UTF-8, as windows-1252 and as little-endian UTF-16 with tabs,
  // and each must give the same address. Utf8ToWindows1252 needs Latin-1 letters only, which these
  // rows have. Other cases show a post office box taken as the street and a house number joined to
  // the street with a blank. A formatted Google address is split into street and place with its
  // country line dropped.
  const std::vector<HeaderCase> cases = {
      {"Thunderbird, German: home address and phone",
       "Vorname,Nachname,Anzeigename,Spitzname,Primäre E-Mail-Adresse,Tel. dienstlich,"
       "Tel. privat,Fax-Nummer,Pager-Nummer,Mobil-Tel.-Nr.,Privat: Adresse,Privat: Adresse 2,"
       "Privat: Ort,Privat: Bundesland,Privat: PLZ,Privat: Land,Dienstlich: Adresse,"
       "Dienstlich: Ort,Dienstlich: PLZ,Organisation\n"
       "Jane,Doe,Jane Doe,,jane@example.org,0711 4,0711 5,0711 6,,0171 7,Heimweg 1,Hinterhaus,"
       "Ulm,,89073,,Werkstr. 2,Neu-Ulm,89231,ACME\n",
       {"Doe", "Jane", "Heimweg 1, Hinterhaus", "89073 Ulm", "0711 5"}},
      {"Thunderbird, German: business address, mobile before business phone",
       "Vorname,Nachname,Tel. dienstlich,Mobil-Tel.-Nr.,Dienstlich: Adresse,Dienstlich: Adresse 2,"
       "Dienstlich: Ort,Dienstlich: PLZ\n"
       "Eva,Schulz,0711 4,0171 7,Werkstr. 2,Halle 3,Ulm,89073\n",
       {"Schulz", "Eva", "Werkstr. 2, Halle 3", "89073 Ulm", "0171 7"}},
      {"Thunderbird, German: the organisation without a name",
       "Vorname,Nachname,Anzeigename,Organisation,Tel. dienstlich\n,,,Stadtwerke Ulm,0731 1\n",
       {"Stadtwerke Ulm", "", "", "", "0731 1"}},
      {"Outlook 365, German, semicolons, UTF-8", outlookHeader + outlookRow, outlookAddress},
      {"Outlook 365, German, semicolons, windows-1252",
       Utf8ToWindows1252(outlookHeader + outlookRow), outlookAddress},
      {"Outlook 365, German, UTF-16 with tabs", Utf16(outlookTabs, true), outlookAddress},
      {"Outlook 365, German: a second home number and a post office box",
       "Nachname;Postfach privat;Ort privat;Postleitzahl privat;Telefon (privat 2)\n"
       "Meier;Postfach 12 34;Ulm;89001;0731 9\n",
       {"Meier", "", "Postfach 12 34", "89001 Ulm", "0731 9"}},
      {"Google's current export",
       "First Name,Middle Name,Last Name,Organization Name,Phone 1 - Label,Phone 1 - Value,"
       "Phone 2 - Label,Phone 2 - Value,Address 1 - Label,Address 1 - Street,Address 1 - City,"
       "Address 1 - Postal Code,Address 1 - Country\n"
       "Jürgen,Karl,Müller,,Work,0711 1,* Mobile,0171 2,Home,Äußere Straße 5,München,80331,"
       "Deutschland\n",
       {"Müller", "Jürgen Karl", "Äußere Straße 5", "80331 München", "0171 2"}},
      {"Google's current export: an address typed as a whole",
       "First Name,Last Name,Address 1 - Formatted,Address 1 - Street,Address 1 - City\n"
       "Eva,Schulz,\"Hauptstraße 1\n70173 Stuttgart\nDeutschland\",,\n",
       {"Schulz", "Eva", "Hauptstraße 1", "70173 Stuttgart"}},
      {"a hand-made list: house number, postcode and town apart, a mobile number",
       "Name;Vorname;Straße;Hausnr.;PLZ;Ort;Handy\n"
       "Müller;Hans;Hauptstraße;12a;70173;Stuttgart;0171 1234567\n",
       {"Müller", "Hans", "Hauptstraße 12a", "70173 Stuttgart", "0171 1234567"}},
      {"a hand-made list: the phone before the mobile, Hausnummer and Mobil",
       "Nachname,Vorname,Strasse,Hausnummer,Postleitzahl,Wohnort,Tel.,Mobil\n"
       "Meier,Anna,Weg,3,89073,Ulm,0731 1,0171 2\n",
       {"Meier", "Anna", "Weg 3", "89073 Ulm", "0731 1"}},
      {"a hand-made list: only a mobile number",
       "Name;Mobil\nMeier;0171 2\n",
       {"Meier", "", "", "", "0171 2"}},
  };
  for (const auto& c : cases) {
    const ParsedInput parsed = ParseCsv(c.csv);
    ASSERT_FALSE(parsed.error) << c.name << ": " << parsed.error->message;
    EXPECT_TRUE(parsed.skipped.empty()) << c.name;
    EXPECT_EQ(Import(c.csv), (std::vector<Texts>{c.expected})) << c.name;
  }
}

// Excel's "sep=" line names the separator; the header follows on line 2.
TEST(CsvImportTest, TheSeparatorLineNamesTheSeparator) {
  const std::vector<HeaderCase> cases = {
      {"semicolon",
       "sep=;\r\nName;Vorname;Telefon\r\nMeier;Anna;0711 1\r\n",
       {"Meier", "Anna", "", "", "0711 1"}},
      {"a comma inside the fields of a semicolon file",
       "sep=;\nName;Strasse\nMeier, Anna;Weg 1, Hinterhaus\n",
       {"Meier, Anna", "", "Weg 1, Hinterhaus"}},
      {"tab, repeated by a spreadsheet that saved the file again",
       "SEP=\t\t\nName\tTelefon\t\nMeier\t0711 1\t\n",
       {"Meier", "", "", "", "0711 1"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Import(c.csv), (std::vector<Texts>{c.expected})) << c.name;
  }
  const ParsedInput unknown = ParseCsv("sep=;\nE-Mail;Notiz\n");
  ASSERT_TRUE(unknown.error);
  EXPECT_EQ(unknown.error->line, 2);
}

// The notices ParseCsv should give for a file, each a line and a message.
struct UnusedCase {
  std::string name;
  std::string csv;
  std::vector<InputError> notices;
};

// Columns that hold data no field takes are named once, whatever the number of rows.
TEST(CsvImportTest, NamesEveryColumnWithDataThatIsNotTaken) {
  // Each notice sits at the header's line and lists, in column order, the columns that carry data
  // in some row. "Geburtstag" is empty throughout and is not named. A column without a header is
  // called by its 1-based position, and a column of blanks counts as empty.
  const std::vector<UnusedCase> cases = {
      {"two columns with data, one empty",
       "Name,E-Mail,Geburtstag,Notiz\nMeier,a@example.org,,\nSchulz,,,nur eine Notiz\n"
       "Kurz,b@example.org,,\n",
       {{1, "Spalten mit Daten nicht übernommen (kein Feld in K.R.T.): \"E-Mail\", \"Notiz\""}}},
      {"a column without a header, on line 2 after the separator line",
       "sep=;\nName;;Land\nMeier;x;Deutschland\n",
       {{2,
         "Spalten mit Daten nicht übernommen (kein Feld in K.R.T.): \"Spalte 2\", "
         "\"Land\""}}},
      {"blanks are no data", "Name,Notiz\nMeier,  \n", {}},
      {"every column taken", "Name,Vorname,Strasse,PLZ/Ort,Telefon\nA,B,C,D,E\n", {}},
  };
  for (const auto& c : cases) {
    const ParsedInput parsed = ParseCsv(c.csv);
    ASSERT_FALSE(parsed.error) << c.name;
    // Sizes are compared first so that indexing parsed.notices below stays in range.
    ASSERT_EQ(parsed.notices.size(), c.notices.size()) << c.name;
    for (std::size_t k = 0; k < c.notices.size(); ++k) {
      EXPECT_EQ(parsed.notices[k].line, c.notices[k].line) << c.name;
      EXPECT_EQ(parsed.notices[k].message, c.notices[k].message) << c.name;
    }
  }
}

// The first two rows hold only an e-mail or a note, so FitAddresses leaves them out. A first name
// alone is enough to keep the third row.
TEST(CsvImportTest, RowsWithoutNamePlaceAndPhoneAreLeftOut) {
  const ParsedInput parsed = ParseCsv(
      "First Name,Last Name,Primary Email,Notes\n,,a@example.com,\n,,,nur eine Notiz\n"
      "John,,john@example.com,\n");
  AddressTable table;
  const ImportOutcome outcome = FitAddresses(parsed.addresses, table);
  EXPECT_EQ(outcome.leftOut, 2);
  EXPECT_EQ(AddressesOf(table), (std::vector<Texts>{{"", "John"}}));
}

// A file with exactly one unreadable row: the addresses still expected, that row's line and words
// its message must contain.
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
  // A skipped row must not turn into an error, and the rows around it must still import.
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

// A file ParseCsv must refuse; name labels the generated test, and words must appear in the error
// message.
struct BadCsv {
  std::string name;
  std::string input;
  std::string words;
};
// gtest finds this by argument-dependent lookup and uses it to show the case name and the escaped
// input in failure messages.
void PrintTo(const BadCsv& c, std::ostream* out) {
  *out << c.name << ": " << ::testing::PrintToString(c.input);
}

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

// Without a header line, the first data row is read as the header and has no known name. An
// unclosed quote in the header swallows the rest, leaving no known column. The last argument names
// each generated test after its case, so case names must keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvBadInput,
    ::testing::Values(BadCsv{"UnknownColumns", "E-Mail,Notiz\na@example.de,x\n", "keine bekannte"},
                      BadCsv{"NoHeader", "Müller,Hans,Weg 1,12345 Ort,0711\n", "keine bekannte"},
                      BadCsv{"QuoteInTheHeader", "\"Name,Telefon\n", "keine bekannte"},
                      BadCsv{"Empty", "", "leer"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace krt::convert
