// Writes a worksheet's cells as an Office Open XML workbook through
// libxlsxwriter, in its constant-memory mode: rows go to a temporary file
// in tempFolder as they are written, so memory stays flat however many
// rows there are. Text cells, number cells and empty cells as CellText.h
// says, texts in the form XlsxText.h gives them; an empty cell is written
// as a blank with the default look, so it exists as it does in an .xls
// file.
//
// The caller has checked the format's limits (SheetFormat.h).
#pragma once

#include <string>

namespace exporter {

class SheetCells;

void WriteXlsx(const SheetCells& cells, const std::string& sheetName, const std::string& path,
               const std::string& tempFolder);

}  // namespace exporter
