/*
 * Tests the address entry dialog by scripting keys into a TestProgram and then calling
 * RunAddressEntry directly, or opening it from the main menu. Each form takes five texts, each
 * ended by Enter, and then one or two questions answered with lowercase j or n. An n to the first
 * question keeps the form, and a second question decides between another form (j) and the end (n).
 * A j to the first question discards the form and shows it again. Stored texts are CP437, cut to
 * 30 characters, and the table holds at most 400 addresses. When the script runs out of keys, the
 * console throws ScriptExhausted.
 */
#include "dialogs/entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/main_screen.h"
#include "shell/main_menu.h"
#include "support/dialog_driver.h"
#include "support/screen_picture.h"
#include "support/test_program.h"
#include "text/cp437.h"

namespace krt {
namespace {

using testing::RowText;
using testing::TestProgram;

// Inner window (21,5)-(64,22): its row r is absolute row r + 4, column c is absolute c + 20.
std::string InnerRow(const Screen& screen, int row) {
  // Takes the inner window's full width, columns 21 to 64; inner row 3, for example, is absolute
  // row 7.
  return RowText(screen, row + 4, 21, 64);
}

void TypeAddress(TestProgram& t, const std::vector<std::string>& utf8Texts) {
  // "\r" is the Enter key as a typed character, so an empty text becomes a bare Enter and leaves
  // that field empty.
  for (const std::string& text : utf8Texts) t.console.TypeUtf8(text + "\r");
}

TEST(AddressEntryTest, TypedAddressesAreAppendedInOrder) {
  TestProgram t;
  t.StartUp();
  t.AddAddress("Alt");
  // Record 1 is "Alt", so this form becomes record 2.
  TypeAddress(t, {"Müller", "Jürgen", "Hauptstraße 1", "12345 Köln", "0221 123"});
  t.console.Type("nj");
  // A form of five empty texts is still appended, as record 3.
  TypeAddress(t, {"", "", "", "", ""});
  t.console.Type("nn");
  RunAddressEntry(t.program);
  EXPECT_EQ(t.program.table.RecordCount(), 3);
  // ü is byte 0x81, ß is 0xE1 and ö is 0x94 in CP437. The literal is split after \xE1 so that the
  // following "e" is not read as another hex digit.
  EXPECT_EQ(t.Address(2), (std::vector<std::string>{"M\x81ller", "J\x81rgen",
                                                    "Hauptstra\xE1"
                                                    "e 1",
                                                    "12345 K\x94ln", "0221 123"}));
  EXPECT_EQ(t.Address(3), (std::vector<std::string>(5, "")));
  // Every scripted key was consumed: the dialog read exactly the keys the form and its answers
  // needed.
  EXPECT_EQ(t.console.KeysLeft(), 0u);
}

TEST(AddressEntryTest, FormShowsTitleNumberAndLabelsWhereTheyBelong) {
  TestProgram t;
  t.StartUp();
  // With seven addresses held, the form is numbered after them.
  for (int i = 0; i < 7; ++i) t.AddAddress("X");
  Screen atQuestion;
  // Each wait overwrites the copy, so the copy left is the last screen before the keys ran out,
  // which is the first question.
  t.console.OnWait([&](const Screen& s) { atQuestion = s; });
  TypeAddress(t, {"Meier", "Anna", "Weg 2", "1000 Berlin", ""});
  // No answer key is scripted, so the first question's read throws.
  EXPECT_THROW(RunAddressEntry(t.program), ScriptExhausted);  // stops at the first question
  EXPECT_TRUE(testing::LooksLike(atQuestion, "dialogs/screens/entry_form.screen"));
}

TEST(AddressEntryTest, TextsAreCutToThirtyCharacters) {
  TestProgram t;
  t.StartUp();
  // Both 45 and 31 exceed the 30-character limit.
  TypeAddress(t, {std::string(45, 'a'), "b", "c", "d", std::string(31, 'e')});
  t.console.Type("nn");
  RunAddressEntry(t.program);
  EXPECT_EQ(t.Address(1)[0], std::string(30, 'a'));
  EXPECT_EQ(t.Address(1)[4], std::string(30, 'e'));
}

TEST(AddressEntryTest, RetypingKeepsTheNumberAndDoesNotCountTheDiscardedAddress) {
  TestProgram t;
  t.StartUp();
  std::vector<std::string> numbers;
  t.console.OnWait([&](const Screen& s) {
    // Column 3 onward of inner row 3 holds the 14 characters "Satznummer : 1". Only changes are
    // recorded, so a retyped form with the same number adds no entry.
    const std::string row = InnerRow(s, 3).substr(2, 14);
    if (numbers.empty() || numbers.back() != row) numbers.push_back(row);
  });
  TypeAddress(t, {"Falsch", "", "", "", ""});
  t.console.Type("j");  // typed again: no second question
  TypeAddress(t, {"Richtig", "", "", "", ""});
  t.console.Type("nn");
  RunAddressEntry(t.program);
  EXPECT_EQ(numbers, (std::vector<std::string>{"Satznummer : 1"}));
  EXPECT_EQ(t.program.table.RecordCount(), 1);
  EXPECT_EQ(t.Address(1)[0], "Richtig");
  EXPECT_EQ(RowText(t.console.GetScreen(), 4, 50, 61), "Einträge : 1");
}

TEST(AddressEntryTest, QuestionsTakeOnlyLowercaseJAndN) {
  TestProgram t;
  t.StartUp();
  TypeAddress(t, {"A", "", "", "", ""});
  // J, N, y and Esc, then Enter, are all ignored. The first valid answer is n, keeping the form.
  // After it, N and Down are ignored, and the last n ends the dialog.
  t.console.Type("JNy\x1b");
  t.console.Press(keys::kEnter);
  t.console.Type("nN");
  t.console.Press(keys::kDown);
  t.console.Type("n");
  RunAddressEntry(t.program);
  EXPECT_EQ(t.program.table.RecordCount(), 1);
  EXPECT_EQ(t.console.KeysLeft(), 0u);
}

// After the dialog the screen equals a fresh start with the same addresses and the bar moved
// to item 2: every repair was exact.
TEST(AddressEntryTest, MainScreenIsBackWithTheNewCountAndTheItemHighlighted) {
  TestProgram t;
  t.StartUp();
  // Down moves the bar to item 2, the entry item, and Enter opens it.
  t.console.Press({keys::kDown, keys::kEnter});
  TypeAddress(t, {"A", "", "", "", ""});
  t.console.Type("nj");
  TypeAddress(t, {"B", "", "", "", ""});
  t.console.Type("nn");
  t.RunMenuUntilKeysRunOut();
  EXPECT_EQ(t.program.rememberedItem, MenuItem::kEntry);

  // An empty difference means the two screens are identical, character by character.
  EXPECT_EQ(
      testing::FirstDifference(testing::MainScreenWith(2, MenuItem::kEntry), t.console.GetScreen()),
      "");
  EXPECT_EQ(RowText(t.console.GetScreen(), 4, 50, 61), "Einträge : 2");
}

TEST(AddressEntryTest, TheFourHundredAndFirstFormIsRefusedWithAMessage) {
  TestProgram t;
  t.StartUp();
  // With 399 addresses held, the typed form becomes the 400th and last that fits.
  for (int i = 0; i < 399; ++i) t.AddAddress("X");
  const Screen before = t.console.GetScreen();
  std::string message;
  t.console.OnWait([&](const Screen& s) {
    // The keys are all used up only at the message's pause, so only that screen's message row is
    // kept.
    if (t.console.KeysLeft() == 0) message = RowText(s, 12, 20, 58);
  });
  TypeAddress(t, {"Letzte", "", "", "", ""});
  t.console.Type("nj");  // asks for another form: the table is full
  RunAddressEntry(t.program);
  EXPECT_EQ(t.program.table.RecordCount(), 400);
  EXPECT_EQ(t.Address(400)[0], "Letzte");
  EXPECT_EQ(message, "║  Mehr als 400 Adressen gehen nicht. ║");
  // The message stands for 2000 ms of virtual time and needs no key.
  EXPECT_EQ(t.console.ElapsedMilliseconds(), 2000);
  EXPECT_EQ(RowText(t.console.GetScreen(), 4, 50, 63), "Einträge : 400");
  // The message area is repaired: row 22 reads as it did before the dialog.
  EXPECT_EQ(RowText(before, 22, 3, 78), RowText(t.console.GetScreen(), 22, 3, 78));
}

TEST(AddressEntryTest, AFullTableRefusesTheFirstFormAndKeepsEverything) {
  TestProgram t;
  t.StartUp();
  for (int i = 0; i < 400; ++i) t.AddAddress("X");
  // No key is scripted, so a single read would throw; returning normally proves the full table was
  // refused before any prompt.
  RunAddressEntry(t.program);  // reads no key at all
  EXPECT_EQ(t.program.table.RecordCount(), 400);
  EXPECT_EQ(t.console.KeysRead(), 0);
}

}  // namespace
}  // namespace krt
