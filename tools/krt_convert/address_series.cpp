#include "krt_convert/address_series.h"

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <system_error>
#include <utility>

#include "book/address_file.h"
#include "krt_convert/files.h"
#include "krt_convert/unicode_text.h"
#include "text/cp437.h"

namespace krt::convert {

namespace {

constexpr std::size_t kTypedNameLength = 8;  // what the load dialog takes before ".KRT"

bool IsStandardOutput(const std::string& path) {
  return path == "-";
}

// A file's name as the load dialog tells names apart: without case.
std::string NameKey(const std::string& path) {
  return AsciiUpper(Utf8ToCp437(path.substr(path.find_last_of(kPathSeparators) + 1)));
}

std::string FilesList(const std::vector<AddressFileSeries::File>& files) {
  std::string list;
  for (const auto& file : files) {
    list += (list.empty() ? "" : ", ") + file.path + " (" + std::to_string(file.addressCount) +
            (file.addressCount == 1 ? " Adresse)" : " Adressen)");
  }
  return list;
}

}  // namespace

std::string FurtherFileName(const std::string& first, int number) {
  // The folders stay as the user wrote them; only the file's name is numbered.
  const std::size_t nameStart = first.find_last_of(kPathSeparators) + 1;
  const std::filesystem::path name = PathFromUtf8(first.substr(nameStart));
  const std::string extension = Utf8FromPath(name.extension());
  const std::string digits = std::to_string(number);
  // Cut as the dialog counts: code page 437 characters, one byte each.
  std::string base = Utf8ToCp437(Utf8FromPath(name.stem()));
  base.resize(std::min(base.size(), kTypedNameLength - std::min(digits.size(), kTypedNameLength)));
  return first.substr(0, nameStart) + Cp437ToUtf8(base) + digits +
         (AsciiUpper(extension) == ".KRT" ? extension : std::string(".KRT"));
}

AddressFileSeries::AddressFileSeries(std::string path, bool replace, std::ostream& out)
    : firstPath_(std::move(path)), replace_(replace), out_(out) {}

std::optional<std::string> AddressFileSeries::Add(const FittedAddress& address) {
  if (table_.IsFull()) {
    // Checked before the first file goes out, so that nothing is written.
    if (IsStandardOutput(firstPath_)) {
      return "mehr als 400 Adressen passen nicht in eine Adressdatei auf der Standardausgabe; "
             "-o NAME.KRT schreibt sie in mehrere Dateien";
    }
    if (auto failure = WriteTable()) return failure;
  }
  table_.AppendAddress();
  for (int k = 0; k < AddressTable::kFieldsPerAddress; ++k) {
    table_.SetText(table_.RecordCount(), k, address.texts[k]);
  }
  ++addressCount_;
  return std::nullopt;
}

std::optional<std::string> AddressFileSeries::Finish() {
  if (table_.RecordCount() == 0) return std::nullopt;
  return WriteTable();
}

std::optional<std::string> AddressFileSeries::WriteTable() {
  const std::string bytes = WriteAddressFile(table_);
  std::optional<std::string> failure;
  if (!written_.empty()) {
    failure = WriteFurtherFile(bytes);
  } else if (IsStandardOutput(firstPath_)) {
    failure = WriteStandardOutput(out_, bytes);
    if (!failure) written_.push_back({firstPath_, table_.RecordCount()});
  } else {
    writtenNames_.insert(NameKey(firstPath_));
    failure = WriteOutput(firstPath_, bytes, replace_);
    if (!failure) written_.push_back({firstPath_, table_.RecordCount()});
  }
  if (failure && !written_.empty()) *failure += "; geschrieben sind nur " + FilesList(written_);
  table_.ResetTable();
  return failure;
}

std::optional<std::string> AddressFileSeries::WriteFurtherFile(const std::string& bytes) {
  for (;; ++nextNumber_) {
    const std::string path = FurtherFileName(firstPath_, nextNumber_);
    if (WrittenAlready(path)) continue;
    // A name that is taken is passed over, but for a file that --force may replace.
    std::error_code error;
    const bool free = std::filesystem::symlink_status(PathFromUtf8(path), error).type() ==
                      std::filesystem::file_type::not_found;
    if (!free && !(replace_ && std::filesystem::is_regular_file(PathFromUtf8(path), error))) {
      continue;
    }
    auto failure = WriteOutput(path, bytes, replace_);
    // Made by another program between the look and the save: passed over as well.
    if (failure && free &&
        std::filesystem::symlink_status(PathFromUtf8(path), error).type() !=
            std::filesystem::file_type::not_found) {
      continue;
    }
    if (failure) return failure;
    written_.push_back({path, table_.RecordCount()});
    writtenNames_.insert(NameKey(path));
    ++nextNumber_;
    return std::nullopt;
  }
}

bool AddressFileSeries::WrittenAlready(const std::string& path) const {
  return writtenNames_.contains(NameKey(path));
}

}  // namespace krt::convert
