// How a cell's text becomes a cell, as a spreadsheet takes typed text but
// without its well-known damage: a text that is a plain decimal number
// reading back to exactly the same text becomes a number cell; the empty
// text an empty cell; everything else a text cell holding the text as it
// is. "Plain decimal number": an optional minus sign, digits without
// leading zeros, optionally a point and digits, no more than 15 significant
// digits, shown again the same way by the number's shortest form. So
// "00123", "1.50", "1e5", "1,000", "-0", dates, "TRUE" and long digit
// strings stay texts.
#pragma once

#include <string_view>

namespace exporter {

enum class CellKind { Empty, Number, Text };

struct CellValue {
  CellKind kind = CellKind::Empty;
  double number = 0;  // for Number
};

CellValue ClassifyCellText(std::string_view text);

// The cell of a sheet's cell (SheetCells::ForEach): a number cell as its
// number, a text as ClassifyCellText makes it.
CellValue CellOf(std::string_view text, bool number);

}  // namespace exporter
