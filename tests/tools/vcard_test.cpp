// vCard files: the cards written for phones and mail programs, and cards of versions 2.1, 3.0
// and 4.0 as other programs write them.
#include "krt_convert/vcard.h"

#include <gtest/gtest.h>

#include "krt_convert/imported_address.h"
#include "krt_convert/unicode_text.h"
#include "tools/convert_test_support.h"

namespace krt::convert {
namespace {

// The texts an input gives, in code page 437 shown as UTF-8, with the fitting's notes.
struct Imported {
  std::vector<Texts> addresses;
  std::vector<std::string> notes;
};

Imported Import(std::string_view vcard) {
  const ParsedInput parsed = ParseVcard(vcard);
  EXPECT_FALSE(parsed.error) << "line " << parsed.error->line << ": " << parsed.error->message;
  AddressTable table;
  Imported result;
  result.notes = FitAddresses(parsed.addresses, table).notes;
  result.addresses = AddressesOf(table);
  return result;
}

// vCard 2.1 from an older mail client: Latin-1 in quoted-printable, a soft line break, an
// encoded CR LF in the street, TYPE values without "TYPE=".
constexpr std::string_view kCard21 =
    "BEGIN:VCARD\r\n"
    "VERSION:2.1\r\n"
    "N;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:M=FCller;J=FCrgen;;;\r\n"
    "FN;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:J=FCrgen M=FCller\r\n"
    "ADR;HOME;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:;;Schlo=DFallee 12=0D=0AHinter=\r\n"
    "haus;D=FCsseldorf;;40213;Deutschland\r\n"
    "TEL;HOME;VOICE:0211 445566\r\n"
    "END:VCARD\r\n";

// vCard 3.0 with folded lines, one of them folded inside the two bytes of a UTF-8 "ß", and
// escaped commas.
constexpr std::string_view kCard30 =
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "N:Schmidt-Rottluff;Karl-\r\n"
    " Heinz;;;\r\n"
    "FN:Karl-Heinz Schmidt-Rottluff\r\n"
    "ADR;TYPE=WORK:;;Am Gro\xC3\r\n"
    " \x9F"
    "en Wannsee 56\\, Haus B;Berlin;;14109;\r\n"
    "TEL;TYPE=WORK,VOICE:+49 30\r\n"
    "\t1234567\r\n"
    "END:VCARD\r\n";

// vCard 4.0 with two phones and two addresses (the first of each counts), tel: URIs and a
// quoted parameter that holds a colon.
constexpr std::string_view kCard40 =
    "BEGIN:VCARD\r\n"
    "VERSION:4.0\r\n"
    "FN:Åsa Öberg\r\n"
    "N:Öberg;Åsa;;Dr.;\r\n"
    "TEL;VALUE=uri;TYPE=\"voice,cell\";PREF=1:tel:+46-70-123-4567\r\n"
    "TEL;VALUE=uri;TYPE=work:tel:+46-8-555-0100\r\n"
    "ADR;GEO=\"geo:59.33,18.06\";TYPE=home:;;Storgatan 1;Stockholm;;11122;Sverige\r\n"
    "ADR;TYPE=work:;;Kungsgatan 2;Uppsala;;75320;Sverige\r\n"
    "EMAIL:asa@example.se\r\n"
    "END:VCARD\r\n";

TEST(VcardImportTest, Version21WithQuotedPrintableAndLatin1) {
  const Imported imported = Import(kCard21);
  ASSERT_EQ(imported.addresses.size(), 1u);
  EXPECT_EQ(imported.addresses[0], (Texts{"Müller", "Jürgen", "Schloßallee 12 Hinterhaus",
                                          "40213 Düsseldorf", "0211 445566"}));
  ASSERT_EQ(imported.notes.size(), 1u);  // the line break in the street became a blank
  EXPECT_NE(imported.notes[0].find("Adresse 1 (Zeile 1, \"Müller\"): Strasse: Zeilenumbruch"),
            std::string::npos)
      << imported.notes[0];
}

TEST(VcardImportTest, FoldedVersion30) {
  const Imported imported = Import(kCard30);
  ASSERT_EQ(imported.addresses.size(), 1u);
  EXPECT_EQ(imported.addresses[0],
            (Texts{"Schmidt-Rottluff", "Karl-Heinz", "Am Großen Wannsee 56, Haus B", "14109 Berlin",
                   "+49 301234567"}));
  EXPECT_TRUE(imported.notes.empty());
}

TEST(VcardImportTest, Version40TakesTheFirstPhoneAndAddress) {
  const Imported imported = Import(kCard40);
  ASSERT_EQ(imported.addresses.size(), 1u);
  EXPECT_EQ(imported.addresses[0],
            (Texts{"Öberg", "Åsa", "Storgatan 1", "11122 Stockholm", "+46-70-123-4567"}));
}

TEST(VcardImportTest, SeveralCardsOfMixedVersionsWithLfLineEnds) {
  std::string file = std::string(kCard21) + std::string(kCard30) + "\r\n" + std::string(kCard40);
  std::erase(file, '\r');
  const ParsedInput parsed = ParseVcard(file);
  ASSERT_FALSE(parsed.error);
  ASSERT_EQ(parsed.addresses.size(), 3u);
  EXPECT_EQ(parsed.addresses[1].line, 9);  // where the second card begins
  EXPECT_EQ(utf8::Encode(parsed.addresses[2].fields[AddressTable::kSurname]), "Öberg");
}

TEST(VcardImportTest, Utf16WithByteOrderMark) {
  EXPECT_EQ(
      Import(Utf16(kCard40, true)).addresses,
      (std::vector<Texts>{{"Öberg", "Åsa", "Storgatan 1", "11122 Stockholm", "+46-70-123-4567"}}));
}

TEST(VcardImportTest, NamesComeFromNAndOnlyWithoutNFromFn) {
  const Imported imported = Import(
      "BEGIN:VCARD\nVERSION:4.0\nFN:Stadtwerke München\nTEL:089 2361\nEND:VCARD\n"
      "BEGIN:VCARD\nVERSION:3.0\nN:;;;;\nFN:Hausmeister\nEND:VCARD\n"
      "BEGIN:VCARD\nVERSION:3.0\nFN:Der Name\nN:Name;Der;;;\nEND:VCARD\n"
      "BEGIN:VCARD\nVERSION:4.0\nFN:089 2361\nTEL:089 2361\nEND:VCARD\n");
  ASSERT_EQ(imported.addresses.size(), 4u);
  EXPECT_EQ(imported.addresses[0], (Texts{"Stadtwerke München", "", "", "", "089 2361"}));
  EXPECT_EQ(imported.addresses[1], (Texts{"Hausmeister", "", "", "", ""}));
  EXPECT_EQ(imported.addresses[2], (Texts{"Name", "Der", "", "", ""}));
  // An FN that only repeats the phone is no name.
  EXPECT_EQ(imported.addresses[3], (Texts{"", "", "", "", "089 2361"}));
}

TEST(VcardImportTest, TextsAreFittedAndEveryChangedAddressIsNamed) {
  const Imported imported = Import(
      "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Dvořák;Antonín;;;\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Ok;Fine;;;\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:3.0\r\n"
      "ADR:;;Wilhelm-Leuschner-Straße 123\\nHinterhof;Frankfurt;;60329;\r\nEND:VCARD\r\n");
  ASSERT_EQ(imported.addresses.size(), 3u);
  EXPECT_EQ(imported.addresses[0][0], "Dvo?ák");
  EXPECT_EQ(imported.addresses[2][2], "Wilhelm-Leuschner-Straße 123 H");
  ASSERT_EQ(imported.notes.size(), 2u);
  EXPECT_EQ(imported.notes[0].rfind("Adresse 1 (Zeile 1, \"Dvo?ák\"): Name: Zeichen ohne", 0), 0u)
      << imported.notes[0];
  EXPECT_EQ(imported.notes[1].rfind("Adresse 3 (Zeile 9, \"\"): Strasse: Zeilenumbruch", 0), 0u)
      << imported.notes[1];
  EXPECT_NE(imported.notes[1].find("gekürzt"), std::string::npos);
}

struct BadCard {
  std::string name;
  std::string input;
  int line;
  std::string words;  // part of the message
};

class VcardBadInput : public ::testing::TestWithParam<BadCard> {};

TEST_P(VcardBadInput, IsRefusedWithItsLine) {
  const ParsedInput parsed = ParseVcard(GetParam().input);
  ASSERT_TRUE(parsed.error);
  EXPECT_EQ(parsed.error->line, GetParam().line);
  EXPECT_NE(parsed.error->message.find(GetParam().words), std::string::npos)
      << parsed.error->message;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VcardBadInput,
    ::testing::Values(
        BadCard{"Truncated", "BEGIN:VCARD\r\nVERSION:3.0\r\nN:A;B;;;\r\nBEGIN:VCARD\r\nN:C;D", 1,
                "END:VCARD"},
        BadCard{"TruncatedInsideQuotedPrintable",
                "BEGIN:VCARD\r\nVERSION:2.1\r\nN;ENCODING=QUOTED-PRINTABLE:M=FC=\r\n", 1,
                "END:VCARD"},
        BadCard{"Empty", "", 1, "keine vCard"},
        BadCard{"NotAVcard", "Name,Vorname,Strasse,PLZ/Ort,Telefon\r\n", 1, "BEGIN:VCARD"},
        BadCard{"OtherObject", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n", 1, "BEGIN:VCARD"},
        BadCard{"LineWithoutColon", "BEGIN:VCARD\r\nVERSION:3.0\r\nN;A\r\nEND:VCARD\r\n", 3,
                "Doppelpunkt"},
        BadCard{"EndWithoutBegin", "BEGIN:VCARD\r\nEND:VCARD\r\n\r\nEND:VCARD\r\n", 4, "END"},
        BadCard{"UnknownCharset", "BEGIN:VCARD\r\nFN;CHARSET=X-KLINGON:x\r\nEND:VCARD\r\n", 2,
                "X-KLINGON"}),
    [](const auto& info) { return info.param.name; });

TEST(VcardExportTest, WritesOneVersion40CardPerAddressWithoutEmptyProperties) {
  const AddressTable table =
      TableOf({{"Müller", "Hans", "Hauptstraße 1", "70173 Stuttgart", "0711 123456"},
               {"Meier; Sohn", "", "", "Wien", ""},
               {"", "", "", "", "0711 98765"}});
  EXPECT_EQ(ExportVcard(table).bytes,
            "BEGIN:VCARD\r\nVERSION:4.0\r\n"
            "FN:Hans Müller\r\n"
            "N:Müller;Hans;;;\r\n"
            "ADR:;;Hauptstraße 1;Stuttgart;;70173;\r\n"
            "TEL:0711 123456\r\n"
            "END:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:4.0\r\n"
            "FN:Meier\\; Sohn\r\n"
            "N:Meier\\; Sohn;;;;\r\n"
            "ADR:;;;Wien;;;\r\n"
            "END:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:4.0\r\n"
            "FN:0711 98765\r\n"
            "TEL:0711 98765\r\n"
            "END:VCARD\r\n");
}

TEST(VcardExportTest, FoldsLinesAt75OctetsWithoutSplittingACharacter) {
  const std::string boxes = "═══════════════════════════════";  // 3 octets each in UTF-8
  const AddressTable table = TableOf({{boxes, boxes, "", "", ""}});
  const std::string bytes = ExportVcard(table).bytes;
  std::string unfolded;
  std::size_t start = 0;
  int continuations = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    const std::string line = bytes.substr(start, end - start);
    EXPECT_LE(line.size(), 75u) << line;
    EXPECT_TRUE(utf8::DecodeStrict(line)) << "split character in: " << line;
    if (line[0] == ' ') {
      ++continuations;
      unfolded += line.substr(1);
    } else {
      unfolded += (unfolded.empty() ? "" : "\n") + line;
    }
    start = end + 2;
  }
  EXPECT_GE(continuations, 2);
  const std::string box30 = boxes.substr(0, 90);
  EXPECT_NE(unfolded.find("\nN:" + box30 + ";" + box30 + ";;;\n"), std::string::npos) << unfolded;
}

struct PostcodeCase {
  std::string text, postcode, city;
};

TEST(VcardExportTest, OnlyALeadingFourOrFiveDigitPostcodeIsSplitOff) {
  const std::vector<PostcodeCase> cases = {{"70173 Stuttgart", "70173", "Stuttgart"},
                                           {"1010 Wien", "1010", "Wien"},
                                           {"70173", "70173", ""},
                                           {"70173  Bad Cannstatt", "70173", " Bad Cannstatt"},
                                           {"70173 ", "", "70173 "},
                                           {"123 Ort", "", "123 Ort"},
                                           {"123456 Ort", "", "123456 Ort"},
                                           {" 70173 Stuttgart", "", " 70173 Stuttgart"},
                                           {"D-70173 Stuttgart", "", "D-70173 Stuttgart"},
                                           {"70173-Stuttgart", "", "70173-Stuttgart"},
                                           {"", "", ""}};
  for (const auto& c : cases) {
    const PostcodeCity split = SplitPostcodeCity(c.text);
    EXPECT_EQ(split.postcode, c.postcode) << c.text;
    EXPECT_EQ(split.city, c.city) << c.text;
  }
}

}  // namespace
}  // namespace krt::convert
