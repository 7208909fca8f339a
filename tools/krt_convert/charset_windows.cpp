// Character sets through the Windows API, since Windows has no iconv: each name that contact
// files and iconv use stands for a code page, which MultiByteToWideChar reads where its
// characters are one or two bytes long; UTF-16, which MultiByteToWideChar cannot read, has a
// small decoder of its own. Code pages of longer or shifted characters (UTF-7, ISO-2022,
// EUC-JP, GB18030, ...) are not read at all: cut into pieces, they would come out wrong.
#include <windows.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <vector>

#include "krt_convert/charset.h"
#include "krt_convert/unicode_text.h"
#include "text/utf8.h"

namespace krt::convert {

namespace {

constexpr char32_t kReplacement = U'\uFFFD';

struct NamedCodePage {
  std::string_view name;
  UINT codePage;
};

// The names in capitals. ISO-8859-10, -11 and -14 have no code page on Windows; EUC-KR is read
// as its superset 949 and GB2312 as 936, as Windows programs do.
constexpr std::array kNamedCodePages = {
    NamedCodePage{"LATIN1", 28591},    NamedCodePage{"LATIN2", 28592},
    NamedCodePage{"LATIN9", 28605},    NamedCodePage{"KOI8-R", 20866},
    NamedCodePage{"KOI8-U", 21866},    NamedCodePage{"SHIFT_JIS", 932},
    NamedCodePage{"SHIFT-JIS", 932},   NamedCodePage{"SJIS", 932},
    NamedCodePage{"MS_KANJI", 932},    NamedCodePage{"GBK", 936},
    NamedCodePage{"GB2312", 936},      NamedCodePage{"EUC-CN", 936},
    NamedCodePage{"BIG5", 950},        NamedCodePage{"BIG-5", 950},
    NamedCodePage{"EUC-KR", 949},      NamedCodePage{"UHC", 949},
    NamedCodePage{"MACINTOSH", 10000}, NamedCodePage{"MAC", 10000},
};

// ISO-8859-n by its number n.
constexpr std::array<std::pair<unsigned, UINT>, 11> kIsoCodePages = {{
    {1, 28591},
    {2, 28592},
    {3, 28593},
    {4, 28594},
    {5, 28595},
    {6, 28596},
    {7, 28597},
    {8, 28598},
    {9, 28599},
    {13, 28603},
    {15, 28605},
}};

// The number that ends `name` after `prefix`, if the rest is only digits.
std::optional<unsigned> NumberAfter(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix) || name.size() == prefix.size() || name.size() > prefix.size() + 5)
    return std::nullopt;
  const char* first = name.data() + prefix.size();
  const char* last = name.data() + name.size();
  unsigned number = 0;
  const auto [end, error] = std::from_chars(first, last, number);
  if (error != std::errc() || end != last) return std::nullopt;
  return number;
}

std::optional<UINT> IsoCodePage(std::string_view name) {
  for (const std::string_view prefix : {"ISO-8859-", "ISO8859-", "ISO_8859-"}) {
    const auto number = NumberAfter(name, prefix);
    if (!number) continue;
    const auto found = std::find_if(kIsoCodePages.begin(), kIsoCodePages.end(),
                                    [&](const auto& entry) { return entry.first == *number; });
    if (found != kIsoCodePages.end()) return found->second;
  }
  return std::nullopt;
}

// CPnnn, WINDOWS-nnnn and IBMnnn name any code page by its number.
std::optional<UINT> NumberedCodePage(std::string_view name) {
  for (const std::string_view prefix : {"CP", "WINDOWS-", "IBM"}) {
    if (const auto number = NumberAfter(name, prefix)) return *number;
  }
  return std::nullopt;
}

std::optional<UINT> CodePageNamed(std::string_view name) {
  const auto named = std::find_if(kNamedCodePages.begin(), kNamedCodePages.end(),
                                  [&](const NamedCodePage& entry) { return entry.name == name; });
  if (named != kNamedCodePages.end()) return named->codePage;
  if (const auto iso = IsoCodePage(name)) return iso;
  return NumberedCodePage(name);
}

// Code pages whose characters shift state or run longer than two bytes, and the symbol code
// page, which MultiByteToWideChar cannot check for undefined bytes; UTF-16 only by its names.
bool IsRefused(UINT codePage) {
  return codePage == 42 || codePage == 20932 || codePage == 51932 || codePage == 52936 ||
         codePage == 54936 || (codePage >= 50220 && codePage <= 50229) ||
         (codePage >= 57002 && codePage <= 57011) || codePage == 65000 || codePage == 65001 ||
         codePage == 1200 || codePage == 1201 || codePage == 12000 || codePage == 12001;
}

void AppendReplacement(std::string& out) {
  utf8::Append(out, kReplacement);
}

bool IsHighSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

char32_t FromSurrogates(char32_t high, char32_t low) {
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// UTF-16 in two byte orders, by our own code.
class Utf16Converter final : public CharsetConverter {
 public:
  explicit Utf16Converter(bool bigEndian) : bigEndian_(bigEndian) {}

  std::size_t ConvertSome(std::string_view bytes, std::size_t unit, bool atEnd,
                          std::string& out) override {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
      const Character next = First(bytes.substr(pos));
      if (next.length == 0 && !atEnd) break;
      if (next.length > 0 && next.codePoint) {
        utf8::Append(out, *next.codePoint);
        pos += next.length;
      } else {
        AppendReplacement(out);
        pos += std::min(unit, bytes.size() - pos);
      }
    }
    return pos;
  }

  void Reset() override {}

 private:
  // A character of `length` bytes (0: the bytes end inside it); no code point when it is a
  // broken surrogate.
  struct Character {
    std::size_t length = 0;
    std::optional<char32_t> codePoint;
  };

  char32_t UnitAt(std::string_view bytes, std::size_t at) const {
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    return bigEndian_ ? (first << 8 | second) : (second << 8 | first);
  }

  Character First(std::string_view bytes) const {
    if (bytes.size() < 2) return {};
    const char32_t unit = UnitAt(bytes, 0);
    if (IsLowSurrogate(unit)) return {2, std::nullopt};
    if (!IsHighSurrogate(unit)) return {2, unit};
    if (bytes.size() < 4) return {};
    const char32_t low = UnitAt(bytes, 2);
    if (!IsLowSurrogate(low)) return {2, std::nullopt};
    return {4, FromSurrogates(unit, low)};
  }

  bool bigEndian_;
};

// A code page of one or two bytes a character, through MultiByteToWideChar. Normal text takes
// one call for all its whole characters; only where that call finds an undefined sequence are
// the characters read one by one, to replace just the undefined ones.
class CodePageConverter final : public CharsetConverter {
 public:
  CodePageConverter(UINT codePage, const CPINFO& info)
      : codePage_(codePage),
        controlsDefined_((codePage >= 28591 && codePage <= 28605) || codePage == 950),
        privateUseDefined_(codePage == 932) {
    for (std::size_t k = 0; k + 1 < MAX_LEADBYTES && info.LeadByte[k] != 0; k += 2) {
      for (unsigned byte = info.LeadByte[k]; byte <= info.LeadByte[k + 1]; ++byte) {
        leadBytes_[byte] = true;
      }
    }
  }

  std::size_t ConvertSome(std::string_view bytes, std::size_t unit, bool atEnd,
                          std::string& out) override {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
      const std::size_t end = WholeCharactersEnd(bytes, pos);
      if (end == pos) {  // the bytes end inside a character
        if (!atEnd) break;
        AppendReplacement(out);
        pos += std::min(unit, bytes.size() - pos);
      } else if (AppendDecoded(bytes.substr(pos, end - pos), out)) {
        pos = end;
      } else {
        pos = DecodeOneByOne(bytes, pos, end, unit, out);
      }
    }
    return pos;
  }

  void Reset() override {}

 private:
  // Each call reads at most this much, so that its count fits an int.
  static constexpr std::size_t kRunBytes = std::size_t{1} << 20;

  std::size_t CharacterLength(char byte) const {
    return leadBytes_[static_cast<unsigned char>(byte)] ? 2 : 1;
  }

  // Where the whole characters from `pos` end (up to kRunBytes of them).
  std::size_t WholeCharactersEnd(std::string_view bytes, std::size_t pos) const {
    const std::size_t limit = std::min(bytes.size(), pos + kRunBytes);
    std::size_t end = pos;
    while (end < limit && end + CharacterLength(bytes[end]) <= limit) {
      end += CharacterLength(bytes[end]);
    }
    return end;
  }

  // The characters from `pos` to `end` one by one; returns where it stopped (at `end`, or
  // before a character that reaches past it after an undefined byte was skipped).
  std::size_t DecodeOneByOne(std::string_view bytes, std::size_t pos, std::size_t end,
                             std::size_t unit, std::string& out) const {
    while (pos < end) {
      const std::size_t length = CharacterLength(bytes[pos]);
      if (pos + length > end) break;
      if (AppendDecoded(bytes.substr(pos, length), out)) {
        pos += length;
      } else {
        AppendReplacement(out);
        pos += std::min(unit, bytes.size() - pos);
      }
    }
    return pos;
  }

  // Appends the characters in UTF-8, or nothing when one of them is undefined.
  bool AppendDecoded(std::string_view characters, std::string& out) const {
    std::vector<wchar_t> wide(2 * characters.size());
    const int count = ::MultiByteToWideChar(codePage_, MB_ERR_INVALID_CHARS, characters.data(),
                                            static_cast<int>(characters.size()), wide.data(),
                                            static_cast<int>(wide.size()));
    if (count <= 0) return false;
    if (std::any_of(wide.begin(), wide.begin() + count,
                    [this](wchar_t unit) { return IsUndefinedForIconv(unit); })) {
      return false;
    }
    for (int k = 0; k < count; ++k) {
      const char32_t unit = static_cast<char16_t>(wide[k]);
      if (IsHighSurrogate(unit) && k + 1 < count && IsLowSurrogate(wide[k + 1])) {
        utf8::Append(out, FromSurrogates(unit, static_cast<char16_t>(wide[++k])));
      } else {
        utf8::Append(out, IsHighSurrogate(unit) || IsLowSurrogate(unit) ? kReplacement : unit);
      }
    }
    return true;
  }

  // Where glibc's iconv leaves a byte or pair of bytes undefined, Windows' tables often give
  // a C1 control character (windows-1252 0x81) or a private-use one (the user-defined areas
  // of GBK and Big5); they count as undefined here too, so that a file reads alike on both
  // systems.
  bool IsUndefinedForIconv(wchar_t unit) const {
    const auto value = static_cast<char16_t>(unit);
    return (!controlsDefined_ && value >= 0x80 && value <= 0x9F) ||
           (!privateUseDefined_ && value >= 0xE000 && value <= 0xF8FF);
  }

  UINT codePage_;
  bool controlsDefined_;    // the C1 controls are characters of the code page for iconv too
  bool privateUseDefined_;  // and so are its private-use characters
  std::array<bool, 256> leadBytes_{};
};

}  // namespace

const char* const kCharsetReader = "Windows";

std::unique_ptr<CharsetConverter> OpenCharset(const std::string& anyCase) {
  const std::string name = AsciiUpper(anyCase);  // iconv knows names in any case too
  if (name == "UTF-16LE" || name == "UTF-16BE") {
    return std::make_unique<Utf16Converter>(name == "UTF-16BE");
  }
  const auto codePage = CodePageNamed(name);
  if (!codePage) return nullptr;
  CPINFO info;
  if (IsRefused(*codePage) || !::IsValidCodePage(*codePage) || !::GetCPInfo(*codePage, &info) ||
      info.MaxCharSize > 2) {
    return nullptr;
  }
  return std::make_unique<CodePageConverter>(*codePage, info);
}

}  // namespace krt::convert
