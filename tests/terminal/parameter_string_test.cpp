// Terminal strings with parameters: learnt as text and numbers where they are, formatted by
// terminfo's own formatter where they are not.
#include "terminal/parameter_string.h"

#include <gtest/gtest.h>

#include <string>

namespace krt {
namespace {

std::string Decimal(int value) {
  return std::to_string(value);
}

TEST(ParameterStringTest, LearnsTextAndNumbersWithTheirOffsets) {
  int calls = 0;
  // xterm's cup: rows and columns count from 1 on the wire.
  const ParameterString cup = ParameterString::Learn([&calls](int row, int column) {
    ++calls;
    return "\x1b[" + Decimal(row + 1) + ";" + Decimal(column + 1) + "H";
  });
  ASSERT_TRUE(cup.Learnt());
  const int callsToLearn = calls;
  EXPECT_EQ(cup.Format(0, 0), "\x1b[1;1H");
  EXPECT_EQ(cup.Format(24, 79), "\x1b[25;80H");
  EXPECT_EQ(cup.Length(9, 99), std::string("\x1b[10;100H").size());
  EXPECT_EQ(calls, callsToLearn) << "a learnt string needs its formatter no more";
}

TEST(ParameterStringTest, LiteralDigitsStayText) {
  const ParameterString ech =
      ParameterString::Learn([](int count, int) { return "\x1b[?25;" + Decimal(count) + "X"; });
  ASSERT_TRUE(ech.Learnt());
  EXPECT_EQ(ech.Format(7), "\x1b[?25;7X");
}

TEST(ParameterStringTest, KeepsTheFormatterForOtherForms) {
  struct FormCase {
    const char* name;
    ParameterString::Formatter format;
  };
  const FormCase cases[] = {
      // VT52: position as one character each.
      {"characters",
       [](int row, int column) {
         return std::string("\x1bY") + static_cast<char>(' ' + row) +
                static_cast<char>(' ' + column);
       }},
      // A colour whose form changes with the number.
      {"conditional",
       [](int colour, int) {
         return colour < 8 ? "\x1b[3" + Decimal(colour) + "m"
                           : "\x1b[38;5;" + Decimal(colour) + "m";
       }},
      {"padded",
       [](int column, int) {
         std::string digits = Decimal(column);
         return "\x1b[" + std::string(3 - std::min<std::size_t>(3, digits.size()), '0') + digits +
                "G";
       }},
  };
  for (const FormCase& c : cases) {
    const ParameterString string = ParameterString::Learn(c.format);
    EXPECT_FALSE(string.Learnt()) << c.name;
    EXPECT_TRUE(string.Present()) << c.name;
    for (const int value : {0, 5, 9, 12, 79}) {
      EXPECT_EQ(string.Format(value, 3), c.format(value, 3)) << c.name << " " << value;
      EXPECT_EQ(string.Length(value, 3), c.format(value, 3).size()) << c.name << " " << value;
    }
  }
}

TEST(ParameterStringTest, AnAbsentStringIsNotPresent) {
  EXPECT_FALSE(ParameterString().Present());
}

}  // namespace
}  // namespace krt
