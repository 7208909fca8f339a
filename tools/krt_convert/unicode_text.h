// Text as it arrives from phones, mail clients and spreadsheets: the character sets they
// declare, decoded to Unicode code points, and the transfer encodings of vCard 2.1 and 3.0.
// Every character set but UTF-8 goes through the C library's iconv; UTF-8 through the
// program's own codec.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace krt::convert {

// The text with the letters a-z as capitals; names of properties and parameters compare this way.
std::string AsciiUpper(std::string_view text);

inline constexpr std::string_view kUtf8 = "UTF-8";

// The name iconv knows a declared character set by ("utf-8", "ISO-8859-15", "windows-1252",
// "CP437", "SHIFT_JIS", ...; case does not matter), or nothing when iconv cannot read it.
// ISO-8859-1 and US-ASCII are read as windows-1252, their common superset, since programs that
// declare them often write windows-1252 (the euro sign, typographic quotes).
std::optional<std::string> CharsetByName(std::string_view name);

// Bytes in the given character set (a name CharsetByName gave). A byte sequence the character
// set does not define becomes U+FFFD. Text that claims UTF-8 but is not valid UTF-8 was written
// by a program that ignored its own declaration; it is read as windows-1252.
std::u32string DecodeText(std::string_view bytes, std::string_view charset);

// Windows programs save "Unicode" files as UTF-16 with a byte-order mark: such bytes come back
// as UTF-8 (without the mark, broken surrogates as U+FFFD); any other bytes are left as they are.
std::string Utf16ToUtf8(std::string bytes);

// "=XX" becomes the byte XX; an '=' at a line end is a soft line break and disappears; any other
// '=' is kept as it is, as mail clients do with broken input.
std::string DecodeQuotedPrintable(std::string_view text);

// Characters outside the base64 alphabet (line breaks, blanks) are skipped.
std::string DecodeBase64(std::string_view text);

}  // namespace krt::convert
