// "工具" → "导出当前数据" (Execel1Click) and the window's ExportDBGrid: the
// export of export/ExportDBGrid.h with the window's save dialog, message
// box and event loop: the rows are written in slices and the file on a
// worker thread, each under the progress dialog of long work (LongWork.h),
// whose cancel stops them. The grid is detached while the rows are walked
// and shows the row it showed before afterwards.
#include <functional>
#include <optional>

#include <QCoreApplication>
#include <QStringList>
#include <QTableView>

#include "app/Dialogs.h"
#include "app/ErrorDisplay.h"
#include "app/LongWork.h"
#include "app/MainWindow.h"
#include "export/ExportDBGrid.h"
#include "export/SaveWatch.h"
#include "export/SheetFormat.h"
#include "grid/ResultSetModel.h"

namespace app {
namespace {

// The caption of the export's progress dialog: the menu entry's.
const QString kProgressCaption = QStringLiteral("导出当前数据");

// Digits in groups of three: 1,048,576.
QString grouped(std::uint64_t n) {
  QString digits = QString::number(n);
  for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, u',');
  return digits;
}

// Why the rows and columns do not fit the file's format, in the window's
// language; empty when they fit. rows counts the title row.
QString sheetTooLargeText(exporter::SheetFormat format, std::uint64_t rows, std::uint64_t columns) {
  const exporter::SheetLimits limits = exporter::LimitsOf(format);
  const exporter::SheetLimits wider = exporter::LimitsOf(exporter::SheetFormat::Xlsx);
  const QString type = format == exporter::SheetFormat::Xls ? QStringLiteral(".xls") : QStringLiteral(".xlsx");
  const bool xls = format == exporter::SheetFormat::Xls;
  if (rows > limits.rows)
    return QStringLiteral("%1 文件最多容纳 %2 行（含标题行），本次导出有 %3 行。").arg(type, grouped(limits.rows), grouped(rows)) +
           (xls && rows <= wider.rows ? QStringLiteral("请保存为 .xlsx 文件，它最多容纳 %1 行。").arg(grouped(wider.rows))
                                      : QString());
  if (columns > limits.columns)
    return QStringLiteral("%1 文件最多容纳 %2 列，本次导出有 %3 列。").arg(type, grouped(limits.columns), grouped(columns)) +
           (xls && columns <= wider.columns
                ? QStringLiteral("请保存为 .xlsx 文件，它最多容纳 %1 列。").arg(grouped(wider.columns))
                : QString());
  return {};
}

// The grid detached from its data set while the export walks the rows: it
// neither follows the rows nor paints, so that walking them costs what
// reading them costs. Afterwards the data set is back on the row it stood
// on, and the grid shows it as before, its rows read again (shown) where
// the walk dropped them.
class GridDetached {
public:
  GridDetached(QTableView* grid, grid::ResultSetModel* model, grid::ResultSet& data, std::function<void()> shown)
      : m_grid(grid), m_model(model), m_data(data), m_row(data.Active() ? data.RecNo() : 0),
        m_shown(std::move(shown)) {
    if (m_model) m_model->pause();
    if (m_grid) m_grid->setUpdatesEnabled(false);
  }
  ~GridDetached() {
    try {
      if (m_row > 0 && m_data.Active()) m_data.MoveTo(m_row);
    } catch (...) {
      // The rows were read to the end before; a failure to read back the
      // first ones leaves the data set where the export left it.
    }
    if (m_model) m_model->resume();
    if (m_grid) m_grid->setUpdatesEnabled(true);
    if (m_shown) m_shown();
  }
  GridDetached(const GridDetached&) = delete;
  GridDetached& operator=(const GridDetached&) = delete;

private:
  QTableView* m_grid;
  grid::ResultSetModel* m_model;
  grid::ResultSet& m_data;
  int m_row;
  std::function<void()> m_shown;
};

class WindowExportHost final : public exporter::ExportHost {
public:
  // shown reads the rows the grid shows once the export is over.
  WindowExportHost(Dialogs& dialogs, QWidget* owner, QTableView* grid, grid::ResultSetModel* model,
                   grid::ResultSet& data, std::function<void()> shown)
      : m_dialogs(dialogs), m_owner(owner), m_grid(grid), m_model(model), m_data(data), m_shown(std::move(shown)) {}

  std::optional<std::string> ChooseFile(const std::string& suggestedName) override {
    QStringList filter;
    for (const auto& entry : exporter::kFilterEntries)
      filter << QString::fromUtf8(entry[0]) + QStringLiteral(" (") + QString::fromUtf8(entry[1]) + u')';
    const std::optional<QString> file =
        m_dialogs.saveFileName(m_owner, filter.join(QStringLiteral(";;")),
                               QString::fromUtf8(exporter::kDefaultExtension), QString::fromStdString(suggestedName));
    if (!file) return std::nullopt;
    // Rows or columns the chosen format cannot hold are told in the
    // window's language before anything is written (the export's own check
    // speaks English, for the command line). A CSV file holds any number.
    const std::string path = file->toStdString();
    if (m_data.Active() && !exporter::IsCsvFileName(path)) {
      const QString tooLarge =
          sheetTooLargeText(exporter::FormatOfFileName(path), static_cast<std::uint64_t>(m_data.RecordCount()) + 1,
                            static_cast<std::uint64_t>(m_data.FieldCount()));
      if (!tooLarge.isEmpty()) {
        m_dialogs.messageBox(m_owner, ApplicationTitle(), tooLarge, MsgIcon::Error, MsgButtons::Ok);
        return std::nullopt;
      }
    }
    // From here the export walks the rows, the grid detached until the
    // host goes.
    m_detached.emplace(m_grid, m_model, m_data, m_shown);
    return path;
  }

  void ShowMessage(const std::string& text, const std::string& caption) override {
    m_dialogs.messageBox(m_owner, QString::fromStdString(caption), QString::fromStdString(text), MsgIcon::None,
                         MsgButtons::Ok);
  }

  void ProcessMessages() override { QCoreApplication::processEvents(); }

  bool WriteRows(std::int64_t total, const std::function<bool(std::int64_t&)>& writeRows) override {
    const WorkOutcome outcome =
        runInSlices(m_dialogs, m_owner, kProgressCaption, [&](dbaccess::WorkControl& control) {
          std::int64_t done = 0;
          const bool more = writeRows(done);
          control.report(done, total);
          return more;
        });
    return outcome == WorkOutcome::Finished;
  }

  // The file is written on a worker thread, so that the window keeps
  // painting; the save touches only the workbook, which nothing else uses
  // meanwhile. A cancel stops it between cells.
  bool Save(const std::function<void()>& save) override {
    const WorkOutcome outcome = runOnWorker(m_dialogs, m_owner, kProgressCaption, [&](dbaccess::WorkControl& control) {
      exporter::SaveWatch watch([&control](std::uint64_t done, std::uint64_t total) {
        control.report(static_cast<std::int64_t>(done), static_cast<std::int64_t>(total));
        return !control.cancelled();
      });
      save();
    });
    return outcome == WorkOutcome::Finished;
  }

private:
  Dialogs& m_dialogs;
  QWidget* m_owner;
  QTableView* m_grid;
  grid::ResultSetModel* m_model;
  grid::ResultSet& m_data;
  std::function<void()> m_shown;
  std::optional<GridDetached> m_detached;  // declared last: ends first
};

}  // namespace

bool TForm1::ExportDBGrid(QTableView* DBGrid, const QString& SheetName) {
  // The data set the grid shows; the window's result set when the grid is
  // not bound (it is closed then, and the export fails on its first row).
  auto* model = DBGrid ? qobject_cast<grid::ResultSetModel*>(DBGrid->model()) : nullptr;
  grid::ResultSet& shown = model && model->resultSet() ? *model->resultSet() : m_resultSet;
  WindowExportHost host(m_dialogs, this, DBGrid, model, shown, [this, DBGrid] {
    if (DBGrid == DBGrid1) fetchShownRows();
  });
  return exporter::ExportDBGrid(shown, SheetName.toStdString(), host,
                                m_classes ? *m_classes : exporter::ClassRegistry::Default());
}

void TForm1::Execel1Click() {
  runCommand(ErrorStyle::DefaultDisplay, [this] {
    postGridRow();
    ExportDBGrid(DBGrid1, QStringLiteral("导出数据"));
  });
}

}  // namespace app
