/*
 * Turns a file name into a format and checks a sheet against that format's limits before anything
 * is written. Each error names the limit, and for .xls it suggests .xlsx when the export would fit
 * there.
 */
#include "export/SheetFormat.h"

#include "dbaccess/SystemText.h"
#include "dbaccess/TextUtil.h"
#include "export/OleError.h"
#include "export/SheetCells.h"
#include "export/XlsxText.h"

namespace exporter {
namespace {

// 1048576 as "1,048,576".
std::string grouped(std::uint64_t n) {
  std::string digits = std::to_string(n);
  // Inserts a comma every three digits from the right: "1048576" has seven digits, so commas go in
  // at 4 and then at 1.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

const char* extensionOf(SheetFormat format) { return format == SheetFormat::Xls ? ".xls" : ".xlsx"; }

}  // namespace

SheetLimits LimitsOf(SheetFormat format) noexcept {
  if (format == SheetFormat::Xls) return {65536, 256, 32767};
  return {1048576, 16384, 32767};
}

SheetFormat FormatOfFileName(const std::string& path) {
  // The extension of "report.Xlsx" is ".Xlsx", upper-cased to ".XLSX"; a name with no extension
  // matches neither format and reaches the error.
  const std::string ext = dbaccess::upperAscii(dbaccess::Utf8OfPath(dbaccess::PathOfUtf8(path).extension()));
  if (ext == ".XLS") return SheetFormat::Xls;
  if (ext == ".XLSX") return SheetFormat::Xlsx;
  throw OleError::raised("Cannot save \"" + path + "\": the file name must end in .xls or .xlsx");
}

bool IsCsvFileName(const std::string& path) {
  return dbaccess::upperAscii(std::filesystem::path(path).extension().string()) == ".CSV";
}

void CheckSheetSize(SheetFormat format, std::uint64_t rows, std::uint64_t columns) {
  const SheetLimits limits = LimitsOf(format);
  const SheetLimits wider = LimitsOf(SheetFormat::Xlsx);
  const std::string name = std::string("An ") + extensionOf(format) + " file";
  if (rows > limits.rows) {
    std::string text = name + " holds at most " + grouped(limits.rows) +
                       " rows, the title row included; this export has " + grouped(rows);
    // The hint is added only when the count fits .xlsx: 70,000 rows in .xls gets it, and 2,000,000
    // rows does not.
    if (format == SheetFormat::Xls && rows <= wider.rows)
      text += ". Save it as .xlsx, which holds up to " + grouped(wider.rows) + " rows";
    throw OleError::raised(text);
  }
  if (columns > limits.columns) {
    std::string text = name + " holds at most " + grouped(limits.columns) + " columns; this export has " +
                       grouped(columns);
    if (format == SheetFormat::Xls && columns <= wider.columns)
      text += ". Save it as .xlsx, which holds up to " + grouped(wider.columns) + " columns";
    throw OleError::raised(text);
  }
}

void CheckCellText(SheetFormat format, std::uint32_t row, std::uint32_t column, std::string_view text) {
  const std::uint32_t most = LimitsOf(format).cellChars;
  // Never more UTF-16 units than bytes, nor more characters as the .xlsx
  // writer counts them than seven per byte (an escape "_xHHHH_" per byte).
  if (text.size() <= (format == SheetFormat::Xls ? most : most / 7)) return;
  const std::string where = "The cell at row " + grouped(row + 1ull) + ", column " + grouped(column + 1ull);
  const std::size_t units = dbaccess::ToUtf16(text).size();
  // units counts UTF-16 code units, so a character outside the Basic Multilingual Plane counts as
  // two.
  if (units > most)
    throw OleError::raised(where + " holds " + grouped(units) + " characters; a cell holds at most " + grouped(most));
  if (format == SheetFormat::Xls) return;
  // Only .xlsx texts over 4681 bytes that already fit in UTF-16 units reach this count.
  const std::size_t written = XlsxTextLength(text);
  if (written > most)
    throw OleError::raised(where + " holds " + grouped(units) + " characters, which an .xlsx file stores as " +
                           grouped(written) + "; a cell holds at most " + grouped(most));
}

void CheckSheet(SheetFormat format, const SheetCells& cells) {
  CheckSheetSize(format, cells.RowCount(), cells.ColumnCount());
  // ForEach gives each position once, with its last text, so a cell first set long and then set
  // short passes.
  cells.ForEach([format](std::uint32_t row, std::uint32_t column, std::string_view text, bool) {
    CheckCellText(format, row, column, text);
  });
}

}  // namespace exporter
