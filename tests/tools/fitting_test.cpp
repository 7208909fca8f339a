// Fitting imported texts into the address table: code page 437, 30 bytes, 400 addresses.
#include <gtest/gtest.h>

#include "krt_convert/imported_address.h"
#include "text/cp437.h"

namespace krt::convert {
namespace {

struct FitCase {
  std::u32string input;
  std::string expected;  // UTF-8 of the code page 437 result
  bool cut, replaced, blanked;
  std::string simplified = {};
};

TEST(FitTextTest, ConvertsReplacesBlanksAndCuts) {
  const std::vector<FitCase> cases = {
      {U"Müller ß Ä", "Müller ß Ä", false, false, false},
      {U"  both ends  ", "  both ends  ", false, false, false},
      {U"Mu\u0308ller A\u0308", "Müller Ä", false, false, false},  // decomposed umlauts
      {U"5 €, ‚Zitat‘, 😀", "5 ?, ?Zitat?, ?", false, true, false},
      {U"a\r\nb\nc\rd\u2028e", "a b c d e", false, false, true},
      {U"x\x1Ay\tz\x7F", "x y z ", false, false, true},
      {U"123456789012345678901234567890", "123456789012345678901234567890", false, false, false},
      {U"ÄÖÜ4567890123456789012345678901", "ÄÖÜ456789012345678901234567890", true, false, false},
      {U"\u0308", "?", false, true, false},
      // Letters code page 437 lacks fall back on a letter it has; other characters become '?'.
      {U"Dvořák", "Dvorák", false, false, false, "ř → r"},
      {U"Łódź, Ayşe, İpek", "Lódz, Ayse, Ipek", false, false, false, "Ł → L, ź → z, ş → s, İ → I"},
      {U"Nguyễn Thị Ǖ ø", "Nguyên Thi Ü o", false, false, false, "ễ → ê, ị → i, Ǖ → Ü, ø → o"},
      {U"ŘŘř", "RRr", false, false, false, "Ř → R, ř → r"},
      {U"r\u030Ca\u030C", "ra", false, false, false,
       "r\u030C → r, a\u030C → a"},  // decomposed, as the input has it
      {U"Žižek €", "Zizek ?", false, true, false, "Ž → Z, ž → z"},
      {U"Ωмега", "Ω????", false, true, false},
      // Code page 437 shows bytes 13 and 26 as these glyphs, but in the address file they end
      // the line and the data.
      {U"A → B ♪", "A ? B ?", false, true, false},
      {U"☺ ◙", "☺ ◙", false, false, false},
  };
  for (const auto& c : cases) {
    const FittedText fitted = FitText(c.input);
    const std::string label = Cp437ToUtf8(fitted.bytes);
    EXPECT_EQ(Cp437ToUtf8(fitted.bytes), c.expected);
    EXPECT_EQ(fitted.cut, c.cut) << label;
    EXPECT_EQ(fitted.replaced, c.replaced) << label;
    EXPECT_EQ(fitted.blanked, c.blanked) << label;
    EXPECT_EQ(fitted.simplified, c.simplified) << label;
  }
}

TEST(FitAddressesTest, KeepsTheFirst400AndNamesTheChangedOnes) {
  std::vector<ImportedAddress> addresses(401);
  for (std::size_t k = 0; k < addresses.size(); ++k) {
    addresses[k].line = static_cast<int>(k) + 2;
    addresses[k].fields[AddressTable::kSurname] =
        U"Name " + std::u32string(k + 1 == 5 ? 30 : 0, U'x');
    addresses[k].fields[AddressTable::kPhone] = U"Nr. " + std::u32string(1, U'0' + k % 10);
  }
  addresses[399].fields[AddressTable::kStreet] = U"Gasse\u2013Weg";
  addresses[400].fields[AddressTable::kStreet] = U"Gasse\u2013Weg";  // not written, not named
  AddressTable table;
  const ImportOutcome outcome = FitAddresses(addresses, table);
  EXPECT_EQ(outcome.addressCount, 401);
  EXPECT_EQ(outcome.firstUnwrittenLine, 402);
  EXPECT_EQ(table.RecordCount(), 400);
  EXPECT_EQ(table.Address(400)[AddressTable::kPhone], "Nr. 9");
  ASSERT_EQ(outcome.notes.size(), 2u);
  EXPECT_EQ(
      outcome.notes[0],
      "Adresse 5 (Zeile 6, \"Name xxxxxxxxxxxxxxxxxxxxxxxxx\"): Name: auf 30 Zeichen gekürzt");
  EXPECT_EQ(outcome.notes[1],
            "Adresse 400 (Zeile 401, \"Name \"): Strasse: Zeichen ohne Entsprechung durch ? "
            "ersetzt");
}

// Texts of blanks, or of what becomes blanks, make no address.
TEST(FitAddressesTest, LeavesOutAddressesWithNothingButBlanks) {
  std::vector<ImportedAddress> addresses(3);
  addresses[0].fields = {U" ", U"", U"\t", U"\r\n", U"\u2028"};
  addresses[1].fields[AddressTable::kPhone] = U"0711 1";
  addresses[1].line = 7;
  addresses[2].fields[AddressTable::kFirstName] = U"  ";
  AddressTable table;
  const ImportOutcome outcome = FitAddresses(addresses, table);
  EXPECT_EQ(outcome.leftOut, 2);
  EXPECT_EQ(outcome.addressCount, 1);
  EXPECT_EQ(outcome.firstUnwrittenLine, 0);
  ASSERT_EQ(table.RecordCount(), 1);
  EXPECT_EQ(table.Address(1)[AddressTable::kPhone], "0711 1");
}

}  // namespace
}  // namespace krt::convert
