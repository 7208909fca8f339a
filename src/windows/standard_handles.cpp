/*
 * Buffers a stream's bytes and sends them with WriteUtf8: as UTF-16 through WriteConsoleW when the
 * handle is a console, and as raw bytes through WriteFile otherwise. When the 4096-byte buffer
 * fills, overflow holds back the bytes of a UTF-8 character cut at its end and moves them to the
 * buffer's start, so the conversion never sees half a character. sync sends everything.
 */
#include "windows/standard_handles.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace krt {

namespace {

// How many bytes at the end of the text begin a UTF-8 character that is not complete yet.
std::size_t CutCharacterLength(std::string_view text) {
  for (std::size_t back = 1; back <= std::min<std::size_t>(3, text.size()); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    // Example: for text ending E2 82, back 1 finds 0x82, a continuation byte; back 2 finds 0xE2,
    // whose length 3 is more than 2, so 2 bytes are held back.
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

bool WriteBytes(HANDLE out, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    // WriteFile takes a DWORD count, so a large text goes out in portions of at most 2^30 bytes.
    // After a short write, the loop sends the rest.
    const auto portion = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    if (!WriteFile(out, bytes.data(), portion, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

bool WriteUtf8(HANDLE out, std::string_view utf8) {
  DWORD mode = 0;
  // A failing GetConsoleMode marks a file or pipe, which gets the bytes unchanged.
  if (!GetConsoleMode(out, &mode)) return WriteBytes(out, utf8);
  const int size = static_cast<int>(utf8.size());
  std::wstring wide(
      static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0)),
      L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), static_cast<int>(wide.size()));
  DWORD written = 0;
  return wide.empty() ||
         WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

StandardHandleBuffer::StandardHandleBuffer(DWORD standardHandle)
    : handle_(GetStdHandle(standardHandle)) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

StandardHandleBuffer::~StandardHandleBuffer() {
  sync();
}

bool StandardHandleBuffer::WriteOut(bool keepCutCharacter) {
  const std::string_view held(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  const std::size_t cut = keepCutCharacter ? CutCharacterLength(held) : 0;
  const bool written = WriteUtf8(handle_, held.substr(0, held.size() - cut));
  std::memmove(buffer_.data(), held.data() + held.size() - cut, cut);
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  pbump(static_cast<int>(cut));
  return written;
}

StandardHandleBuffer::int_type StandardHandleBuffer::overflow(int_type c) {
  if (!WriteOut(true)) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int StandardHandleBuffer::sync() {
  // A flush sends everything, also a character whose rest will not come.
  return WriteOut(false) ? 0 : -1;
}

}  // namespace krt
