// The text of a cell as the .xlsx writer hands it to libxlsxwriter, and its
// length as the library counts it.
//
// A sheet is XML 1.0, which cannot hold NUL, the other C0 controls but tab,
// line feed and carriage return, U+FFFE and U+FFFF. The spreadsheet's own
// escape "_xHHHH_" (HHHH the UTF-16 code unit in hexadecimal) stands for
// such a character, and a reader turns it back; so a text that itself reads
// as an escape ("_x0041_") has its "_" written as "_x005F_". The library
// escapes the C0 controls from U+0001 on itself; everything else that XML
// cannot hold is escaped here. Bytes that start no well-formed UTF-8
// sequence become U+FFFD, as in an .xls file (the two writers give readers
// the same text).
//
// The library refuses a text longer than 32,767 characters, counted as it
// is handed over (escapes included, a control character as one) in code
// points: XlsxTextLength counts exactly that, so the limit is checked
// before any file is touched.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace exporter {

// The text to hand to the library for a cell holding text (UTF-8), into out.
void XlsxCellText(std::string_view text, std::string& out);

// The number of characters the library counts in XlsxCellText(text).
std::size_t XlsxTextLength(std::string_view text);

}  // namespace exporter
