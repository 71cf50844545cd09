// libxlsxwriter, reached through a table of the entry points the .xlsx
// writer uses. Where the system loads libraries at run time (Linux) the
// table is filled when the first .xlsx file is written, so that a process
// that writes none (the command line's queries) never loads the library
// and what it brings (a cryptography library among them). The Windows build
// links it as before: export/XlsxLibrary_windows.cpp.
//
// The Linux form also sets the compression of the files inside the package
// (XlsxLibrary.cpp says how): kXlsxDeflateLevel, chosen by measuring a
// 60,000 x 10 sheet: levels 1 and 2 cost the same, a quarter of level 6
// (the library's own), for a file 13% larger than level 6 makes; every
// reader reads every level.
#pragma once

#include <xlsxwriter.h>

#include <string>

namespace exporter {

inline constexpr int kXlsxDeflateLevel = 2;

struct XlsxLibrary {
  decltype(&workbook_new_opt) workbookNewOpt;
  decltype(&workbook_add_worksheet) workbookAddWorksheet;
  decltype(&workbook_add_format) workbookAddFormat;
  decltype(&worksheet_write_number) worksheetWriteNumber;
  decltype(&worksheet_write_string) worksheetWriteString;
  decltype(&worksheet_write_blank) worksheetWriteBlank;
  decltype(&workbook_close) workbookClose;
  decltype(&lxw_workbook_free) workbookFree;
  decltype(&lxw_strerror) strerror;
};

// The table; loads the library on first use. Throws OleError ("Cannot
// write" the path, with the loader's reason) when it cannot be loaded.
const XlsxLibrary& Xlsx(const std::string& path);

}  // namespace exporter
