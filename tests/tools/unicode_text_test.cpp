// The character sets that phones, mail programs and spreadsheets declare, read through the
// system's conversion.
#include "krt_convert/unicode_text.h"

#include <gtest/gtest.h>

#include "text/utf8.h"
#include "tools/convert_test_support.h"

namespace krt::convert {
namespace {

struct DecodeCase {
  std::string declared;  // as a vCard's CHARSET names it
  std::string bytes;
  std::u32string expected;
  bool iconvOnly = false;  // a character set the Windows build cannot read
};

TEST(CharsetTest, DeclaredCharsetsAreRead) {
  const std::vector<DecodeCase> cases = {
      {"utf-8", "M\xC3\xBCller", U"Müller"},
      {"UTF-8", "M\xFCller", U"Müller"},  // not UTF-8 after all: windows-1252
      {"ISO-8859-1", "M\xFCller \x80 \x84x\x93", U"Müller € „x“"},  // read as windows-1252
      {"us-ascii", "\x80", U"€"},
      {"windows-1252",
       "a\x81"
       "b",
       U"a\uFFFDb"},  // a byte windows-1252 leaves undefined
      {"ISO-8859-15", "\xA4 \xBC", U"€ Œ"},
      {"CP437", "\x81\x84\xE1\xC9\xCD", U"üäß╔═"},
      {"IBM437", "\x01", U"\x01"},  // controls stay controls: the glyphs are the console's
      {"SHIFT_JIS", "\x82\xA0 \x93\x8C\x8B\x9E", U"あ 東京"},
      {"SHIFT_JIS", "a\x82", U"a\uFFFD"},  // ends inside a character
      {"KOI8-R", "\xEB\xEF\xF4", U"КОТ"},
      {"ISO-2022-JP", "\x1B$B$\"", U"あ", true},  // ends shifted to JIS X 0208 ...
      {"ISO-2022-JP", "$\"", U"$\"", true},       // ... and the next text begins unshifted
  };
  TextDecoder decoder;  // one for all cases, as for the texts of one file
  for (const auto& c : cases) {
    const auto text = decoder.Decode(c.bytes, c.declared);
    if (kWindows && c.iconvOnly) {
      EXPECT_FALSE(text) << c.declared;
      continue;
    }
    ASSERT_TRUE(text) << c.declared;
    EXPECT_EQ(utf8::Encode(*text), utf8::Encode(c.expected)) << c.declared << ": " << c.bytes;
  }
}

TEST(CharsetTest, NamesIconvDoesNotKnowOrThatAreNoPlainNameAreRefused) {
  TextDecoder decoder;
  for (const char* name : {"X-KLINGON", "", "UTF-8//TRANSLIT", "../../etc/passwd", "UTF 8"}) {
    EXPECT_FALSE(decoder.Decode("a", name)) << name;
  }
}

TEST(CharsetTest, Utf16BecomesUtf8) {
  struct Case {
    std::string bytes, expected;
  };
  const std::vector<Case> cases = {
      {std::string("\xFF\xFE"
                   "G\0\xDF\0",
                   6),
       "G\xC3\x9F"},
      {std::string("\xFE\xFF\0G\0\xDF", 6), "G\xC3\x9F"},
      {std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80"},  // a surrogate pair
      {std::string("\xFF\xFE\x00\xD8"
                   "a\0",
                   6),
       "\xEF\xBF\xBD"
       "a"},  // a lone surrogate
      {std::string("\xFF\xFE"
                   "a\0b",
                   5),
       "a\xEF\xBF\xBD"},                                            // an odd byte at the end
      {"Name,Vorname", "Name,Vorname"},                             // no mark: as it is
      {std::string("N\0a\0m\0e\0,\0\xDF\0", 12), "Name,\xC3\x9F"},  // no mark, little-endian
      {std::string("\0N\0a\0m\0e\0,\0\xDF", 12), "Name,\xC3\x9F"},  // no mark, big-endian
      {std::string("Name\0,Vorname,Strasse", 21), std::string("Name\0,Vorname,Strasse", 21)},
      {std::string("N\0", 2), std::string("N\0", 2)},  // too short to tell
  };
  for (const auto& c : cases) EXPECT_EQ(Utf16ToUtf8(c.bytes), c.expected);
}

}  // namespace
}  // namespace krt::convert
