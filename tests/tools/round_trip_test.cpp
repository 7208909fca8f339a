// An address file exported and imported again gives the same bytes.
#include <gtest/gtest.h>

#include "book/address_file.h"
#include "krt_convert/csv.h"
#include "krt_convert/imported_address.h"
#include "krt_convert/vcard.h"
#include "tools/convert_test_support.h"

namespace krt::convert {
namespace {

// Every byte that an address file can hold in a text (not 13, 26, and not 0, whose glyph is a
// blank), thirty to a text.
std::vector<Texts> EveryByte() {
  std::string bytes;
  for (int byte = 1; byte < 256; ++byte) {
    if (byte != 13 && byte != 26) bytes += static_cast<char>(byte);
  }
  std::vector<Texts> addresses;
  for (std::size_t at = 0; at < bytes.size();) {
    Texts texts;
    for (auto& text : texts) {
      text = bytes.substr(std::min(at, bytes.size()), 30);
      at += 30;
    }
    addresses.push_back(texts);
  }
  return addresses;
}

const std::vector<Texts> kAddresses = {
    {"Müller", "Jürgen", "Schloßallee 12", "40213 Düsseldorf", "0211 445566"},
    {"  Öztürk ", " Ayşe", "Weg 1 ", "  70173 Stuttgart", " +49 711 1 "},
    {"Ärger, Büro; Nord", "a\\b", "Übergasse 3,5", "1010 Wien", "0711;123"},
    {"Nur Name", "", "", "", ""},
    {"", "", "", "", "0711 98765"},
    {"", "", "Am Bahnhof 2", "", ""},
    {"", "", "", "70173 Stuttgart", ""},
    {"", "Nur Vorname", "", "70173", ""},
    {"X", "", "", "70173 ", ""},
    {"Y", "", "", "123456 Ort", ""},
    {"Z", "", "", "70173  Stuttgart West", ""},
    {"ÄÖÜäöüß àéèçñ £¥ ½¼ «»", "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤", "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔", "", ""},
    {"   ", " ", "", "", "x"},
};

AddressTable ThroughVcard(const AddressTable& table) {
  const ParsedInput parsed = ParseVcard(ExportVcard(table, "TEST.KRT").bytes);
  EXPECT_FALSE(parsed.error) << parsed.error->message;
  AddressTable back;
  const ImportOutcome outcome = FitAddresses(parsed.addresses, back);
  EXPECT_TRUE(outcome.notes.empty()) << outcome.notes.front();
  return back;
}

AddressTable ThroughCsv(const AddressTable& table, CsvStyle style) {
  const ParsedInput parsed = ParseCsv(ExportCsv(table, style));
  EXPECT_FALSE(parsed.error) << parsed.error->message;
  AddressTable back;
  const ImportOutcome outcome = FitAddresses(parsed.addresses, back);
  EXPECT_TRUE(outcome.notes.empty()) << outcome.notes.front();
  return back;
}

TEST(RoundTripTest, AddressFileThroughVcardAndBackGivesTheSameBytes) {
  const AddressTable everyByte = TableOfBytes(EveryByte());
  EXPECT_EQ(WriteAddressFile(ThroughVcard(everyByte)), WriteAddressFile(everyByte));
  // The postcode is a field of its own in a vCard: blanks before it do not come back.
  std::vector<Texts> expected = kAddresses;
  expected[1][AddressTable::kPostcodeCity] = "70173 Stuttgart";
  EXPECT_EQ(WriteAddressFile(ThroughVcard(TableOf(kAddresses))),
            WriteAddressFile(TableOf(expected)));
}

TEST(RoundTripTest, AddressFileThroughCsvAndBackGivesTheSameBytes) {
  for (const CsvStyle style : {CsvStyle::kPlain, CsvStyle::kExcel}) {
    for (const AddressTable& table : {TableOf(kAddresses), TableOfBytes(EveryByte())}) {
      const std::string file = WriteAddressFile(table);
      EXPECT_EQ(WriteAddressFile(ThroughCsv(table, style)), file);
    }
  }
}

// An address of blanks says nothing: it gives no card, and a CSV import leaves it out.
TEST(RoundTripTest, AnAddressOfBlanksGivesNoCardAndNoAddress) {
  const AddressTable table = TableOf({{"A", "", "", "", ""}, {" ", "", "  ", "", ""}});
  EXPECT_EQ(WriteAddressFile(ThroughCsv(table, CsvStyle::kPlain)), "A\r\n\r\n\r\n\r\n\r\n");
  const VcardExport vcard = ExportVcard(table, "TEST.KRT");
  EXPECT_EQ(ParseVcard(vcard.bytes).addresses.size(), 1u);
  ASSERT_EQ(vcard.notes.size(), 1u);
  EXPECT_NE(vcard.notes[0].find("Adresse 2"), std::string::npos);
}

}  // namespace
}  // namespace krt::convert
