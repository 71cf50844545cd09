// "工具" → "导入CSV文件" (ImportCsvClick): a CSV file chosen in the open
// dialog goes into the table named in the input prompt, which offers the
// table last clicked (or, with none, a name made from the file's). An
// existing table takes the rows by their column titles; a name that names
// no table makes a new one whose column types are inferred from the data
// (importer/CsvImport.h). The rows are read and inserted in slices under the
// progress dialog of long work; a cancel or any error leaves the database
// exactly as it was (the error goes to the default error display, a cancel
// says "已取消" in the status panel). At the end a message says how many
// rows came in and in which encoding the file was read; the table list is
// reloaded when a table was made, and the grid reads its rows again.
#include <chrono>
#include <filesystem>
#include <optional>

#include <QString>

#include "app/Dialogs.h"
#include "app/ErrorDisplay.h"
#include "app/LongWork.h"
#include "app/MainWindow.h"
#include "dbaccess/NameEncoding.h"
#include "dbaccess/TableStructure.h"
#include "importer/CsvImport.h"

namespace app {
namespace {

const QString kCaption = QStringLiteral("导入CSV文件");
constexpr std::chrono::milliseconds kSlice{30};

// The table a file suggests: its name without the folder and the extension,
// as the table list would name it.
QString suggestedTable(const QString& file) {
  return QString::fromStdString(
      dbaccess::EncodeObjectName(std::filesystem::path(file.toStdString()).stem().string()));
}

}  // namespace

void TForm1::ImportCsvClick() {
  bool created = false;
  bool touched = false;  // the import began: the grid's rows are read again
  runCommand(ErrorStyle::DefaultDisplay, [&] {
    postGridRow();
    const std::optional<QString> file = m_dialogs.openFileName(this);
    if (!file) return;
    QString table = CurrentTable.isEmpty() ? suggestedTable(*file) : CurrentTable;
    if (!m_dialogs.inputPrompt(kCaption, QStringLiteral("请输入目标表名(表不存在时新建)"), table, u'n')) return;
    if (table.isEmpty()) return;

    importer::ImportRequest request;
    request.file = file->toStdString();
    request.table = table.toStdString();
    request.create = !dbaccess::FindTableStructure(m_connection, request.table);
    importer::CsvImport import(m_connection, request);
    touched = true;
    const WorkOutcome outcome = runInSlices(m_dialogs, this, kCaption, [&import](dbaccess::WorkControl& control) {
      const bool more = import.Step(kSlice);
      control.report(import.Done(), import.Total());
      return more;
    });
    if (outcome == WorkOutcome::Cancelled) {
      setStatusText(QStringLiteral("已取消"));
      return;
    }
    created = request.create;
    ShowMessage(m_dialogs, this,
                QStringLiteral("已导入 %1 行 (编码: %2)")
                    .arg(import.RowsImported())
                    .arg(QString::fromLatin1(importer::EncodingName(import.Encoding()))));
  });
  if (created) RefreshTableList();
  if (touched && m_resultSet.Active()) {
    runCommand(ErrorStyle::DefaultDisplay, [this] {
      m_resultSet.Refresh();
      showRecordCount();
    });
  }
}

}  // namespace app
