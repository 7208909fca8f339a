#include "krt_convert/unicode_text.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "text/cp437.h"
#include "text/utf8.h"

namespace krt::convert {

namespace {

// windows-1252 bytes 0x80-0x9F; the five unassigned ones stay C1 controls, as browsers read them.
constexpr std::array<char32_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t Windows1252(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) return kWindows1252High[byte - 0x80];
  return byte;
}

// ISO-8859-15 differs from Latin-1 in eight places (the euro sign among them).
char32_t Latin9(unsigned char byte) {
  switch (byte) {
    case 0xA4:
      return 0x20AC;
    case 0xA6:
      return 0x0160;
    case 0xA8:
      return 0x0161;
    case 0xB4:
      return 0x017D;
    case 0xB8:
      return 0x017E;
    case 0xBC:
      return 0x0152;
    case 0xBD:
      return 0x0153;
    case 0xBE:
      return 0x0178;
    default:
      return byte;
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

std::optional<Charset> CharsetByName(std::string_view name) {
  const std::string upper = AsciiUpper(name);
  if (upper == "UTF-8" || upper == "UTF8") return Charset::kUtf8;
  if (upper == "US-ASCII" || upper == "ASCII" || upper == "ISO-8859-1" || upper == "ISO8859-1" ||
      upper == "ISO_8859-1" || upper == "LATIN1" || upper == "WINDOWS-1252" || upper == "CP1252") {
    return Charset::kWindows1252;
  }
  if (upper == "ISO-8859-15" || upper == "ISO8859-15" || upper == "LATIN9") return Charset::kLatin9;
  if (upper == "IBM437" || upper == "CP437") return Charset::kCp437;
  return std::nullopt;
}

std::u32string DecodeText(std::string_view bytes, Charset charset) {
  if (charset == Charset::kUtf8) {
    if (auto text = utf8::DecodeStrict(bytes)) return *std::move(text);
    charset = Charset::kWindows1252;
  }
  std::u32string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    switch (charset) {
      case Charset::kWindows1252:
        out += Windows1252(byte);
        break;
      case Charset::kLatin9:
        out += Latin9(byte);
        break;
      case Charset::kCp437:
        out += byte < 0x80 ? char32_t{byte} : Cp437ToUnicode(byte);
        break;
      case Charset::kUtf8:
        break;
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::string bytes) {
  const bool little = bytes.starts_with("\xFF\xFE");
  if (!little && !bytes.starts_with("\xFE\xFF")) return bytes;
  const auto unit = [&](std::size_t at) -> char32_t {
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    return little ? (second << 8 | first) : (first << 8 | second);
  };
  std::u32string text;
  for (std::size_t at = 2; at + 1 < bytes.size(); at += 2) {
    const char32_t code = unit(at);
    if (code >= 0xD800 && code < 0xDC00 && at + 3 < bytes.size() && unit(at + 2) >= 0xDC00 &&
        unit(at + 2) < 0xE000) {
      text += 0x10000 + ((code - 0xD800) << 10) + (unit(at + 2) - 0xDC00);
      at += 2;
    } else {
      text += (code >= 0xD800 && code < 0xE000) ? char32_t{0xFFFD} : code;
    }
  }
  return utf8::Encode(text);
}

std::string DecodeQuotedPrintable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '=') {
      out += text[i];
      continue;
    }
    if (i + 1 == text.size()) break;  // a soft line break at the very end
    if (text[i + 1] == '\r' || text[i + 1] == '\n') {
      i += (text[i + 1] == '\r' && i + 2 < text.size() && text[i + 2] == '\n') ? 2 : 1;
      continue;
    }
    const int high = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
    const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
    if (low < 0) {
      out += '=';
      continue;
    }
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

std::string DecodeBase64(std::string_view text) {
  std::string out;
  unsigned bits = 0;
  int bitCount = 0;
  for (const char c : text) {
    if (c == '=') break;
    const int value = Base64Value(c);
    if (value < 0) continue;
    bits = (bits << 6) | static_cast<unsigned>(value);
    bitCount += 6;
    if (bitCount >= 8) {
      bitCount -= 8;
      out += static_cast<char>((bits >> bitCount) & 0xFF);
    }
  }
  return out;
}

}  // namespace krt::convert
