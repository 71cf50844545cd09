// "工具" → "导出当前数据" (Execel1Click) and the window's ExportDBGrid: the
// export of export/ExportDBGrid.h with the window's save dialog, message
// box and event loop: the rows are written in slices and the file on a
// worker thread, each under the progress dialog of long work (LongWork.h),
// whose cancel stops them.
#include <QCoreApplication>
#include <QStringList>
#include <QTableView>

#include "app/Dialogs.h"
#include "app/LongWork.h"
#include "app/MainWindow.h"
#include "export/ExportDBGrid.h"
#include "export/SaveWatch.h"
#include "grid/ResultSetModel.h"

namespace app {
namespace {

// The caption of the export's progress dialog: the menu entry's.
const QString kProgressCaption = QStringLiteral("导出当前数据");

class WindowExportHost final : public exporter::ExportHost {
public:
  WindowExportHost(Dialogs& dialogs, QWidget* owner) : m_dialogs(dialogs), m_owner(owner) {}

  std::optional<std::string> ChooseFile(const std::string& suggestedName) override {
    QStringList filter;
    for (const auto& entry : exporter::kFilterEntries)
      filter << QString::fromUtf8(entry[0]) + QStringLiteral(" (") + QString::fromUtf8(entry[1]) + u')';
    const std::optional<QString> file =
        m_dialogs.saveFileName(m_owner, filter.join(QStringLiteral(";;")),
                               QString::fromUtf8(exporter::kDefaultExtension), QString::fromStdString(suggestedName));
    if (!file) return std::nullopt;
    return file->toStdString();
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
};

}  // namespace

bool TForm1::ExportDBGrid(QTableView* DBGrid, const QString& SheetName) {
  // The data set the grid shows; the window's result set when the grid is
  // not bound (it is closed then, and the export fails on its first row).
  const auto* model = DBGrid ? qobject_cast<const grid::ResultSetModel*>(DBGrid->model()) : nullptr;
  grid::ResultSet& shown = model && model->resultSet() ? *model->resultSet() : m_resultSet;
  WindowExportHost host(m_dialogs, this);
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
