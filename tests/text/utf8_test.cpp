// The one UTF-8 codec: well-formed characters decode whole; every byte of an ill-formed or
// cut-off sequence becomes one replacement, and the well-formed character after it survives.
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

#include "text/cp437.h"

namespace krt {
namespace {

struct Conversion {
  const char* name;
  std::string_view input;
  std::string_view cp437;  // what Utf8ToCp437 makes of it, '?' for what it cannot take
};
void PrintTo(const Conversion& c, std::ostream* out) {
  *out << c.name << ": " << ::testing::PrintToString(std::string(c.input));
}

// Each case sets an ill-formed piece between well-formed characters, so a codec that swallows
// too much loses a neighbour and one that takes too little shows too few '?'.
const Conversion kConversions[] = {
    {"ascii", "ABC", "ABC"},
    {"two byte umlaut", "M\xC3\xBCller", "M\x81ller"},
    {"three byte box drawing", "a\xE2\x95\x94z", "a\xC9z"},
    {"four byte character missing from code page 437", "a\xF0\x9F\x98\x80z", "a?z"},
    {"latin-1 umlaut before capitals", "M\xFCLLER.KRT", "M?LLER.KRT"},
    {"two bytes that never occur", "BAD\xFF\xFE.KRT", "BAD??.KRT"},
    {"lone continuation byte", "a\x80z", "a?z"},
    {"two lone continuation bytes", "a\x80\xBFz", "a??z"},
    {"lead byte cut off by an ascii letter", "a\xC3z", "a?z"},
    {"three byte form cut after two", "a\xE2\x95z", "a??z"},
    {"three byte form at the very end", "a\xE2\x95", "a??"},
    {"overlong slash", "a\xC0\xAFz", "a??z"},
    {"overlong three byte nul", "a\xE0\x80\x80z", "a???z"},
    {"surrogate half", "a\xED\xA0\x80z", "a???z"},
    {"above U+10FFFF", "a\xF4\x90\x80\x80z", "a????z"},
    {"lead byte F5", "a\xF5\x80\x80\x80z", "a????z"},
    {"invalid then a well-formed umlaut", "\xFF\xC3\xA4", "?\x84"},
    {"control bytes pass unchanged", "a\x07\x0D", "a\x07\x0D"},
};

class Utf8ToCp437Test : public ::testing::TestWithParam<Conversion> {};

TEST_P(Utf8ToCp437Test, EachBadByteBecomesOneMarkAndNothingValidIsLost) {
  const Conversion& c = GetParam();
  EXPECT_EQ(Utf8ToCp437(c.input), std::string(c.cp437)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, Utf8ToCp437Test, ::testing::ValuesIn(kConversions),
                         [](const auto& info) {
                           std::string name;
                           for (const char ch : std::string_view(info.param.name)) {
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           }
                           return name;
                         });

TEST(Utf8Test, ACutOffCharacterIsIncompleteUntilItCannotBeWellFormed) {
  EXPECT_EQ(utf8::DecodeFirst("\xE2").status, utf8::Status::kIncomplete);
  EXPECT_EQ(utf8::DecodeFirst("\xE2\x95").status, utf8::Status::kIncomplete);
  EXPECT_EQ(utf8::DecodeFirst("\xF0\x9F\x98").status, utf8::Status::kIncomplete);
  // E0 80 can never begin a well-formed character: no need to wait for a third byte.
  EXPECT_EQ(utf8::DecodeFirst("\xE0\x80").status, utf8::Status::kInvalid);
  EXPECT_EQ(utf8::DecodeFirst("\xED\xA0").status, utf8::Status::kInvalid);
}

TEST(Utf8Test, DecodesEveryLengthAndEncodesBack) {
  const std::u32string text = U"a\u00E4\u2554\U0001F600\U0010FFFF";
  const std::string bytes = utf8::Encode(text);
  EXPECT_EQ(bytes, "a\xC3\xA4\xE2\x95\x94\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF");
  EXPECT_EQ(utf8::DecodeStrict(bytes), text);
}

TEST(Utf8Test, StrictDecodingRefusesAnyIllFormedByte) {
  for (const std::string_view bad : {"a\x80", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xFF"}) {
    EXPECT_FALSE(utf8::DecodeStrict(bad)) << ::testing::PrintToString(std::string(bad));
  }
}

}  // namespace
}  // namespace krt
