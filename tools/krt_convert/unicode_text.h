// Text as it arrives from phones, mail clients and spreadsheets: the character sets they
// declare, decoded to Unicode code points, and the transfer encodings of vCard 2.1 and 3.0.
// Every character set but UTF-8 goes through the system's conversion (charset.h); UTF-8 through
// the program's own codec.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace krt::convert {

// The text with the letters a-z as capitals; names of properties and parameters compare this way.
std::string AsciiUpper(std::string_view text);

inline constexpr std::string_view kUtf8 = "UTF-8";

class CharsetConverter;  // one conversion to UTF-8 (charset.h)

// Texts in the character sets one input declares, decoded to Unicode code points. A character
// set's conversion is opened when a text first names it and serves every later text in it.
class TextDecoder {
 public:
  TextDecoder();
  TextDecoder(const TextDecoder&) = delete;
  TextDecoder& operator=(const TextDecoder&) = delete;
  ~TextDecoder();

  // The bytes in the character set the name declares ("utf-8", "ISO-8859-15", "windows-1252",
  // "CP437", "SHIFT_JIS", ...; case does not matter), or nothing when the system cannot read
  // that character set. ISO-8859-1 and US-ASCII are read as windows-1252, their common superset,
  // since programs that declare them often write windows-1252 (the euro sign, typographic
  // quotes). A byte sequence the character set does not define becomes U+FFFD. Text that
  // claims UTF-8 but is not valid UTF-8 was written by a program that ignored its own
  // declaration; it is read as windows-1252.
  std::optional<std::u32string> Decode(std::string_view bytes, std::string_view charset);

 private:
  // The conversion from the character set of this name, or none; a name the system cannot
  // read is kept as well, so that each name is tried once.
  CharsetConverter* ConverterFrom(const std::string& charset);

  std::map<std::string, std::unique_ptr<CharsetConverter>, std::less<>> converters_;
};

// Windows programs save "Unicode" files as UTF-16 with a byte-order mark, some Apple programs
// without one: such bytes come back as UTF-8 (without the mark, broken surrogates as U+FFFD).
// Text is taken for UTF-16 without a mark where at least half of its first 256 pairs of bytes
// have a zero byte in the same place; any other bytes are left as they are.
std::string Utf16ToUtf8(std::string bytes);

// Utf16ToUtf8 piece by piece: the same UTF-8 wherever the input is cut, since a character cut
// between two pieces waits for the next one. Whether the input is UTF-16 is decided from its
// first bytes (the 512 that Utf16ToUtf8 looks at, or all of a shorter input); an input that is
// not goes through as it is.
class Utf16Stream {
 public:
  static constexpr std::size_t kDecidingBytes = 512;

  explicit Utf16Stream(std::string_view firstBytes);
  Utf16Stream(Utf16Stream&&) noexcept;
  Utf16Stream& operator=(Utf16Stream&&) noexcept;
  ~Utf16Stream();

  bool IsUtf16() const { return converter_ != nullptr; }
  // The next bytes of the input, from its very first (a byte-order mark is dropped).
  std::string Feed(std::string_view bytes);
  // The input ends: what a character it only began becomes.
  std::string Finish();

 private:
  std::string Convert(bool atEnd);

  std::unique_ptr<CharsetConverter> converter_;  // none when the input is not UTF-16
  std::size_t markLeft_ = 0;                     // bytes of the byte-order mark still to drop
  std::string pending_;                          // the start of a character cut at a piece's end
};

// "=XX" becomes the byte XX; an '=' at a line end is a soft line break and disappears; any other
// '=' is kept as it is, as mail clients do with broken input.
std::string DecodeQuotedPrintable(std::string_view text);

// Characters outside the base64 alphabet (line breaks, blanks) are skipped.
std::string DecodeBase64(std::string_view text);

}  // namespace krt::convert
