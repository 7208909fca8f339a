// Character sets through the C library's iconv.
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "krt_convert/charset.h"

namespace krt::convert {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// One iconv conversion to UTF-8, closed when it goes.
class IconvConverter final : public CharsetConverter {
 public:
  explicit IconvConverter(iconv_t handle) : handle_(handle) {}
  ~IconvConverter() override { ::iconv_close(handle_); }

  std::size_t ConvertSome(std::string_view bytes, std::size_t unit, bool atEnd,
                          std::string& out) override {
    char* in = const_cast<char*>(bytes.data());  // iconv's signature; it does not write there
    std::size_t inLeft = bytes.size();
    std::array<char, 4096> buffer;
    while (true) {
      char* to = buffer.data();
      std::size_t toLeft = buffer.size();
      const std::size_t done = ::iconv(handle_, inLeft > 0 ? &in : nullptr, &inLeft, &to, &toLeft);
      const int error = done == static_cast<std::size_t>(-1) ? errno : 0;
      out.append(buffer.data(), buffer.size() - toLeft);
      if (error == E2BIG) continue;
      if (error == 0 || inLeft == 0) {
        if (atEnd) Flush(out);
        return bytes.size() - inLeft;
      }
      if (error == EINVAL && !atEnd) return bytes.size() - inLeft;
      Flush(out);  // what came before the undefined sequence, then back to the initial state
      out += kReplacement;
      const std::size_t skip = std::min(unit, inLeft);
      in += skip;
      inLeft -= skip;
    }
  }

  void Reset() override { ::iconv(handle_, nullptr, nullptr, nullptr, nullptr); }

 private:
  // Some conversions hold a character back to see whether combining marks follow
  // (windows-1258, windows-1255); at the end of the input it must come out.
  void Flush(std::string& out) {
    std::array<char, 64> buffer;
    char* to = buffer.data();
    std::size_t toLeft = buffer.size();
    ::iconv(handle_, nullptr, nullptr, &to, &toLeft);
    out.append(buffer.data(), buffer.size() - toLeft);
  }

  iconv_t handle_;
};

}  // namespace

const char* const kCharsetReader = "iconv";

std::unique_ptr<CharsetConverter> OpenCharset(const std::string& name) {
  const iconv_t handle = ::iconv_open("UTF-8", name.c_str());
  if (handle == reinterpret_cast<iconv_t>(-1)) return nullptr;
  return std::make_unique<IconvConverter>(handle);
}

}  // namespace krt::convert
