/*
 * Saves a workbook's single sheet through a temporary file and makes every call on a closed
 * workbook fail. Closing clears the cells and then tells the owner through onClose.
 */
#include "export/Workbook.h"

#include "export/OleError.h"
#include "export/ReplacingFile.h"
#include "export/SheetFormat.h"
#include "export/XlsWriter.h"
#include "export/XlsxWriter.h"

namespace exporter {

void SaveSheet(const SheetCells& cells, const std::string& sheetName, const std::string& path) {
  const SheetFormat format = FormatOfFileName(path);
  // The limits are checked before ReplacingFile is constructed, so a sheet that is too large
  // leaves no temporary file behind.
  CheckSheet(format, cells);
  ReplacingFile file(path);
  if (format == SheetFormat::Xls) WriteXls(cells, sheetName, file.TempPath());
  else file.WriteUnshared([&](const std::string& temp) { WriteXlsx(cells, sheetName, temp, file.Folder()); });
  file.Commit();
}

Workbook::Workbook(std::function<void(Workbook&)> onClose) : m_onClose(std::move(onClose)) {
  addMethod("saveas", 1, 1, [this](const Arguments& args) {
    SaveAs(args[0].AsString());
    return Variant();
  });
  addMethod("close", 0, 1, [this](const Arguments& args) {
    Close(!args.empty() && args[0].AsBool());
    return Variant();
  });
}

void Workbook::requireOpen() const {
  if (m_closed) throw OleError::raised("The workbook is closed");
}

SheetCells& Workbook::Cells() {
  requireOpen();
  return m_cells;
}

void Workbook::SaveAs(const std::string& path) {
  requireOpen();
  SaveSheet(m_cells, kSheetName, path);
  // m_path is set only after SaveSheet returns, so Close(true) saves only to a name that was saved
  // successfully.
  m_path = path;
}

void Workbook::Close(bool saveChanges) {
  requireOpen();
  if (saveChanges) {
    if (m_path.empty()) throw OleError::raised("The workbook has no file name to save changes to");
    SaveSheet(m_cells, kSheetName, m_path);
  }
  m_closed = true;
  m_cells.Clear();
  if (m_onClose) m_onClose(*this);
}

}  // namespace exporter
