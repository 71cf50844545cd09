/*
 * Drives one export. The application object is created first, only to prove that it exists; then
 * the file is chosen and a read transaction is opened. A .csv name is written through CsvWriter
 * into a ReplacingFile, and any other name through indexed "cells" writes on the application. Both
 * paths hand the host a closure that writes rows for about 30 ms per call and keeps its place in
 * written across calls, so the host can report progress and cancel between slices.
 */
#include "export/ExportDBGrid.h"

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include "export/CsvWriter.h"
#include "export/ExchangeText.h"
#include "export/ReplacingFile.h"
#include "export/FieldCell.h"
#include "export/SheetFormat.h"
#include "export/SpreadsheetApplication.h"
#include "grid/FullRead.h"
#include "grid/ResultSet.h"

namespace exporter {
namespace {

// How long one call of the row writer runs before it lets the host turn.
constexpr std::chrono::milliseconds kSliceTime{30};

// The rows of data into a CSV file that replaces fileName when complete;
// a cancel leaves fileName as it was.
void exportCsv(grid::ResultSet& data, const std::string& fileName, ExportHost& host) {
  data.First();
  const std::vector<grid::Field> fields = data.Fields();
  const std::int64_t rowCount = data.RecordCount();
  host.ProcessMessages();
  ReplacingFile file(fileName);
  // csv is made after file, so on an early return it is destroyed first and closes the temporary
  // file before file's destructor removes it, leaving fileName untouched.
  CsvWriter csv(file.TempPath());
  for (const grid::Field& f : fields) csv.Field(f.DisplayLabel());
  csv.EndRecord();

  std::int64_t written = 0;
  const bool finished = host.WriteRows(rowCount, [&](std::int64_t& done) {
    const auto until = std::chrono::steady_clock::now() + kSliceTime;
    while (written < rowCount) {
      for (const grid::Field& f : fields) {
        const std::optional<std::string> text = ExchangeText(f.Value(), f.Stored(), f.Kind());
        if (text) csv.Field(*text);
        else csv.Null();
      }
      csv.EndRecord();
      data.Next();
      ++written;
      // The clock is read only every 16 rows, after row 16, 32 and so on.
      if ((written & 15) == 0 && std::chrono::steady_clock::now() >= until) break;
    }
    done = written;
    return written < rowCount;
  });
  if (!finished) return;
  csv.Close();
  file.Commit();
  host.Exported(written);
}

}  // namespace

bool ExportHost::WriteRows(std::int64_t, const std::function<bool(std::int64_t&)>& writeRows) {
  std::int64_t done = 0;
  // The default host cannot cancel: it loops until the closure reports that every row is written,
  // and then returns true.
  while (writeRows(done)) {
  }
  return true;
}

bool ExportHost::Save(const std::function<void()>& save) {
  save();
  return true;
}

bool ExportDBGrid(grid::ResultSet& data, const std::string& sheetName, ExportHost& host,
                  const ClassRegistry& classes) {
  OleObject excel;
  try {
    excel = CreateOleObject(SpreadsheetApplication::ProgId, classes);
  } catch (...) {
    host.ShowMessage(kNotInstalledText, kNotInstalledCaption);
    return false;
  }
  const std::optional<std::string> chosen = host.ChooseFile(sheetName);
  // A cancelled dialog is not a failure, so the result is still true.
  if (!chosen) return true;
  std::string fileName = *chosen;
  // The rows are counted and walked inside one read transaction: each row
  // once, as many as counted, whatever other connections commit meanwhile.
  std::optional<grid::FullRead> read(std::in_place, data);
  if (IsCsvFileName(fileName)) {
    exportCsv(data, fileName, host);
    return true;
  }

  excel.CallObject("Workbooks").Call("add");
  excel.Put("Visible", false);

  data.First();
  const std::vector<grid::Field> fields = data.Fields();
  const auto fieldCount = static_cast<std::int32_t>(fields.size());
  const std::int64_t rowCount = data.RecordCount();
  host.ProcessMessages();
  // The extra row is the title row; a size beyond the format's limits throws here, before any cell
  // is written.
  CheckSheetSize(FormatOfFileName(fileName), static_cast<std::uint64_t>(rowCount) + 1,
                 static_cast<std::uint64_t>(fieldCount));

  for (std::int32_t i = 0; i < fieldCount; ++i)
    excel.PutIndexed("cells", {std::int32_t{1}, i + 1}, fields[static_cast<std::size_t>(i)].DisplayLabel());

  // The limits checked above keep every row number within 32 bits.
  std::int64_t written = 0;
  Arguments at{std::int32_t{0}, std::int32_t{0}};  // (row, column), set in place for each cell
  const bool finished = host.WriteRows(rowCount, [&](std::int64_t& done) {
    const auto until = std::chrono::steady_clock::now() + kSliceTime;
    while (written < rowCount) {
      // Row 1 holds the labels, so data row written lands on sheet row written + 2; the first data
      // row goes to row 2.
      at[0] = Variant(static_cast<std::int32_t>(written + 2));
      for (std::int32_t i = 0; i < fieldCount; ++i) {
        at[1] = Variant(i + 1);
        // FieldCell may borrow the row's text, so the cell is written before data.Next moves the
        // row.
        excel.PutIndexed("cells", at, FieldCell(fields[static_cast<std::size_t>(i)]));
      }
      data.Next();
      ++written;
      if ((written & 15) == 0 && std::chrono::steady_clock::now() >= until) break;
    }
    done = written;
    return written < rowCount;
  });
  // The read transaction ends once the rows are read, before the workbook is closed or saved.
  read.reset();
  if (!finished) {
    excel.CallObject("Activeworkbook").Call("close", false);
    excel.Call("quit");
    return true;
  }

  const bool saved =
      host.Save([&] { excel.CallObject("Activeworkbook").Call("saveas", Variant::ByRef(fileName)); });
  excel.CallObject("Activeworkbook").Call("close", false);
  excel.Call("quit");
  // Exported is reported only when the save was not cancelled; the workbook is closed either way.
  if (saved) host.Exported(written);
  return true;
}

}  // namespace exporter
