// Text for the standard handles: UTF-8 reaches a console as its characters, whatever code page
// the console was left in, and a file or pipe as the UTF-8 bytes themselves (binary data
// unchanged, no line ends added).
#pragma once

#include "windows/windows_api.h"

#include <array>
#include <streambuf>
#include <string_view>

namespace krt {

// False when the handle did not take everything.
bool WriteUtf8(HANDLE out, std::string_view utf8);

// A stream buffer over a standard handle (STD_OUTPUT_HANDLE, STD_ERROR_HANDLE) that writes with
// WriteUtf8 whenever it fills or is flushed; a UTF-8 character cut at the end of a full buffer
// waits there for its rest.
class StandardHandleBuffer : public std::streambuf {
 public:
  explicit StandardHandleBuffer(DWORD standardHandle);
  StandardHandleBuffer(const StandardHandleBuffer&) = delete;
  StandardHandleBuffer& operator=(const StandardHandleBuffer&) = delete;
  ~StandardHandleBuffer() override;

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  // Writes what the buffer holds, but for a cut character at its end if `keepCutCharacter`;
  // false on a failed write.
  bool WriteOut(bool keepCutCharacter);

  HANDLE handle_;
  std::array<char, 4096> buffer_{};
};

}  // namespace krt
