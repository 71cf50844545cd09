#include "export/XlsxWriter.h"

#include <xlsxwriter.h>

#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "dbaccess/TextUtil.h"
#include "export/CNumericLocale.h"
#include "export/CellText.h"
#include "export/OleError.h"
#include "export/SaveWatch.h"
#include "export/SheetCells.h"
#include "export/XlsxLibrary.h"
#include "export/XlsxText.h"

namespace exporter {
namespace {

struct WorkbookFree {
  const XlsxLibrary* lib;
  void operator()(lxw_workbook* wb) const noexcept { lib->workbookFree(wb); }
};

// A constant-memory worksheet keeps its rows in a temporary file that only
// workbook_close reads and closes; lxw_workbook_free leaves it open. A
// cancelled or failed export closes it here, before the workbook is freed:
// otherwise the process kept the open file (and its disk space) until it
// ended, and on Windows the file itself stayed in the target's folder.
struct UnfinishedSheet {
  lxw_worksheet* sheet;
  ~UnfinishedSheet() {
    if (sheet == nullptr || sheet->optimize_tmpfile == nullptr) return;
    std::fclose(sheet->optimize_tmpfile);
    sheet->optimize_tmpfile = nullptr;
    sheet->file = nullptr;
  }
};

[[noreturn]] void fail(const XlsxLibrary& lib, const std::string& path, lxw_error error) {
  throw OleError::raised("Cannot write \"" + path + "\": " + lib.strerror(error));
}

}  // namespace

void WriteXlsx(const SheetCells& cells, const std::string& sheetName, const std::string& path,
               const std::string& tempFolder) {
  const XlsxLibrary& lib = Xlsx(path);
  // The library writes number cells with the C library's printf.
  const CNumericLocale cNumbers;
  std::vector<char> folder(tempFolder.begin(), tempFolder.end());
  folder.push_back('\0');
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.tmpdir = folder.data();
  std::unique_ptr<lxw_workbook, WorkbookFree> workbook(lib.workbookNewOpt(path.c_str(), &options),
                                                      WorkbookFree{&lib});
  if (!workbook) throw OleError::raised("Cannot write \"" + path + "\": out of memory");
  lxw_worksheet* sheet = lib.workbookAddWorksheet(workbook.get(), sheetName.c_str());
  lxw_format* plain = lib.workbookAddFormat(workbook.get());
  if (!sheet || !plain) throw OleError::raised("Cannot write \"" + path + "\": out of memory");
  UnfinishedSheet unfinished{sheet};

  std::string text;
  const std::uint64_t total = cells.SetCount();
  cells.ForEach([&](std::uint32_t row, std::uint32_t column, std::string_view value, bool number) {
    const CellValue cell = CellOf(value, number);
    const auto col = static_cast<lxw_col_t>(column);
    lxw_error error = LXW_NO_ERROR;
    if (cell.kind == CellKind::Number) {
      error = lib.worksheetWriteNumber(sheet, row, col, cell.number, nullptr);
    } else if (cell.kind == CellKind::Text) {
      XlsxCellText(value, text);
      error = lib.worksheetWriteString(sheet, row, col, text.c_str(), nullptr);
    } else {
      error = lib.worksheetWriteBlank(sheet, row, col, plain);
    }
    if (error != LXW_NO_ERROR) fail(lib, path, error);
    SaveWatch::Cell(total);
  });
  unfinished.sheet = nullptr;  // workbook_close closes the file itself
  const lxw_error error = lib.workbookClose(workbook.release());  // frees the workbook too
  if (error != LXW_NO_ERROR) fail(lib, path, error);
}

}  // namespace exporter
