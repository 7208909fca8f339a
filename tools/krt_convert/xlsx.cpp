/*
 * Writes the address table as an xlsx workbook into a temporary file through libxlsxwriter, then
 * reads that file back into the caller's bytes. Workbook owns the handle and closes it once,
 * either explicitly or from its destructor. WriteSheet fills one worksheet and stops at the first
 * library error.
 */
#include "krt_convert/xlsx.h"

#include <xlsxwriter.h>

#include <utility>

#include "krt_convert/files.h"
#include "krt_convert/imported_address.h"
#include "text/cp437.h"

namespace krt::convert {

namespace {

// The workbook is written and freed when it is closed, on every way out.
class Workbook {
 public:
  explicit Workbook(const std::string& path) : workbook_(workbook_new(path.c_str())) {}
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;
  ~Workbook() { Close(); }

  lxw_workbook* Get() const { return workbook_; }
  // Idempotent: exchange nulls the handle before closing, so the destructor's later call returns
  // no error instead of closing twice.
  lxw_error Close() {
    if (workbook_ == nullptr) return LXW_NO_ERROR;
    return workbook_close(std::exchange(workbook_, nullptr));
  }

 private:
  lxw_workbook* workbook_;
};

constexpr double kColumnWidth = AddressTable::kFieldLength;

lxw_error WriteSheet(lxw_workbook* workbook, const AddressTable& table) {
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Adressen");
  lxw_format* text = workbook_add_format(workbook);
  lxw_format* header = workbook_add_format(workbook);
  if (sheet == nullptr || text == nullptr || header == nullptr)
    return LXW_ERROR_MEMORY_MALLOC_FAILED;
  format_set_num_format(text, "@");
  format_set_num_format(header, "@");
  format_set_bold(header);
  const lxw_col_t lastColumn = AddressTable::kFieldsPerAddress - 1;
  if (const lxw_error error = worksheet_set_column(sheet, 0, lastColumn, kColumnWidth, text)) {
    return error;
  }
  for (lxw_col_t k = 0; k <= lastColumn; ++k) {
    if (const lxw_error error =
            worksheet_write_string(sheet, 0, k, std::string(kFieldNames[k]).c_str(), header)) {
      return error;
    }
  }
  // Record n goes to row n, because row 0 holds the header and records count from 1.
  for (int record = 1; record <= table.RecordCount(); ++record) {
    const AddressTable::Texts address = table.Address(record);
    for (lxw_col_t k = 0; k <= lastColumn; ++k) {
      const std::string utf8 = Cp437ToUtf8(address[k]);
      // An empty text leaves its cell unwritten; the column's text format still covers it.
      if (utf8.empty()) continue;
      if (const lxw_error error = worksheet_write_string(sheet, static_cast<lxw_row_t>(record), k,
                                                         utf8.c_str(), text)) {
        return error;
      }
    }
  }
  return LXW_NO_ERROR;
}

}  // namespace

std::optional<std::string> ExportXlsx(const AddressTable& table, std::string& bytes) {
  // libxlsxwriter writes to a named file; the workbook goes there first and is read back, so
  // that the output is saved like every other (safely, with --force and NAME.BAK).
  const TemporaryFile file(".xlsx");
  if (file.Path().empty()) return "die Tabelle: keine temporäre Datei anzulegen";
  Workbook workbook(file.Path());
  if (workbook.Get() == nullptr) return "die Tabelle: zu wenig Speicher";
  const lxw_error written = WriteSheet(workbook.Get(), table);
  // The workbook reaches the file only when closed, so this must precede ReadInput; it runs even
  // after a failed write, and the write's error is reported first.
  const lxw_error closed = workbook.Close();
  if (written != LXW_NO_ERROR || closed != LXW_NO_ERROR) {
    return std::string("die Tabelle ließ sich nicht schreiben (libxlsxwriter: ") +
           lxw_strerror(written != LXW_NO_ERROR ? written : closed) + ")";
  }
  return ReadInput(file.Path(), bytes);
}

}  // namespace krt::convert
