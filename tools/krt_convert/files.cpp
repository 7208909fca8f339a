#include "krt_convert/files.h"

#include <cerrno>
#include <ostream>

#include "krt_convert/unicode_text.h"

namespace krt::convert {

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(reinterpret_cast<const char*>(utf8.data()), utf8.size());
}

std::optional<std::string> ReadInput(const std::string& path, std::string& bytes) {
  bytes.clear();
  return ReadInputInChunks(path, [&bytes](std::string_view chunk) {
    bytes += chunk;
    return true;
  });
}

std::filesystem::path BackupPath(const std::filesystem::path& path) {
  // Compared character by character on the system's own string (UTF-16 on Windows), so that
  // an extension of any letters never has to be converted.
  const auto extension = path.extension().native();
  constexpr std::string_view kAddressExtension = ".KRT";
  const bool addressFile =
      extension.size() == kAddressExtension.size() &&
      std::equal(extension.begin(), extension.end(), kAddressExtension.begin(),
                 [](auto c, char upper) { return c == upper || c == upper - 'A' + 'a'; });
  if (addressFile) return std::filesystem::path(path).replace_extension(".BAK");
  return std::filesystem::path(path) += ".BAK";
}

std::optional<std::string> WriteStandardOutput(std::ostream& out, std::string_view bytes) {
  errno = 0;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  if (out) return std::nullopt;
  // The stream keeps no cause of its own; the failed write(2) left it in errno.
  const int error = errno;
  return "Schreiben auf die Standardausgabe: " +
         (error != 0 ? ReasonForErrno(error) : std::string("Ein-/Ausgabefehler"));
}

}  // namespace krt::convert
