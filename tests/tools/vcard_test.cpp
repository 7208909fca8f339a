// vCard files: the cards written for phones and mail programs, and cards of versions 2.1, 3.0
// and 4.0 as other programs write them.
#include "krt_convert/vcard.h"

#include <gtest/gtest.h>

#include <regex>

#include "krt_convert/imported_address.h"
#include "krt_convert/unicode_text.h"
#include "tools/convert_test_support.h"

namespace krt::convert {
namespace {

// The texts an input gives, in code page 437 shown as UTF-8, with the fitting's notes and
// what was skipped.
struct Imported {
  std::vector<Texts> addresses;
  std::vector<std::string> notes;
  std::vector<InputError> skipped;
  // The fitting's count of entries it left out because they had nothing to store.
  int leftOut = 0;
};

// A parse error is only an EXPECT, so a failing case goes on to report the addresses it got. The
// streamed error is evaluated only on failure. Skipped entries come from the parser, while notes
// and leftOut come from FitAddresses.
Imported Import(std::string_view vcard) {
  const ParsedInput parsed = ParseVcard(vcard);
  EXPECT_FALSE(parsed.error) << "line " << parsed.error->line << ": " << parsed.error->message;
  AddressTable table;
  Imported result;
  const ImportOutcome outcome = FitAddresses(parsed.addresses, table);
  result.notes = outcome.notes;
  result.leftOut = outcome.leftOut;
  result.skipped = parsed.skipped;
  result.addresses = AddressesOf(table);
  return result;
}

// One card of version 3.0 around the given lines (LF line ends, as many files have).
std::string Card(std::string_view lines) {
  // The helper adds no line end between the given lines and END, so every line passed in must end
  // with "\n" itself.
  return "BEGIN:VCARD\nVERSION:3.0\n" + std::string(lines) + "END:VCARD\n";
}

// A vCard 2.1 with Latin-1 in quoted-printable, a soft line break, an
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

// vCard 4.0 with two phones and two addresses (the preferred phone and the first address
// count), tel: URIs and a quoted parameter that holds a colon.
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

// The quoted-printable soft break joins "Hinter" and "haus". The encoded CR LF becomes one blank
// and one note. The country is dropped, and the postcode is put before the city.
TEST(VcardImportTest, Version21WithQuotedPrintableAndLatin1) {
  const Imported imported = Import(kCard21);
  ASSERT_EQ(imported.addresses.size(), 1u);
  EXPECT_EQ(imported.addresses[0], (Texts{"Müller", "Jürgen", "Schloßallee 12 Hinterhaus",
                                          "40213 Düsseldorf", "0211 445566"}));
  ASSERT_EQ(imported.notes.size(), 1u);  // the line break in the street became a blank
  // A note names the address by its number, the line its card begins on, and its surname.
  EXPECT_NE(imported.notes[0].find("Adresse 1 (Zeile 1, \"Müller\"): Strasse: Zeilenumbruch"),
            std::string::npos)
      << imported.notes[0];
}

// A continuation line starting with a blank or tab is joined with that character removed and
// nothing inserted. So "+49 30" and "1234567" give "+49 301234567". The "ß" split across a fold
// comes back whole, because unfolding happens before decoding. "\\," gives a plain comma.
TEST(VcardImportTest, FoldedVersion30) {
  const Imported imported = Import(kCard30);
  ASSERT_EQ(imported.addresses.size(), 1u);
  EXPECT_EQ(imported.addresses[0],
            (Texts{"Schmidt-Rottluff", "Karl-Heinz", "Am Großen Wannsee 56, Haus B", "14109 Berlin",
                   "+49 301234567"}));
  EXPECT_TRUE(imported.notes.empty());
}

// The "Dr." prefix, the e-mail and the work address are dropped. The tel: scheme is removed from
// the number. The colon inside the quoted GEO parameter does not end the property name.
TEST(VcardImportTest, Version40TakesThePreferredPhoneAndTheFirstAddress) {
  const Imported imported = Import(kCard40);
  ASSERT_EQ(imported.addresses.size(), 1u);
  EXPECT_EQ(imported.addresses[0],
            (Texts{"Öberg", "Åsa", "Storgatan 1", "11122 Stockholm", "+46-70-123-4567"}));
}

// The cards are concatenated and every CR removed, leaving LF endings and a blank line between the
// second and third card.
TEST(VcardImportTest, SeveralCardsOfMixedVersionsWithLfLineEnds) {
  std::string file = std::string(kCard21) + std::string(kCard30) + "\r\n" + std::string(kCard40);
  std::erase(file, '\r');
  const ParsedInput parsed = ParseVcard(file);
  ASSERT_FALSE(parsed.error);
  ASSERT_EQ(parsed.addresses.size(), 3u);
  EXPECT_EQ(parsed.addresses[1].line, 9);  // where the second card begins
  // Before fitting, fields hold decoded Unicode text, so it is encoded to UTF-8 for the
  // comparison.
  EXPECT_EQ(utf8::Encode(parsed.addresses[2].fields[AddressTable::kSurname]), "Öberg");
}

// The same card as UTF-16 with a byte-order mark gives the same texts as kCard40 in UTF-8.
TEST(VcardImportTest, Utf16WithByteOrderMark) {
  EXPECT_EQ(
      Import(Utf16(kCard40, true)).addresses,
      (std::vector<Texts>{{"Öberg", "Åsa", "Storgatan 1", "11122 Stockholm", "+46-70-123-4567"}}));
}

// Expected texts not given are empty, so {"Meier", "Hans, Peter"} leaves street, PLZ/Ort and phone
// empty.
struct ChoiceCase {
  std::string name;
  std::string lines;  // of one card
  Texts expected;
};

// Which of a card's names, addresses and phone numbers become the five texts.
TEST(VcardImportTest, FieldChoice) {
  // An ADR extended part follows the street after ", " only while the result fits. It replaces an
  // empty street. PO box alone serves as the street. Region and country are never kept. Phones
  // follow PREF=1, then PREF=2, type=pref or a bare PREF, then the first number that is no fax; a
  // fax is used only when it is the only number.
  const std::vector<ChoiceCase> cases = {
      {"family name from N, given and additional names joined",
       "N:Müller;Hans,Peter;Karl;Dr.;\nFN:Dr. Hans Müller\n",
       {"Müller", "Hans Peter Karl"}},
      {"an escaped comma stays in the name",
       "N:Meier;Hans\\, Peter;;;\n",
       {"Meier", "Hans, Peter"}},
      {"N before FN", "FN:Der Name\nN:Name;Der;;;\n", {"Name", "Der"}},
      {"FN without a family name", "N:;;;;\nFN:Hausmeister\n", {"Hausmeister"}},
      {"ORG without N and FN",
       "ORG:Stadtwerke München;Kundendienst\nTEL:089 2361\n",
       {"Stadtwerke München", "", "", "", "089 2361"}},
      {"FN before ORG", "FN:Empfang\nORG:Stadtwerke\n", {"Empfang"}},
      {"an FN that repeats the first name is no surname", "N:;Anna;;;\nFN:Anna\n", {"", "Anna"}},
      {"an FN that repeats the phone is no surname",
       "FN:089 2361\nTEL:089 2361\n",
       {"", "", "", "", "089 2361"}},
      {"street and extended part",
       "ADR:;Hinterhaus;Hauptstraße 1;Stuttgart;;70173;\n",
       {"", "", "Hauptstraße 1, Hinterhaus", "70173 Stuttgart"}},
      {"no room for the extended part",
       "ADR:;Aufgang B, 3. Stock;Wilhelm-Leuschner-Straße 12;Frankfurt;;60329;\n",
       {"", "", "Wilhelm-Leuschner-Straße 12", "60329 Frankfurt"}},
      {"street only in the extended part",
       "ADR:;222 Broadway;;New York;NY;10001;USA\n",
       {"", "", "222 Broadway", "10001 New York"}},
      {"street and suite swapped",
       "ADR:;222 Broadway;Suite 100;New York;NY;98765;USA\n",
       {"", "", "Suite 100, 222 Broadway", "98765 New York"}},
      {"post office box alone",
       "ADR:Postfach 1234;;;Berlin;;10001;\n",
       {"", "", "Postfach 1234", "10001 Berlin"}},
      {"the preferred address",
       "ADR;TYPE=work:;;Werk 1;Ulm;;89073;\n"
       "ADR;TYPE=home;PREF=1:;;Heimweg 2;Ulm;;89075;\n",
       {"", "", "Heimweg 2", "89075 Ulm"}},
      {"PREF=1 before a fax and a home number",
       "TEL;TYPE=fax:0711 1\nTEL;TYPE=home:0711 2\nTEL;TYPE=cell;PREF=1:0171 3\n",
       {"", "", "", "", "0171 3"}},
      {"PREF=1 before PREF=2",
       "TEL;PREF=2:0711 1\nTEL;PREF=1:0711 2\n",
       {"", "", "", "", "0711 2"}},
      {"vCard 3.0 TYPE=pref",
       "TEL;type=HOME:0711 1\nTEL;type=CELL;type=pref:0171 2\n",
       {"", "", "", "", "0171 2"}},
      {"vCard 2.1 bare PREF",
       "TEL;HOME:0711 1\nTEL;CELL;PREF:0171 2\n",
       {"", "", "", "", "0171 2"}},
      {"the first number that is no fax",
       "TEL;WORK;FAX:0711 1\nTEL;HOME;FAX:0711 2\n"
       "TEL;WORK;VOICE:0711 3\nTEL;CELL:0171 4\n",
       {"", "", "", "", "0711 3"}},
      {"a fax when nothing else is there", "TEL;TYPE=fax:0711 1\n", {"", "", "", "", "0711 1"}},
      {"a tel: URI", "TEL;VALUE=uri;TYPE=cell:tel:+49-171-1\n", {"", "", "", "", "+49-171-1"}},
  };
  // ASSERT stops at the first case that yields other than one address, so the index below is
  // valid.
  for (const auto& c : cases) {
    const Imported imported = Import(Card(c.lines));
    ASSERT_EQ(imported.addresses.size(), 1u) << c.name;
    EXPECT_EQ(imported.addresses[0], c.expected) << c.name;
  }
}

struct OldCardCase {
  std::string name;
  std::string input;
  std::vector<Texts> expected;
  // Compared with equality, so an extra or reworded note fails the case.
  std::vector<std::string> notes;  // of the fitting, whole
};

void ExpectImports(const std::vector<OldCardCase>& cases) {
  for (const auto& c : cases) {
    const Imported imported = Import(c.input);
    EXPECT_EQ(imported.addresses, c.expected) << c.name;
    // The message is evaluated only when skipped is non-empty, which keeps skipped[0] in range.
    EXPECT_TRUE(imported.skipped.empty()) << c.name << ": " << imported.skipped[0].message;
    EXPECT_EQ(imported.notes, c.notes) << c.name;
  }
}

// Cards with blanks after the values of BEGIN and END, and UTF-16 without a byte-order mark.
TEST(VcardImportTest, OldCardsAndCharacterSets) {
  // Lower-case property names, a blank after "vcard" in BEGIN and END, and VERSION written after
  // the other properties are all accepted.
  const std::string netscape =
      "begin:vcard \r\nn:Meier;Anna\r\ntel;home:0711 1\r\nversion:2.1\r\nend:vcard \r\n";
  const std::string card30 = Card("N:Schulz;Eva;;;\nTEL:0711 2\n");
  const std::string apple = Card("N:Öberg;Åsa;;;\nTEL:0711 3\n");
  const Texts meier = {"Meier", "Anna", "", "", "0711 1"};
  const Texts schulz = {"Schulz", "Eva", "", "", "0711 2"};
  const Texts oeberg = {"Öberg", "Åsa", "", "", "0711 3"};
  // Utf16 writes a byte-order mark that substr(2) removes. The reader must then tell UTF-16 and
  // its byte order from the bytes alone.
  ExpectImports({
      {"BEGIN and END with blanks after them", netscape, {meier}, {}},
      {"such a card between others", card30 + netscape + card30, {schulz, meier, schulz}, {}},
      {"BEGIN and END with blanks before their values",
       "BEGIN: VCARD\nN:Meier;Anna;;;\nTEL:0711 1\nEND:\tvcard\t\n",
       {meier},
       {}},
      {"UTF-16 big-endian without a byte-order mark", Utf16(apple, false).substr(2), {oeberg}, {}},
      {"UTF-16 little-endian without a byte-order mark",
       Utf16(apple + card30, true).substr(2),
       {oeberg, schulz},
       {}},
  });
}

// Addresses held only in a label, or written in lines into one part of ADR, give street and
// PLZ/Ort from their line that begins with a postcode.
TEST(VcardImportTest, AddressesWrittenInLines) {
  // A label's line starting with a postcode, "D-33604" included, gives PLZ/Ort, and the line
  // before it gives the street. Lines before that street follow it after ", ", and lines after the
  // postcode line are dropped. Without a postcode line, the first line is the street and the rest
  // go into PLZ/Ort. An ADR with a street or town wins over any label, whatever their order, but
  // an ADR holding only a country does not.
  ExpectImports({
      {"a label, no ADR",
       Card("N:Meier;Anna;;;\nLABEL;TYPE=HOME:Schönestr. 15\\n33604 Bielefeld\\nDeutschland\n"),
       {{"Meier", "Anna", "Schönestr. 15", "33604 Bielefeld"}},
       {}},
      {"a label of vCard 2.1 in quoted-printable, nothing else",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nLABEL;HOME;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:"
       "c/o M=FCller=0D=0ASch=F6nestr. 15=0D=0AD-33604 Bielefeld\r\nEND:VCARD\r\n",
       {{"", "", "Schönestr. 15, c/o Müller", "D-33604 Bielefeld"}},
       {}},
      {"a label without a postcode line",
       Card("FN:Jane Doe\nLABEL:Am Hof 3\\nKleindorf\\nÖsterreich\n"),
       {{"Doe", "Jane", "Am Hof 3", "Kleindorf Österreich"}},
       {"Adresse 1 (Zeile 1, \"Doe\"): Name und Vorname aus \"Jane Doe\" geteilt (kein "
        "Familienname angegeben)"}},
      {"the preferred label",
       Card("LABEL;TYPE=work:Werk 1\\n89073 Ulm\nLABEL;TYPE=home;PREF=1:Heimweg 2\\n89075 Ulm\n"),
       {{"", "", "Heimweg 2", "89075 Ulm"}},
       {}},
      {"a label beside an ADR of nothing but the country",
       Card("ADR:;;;;;;Deutschland\nLABEL:Heimweg 2\\n89075 Ulm\\nDeutschland\n"),
       {{"", "", "Heimweg 2", "89075 Ulm"}},
       {}},
      {"vCard 4.0: the label of an ADR without parts",
       "BEGIN:VCARD\r\nVERSION:4.0\r\nADR;LABEL=\"Heimweg 2^n89075 Ulm^nGermany\":;;;;;;\r\n"
       "END:VCARD\r\n",
       {{"", "", "Heimweg 2", "89075 Ulm"}},
       {}},
      {"ADR before a label",
       Card("LABEL:Heimweg 2\\n89075 Ulm\nADR:;;Werk 1;Ulm;;89073;\n"),
       {{"", "", "Werk 1", "89073 Ulm"}},
       {}},
      {"a US address in the street, as Gmail wrote it",
       Card("ADR;TYPE=HOME:;;123 Home St\\nHome City\\, HM 12345-6789;;;;\n"),
       {{"", "", "123 Home St", "Home City, HM 12345-6789"}},
       {}},
      {"the whole address in the street",
       Card("ADR:;;Schönestr. 15\\n33604 Bielefeld;;;;\n"),
       {{"", "", "Schönestr. 15", "33604 Bielefeld"}},
       {}},
      {"the whole address in the extended part, as old Gmail cards have it",
       Card("ADR;TYPE=HOME:;Schönestr. 15\\n33604 Bielefeld\\nDeutschland;;;;;\n"),
       {{"", "", "Schönestr. 15", "33604 Bielefeld"}},
       {}},
      {"a street in lines beside postcode and town stays whole",
       Card("ADR:;;Gartenweg 3\\nHinterhaus;Ulm;;89073;\n"),
       {{"", "", "Gartenweg 3 Hinterhaus", "89073 Ulm"}},
       {"Adresse 1 (Zeile 1, \"\"): Strasse: Zeilenumbruch/Steuerzeichen durch Leerzeichen "
        "ersetzt"}},
      {"a street in lines without a postcode line stays whole",
       Card("ADR:;;Gartenweg 3\\nSuite 1000;;;;\n"),
       {{"", "", "Gartenweg 3 Suite 1000"}},
       {"Adresse 1 (Zeile 1, \"\"): Strasse: Zeilenumbruch/Steuerzeichen durch Leerzeichen "
        "ersetzt"}},
      {"the extended part that does not fit beside the street is named",
       Card(
           "N:Meier;;;;\nADR:;Aufgang B, 3. Stock;Wilhelm-Leuschner-Straße 12;Frankfurt;;60329;\n"),
       {{"Meier", "", "Wilhelm-Leuschner-Straße 12", "60329 Frankfurt"}},
       {"Adresse 1 (Zeile 1, \"Meier\"): Zusatz \"Aufgang B, 3. Stock\" passt nicht neben die "
        "Strasse, nicht übernommen"}},
  });
}

// A card without a family name: FN's last word is the surname, so that a search finds it.
TEST(VcardImportTest, FullNameWithoutFamilyName) {
  // Builds the note the fitting writes when it splits an FN into surname and first name.
  const auto split = [](const std::string& surname, const std::string& full) {
    return "Adresse 1 (Zeile 1, \"" + surname + "\"): Name und Vorname aus \"" + full +
           "\" geteilt (kein Familienname angegeben)";
  };
  // The last word of FN becomes the surname and the words before it the first name. The exception
  // is when N already gives first names and FN's first part ends with them; then N's first names
  // are kept. If FN lacks N's first names, FN stays whole as the surname without a note. An FN
  // that equals ORG, or is one word, is not split.
  ExpectImports({
      {"no N",
       Card("FN:Frank Dawson\nTEL:1\n"),
       {{"Dawson", "Frank", "", "", "1"}},
       {split("Dawson", "Frank Dawson")}},
      {"an empty N, blanks around FN",
       Card("N:;;;;\nFN: Frank van Dawson \n"),
       {{"Dawson", "Frank van"}},
       {split("Dawson", "Frank van Dawson")}},
      {"given names in N that FN ends its first part with",
       Card("N:;Frank;;;\nFN:Dr. Frank Dawson\n"),
       {{"Dawson", "Frank"}},
       {split("Dawson", "Dr. Frank Dawson")}},
      {"given names in N that FN does not have",
       Card("N:;Anna;;;\nFN:Bob Smith\n"),
       {{"Bob Smith", "Anna"}},
       {}},
      {"FN that is the organisation's name",
       Card("FN:Stadtwerke München\nORG:Stadtwerke München\nTEL:089 2361\n"),
       {{"Stadtwerke München", "", "", "", "089 2361"}},
       {}},
      {"FN of one word", Card("FN:Hausmeister\n"), {{"Hausmeister"}}, {}},
      {"FN that repeats the phone",
       Card("FN:089 2361\nTEL:089 2361\n"),
       {{"", "", "", "", "089 2361"}},
       {}},
      {"a family name in N", Card("N:Dawson;;;;\nFN:Frank Dawson\n"), {{"Dawson"}}, {}},
  });
}

// Phone numbers and names as some programs write them.
TEST(VcardImportTest, PhonesAndNamesOfOtherPrograms) {
  // The ";ext=23" of a tel: URI is dropped. A pager value holding "@" is no phone, so the fax
  // wins, but a pager number is taken when it is the only one. In 2.1 a comma in the first names
  // is kept; in 3.0 the names are joined with a blank.
  ExpectImports({
      {"a tel: URI without its parameters",
       Card("TEL;VALUE=uri:tel:+49-711-1;ext=23\n"),
       {{"", "", "", "", "+49-711-1"}},
       {}},
      {"a pager's e-mail address is no phone",
       Card("N:A;;;;\nTEL;TYPE=PAGER:4711@pager.example.com\nTEL;TYPE=FAX:0711 9\n"),
       {{"A", "", "", "", "0711 9"}},
       {}},
      {"a pager number when there is nothing else",
       Card("N:A;;;;\nTEL;TYPE=PAGER:0171 5\n"),
       {{"A", "", "", "", "0171 5"}},
       {}},
      {"a comma in the given names of vCard 2.1 is a character",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Müller;Jürgen, Karl;;;\r\nEND:VCARD\r\n",
       {{"Müller", "Jürgen, Karl"}},
       {}},
      {"in vCard 3.0 it separates names",
       Card("N:Müller;Jürgen,Karl;;;\n"),
       {{"Müller", "Jürgen Karl"}},
       {}},
  });
}

// The cards hold only an e-mail; an empty N with URL and NOTE; a surname with an e-mail; and a
// blank FN with an ADR of only a country. Only the surname card is kept, and the other three are
// counted.
TEST(VcardImportTest, EntriesWithoutNamePlaceAndPhoneAreLeftOutAndCounted) {
  const Imported imported =
      Import(Card("EMAIL;PREF:john.doe@example.com\n") +
             Card("N:;;;;\nURL:https://example.com\nNOTE:nur Notiz\n") +
             Card("N:Doe;;;;\nEMAIL:jane@example.com\n") + Card("FN: \nADR:;;;;;;Deutschland\n"));
  EXPECT_EQ(imported.addresses, (std::vector<Texts>{{"Doe"}}));
  EXPECT_EQ(imported.leftOut, 3);
}

// "ř" has no code page 437 character and becomes "r", while "á" has one and stays. The street is
// cut to 30 characters: "Wilhelm-Leuschner-Straße 123 H" is 24 + 4 + 2. The unchanged second
// address gives no note.
TEST(VcardImportTest, TextsAreFittedAndEveryChangedAddressIsNamed) {
  const Imported imported = Import(
      "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Dvořák;Antonín;;;\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Ok;Fine;;;\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:3.0\r\n"
      "ADR:;;Wilhelm-Leuschner-Straße 123\\nHinterhof;Frankfurt;;60329;\r\nEND:VCARD\r\n");
  ASSERT_EQ(imported.addresses.size(), 3u);
  EXPECT_EQ(imported.addresses[0][0], "Dvorák");
  EXPECT_EQ(imported.addresses[2][2], "Wilhelm-Leuschner-Straße 123 H");
  ASSERT_EQ(imported.notes.size(), 2u);
  EXPECT_EQ(imported.notes[0],
            "Adresse 1 (Zeile 1, \"Dvorák\"): Name: Buchstaben ohne Entsprechung vereinfacht: "
            "ř → r");
  EXPECT_EQ(imported.notes[1].rfind("Adresse 3 (Zeile 9, \"\"): Strasse: Zeilenumbruch", 0), 0u)
      << imported.notes[1];
  EXPECT_NE(imported.notes[1].find("gekürzt"), std::string::npos);
}

struct SkipCase {
  std::string name;
  std::string input;
  std::vector<Texts> expected;
  // Pairs of the line reported and part of its message, in the order the parser reports them.
  std::vector<std::pair<int, std::string>> skipped;  // line and part of the message
};

// What cannot be read is skipped and named; the rest of the file imports.
TEST(VcardImportTest, SkipsWhatItCannotReadAndImportsTheRest) {
  const std::vector<SkipCase> cases = {
      {"a line without a colon",
       "BEGIN:VCARD\nVERSION:3.0\nN:A;B;;;\nFN\nTEL:1\nEND:VCARD\n",
       {{"A", "B", "", "", "1"}},
       {{4, "ohne Doppelpunkt"}}},
      {"comment lines",
       "BEGIN:VCARD\nVERSION:2.1\nN:A;;;;\n# ein Kommentar\nNOTE;ENCODING=QUOTED-PRINTABLE:x=\n"
       "#y\n# noch einer\nTEL:1\nEND:VCARD\n",
       {{"A", "", "", "", "1"}},
       {{4, "ohne Doppelpunkt"}, {7, "ohne Doppelpunkt"}}},
      {"an address continued with a trailing backslash",
       "BEGIN:VCARD\nVERSION:2.1\nN:Brevern;Hermann;;;\nADR;HOME:;;Grindelberg 9;Hamburg;;20144;\n"
       "ADR;HOME:;;Hermann v. Brevern\\\n9999999\\\nPackstation 999;Hamburg;;20099;\nEND:VCARD\n",
       {{"Brevern", "Hermann", "Grindelberg 9", "20144 Hamburg", ""}},
       {{6, "ohne Doppelpunkt"}, {7, "ohne Doppelpunkt"}}},
      {"lines outside the cards",
       "Kontakte\nvom 1.2.\nBEGIN:VCARD\nN:A;;;;\nEND:VCARD\n\nEND:VCARD\n",
       {{"A"}},
       {{1, "bis Zeile 2 außerhalb einer vCard"}, {7, "außerhalb einer vCard"}}},
      {"a card in a charset no one knows",
       "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=X-KLINGON:x;;;;\nEND:VCARD\n" + Card("N:B;;;;\n"),
       {{"B"}},
       {{3, "Zeichensatz X-KLINGON unbekannt; Karte ab Zeile 1"}}},
      {"an unknown charset on a property that is not imported",
       Card("N:A;;;;\nNOTE;CHARSET=X-KLINGON:x\n"),
       {{"A"}},
       {}},
      {"a card in SHIFT_JIS is read; code page 437 has none of its characters",
       Card("N;CHARSET=SHIFT_JIS:\x93\x63\x92\x86;\x91\xBE\x98\x59;;;\nTEL:03 1234\n"),
       {{"??", "??", "", "", "03 1234"}},
       {}},
      {"a card that never ends before the next",
       "BEGIN:VCARD\nN:A;;;;\nBEGIN:VCARD\nN:B;;;;\nEND:VCARD\n",
       {{"B"}},
       {{1, "endet nicht mit END:VCARD (die nächste beginnt in Zeile 3)"}}},
      {"a card that never ends before the end of the file",
       Card("N:A;;;;\n") + "BEGIN:VCARD\nVERSION:2.1\nN;ENCODING=QUOTED-PRINTABLE:M=FC=\n",
       {{"A"}},
       {{5, "endet nicht mit END:VCARD (die Datei hört in Zeile 7 auf)"}}},
      {"an embedded AGENT card is part of its card",
       "BEGIN:VCARD\nVERSION:2.1\nN:Chef;;;;\nAGENT:\nBEGIN:VCARD\nVERSION:2.1\nN:Sekretär;;;;\n"
       "END:VCARD\nTEL:1\nEND:VCARD\n",
       {{"Chef", "", "", "", "1"}},
       {}},
  };
  for (const auto& c : cases) {
    const Imported imported = Import(c.input);
    EXPECT_EQ(imported.addresses, c.expected) << c.name;
    // The count is asserted so that skipped[k] below stays in range.
    ASSERT_EQ(imported.skipped.size(), c.skipped.size()) << c.name;
    for (std::size_t k = 0; k < c.skipped.size(); ++k) {
      EXPECT_EQ(imported.skipped[k].line, c.skipped[k].first) << c.name;
      EXPECT_NE(imported.skipped[k].message.find(c.skipped[k].second), std::string::npos)
          << c.name << ": " << imported.skipped[k].message;
    }
  }
}

struct BadCard {
  std::string name;
  std::string input;
  std::string words;  // part of the message
};
// gtest uses this to show a parameter in failure output, with the input escaped by PrintToString.
void PrintTo(const BadCard& c, std::ostream* out) {
  *out << c.name << ": " << ::testing::PrintToString(c.input);
}

class VcardBadInput : public ::testing::TestWithParam<BadCard> {};

TEST_P(VcardBadInput, IsRefusedAsAWhole) {
  const ParsedInput parsed = ParseVcard(GetParam().input);
  ASSERT_TRUE(parsed.error);
  EXPECT_EQ(parsed.error->line, 1);
  EXPECT_NE(parsed.error->message.find(GetParam().words), std::string::npos)
      << parsed.error->message;
  EXPECT_TRUE(parsed.addresses.empty());
  EXPECT_TRUE(parsed.skipped.empty());
}

// The lambda turns each case's name into the test's name, so the names contain only letters.
INSTANTIATE_TEST_SUITE_P(
    Cases, VcardBadInput,
    ::testing::Values(BadCard{"Empty", "", "keine vCard"},
                      BadCard{"NotAVcard", "Name,Vorname,Strasse,PLZ/Ort,Telefon\r\nA,B,,,\r\n",
                              "BEGIN:VCARD fehlt"},
                      BadCard{"OtherObject", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n",
                              "BEGIN:VCARD fehlt"}),
    [](const auto& info) { return info.param.name; });

// The card's UID lines, and the cards without them.
struct Uids {
  std::vector<std::string> uids;
  std::string rest;
};

// Each line is taken together with its CR LF. A UID line's value is the line without the four
// characters of "UID:" and its two line-end bytes, and the other lines stay in rest as they were.
Uids SplitOffUids(const std::string& bytes) {
  Uids result;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start) + 2;
    const std::string line = bytes.substr(start, end - start);
    if (line.starts_with("UID:")) {
      result.uids.push_back(line.substr(4, line.size() - 6));
    } else {
      result.rest += line;
    }
    start = end;
  }
  return result;
}

// FN is the first name then the surname, or the number when there is no name, and N is written
// only when there is a name. The semicolon is escaped. "Wien" has no postcode and goes to the city
// alone. Empty TEL and ADR lines are not written.
TEST(VcardExportTest, WritesOneVersion40CardPerAddressWithoutEmptyProperties) {
  const AddressTable table =
      TableOf({{"Müller", "Hans", "Hauptstraße 1", "70173 Stuttgart", "0711 123456"},
               {"Meier; Sohn", "", "", "Wien", ""},
               {"", "", "", "", "0711 98765"}});
  const Uids cards = SplitOffUids(ExportVcard(table, "ADRESSEN.KRT").bytes);
  EXPECT_EQ(cards.uids.size(), 3u);
  EXPECT_EQ(cards.rest,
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

// CardDAV servers and vdir tools such as khard know a card by its UID: it is the same in
// every export of a file, whatever else changes in the file, and no two cards share one.
TEST(VcardExportTest, EveryCardHasAStableUid) {
  // The regex fixes an 8 in the version position and 8 to b in the variant position. UIDs repeat
  // across identical exports. The same address twice gets two UIDs. Changing Anna's street changes
  // only her UID, and another file name changes them all.
  const Texts hans = {"Müller", "Hans", "", "", "0711 1"};
  const Texts anna = {"Meier", "Anna", "", "", ""};
  const std::vector<std::string> first =
      SplitOffUids(ExportVcard(TableOf({hans, anna, hans}), "ADRESSEN.KRT").bytes).uids;
  ASSERT_EQ(first.size(), 3u);
  const std::regex uuid(
      "urn:uuid:[0-9a-f]{8}-[0-9a-f]{4}-8[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  for (const auto& uid : first) EXPECT_TRUE(std::regex_match(uid, uuid)) << uid;
  EXPECT_NE(first[0], first[1]);
  EXPECT_NE(first[0], first[2]);  // the same address twice
  EXPECT_EQ(SplitOffUids(ExportVcard(TableOf({hans, anna, hans}), "ADRESSEN.KRT").bytes).uids,
            first);
  const Texts changedAnna = {"Meier", "Anna", "Weg 1", "", ""};
  const auto afterAChange =
      SplitOffUids(ExportVcard(TableOf({hans, changedAnna}), "ADRESSEN.KRT").bytes).uids;
  EXPECT_EQ(afterAChange[0], first[0]);
  EXPECT_NE(afterAChange[1], first[1]);
  const auto otherFile = SplitOffUids(ExportVcard(TableOf({hans}), "FIRMA.KRT").bytes).uids;
  EXPECT_NE(otherFile[0], first[0]);
}

TEST(VcardExportTest, FoldsLinesAt75OctetsWithoutSplittingACharacter) {
  // Each of the 31 box characters is 3 octets, so 93 octets per text before fitting.
  const std::string boxes = "═══════════════════════════════";  // 3 octets each in UTF-8
  const AddressTable table = TableOf({{boxes, boxes, "", "", ""}});
  const std::string bytes = ExportVcard(table, "TEST.KRT").bytes;
  std::string unfolded;
  std::size_t start = 0;
  int continuations = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    const std::string line = bytes.substr(start, end - start);
    // The 75-octet limit does not include the CR LF.
    EXPECT_LE(line.size(), 75u) << line;
    EXPECT_TRUE(utf8::DecodeStrict(line)) << "split character in: " << line;
    // A continuation line starts with one blank, which unfolding removes before joining it to the
    // line before.
    if (line[0] == ' ') {
      ++continuations;
      unfolded += line.substr(1);
    } else {
      unfolded += (unfolded.empty() ? "" : "\n") + line;
    }
    start = end + 2;
  }
  // The N line is "N:", 90 octets, ";", 90 octets and ";;;", 186 octets in all, so it alone needs
  // at least two continuations.
  EXPECT_GE(continuations, 2);
  // Fitting cuts each text to 30 characters, which here are 90 octets.
  const std::string box30 = boxes.substr(0, 90);
  EXPECT_NE(unfolded.find("\nN:" + box30 + ";" + box30 + ";;;\n"), std::string::npos) << unfolded;
}

struct PostcodeCase {
  std::string text, postcode, city;
};

// Blanks before the postcode are skipped. It must have four or five digits followed by a blank, or
// end the text, and exactly one blank after it is removed. "70173 " with nothing after the blank
// stays whole. Without a postcode the text is kept with its leading blanks, as with " Wien" or
// "D-70173".
TEST(VcardExportTest, OnlyALeadingFourOrFiveDigitPostcodeIsSplitOffAfterAnyBlanks) {
  const std::vector<PostcodeCase> cases = {{"70173 Stuttgart", "70173", "Stuttgart"},
                                           {"1010 Wien", "1010", "Wien"},
                                           {"70173", "70173", ""},
                                           {"70173  Bad Cannstatt", "70173", " Bad Cannstatt"},
                                           {"70173 ", "", "70173 "},
                                           {"123 Ort", "", "123 Ort"},
                                           {"123456 Ort", "", "123456 Ort"},
                                           {" 70173 Stuttgart", "70173", "Stuttgart"},
                                           {"  1010 Wien", "1010", "Wien"},
                                           {" Wien", "", " Wien"},
                                           {" 123 Ort", "", " 123 Ort"},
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
