// The router's XML phone book: what its own export and hand-made files give, what is no phone
// book, and names and numbers that come back unchanged after an export and an import.
#include "krt_convert/phone_book.h"

#include <gtest/gtest.h>

#include "tools/convert_test_support.h"

namespace krt::convert {
namespace {

// Runs the parsed addresses through FitAddresses into a fresh table and reads the texts back.
// Expectations are therefore the five stored texts after fitting, not the parser's raw fields. It
// does not look at parsed.error, so each caller asserts on that first.
std::vector<Texts> Imported(const ParsedInput& parsed) {
  AddressTable table;
  FitAddresses(parsed.addresses, table);
  return AddressesOf(table);
}

// As the router's web interface exports it: one line, attributes and elements the import has
// no use for, a fax, a preferred mobile number, an e-mail address.
constexpr std::string_view kRouterExport =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><phonebooks><phonebook owner=\"1\" "
    "name=\"Telefonbuch\"><timestamp>1700000000</timestamp><contact><category>0</category>"
    "<person><realName>Müller, Jürgen</realName><imageURL>file:///x.jpg</imageURL></person>"
    "<telephony nid=\"3\"><number type=\"fax_work\" prio=\"0\" id=\"0\">089 111</number>"
    "<number type=\"mobile\" prio=\"1\" id=\"1\">0171 2345678</number><number type=\"home\" "
    "prio=\"0\" id=\"2\">089 123456</number></telephony><services nid=\"1\"><email "
    "classifier=\"private\" id=\"0\">j@example.org</email></services><setup /><features "
    "doorphone=\"0\" /><mod_time>1700000001</mod_time><uniqueid>12</uniqueid></contact>"
    "<contact><category>1</category><person><realName>Stadtwerke &amp; Bäder</realName>"
    "</person><telephony nid=\"1\"><number type=\"work\" prio=\"\" id=\"0\">0711 9</number>"
    "</telephony></contact></phonebook></phonebooks>";

// The cases pin down the choice of number. A prio of 1 wins over earlier numbers, otherwise the
// first number that is no fax is taken, and a fax only when it is the sole number. A realName is
// split at its last comma into surname and first name, but ", Ohne" stays whole because nothing
// stands before the comma. Blanks and line breaks around a number are trimmed. Street and PLZ/Ort
// always come back empty.
TEST(PhoneBookImportTest, FilesOfTheRouterAndByHand) {
  const std::vector<std::pair<std::string, std::vector<Texts>>> cases = {
      {std::string(kRouterExport),
       {{"Müller", "Jürgen", "", "", "0171 2345678"},
        {"Stadtwerke & Bäder", "", "", "", "0711 9"}}},
      // The router's example: indented, vanity and quickdial, no prio: the first that is no fax.
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<phonebooks>\n <phonebook>\n  <contact>\n"
       "   <category>0</category>\n   <person>\n    <realName>Max Mustermann</realName>\n"
       "   </person>\n   <telephony>\n    <number type=\"fax_work\" vanity=\"\" quickdial=\"\">"
       "030 1</number>\n    <number type=\"work\" vanity=\"\" quickdial=\"\">\n 030 2 \n"
       "</number>\n   </telephony>\n  </contact>\n </phonebook>\n</phonebooks>\n",
       {{"Max Mustermann", "", "", "", "030 2"}}},
      // Only a fax; a contact without numbers; two phone books; the last comma splits.
      {"<phonebooks><phonebook><contact><person><realName>Fax, Büro</realName></person>"
       "<telephony><number type=\"fax_work\">089 9</number></telephony></contact>"
       "<contact><person><realName>Müller, geb. Schulz, Anna</realName></person></contact>"
       "</phonebook><phonebook><contact><person><realName>, Ohne</realName></person>"
       "<telephony><number type=\"home\">1</number></telephony></contact></phonebook>"
       "</phonebooks>",
       {{"Fax", "Büro", "", "", "089 9"},
        {"Müller, geb. Schulz", "Anna", "", "", ""},
        {", Ohne", "", "", "", "1"}}},
      // ISO-8859-1 as its declaration says, a character reference, CDATA.
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><phonebook><contact><person><realName>"
       "M\xFCller, J&#252;rgen</realName></person><telephony><number><![CDATA[+49 (0) 89]]>"
       "</number></telephony></contact></phonebook>",
       {{"Müller", "Jürgen", "", "", "+49 (0) 89"}}},
  };
  for (const auto& [xml, expected] : cases) {
    const ParsedInput parsed = ParsePhoneBook(xml);
    // gtest evaluates the streamed message only when the assertion fails, so error is dereferenced
    // only when it is set. ASSERT ends the whole test at the first case that does not parse.
    ASSERT_FALSE(parsed.error) << parsed.error->message << "\n" << xml;
    EXPECT_EQ(Imported(parsed), expected) << xml;
  }
}

TEST(PhoneBookImportTest, ContactsBeginWhereTheirLineSays) {
  const ParsedInput parsed = ParsePhoneBook(
      "<phonebooks>\n<phonebook>\n<contact>\n</contact>\n\n<contact><person><realName>A"
      "</realName></person></contact></phonebook></phonebooks>");
  ASSERT_EQ(parsed.addresses.size(), 2u);
  EXPECT_EQ(parsed.addresses[0].line, 3);
  EXPECT_EQ(parsed.addresses[1].line, 6);
}

TEST(PhoneBookImportTest, InputThatIsNoPhoneBookGivesAnErrorWithItsLine) {
  const std::vector<std::tuple<std::string, int, std::string>> cases = {
      {"", 1, "<phonebooks> fehlt"},
      {"BEGIN:VCARD\r\n", 1, "<phonebooks> fehlt"},
      {"<?xml version=\"1.0\"?>\n<html><body/></html>", 2, "<html> statt <phonebooks>"},
      {"<phonebooks><phonebook>\n<contact><person><realName>A</realName></person></contact>\n"
       "<contact>",
       3, "kein gültiges XML"},
      {"<phonebooks>\n<contact></phonebooks>", 2, "kein gültiges XML"},
  };
  for (const auto& [xml, line, message] : cases) {
    const ParsedInput parsed = ParsePhoneBook(xml);
    ASSERT_TRUE(parsed.error) << xml;
    EXPECT_EQ(parsed.error->line, line) << xml;
    EXPECT_NE(parsed.error->message.find(message), std::string::npos)
        << parsed.error->message << "\n"
        << xml;
    // Even the fourth case, whose first contact is complete, yields no address: a document that
    // fails is refused as a whole.
    EXPECT_TRUE(parsed.addresses.empty()) << xml;
  }
}

// Pieces of 1 and 7 bytes split tags, UTF-8 sequences and the "&amp;" entity across Feed calls.
// Reading the whole string in one piece gives the baseline.
TEST(PhoneBookImportTest, ReadInPiecesOfAnySizeGivesTheSame) {
  const std::string xml(kRouterExport);
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, xml.size()}) {
    std::vector<ImportedAddress> addresses;
    // The reader hands each finished contact to this callback and keeps none itself.
    PhoneBookReader reader([&](ImportedAddress address) { addresses.push_back(address); });
    // The last piece may be shorter than the others, because substr stops at the end of the
    // string.
    for (std::size_t at = 0; at < xml.size(); at += piece) {
      ASSERT_TRUE(reader.Feed(std::string_view(xml).substr(at, piece)));
    }
    // Finish ends the input. For this complete export it must report no error.
    ASSERT_FALSE(reader.Finish());
    ParsedInput parsed;
    parsed.addresses = addresses;
    EXPECT_EQ(Imported(parsed), Imported(ParsePhoneBook(xml))) << piece;
  }
}

// A ten-million-character name is not refused. The reader keeps a prefix of at most 4096
// characters, and at least 30, enough for one fitted text. The size is read from parsed.addresses,
// before any fitting, so the cap is the reader's.
TEST(PhoneBookImportTest, AHugeNameTakesNoMoreThanItsFirstCharacters) {
  const std::string xml = "<phonebook><contact><person><realName>" + std::string(10'000'000, 'x') +
                          "</realName></person></contact></phonebook>";
  const ParsedInput parsed = ParsePhoneBook(xml);
  ASSERT_EQ(parsed.addresses.size(), 1u);
  EXPECT_LE(parsed.addresses[0].fields[AddressTable::kSurname].size(), 4096u);
  EXPECT_GE(parsed.addresses[0].fields[AddressTable::kSurname].size(), 30u);
}

// Seven addresses give six contacts, because the one of only blanks is left out with a note naming
// it. The other note counts the first and sixth addresses as having street or PLZ/Ort, which the
// export drops. Surname and first name come back unchanged, comma included, and so do "<", "&" and
// quotes. A first name alone returns as the surname. A street alone becomes the contact's name.
TEST(PhoneBookExportTest, NamesAndNumbersComeBackUnchanged) {
  const AddressTable table = TableOf({
      {"Müller", "Jürgen", "Schloßallee 12", "40213 Düsseldorf", "0211 445566"},
      {"Müller, geb. Schulz", "Anna", "", "", "+49 (0) 711 <1> & 2"},
      {"Bäckerei \"Groß\"", "", "", "", "0731 55"},
      {"", "Nur Vorname", "", "", ""},
      {"", "", "", "", "0711 98765"},
      {"", "", "Nur Strasse 1", "", ""},
      {"  ", "", "", "", ""},
  });
  const PhoneBookExport exported = ExportPhoneBook(table);
  EXPECT_EQ(exported.contactCount, 6);
  EXPECT_EQ(exported.notes,
            (std::vector<std::string>{"Adresse 7 ist leer: kein Kontakt",
                                      "2 Adressen haben Strasse oder PLZ/Ort; das Telefonbuch der "
                                      "FRITZ!Box hat dafür kein Feld, sie bleiben weg"}));
  const ParsedInput parsed = ParsePhoneBook(exported.bytes);
  ASSERT_FALSE(parsed.error) << parsed.error->message;
  // A contact without a name is named by its number (which the import knows for no name) or
  // its street.
  EXPECT_EQ(Imported(parsed), (std::vector<Texts>{
                                  {"Müller", "Jürgen", "", "", "0211 445566"},
                                  {"Müller, geb. Schulz", "Anna", "", "", "+49 (0) 711 <1> & 2"},
                                  {"Bäckerei \"Groß\"", "", "", "", "0731 55"},
                                  {"Nur Vorname", "", "", "", ""},
                                  {"", "", "", "", "0711 98765"},
                                  {"Nur Strasse 1", "", "", "", ""},
                              }));
}

}  // namespace
}  // namespace krt::convert
