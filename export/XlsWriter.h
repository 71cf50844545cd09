// Writes a worksheet's cells as an Excel 97-2003 workbook: BIFF8 records in
// the "Workbook" stream of a compound file (CompoundFile.h).
//
// The workbook globals: BOF, CODEPAGE (UTF-16), WINDOW1, five FONTs (index
// 4 is never used, so the fifth record is font 5), the 15 style XFs and
// the cell XF 15, the Normal STYLE, the BOUNDSHEET of the one sheet, the
// shared string table (SST, continued in CONTINUE records, never splitting
// a string's count and option byte from its first character nor a
// surrogate pair) with its EXTSST index, EOF. The sheet: BOF, DIMENSIONS,
// WINDOW2, the cells in row order, EOF. A text cell is a LABELSST, a number
// a NUMBER, an empty text a BLANK (CellText.h), all with XF 15.
//
// The caller has checked the format's limits (SheetFormat.h).
#pragma once

#include <string>

namespace exporter {

class SheetCells;

void WriteXls(const SheetCells& cells, const std::string& sheetName, const std::string& path);

}  // namespace exporter
