// One conversion from a character set to UTF-8, by the system's own means: the C library's
// iconv on POSIX systems, the Windows API (and a small UTF-16 decoder of our own) on Windows.
// Each system has its implementation in a file of its own; everything around it is shared.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace krt::convert {

class CharsetConverter {
 public:
  CharsetConverter() = default;
  CharsetConverter(const CharsetConverter&) = delete;
  CharsetConverter& operator=(const CharsetConverter&) = delete;
  virtual ~CharsetConverter() = default;

  // Converts the bytes onto `out` in the state the bytes before left. Where the input holds a
  // sequence the character set does not define, a U+FFFD takes the place of `unit` bytes and
  // the conversion goes on after them. Unless `atEnd`, a character the bytes only begin is
  // left unconverted (and waits for the bytes that follow); at the end it counts as undefined.
  // Returns how many bytes were taken.
  virtual std::size_t ConvertSome(std::string_view bytes, std::size_t unit, bool atEnd,
                                  std::string& out) = 0;

  // Back to the character set's initial state, whatever the bytes before left.
  virtual void Reset() = 0;
};

// What reads the character sets here, as the help names it ("iconv", "Windows").
extern const char* const kCharsetReader;

// The conversion from the character set of this name (in any case, a plain name without
// suffixes), or none when this system cannot read that character set.
std::unique_ptr<CharsetConverter> OpenCharset(const std::string& name);

}  // namespace krt::convert
