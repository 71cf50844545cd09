// The program's in-process spreadsheet application, created by the
// identifier "Excel.application" (ClassRegistry.h). It keeps workbooks in
// memory and writes them as .xls or .xlsx files (Workbook.h).
//
// Automation members of the application: "Workbooks" (the workbooks
// collection, whose "add" makes a new empty workbook the active one),
// "Visible" (a Boolean property; the application never shows a window),
// "cells" (indexed by row and column, 1-based: sets the active workbook's
// cell to a text), "Activeworkbook" (the workbook added last of those
// still open) and "quit" (closes every workbook without saving).
// "cells" and "Activeworkbook" without an open workbook, and a cell
// outside the sheet's 1,048,576 rows and 16,384 columns, are
// EOleException.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "export/DispatchObject.h"
#include "export/Workbook.h"

namespace exporter {

class SpreadsheetApplication : public DispatchObject {
public:
  static constexpr const char* ProgId = "Excel.application";
  static constexpr std::uint32_t kMaxRows = 1048576;
  static constexpr std::uint32_t kMaxColumns = 16384;

  SpreadsheetApplication();
  ~SpreadsheetApplication() override;

  bool Visible() const noexcept { return m_visible; }
  // The active workbook; null when none is open.
  std::shared_ptr<Workbook> ActiveWorkbook() const;
  std::shared_ptr<Workbook> AddWorkbook();
  // "cells": row and column 1-based; a double makes a number cell, Empty an
  // empty cell, any other value a cell of its text, which the sheet reads
  // as typed text.
  void SetCell(std::int32_t row, std::int32_t column, const Variant& value);
  void Quit();

private:
  const std::shared_ptr<Workbook>& requireWorkbook() const;

  bool m_visible = false;
  std::vector<std::shared_ptr<Workbook>> m_workbooks;  // open ones, the active last
  DispatchPtr m_collection;
};

}  // namespace exporter
