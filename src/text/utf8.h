// UTF-8, the one codec of the program: the terminal's keys, the names the file system gives,
// the source code's literals and the converter's files all go through it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace krt::utf8 {

// What the bytes at the start of a text hold.
enum class Status {
  kCharacter,   // a well-formed character of `length` bytes
  kInvalid,     // the first byte begins no well-formed character; `length` is 1
  kIncomplete,  // the text ends inside a character that may still be well-formed
};

struct Decoded {
  Status status = Status::kInvalid;
  char32_t codePoint = 0;
  std::size_t length = 1;
};

// Decodes the character at the start of `bytes` (not empty) by the well-formed sequences of
// the Unicode standard: no overlong forms, no surrogates, nothing above U+10FFFF. An invalid
// sequence takes one byte, so a caller that moves on by `length` turns each bad byte into one
// replacement and loses no well-formed character after it.
Decoded DecodeFirst(std::string_view bytes);

// Appends the UTF-8 form of a code point.
void Append(std::string& out, char32_t codePoint);

// The code points of a text that is wholly well-formed UTF-8; nothing otherwise.
std::optional<std::u32string> DecodeStrict(std::string_view bytes);

std::string Encode(std::u32string_view text);

}  // namespace krt::utf8
