// The two file formats a workbook is saved in, chosen by the file name's
// extension (letter case ignored), and their limits. The limits are checked
// before any file is touched, each with a message that names the limit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace exporter {

class SheetCells;

enum class SheetFormat {
  Xls,   // Excel 97-2003 workbook (BIFF8 in a compound file)
  Xlsx,  // Office Open XML workbook
};

struct SheetLimits {
  std::uint32_t rows;
  std::uint32_t columns;
  std::uint32_t cellChars;  // UTF-16 code units of one cell's text
};

SheetLimits LimitsOf(SheetFormat format) noexcept;

// The format of path by its extension; EOleException for any other.
SheetFormat FormatOfFileName(const std::string& path);
// Whether path names a CSV file (".csv", letter case ignored): the export
// writes those itself (CsvWriter.h), not through a workbook.
bool IsCsvFileName(const std::string& path);

// EOleException when rows or columns are more than the format holds. rows
// counts the title row of an export.
void CheckSheetSize(SheetFormat format, std::uint64_t rows, std::uint64_t columns);
// EOleException for a cell text longer than a cell holds, in UTF-16 units,
// and for .xlsx also as its writer counts the text it hands over (escapes
// included, XlsxText.h); row and column are 0-based.
void CheckCellText(SheetFormat format, std::uint32_t row, std::uint32_t column, std::string_view text);
// Both checks over every cell.
void CheckSheet(SheetFormat format, const SheetCells& cells);

}  // namespace exporter
