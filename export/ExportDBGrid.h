// ExportDBGrid: writes the rows of the grid's data set into a spreadsheet
// file by driving the spreadsheet application through its automation
// members, cell by cell:
//   1. create "Excel.application"; when that fails, the warning
//      "Excel没有正确安装！" / "警告" and false;
//   2-3. the save dialog, offering sheetName; cancelled: true, nothing else;
//   4. "Workbooks" then "add"; "Visible" false;
//   5. the data set to its first row; N fields, R = RecordCount; pending
//      window messages handled once;
//   6. row 1: the fields' DisplayLabels;
//   7. rows 2 to R + 1: every field, hidden ones too, as FieldCell makes it
//      (numbers as numbers, whatever the regional settings), moving to the
//      next row after each;
//   8-9. "Activeworkbook" then "saveas" with the file name, which replaces
//      an existing file only once the new one is complete;
//   10. "Activeworkbook" then "close" with false;
//   11. "quit"; true.
// Before step 6 the rows and columns are checked against the chosen
// format, so an export too large for it stops before any cell is written.
//
// A file name ending in ".csv" is written by the export itself, for data
// exchange, instead of steps 4 to 11: the application is released unused,
// the title row and then every row go straight into a CSV file
// (CsvWriter.h) beside the target, each value as ExchangeText gives it
// (NULL an empty field, bytes as hex), and the file replaces the target
// when complete. No limit of a sheet applies.
// Errors from step 4 on are raised to the caller; the application is
// released when the export is left, and no "quit" is sent then. When the
// user cancels the rows of step 7 or the save of step 9, the workbook is
// closed unsaved, no file is touched, and the result is true.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "export/ClassRegistry.h"

namespace grid {
class ResultSet;
}

namespace exporter {

inline constexpr const char kNotInstalledText[] = "Excel没有正确安装！";
inline constexpr const char kNotInstalledCaption[] = "警告";
// The save dialog: its default extension and its filter entries, label and
// pattern, in order.
inline constexpr const char kDefaultExtension[] = "xls";
inline constexpr const char* kFilterEntries[][2] = {{"xls", "*.xls"}, {"xlsx", "*.xlsx"}, {"csv", "*.csv"}};

// What the export asks of whoever runs it: the window, the command-line
// companion or a test.
class ExportHost {
public:
  virtual ~ExportHost() = default;
  // The save dialog (kDefaultExtension, kFilterEntries) offering
  // suggestedName; the chosen file, or nothing when cancelled.
  virtual std::optional<std::string> ChooseFile(const std::string& suggestedName) = 0;
  // A message box with an OK button.
  virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
  // Lets pending window messages be handled.
  virtual void ProcessMessages() {}
  // Calls writeRows until it returns false (every row written); each call
  // writes rows for a short while and sets done to the rows written so
  // far, of total. Returns false when the user cancelled before the end.
  // By default it runs them all.
  virtual bool WriteRows(std::int64_t total, const std::function<bool(std::int64_t& done)>& writeRows);
  // Runs save, which writes the file (step 9); false when the user
  // cancelled it before its end (a SaveWatch on the thread that runs it
  // stops it; SaveWatch.h). By default it runs it here.
  virtual bool Save(const std::function<void()>& save);
  // After the file was saved: how many data rows it holds.
  virtual void Exported(std::int64_t rows) { (void)rows; }
};

bool ExportDBGrid(grid::ResultSet& data, const std::string& sheetName, ExportHost& host,
                  const ClassRegistry& classes = ClassRegistry::Default());

}  // namespace exporter
