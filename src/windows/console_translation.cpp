#include "windows/console_translation.h"

#include "text/cp437.h"

namespace krt {

namespace {

// The extended code of a cursor or function key: the scan code of that key on the PC keyboard.
// Taken by virtual key, since not every console fills in the scan code.
std::optional<std::uint8_t> ExtendedCode(WORD virtualKey) {
  switch (virtualKey) {
    case VK_UP:
      return keys::kUp.code;
    case VK_DOWN:
      return keys::kDown.code;
    case VK_LEFT:
      return keys::kLeft.code;
    case VK_RIGHT:
      return keys::kRight.code;
    case VK_HOME:
      return keys::kHome.code;
    case VK_END:
      return keys::kEnd.code;
    case VK_PRIOR:
      return keys::kPageUp.code;
    case VK_NEXT:
      return keys::kPageDown.code;
    case VK_INSERT:
      return keys::kInsert.code;
    case VK_DELETE:
      return keys::kDelete.code;
    default:
      if (virtualKey >= VK_F1 && virtualKey <= VK_F10) {
        return keys::Function(virtualKey - VK_F1 + 1).code;
      }
      return std::nullopt;
  }
}

std::optional<Key> CharacterKey(wchar_t character) {
  // Enter, Backspace, Tab and the other control characters pass as the bytes they are; above
  // them, the code page 437 byte of the character, if it has one.
  if (character < 0x20 || character == 0x7F) return Key{static_cast<std::uint8_t>(character)};
  const auto byte = UnicodeToCp437(static_cast<char32_t>(character));
  if (!byte) return std::nullopt;
  return Key{*byte};
}

}  // namespace

std::optional<Key> TranslateKeyEvent(const KEY_EVENT_RECORD& event) {
  const wchar_t character = event.uChar.UnicodeChar;
  if (!event.bKeyDown) {
    // Alt and a number typed on the number pad: the character comes with Alt's release.
    if (event.wVirtualKeyCode == VK_MENU && character != 0) return CharacterKey(character);
    return std::nullopt;
  }
  if (event.wVirtualKeyCode == VK_ESCAPE) return keys::kEscape;
  // The number pad's keys are digits with Num Lock on (VK_NUMPAD0...) and cursor keys without.
  if (const auto code = ExtendedCode(event.wVirtualKeyCode)) return Key{*code, true};
  // Alt held for a number typed on the number pad: the digits are not keys of their own.
  const bool altOnly = (event.dwControlKeyState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0 &&
                       (event.dwControlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) == 0;
  if (altOnly && event.wVirtualKeyCode >= VK_NUMPAD0 && event.wVirtualKeyCode <= VK_NUMPAD9) {
    return std::nullopt;
  }
  // Shift, Ctrl, Alt and a dead key waiting for its letter give no character.
  if (character == 0) return std::nullopt;
  return CharacterKey(character);
}

CHAR_INFO ConsoleCellOf(const Cell& cell) {
  CHAR_INFO shown{};
  shown.Char.UnicodeChar = static_cast<WCHAR>(Cp437ToUnicode(cell.glyph));
  shown.Attributes = static_cast<WORD>(cell.attribute & ~kBlinkBit);
  return shown;
}

}  // namespace krt
