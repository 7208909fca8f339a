// The conversions from the character sets that contact files declare, each system's own (iconv,
// the Windows API): the same characters from the same bytes on both, except where their tables
// differ, which the last test names.
#include "krt_convert/charset.h"

#include <gtest/gtest.h>

#include "text/utf8.h"
#include "tools/convert_test_support.h"

namespace krt::convert {
namespace {

struct Case {
  std::string name;
  std::string bytes;
  std::u32string expected;
  std::size_t unit = 1;
};

// The whole text at once, as a vCard's text is read.
std::string Converted(const Case& c) {
  const auto converter = OpenCharset(c.name);
  if (!converter) return "(cannot read " + c.name + ")";
  std::string out;
  EXPECT_EQ(converter->ConvertSome(c.bytes, c.unit, true, out), c.bytes.size()) << c.name;
  return out;
}

void ExpectConverted(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(Converted(c), utf8::Encode(c.expected)) << c.name;
}

TEST(CharsetConverterTest, EachFamilyOfNamesReadsItsCharacters) {
  ExpectConverted({
      {"windows-1252", "\x80\x84\x93", U"€„“"},
      {"CP1250", "\x8A\xB9", U"Šą"},
      {"WINDOWS-1251", "\xC0\xFF", U"Ая"},
      {"WINDOWS-1258", "Ha", U"Ha"},           // the last letter though it might take a mark
      {"ISO-8859-1", "\xE9\x85", U"é\u0085"},  // the ISO sets define the C1 controls
      {"ISO8859-15", "\xA4\xBC", U"€Œ"},
      {"ISO_8859-2", "\xB1", U"ą"},
      {"LATIN9", "\xA4", U"€"},
      {"CP437", "\x81\xE1\xC9", U"üß╔"},
      {"IBM437", "\x01\x0D", U"\x01\r"},  // controls stay controls
      {"CP850", "\x9B", U"ø"},
      {"IBM852", "\xA5", U"ą"},
      {"KOI8-R", "\xEB\xEF\xF4", U"КОТ"},
      {"KOI8-U", "\xA4", U"є"},
      {"MACINTOSH", "\x8A\xA7", U"äß"},
      {"SHIFT_JIS", "\x82\xA0\x93\x8C", U"あ東"},
      {"sjis", "A\x82\xA0", U"Aあ"},
      {"CP932", "\x82\xA0", U"あ"},
      {"GBK", "\xC4\xE3", U"你"},
      {"GB2312", "\xC4\xE3", U"你"},
      {"CP936", "\xC4\xE3", U"你"},
      {"BIG5", "\xA4\xA4", U"中"},
      {"CP950", "\xA4\xA4", U"中"},
      {"EUC-KR", "\xB0\xA1", U"가"},
      {"CP949", "\xB0\xA1", U"가"},
      {"UTF-16LE", std::string("G\0\xDF\0\x3D\xD8\x00\xDE", 8), U"Gß😀", 2},
      {"UTF-16BE", std::string("\0G\0\xDF\xD8\x3D\xDE\x00", 8), U"Gß😀", 2},
  });
}

TEST(CharsetConverterTest, AnUndefinedSequenceBecomesOneReplacementPerUnit) {
  ExpectConverted({
      {"WINDOWS-1252",
       "a\x81"
       "b",
       U"a\uFFFDb"},
      {"WINDOWS-1250", "\x83", U"\uFFFD"},
      {"WINDOWS-1258", "A\x81", U"A\uFFFD"},  // the letter held back for a mark comes first
      {"CP874", "\xDB", U"\uFFFD"},
      {"SHIFT_JIS", "\x82 ", U"\uFFFD "},  // a lead byte before a byte that cannot follow it
      {"SHIFT_JIS", "a\x82", U"a\uFFFD"},  // the text ends inside a character
      {"GBK", "\xA1\x40x", U"\uFFFD@x"},   // GBK's user-defined area
      {"BIG5", "\x81\x40", U"\uFFFD@"},
      {"UTF-16LE", std::string("\x00\xD8\x61\x00", 4), U"\uFFFDa", 2},  // a lone high surrogate
      {"UTF-16LE", std::string("\x00\xDC\x61\x00", 4), U"\uFFFDa", 2},  // a lone low surrogate
      {"UTF-16BE", std::string("\0a\xD8\x3D", 4), U"a\uFFFD", 2},       // a pair cut at the end
      {"UTF-16BE", std::string("\0a\0", 3), U"a\uFFFD", 2},             // an odd byte at the end
  });
}

// However the input is cut in two pieces, the characters come out as from the whole: a
// character cut between the pieces waits for the second.
TEST(CharsetConverterTest, ACharacterCutBetweenPiecesWaitsForTheNext) {
  const std::vector<Case> cases = {
      {"SHIFT_JIS",
       "a\x82\xA0\x93\x8C"
       "b",
       U"aあ東b"},
      {"BIG5", "\xA4\xA4x\xA4\xA4", U"中x中"},
      {"CP949", "\xB0\xA1\xB0\xA1", U"가가"},
      {"WINDOWS-1252", "\x80x\x84", U"€x„"},
      {"UTF-16LE",
       std::string("G\0\x3D\xD8\x00\xDE"
                   "a\0",
                   8),
       U"G😀a", 2},
      {"UTF-16BE", std::string("\0G\xD8\x3D\xDE\x00\0a", 8), U"G😀a", 2},
  };
  for (const auto& c : cases) {
    for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      const auto converter = OpenCharset(c.name);
      ASSERT_TRUE(converter) << c.name;
      std::string out;
      const std::size_t taken = converter->ConvertSome(c.bytes.substr(0, cut), c.unit, false, out);
      EXPECT_LE(cut - taken, 3u) << c.name << " cut at " << cut;  // the start of one character
      converter->ConvertSome(c.bytes.substr(taken), c.unit, true, out);
      EXPECT_EQ(out, utf8::Encode(c.expected)) << c.name << " cut at " << cut;
    }
  }
}

TEST(CharsetConverterTest, NamesTheSystemCannotReadAreRefused) {
  struct Name {
    std::string name;
    bool posix, windows;  // whether each system reads it
  };
  const std::vector<Name> names = {
      {"X-KLINGON", false, false},
      {"CP99999", false, false},
      {"ISO-8859-10", true, false},  // no code page on Windows
      // Characters of more than two bytes or with shifts: not on Windows, where they would
      // come out wrong if cut into pieces.
      {"UTF-7", true, false},
      {"ISO-2022-JP", true, false},
      {"EUC-JP", true, false},
      {"GB18030", true, false},
      {"CP65001", false, false},
      {"CP28591", false, true},  // Windows' own number for ISO-8859-1
  };
  for (const auto& n : names) {
    EXPECT_EQ(OpenCharset(n.name) != nullptr, kWindows ? n.windows : n.posix) << n.name;
  }
}

// Where glibc's tables and Windows' differ in a character, each system gives its own.
TEST(CharsetConverterTest, TheSystemsTablesDifferInAFewCharacters) {
  struct Difference {
    std::string name, bytes;
    std::u32string posix, windows;
  };
  const std::vector<Difference> differences = {
      {"SHIFT_JIS", "\x5C", U"¥", U"\\"},         // glibc's JIS-Roman half against code page 932
      {"GB2312", "\x81\x40", U"\uFFFD@", U"丂"},  // read as GBK on Windows
      {"KOI8-U", "\xAE", U"╝", U"ў"},
      {"ISO-8859-7", "\xA4", U"€", U"\uFFFD"},  // the 2003 additions
  };
  for (const auto& d : differences) {
    EXPECT_EQ(Converted({d.name, d.bytes, {}}), utf8::Encode(kWindows ? d.windows : d.posix))
        << d.name;
  }
}

}  // namespace
}  // namespace krt::convert
