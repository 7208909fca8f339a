// Key events of the Windows console as the keys the dialogue reads, and screen cells as the
// console's cells.
#include "windows/console_translation.h"

#include <gtest/gtest.h>

#include <string>

namespace krt {
namespace {

// A row of the key table. The name becomes the test's suffix, the other fields fill a
// KEY_EVENT_RECORD, and an empty expected means the event must yield no key.
struct KeyCase {
  const char* name;
  WORD virtualKey;
  wchar_t character;
  DWORD modifiers;
  bool down;
  std::optional<Key> expected;
};

KEY_EVENT_RECORD EventOf(const KeyCase& c) {
  KEY_EVENT_RECORD event{};
  event.bKeyDown = c.down ? TRUE : FALSE;
  // A repeat count of 1 makes each case a single press.
  event.wRepeatCount = 1;
  event.wVirtualKeyCode = c.virtualKey;
  // Some consoles leave the scan code 0; the translation must not need it.
  event.wVirtualScanCode = 0;
  event.uChar.UnicodeChar = c.character;
  event.dwControlKeyState = c.modifiers;
  return event;
}

// The console reports AltGr as right Alt together with left Ctrl, so the AltGr cases carry both
// flags.
constexpr DWORD kAltGr = RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED;

// Events with no character or with a key release give nothing, including a dead key on its own.
// The exception is the release of Alt, which carries the character built from Alt and number-pad
// digits; the digits themselves, pressed with Alt held, give nothing.
const KeyCase kKeyCases[] = {
    {"Letter", 'A', L'a', 0, true, keys::Char('a')},
    {"Umlaut", 0xDE, L'\u00E4', 0, true, Key{0x84}},
    {"CapitalSharpSOnShift", 0xDB, L'\u00DF', SHIFT_PRESSED, true, Key{0xE1}},
    {"EnterIsThirteenNotTheNoteGlyph", VK_RETURN, L'\r', 0, true, keys::kEnter},
    {"BackspaceIsEight", VK_BACK, L'\b', 0, true, keys::kBackspace},
    {"EscapeByItsVirtualKeyWithoutCharacter", VK_ESCAPE, 0, 0, true, keys::kEscape},
    {"Up", VK_UP, 0, ENHANCED_KEY, true, keys::kUp},
    {"Down", VK_DOWN, 0, ENHANCED_KEY, true, keys::kDown},
    {"Left", VK_LEFT, 0, 0, true, keys::kLeft},
    {"Right", VK_RIGHT, 0, 0, true, keys::kRight},
    {"Home", VK_HOME, 0, 0, true, keys::kHome},
    {"End", VK_END, 0, 0, true, keys::kEnd},
    {"PageUp", VK_PRIOR, 0, 0, true, keys::kPageUp},
    {"PageDown", VK_NEXT, 0, 0, true, keys::kPageDown},
    {"Insert", VK_INSERT, 0, 0, true, keys::kInsert},
    {"Delete", VK_DELETE, 0, 0, true, keys::kDelete},
    {"F1", VK_F1, 0, 0, true, keys::kF1},
    {"F10", VK_F10, 0, 0, true, keys::Function(10)},
    {"F11IsNoKeyOfTheProgram", VK_F11, 0, 0, true, std::nullopt},
    {"NumberPadDigitWithNumLock", VK_NUMPAD8, L'8', NUMLOCK_ON, true, keys::Char('8')},
    {"AtSignWithAltGr", 'Q', L'@', kAltGr, true, keys::Char('@')},
    {"BackslashWithAltGr", 0xDB, L'\\', kAltGr, true, keys::Char('\\')},
    {"DeadKeyAloneGivesNothing", 0xDC, 0, 0, true, std::nullopt},
    {"LetterComposedAfterDeadKey", 'E', L'\u00E9', 0, true, Key{0x82}},
    {"ShiftAloneGivesNothing", VK_SHIFT, 0, SHIFT_PRESSED, true, std::nullopt},
    {"KeyReleaseGivesNothing", 'A', L'a', 0, false, std::nullopt},
    {"DigitsOfAnAltNumberGiveNothing", VK_NUMPAD2, 0, LEFT_ALT_PRESSED, true, std::nullopt},
    {"AltNumberComesWithAltsRelease", VK_MENU, L'\u00FC', 0, false, Key{0x81}},
    {"CharacterWithoutCodePage437ByteGivesNothing", 'E', L'\u20AC', kAltGr, true, std::nullopt},
};

class KeyTranslation : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTranslation, GivesTheKeyOfTheTerminalDecoder) {
  const KeyCase& c = GetParam();
  // The optional results are compared whole, so a case that expects nothing fails if any key comes
  // back.
  EXPECT_EQ(TranslateKeyEvent(EventOf(c)), c.expected);
}

// Each generated test is named by its case's name field rather than by its index.
INSTANTIATE_TEST_SUITE_P(Keys, KeyTranslation, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A row of the cell table: the screen cell fed in, and the console glyph and attribute word it
// must become.
struct CellCase {
  const char* name;
  Cell cell;
  wchar_t glyph;
  WORD attributes;
};

// In BlinkingRedOnGrey the attribute 0xF4 loses its top bit, 0x80, which leaves 0x74.
const CellCase kCellCases[] = {
    // The console's colour bits are the screen's: white on blue stays 0x1F.
    {"WhiteOnBlue", Cell{'A', 0x1F}, L'A', 0x1F},
    {"FrameCorner", Cell{218, 0x0F}, L'\u250C', 0x0F},
    {"DarkShadeOnBrown", Cell{178, 0x62}, L'\u2593', 0x62},
    {"Umlaut", Cell{0x84, 0x07}, L'\u00E4', 0x07},
    // Control bytes show their glyphs on the screen; Enter's is the note.
    {"GlyphOfThirteen", Cell{13, 0x07}, L'\u266A', 0x07},
    {"NulShowsBlank", Cell{0, 0x07}, L' ', 0x07},
    // The blink bit would be a light background on the console: blink is left out.
    {"BlinkingRedOnGrey", Cell{'X', 0xF4}, L'X', 0x74},
};

class CellTranslation : public ::testing::TestWithParam<CellCase> {};

TEST_P(CellTranslation, KeepsGlyphAndColours) {
  const CellCase& c = GetParam();
  const CHAR_INFO shown = ConsoleCellOf(c.cell);
  EXPECT_EQ(shown.Char.UnicodeChar, c.glyph);
  EXPECT_EQ(shown.Attributes, c.attributes);
}

// As with the keys, each cell case is reported under its own name.
INSTANTIATE_TEST_SUITE_P(Cells, CellTranslation, ::testing::ValuesIn(kCellCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace krt
