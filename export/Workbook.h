// A workbook of the in-process spreadsheet application: one worksheet,
// named as a new sheet is named ("Sheet1"), whose cells are set one by one.
//
// Automation members: "saveas" (file name: a string, also by reference)
// writes the workbook in the format its extension names (SheetFormat.h),
// after checking the format's limits and before touching any file, into a
// temporary file beside the target that replaces the target only when
// complete; "close" (optionally a Boolean: save changes, which saves to the
// name of the last "saveas") closes it. A closed workbook refuses every
// further call.
#pragma once

#include <functional>
#include <string>

#include "export/DispatchObject.h"
#include "export/SheetCells.h"

namespace exporter {

class Workbook : public DispatchObject {
public:
  static constexpr const char* kSheetName = "Sheet1";

  // onClose runs once when the workbook closes.
  explicit Workbook(std::function<void(Workbook&)> onClose);

  // The cells of the sheet; EOleException when closed.
  SheetCells& Cells();
  const SheetCells& Cells() const { return m_cells; }
  void SaveAs(const std::string& path);
  void Close(bool saveChanges);
  bool Closed() const noexcept { return m_closed; }

private:
  void requireOpen() const;

  SheetCells m_cells;
  std::string m_path;  // of the last save
  bool m_closed = false;
  std::function<void(Workbook&)> m_onClose;
};

// Writes cells into path in the format its extension names, as "saveas"
// does: limits first, then a temporary file renamed over path.
void SaveSheet(const SheetCells& cells, const std::string& sheetName, const std::string& path);

}  // namespace exporter
