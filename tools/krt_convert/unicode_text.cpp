/*
 * Turns texts in declared character sets, and UTF-16 files, into code points or UTF-8, and decodes
 * the quoted-printable and base64 transfer encodings. TextDecoder capitalises a charset name and
 * decodes UTF-8 itself. It maps Latin-1 and ASCII names to windows-1252, and for other sets it
 * opens a CharsetConverter per name and caches it. Utf16Stream decides from the first bytes, by
 * byte-order mark or by the pattern of zero bytes, whether input is UTF-16. It then converts each
 * fed piece and keeps a character cut at a piece's end in pending_ until the next piece or Finish.
 */
#include "krt_convert/unicode_text.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "krt_convert/charset.h"
#include "text/utf8.h"

namespace krt::convert {

namespace {

constexpr std::string_view kWindows1252 = "WINDOWS-1252";

// Names go to the conversion only in their plain form: no "//TRANSLIT" or other suffixes, no paths.
bool IsPlainName(std::string_view name) {
  return !name.empty() && name.size() <= 40 && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' ||
           c == ':';
  });
}

enum class ByteOrder { kLittleEndian, kBigEndian };

// UTF-16 without a byte-order mark (as some Apple and Windows programs write it) shows itself by
// its zero bytes: text of Latin letters has one in every other byte, the high half of each
// character, while UTF-8 and 8-bit character sets have none. The first bytes decide.
std::optional<ByteOrder> Utf16WithoutMark(std::string_view bytes) {
  // At most 256 pairs are looked at; fewer than 2 pairs decide nothing, and an odd last byte is
  // ignored.
  constexpr std::size_t kSample = 512;
  const std::size_t pairs = std::min(bytes.size(), kSample) / 2;
  if (pairs < 2) return std::nullopt;
  std::size_t zeroFirst = 0, zeroSecond = 0;
  for (std::size_t k = 0; k < pairs; ++k) {
    zeroFirst += bytes[2 * k] == '\0' ? 1 : 0;
    zeroSecond += bytes[2 * k + 1] == '\0' ? 1 : 0;
  }
  const auto mostly = [pairs](std::size_t zeros, std::size_t others) {
    // One position must hold a zero in at least half the pairs, and the other at most an eighth as
    // many zeros. Example: "A\0b\0" has 2 pairs with zeroSecond 2 and zeroFirst 0, so it is
    // little-endian.
    return 2 * zeros >= pairs && 8 * others <= zeros;
  };
  if (mostly(zeroSecond, zeroFirst)) return ByteOrder::kLittleEndian;
  if (mostly(zeroFirst, zeroSecond)) return ByteOrder::kBigEndian;
  return std::nullopt;
}

// The whole text in UTF-8, begun in the character set's initial state whatever the text
// before it left.
std::string ToUtf8(CharsetConverter& converter, std::string_view bytes, std::size_t unit) {
  converter.Reset();
  std::string out;
  converter.ConvertSome(bytes, unit, true, out);
  return out;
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

// The lambda takes unsigned char, so bytes above 127 never reach toupper as negative values.
std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

TextDecoder::TextDecoder() = default;
TextDecoder::~TextDecoder() = default;

CharsetConverter* TextDecoder::ConverterFrom(const std::string& charset) {
  auto found = converters_.find(charset);
  // A null converter is stored as well, so a name that cannot be opened is not tried again.
  if (found == converters_.end()) found = converters_.emplace(charset, OpenCharset(charset)).first;
  return found->second.get();
}

std::optional<std::u32string> TextDecoder::Decode(std::string_view bytes,
                                                  std::string_view charset) {
  // The capitalised name is both what the checks below compare and the key of the converter cache.
  std::string name = AsciiUpper(charset);
  if (!IsPlainName(name)) return std::nullopt;
  if (name == "UTF-8" || name == "UTF8") {
    // Valid UTF-8 is returned at once; invalid UTF-8 falls through to windows-1252.
    if (auto text = utf8::DecodeStrict(bytes)) return *std::move(text);
    name = kWindows1252;
  }
  if (name == "US-ASCII" || name == "ASCII" || name == "ISO-8859-1" || name == "ISO8859-1" ||
      name == "ISO_8859-1" || name == "LATIN1") {
    name = kWindows1252;
  }
  CharsetConverter* converter = ConverterFrom(name);
  if (converter == nullptr) return std::nullopt;
  // Unit 1 suits the 8-bit character sets. If the converter's output is not valid UTF-8, the whole
  // text becomes a single U+FFFD.
  return utf8::DecodeStrict(ToUtf8(*converter, bytes, 1)).value_or(U"\uFFFD");
}

std::string Utf16ToUtf8(std::string bytes) {
  Utf16Stream stream(bytes);
  // Input that is not UTF-16 is returned as given.
  if (!stream.IsUtf16()) return bytes;
  std::string text = stream.Feed(bytes);
  return text + stream.Finish();
}

Utf16Stream::Utf16Stream(std::string_view firstBytes) {
  // Only the first kDecidingBytes decide, so a whole input and its first piece reach the same
  // decision.
  firstBytes = firstBytes.substr(0, kDecidingBytes);
  const char* charset = nullptr;
  // FF FE means little-endian and FE FF big-endian; Feed drops the 2 mark bytes.
  if (firstBytes.starts_with("\xFF\xFE") || firstBytes.starts_with("\xFE\xFF")) {
    charset = firstBytes[0] == '\xFF' ? "UTF-16LE" : "UTF-16BE";
    markLeft_ = 2;
  } else if (const auto order = Utf16WithoutMark(firstBytes)) {
    charset = *order == ByteOrder::kLittleEndian ? "UTF-16LE" : "UTF-16BE";
  }
  if (charset != nullptr) converter_ = OpenCharset(charset);  // none on a system without UTF-16
}

// Defaulted here, where CharsetConverter is complete, as unique_ptr needs.
Utf16Stream::Utf16Stream(Utf16Stream&&) noexcept = default;
Utf16Stream& Utf16Stream::operator=(Utf16Stream&&) noexcept = default;
Utf16Stream::~Utf16Stream() = default;

std::string Utf16Stream::Feed(std::string_view bytes) {
  if (!IsUtf16()) return std::string(bytes);
  // The mark may be split across pieces: a first piece of one byte drops that byte and leaves one
  // to drop from the next piece.
  const std::size_t dropped = std::min(markLeft_, bytes.size());
  markLeft_ -= dropped;
  pending_ += bytes.substr(dropped);
  return Convert(false);
}

std::string Utf16Stream::Finish() {
  return IsUtf16() ? Convert(true) : std::string();
}

std::string Utf16Stream::Convert(bool atEnd) {
  std::string out;
  // The conversion works in 2-byte units and returns how many bytes it used; only those are
  // erased, so a cut character waits for the next call.
  pending_.erase(0, converter_->ConvertSome(pending_, 2, atEnd, out));
  return out;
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
    // An '=' followed by CR LF, LF alone or CR alone is a soft line break and is skipped together
    // with the break.
    if (text[i + 1] == '\r' || text[i + 1] == '\n') {
      i += (text[i + 1] == '\r' && i + 2 < text.size() && text[i + 2] == '\n') ? 2 : 1;
      continue;
    }
    // Needs two more characters, both hex digits in either case; "=4A" gives 4*16+10 = 74.
    // Otherwise the '=' is kept and the characters after it are read as plain text.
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
    // '=' padding ends the data; anything after it is ignored.
    if (c == '=') break;
    const int value = Base64Value(c);
    if (value < 0) continue;
    // Each character adds 6 bits; once 8 or more wait, the top 8 of them become a byte. Example:
    // "TQ==" gives T (19) and Q (16), 12 bits, so one byte, 77, and 4 leftover bits are dropped.
    // Older bits above those waiting are shifted out of the unsigned and never read.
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
