/*
 * Checks the console's key reading and line input through the scripted console. Keys without a
 * character come as a 0 followed by their code over two reads. ReadLine edits with Backspace and
 * Escape, ignores control bytes and keys without a character, echoes at the cursor and moves to
 * the next row. Further tests cover the virtual clock of Pause, number output, the cursor shape
 * and the bell count for byte 7.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/scripted_console.h"
#include "support/test_program.h"

namespace krt {
namespace {

using testing::RowText;

// Four keys give six reads: F1 is 0 then 59, Down is 0 then 80, while 'a' and Enter each give
// their single value.
TEST(ReadKeyTest, KeysWithoutACharacterGiveZeroThenTheirCode) {
  ScriptedConsole console;
  console.Press({keys::kF1, keys::Char('a'), keys::kDown, keys::kEnter});
  std::vector<int> codes;
  for (int i = 0; i < 6; ++i) codes.push_back(console.ReadKey());
  EXPECT_EQ(codes, (std::vector<int>{0, 59, 'a', 0, 80, 13}));
}

// With no keys left, the scripted console throws ScriptExhausted rather than blocking.
TEST(ReadKeyTest, RunningOutOfKeysFailsInsteadOfWaiting) {
  ScriptedConsole console;
  EXPECT_THROW(console.ReadKey(), ScriptExhausted);
}

struct LineCase {
  std::string name;
  std::vector<Key> keys;  // Enter is added
  std::size_t limit;
  std::string expected;
};
void PrintTo(const LineCase& c, std::ostream* out) {
  *out << c.name << ": " << ::testing::PrintToString(c.expected);
}

class ReadLineEditing : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReadLineEditing, GivesTheTypedLine) {
  const LineCase& c = GetParam();
  ScriptedConsole console;
  for (const Key key : c.keys) console.Press(key);
  console.Press(keys::kEnter);
  EXPECT_EQ(console.ReadLine(c.limit), c.expected);
  // ReadLine consumes keys up to and including the Enter and none after it.
  EXPECT_EQ(console.KeysLeft(), 0u);
}

std::vector<Key> Typed(const std::string& text) {
  std::vector<Key> result;
  // The cast through std::uint8_t keeps bytes from 0x80 upward at their value, rather than turning
  // them negative where char is signed.
  for (const char c : text) result.push_back(Key{static_cast<std::uint8_t>(c)});
  return result;
}

// Joins key lists so that cases can mix typed text with special keys.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadLineEditing,
    ::testing::Values(
        LineCase{"PlainText", Typed("Meier"), 30, "Meier"}, LineCase{"EmptyLine", {}, 30, ""},
        LineCase{"CutToTheLimit", Typed(std::string(45, 'x')), 30, std::string(30, 'x')},
        LineCase{"BackspaceRemovesTheLast",
                 Typed("Meiex") + std::vector<Key>{keys::kBackspace} + Typed("r"), 30, "Meier"},
        LineCase{"BackspaceOnAnEmptyLineDoesNothing",
                 std::vector<Key>{keys::kBackspace} + Typed("ab"), 30, "ab"},
        LineCase{"EscapeRemovesAll",
                 Typed("Huber") + std::vector<Key>{keys::kEscape} + Typed("Meier"), 30, "Meier"},
        LineCase{"KeysWithoutACharacterAreIgnored",
                 std::vector<Key>{keys::kLeft, keys::kF1, keys::kDown} + Typed("ab"), 30, "ab"},
        LineCase{"ControlCodesAreIgnored", Typed(std::string("a\x01\x09", 3)) + Typed("b"), 30,
                 "ab"},
        LineCase{"UmlautBytesAreKept", Typed("M\x81ller"), 30, "M\x81ller"},
        // 126 characters are held; further ones are not even echoed, so Backspace then
        // removes the 126th.
        LineCase{
            "HoldsAtMost126",
            Typed(std::string(126, 'a') + "bc") + std::vector<Key>{keys::kBackspace} + Typed("z"),
            200, std::string(125, 'a') + "z"}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });

// The cursor is placed relative to the window: column 13 from 21 is screen column 33, and row 6
// from 5 is screen row 10. Enter then moves it to window column 1, row 7, which is screen column
// 21, row 11.
TEST(ReadLineTest, EchoesAtTheCursorAndEndsOnTheNextRow) {
  ScriptedConsole console;
  console.SetWindow(21, 5, 64, 22);
  console.MoveCursor(13, 6);
  console.Type("Meiex\br\r");
  EXPECT_EQ(console.ReadLine(30), "Meier");
  const Screen& screen = console.GetScreen();
  EXPECT_EQ(RowText(screen, 10, 33, 39), "Meier  ");
  EXPECT_EQ(screen.CursorColumn(), 21) << "column 1 of the window";
  EXPECT_EQ(screen.CursorRow(), 11) << "row 7 of the window";
}

// The limit cuts only the returned text: all six typed characters stay on the screen.
TEST(ReadLineTest, EchoesEverythingTypedEvenPastTheLimit) {
  ScriptedConsole console;
  console.Type("abcdef\r");
  EXPECT_EQ(console.ReadLine(3), "abc");
  EXPECT_EQ(RowText(console.GetScreen(), 1, 1, 7), "abcdef ");
}

// Escape clears the five echoed characters of "Huber"; "Ma" is then echoed from the start, leaving
// four blanks.
TEST(ReadLineTest, EscapeBlanksTheEcho) {
  ScriptedConsole console;
  console.Type("Huber\x1bMa\r");
  EXPECT_EQ(console.ReadLine(30), "Ma");
  EXPECT_EQ(RowText(console.GetScreen(), 1, 1, 6), "Ma    ");
}

// The 80 held back after the 0 of Down is not read as typed text by ReadLine, and it is still
// there for the next ReadKey.
TEST(ReadLineTest, APendingSecondCodeIsNotTyped) {
  ScriptedConsole console;
  console.Press({keys::kDown, keys::Char('x'), keys::kEnter});
  EXPECT_EQ(console.ReadKey(), 0);
  EXPECT_EQ(console.ReadLine(30), "x");
  EXPECT_EQ(console.ReadKey(), 80) << "the key code stays for the next key read";
}

// Pause moves the clock by its argument and leaves the typed key unread.
TEST(PauseTest, AdvancesTheVirtualClockWithoutReadingKeys) {
  ScriptedConsole console;
  console.Type("j");
  console.Pause(2000);
  EXPECT_EQ(console.ElapsedMilliseconds(), 2000);
  EXPECT_EQ(console.KeysLeft(), 1u);
}

TEST(WriteNumberTest, WritesDecimalWithoutPadding) {
  ScriptedConsole console;
  console.WriteNumber(0);
  console.WriteChar(' ');
  console.WriteNumber(400);
  console.WriteChar(' ');
  console.WriteNumber(-4);
  // Numbers are written with no padding, and a negative number with a leading minus.
  EXPECT_EQ(RowText(console.GetScreen(), 1, 1, 9), "0 400 -4 ");
}

TEST(CursorTest, HideAndShowSetTheCursorShape) {
  ScriptedConsole console;
  console.HideCursor();
  EXPECT_FALSE(console.GetScreen().CursorVisible());
  console.ShowCursor();
  EXPECT_TRUE(console.GetScreen().CursorVisible());
}

// Byte 7 in a text (it can come from a file) shows nothing and leaves the cursor where it is,
// but asks the terminal for one bell each time; the terminal rings those it has not rung yet.
TEST(BellTest, EachByteSevenWrittenAsksForABell) {
  ScriptedConsole console;
  console.WriteText(
      "a\x07"
      "b");
  EXPECT_EQ(RowText(console.GetScreen(), 1, 1, 3), "ab ");
  EXPECT_EQ(console.GetScreen().Bells(), 1u);
  console.WriteText("\x07\x07");
  console.WriteChar(7);
  EXPECT_EQ(console.GetScreen().Bells(), 4u);
  EXPECT_EQ(console.GetScreen().CursorColumn(), 3);
  EXPECT_EQ(RowText(console.GetScreen(), 1, 1, 3), "ab ");
}

}  // namespace
}  // namespace krt
