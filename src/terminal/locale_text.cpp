/*
 * Connects glyph output and key input to the locale's character set: outside UTF-8, glyphs are
 * encoded with wcrtomb and typed bytes decoded with mbrtowc, while UTF-8 locales use the UTF-8
 * glyph table and an empty reader.
 */
#include "terminal/locale_text.h"

#include <langinfo.h>

#include <climits>
#include <cwchar>
#include <optional>
#include <string>

namespace krt {

namespace {

// wchar_t holds Unicode code points in the C library this runs on (__STDC_ISO_10646__).
std::optional<std::string> EncodeInLocale(char32_t codePoint) {
  std::mbstate_t state{};
  char bytes[MB_LEN_MAX];
  const std::size_t length = std::wcrtomb(bytes, static_cast<wchar_t>(codePoint), &state);
  if (length == static_cast<std::size_t>(-1)) return std::nullopt;
  return std::string(bytes, length);
}

utf8::Decoded ReadInLocale(std::string_view bytes) {
  std::mbstate_t state{};
  wchar_t wide = 0;
  const std::size_t length = std::mbrtowc(&wide, bytes.data(), bytes.size(), &state);
  // -2 means the bytes begin a character but end before it is complete.
  if (length == static_cast<std::size_t>(-2)) return utf8::Decoded{utf8::Status::kIncomplete, 0, 0};
  // An invalid sequence or a null character gives a default-constructed Decoded.
  if (length == static_cast<std::size_t>(-1) || length == 0) return utf8::Decoded{};
  return utf8::Decoded{utf8::Status::kCharacter, static_cast<char32_t>(wide), length};
}

}  // namespace

bool LocaleSpeaksUtf8() {
  const std::string_view codeset = nl_langinfo(CODESET);
  // Only these two exact spellings count; "utf-8" would take the non-UTF-8 path.
  return codeset == "UTF-8" || codeset == "utf8";
}

GlyphTable MakeLocaleGlyphTable(std::string_view lineDrawingMap) {
  if (LocaleSpeaksUtf8()) return MakeUtf8GlyphTable();
  return MakeGlyphTable(EncodeInLocale, lineDrawingMap);
}

CharacterReader MakeLocaleCharacterReader() {
  if (LocaleSpeaksUtf8()) return {};
  return ReadInLocale;
}

}  // namespace krt
