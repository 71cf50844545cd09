// The maintenance commands of the table list's popup (the sample table,
// drop, rename) and of "工具" (compaction, the information page), the
// password change and the update link. The export is in its own file.
//
// The information page lists, under the report in its memo, every object
// with its kind and row count, counted under the progress dialog.
//
// The information page shows its errors in one "异常类名称:" box; every other
// command here lets them reach the default error display, and a table
// command whose statement failed does not reload the table list.
//
// The compaction and the password change run the engine work on a
// connection of their own behind the progress dialog (LongWork.h). A cancel
// before the work's commit leaves the file as it was and says "已取消" in
// the status panel; past the commit the dialog says that the work can no
// longer be cancelled, and the panel says that it was done.
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>

#include "app/Dialogs.h"
#include "app/ErrorDisplay.h"
#include "app/LongWork.h"
#include "app/MainWindow.h"
#include "app/SecretText.h"
#include "dbaccess/BusyCursor.h"
#include "dbaccess/DalError.h"
#include "dbaccess/InfoReport.h"
#include "dbaccess/NameEncoding.h"
#include "dbaccess/SchemaObjects.h"
#include "dbaccess/WorkControl.h"

namespace app {
namespace {

// Two blanks after "KEY" and after "NAME", as the program has always made it.
constexpr const char kSampleTableSql[] =
    "CREATE TABLE COMPANY2(ID INT PRIMARY KEY  NOT NULL,NAME  TEXT NOT NULL)";

// The status panel's texts after long work done (kCancelledStatus when
// cancelled).
const QString kSweptStatus = QStringLiteral("优化完成");
const QString kRekeyedStatus = QStringLiteral("密码已修改");

// The information page's row counts: how long one slice counts, and how
// many rows it steps between looks at the clock.
constexpr std::chrono::milliseconds kCountSlice{30};
constexpr std::int64_t kCountStep = 4096;

QString ObjectKindText(const std::string& type) {
  if (type == "table") return QStringLiteral("表");
  if (type == "view") return QStringLiteral("视图");
  if (type == "index") return QStringLiteral("索引");
  if (type == "trigger") return QStringLiteral("触发器");
  return QString::fromStdString(type);
}

// Adds text to the memo as new lines; a CR LF inside it starts a line.
void addLines(QPlainTextEdit* memo, const std::string& text) {
  QString lines = QString::fromStdString(text);
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  memo->appendPlainText(lines);
}

void addLines(QPlainTextEdit* memo, const std::vector<std::string>& list) {
  for (const std::string& line : list) addLines(memo, line);
}

}  // namespace

std::string TForm1::selectedTableName() const {
  const int row = ListBox_TableNames->currentRow();
  if (row < 0 || row >= ListBox_TableNames->count())
    throw std::out_of_range("List index out of bounds (" + std::to_string(row) + ")");
  return ListBox_TableNames->item(row)->text().toStdString();
}

std::string TForm1::selectedTableSql() const {
  selectedTableName();  // raises when no item is selected
  return ListBox_TableNames->currentItem()->data(Qt::UserRole).toString().toStdString();
}

void TForm1::N6Click() {
  const bool created = runCommand(ErrorStyle::DefaultDisplay, [this] {
    dbaccess::BusyCursor busy;
    m_connection.ExecSQL(kSampleTableSql);
  });
  if (created) RefreshTableList();
}

// The table's name goes into the statement as its list item keeps it for
// statements (SqlName), never as the list shows it. A drop cannot
// be undone: the user is asked first. Afterwards the grid is empty, as it
// may have shown the table, and a table shown is forgotten.
void TForm1::N5Click() {
  bool dropped = false;
  runCommand(ErrorStyle::DefaultDisplay, [this, &dropped] {
    const std::string table = selectedTableName();
    if (m_dialogs.messageBox(this, QStringLiteral("信息提示"),
                             QStringLiteral("你确定要删除表 %1 吗？表中的数据将全部丢失。").arg(QString::fromStdString(table)),
                             MsgIcon::Question, MsgButtons::OkCancel) != MsgResult::Ok)
      return;
    postGridRow();
    dbaccess::BusyCursor busy;
    m_connection.ExecSQL("DROP TABLE " + selectedTableSql());
    dropped = true;
    m_resultSet.Close();
    if (CurrentTable.toStdString() == table) {
      CurrentTable.clear();
      CurrentTableSql.clear();
      forgetShownTable();
    }
  });
  if (dropped) RefreshTableList();
}

void TForm1::N7Click() {
  bool renamed = false;
  runCommand(ErrorStyle::DefaultDisplay, [this, &renamed] {
    QString typed = QString::fromStdString(selectedTableName());
    if (!m_dialogs.inputPrompt(QStringLiteral("数据库表名重命名"), QStringLiteral("请输入新数据库表名"),
                               typed, u'n'))
      return;
    if (typed.isEmpty()) return;
    const std::string table = selectedTableSql();
    dbaccess::BusyCursor busy;
    m_connection.ExecSQL("ALTER TABLE " + table + " RENAME TO " +
                         dbaccess::QuoteIdentifier(typed.toStdString()));
    renamed = true;
  });
  if (renamed) RefreshTableList();
}

void TForm1::N17Click() {
  runCommand(ErrorStyle::DefaultDisplay, [this] {
    postGridRow();
    m_connection.Close();
    m_resultSet.Close();
    m_sweep.SetDatabase(DatabasePath.toStdString());
    m_sweep.SetPassword(DatabasePassword.view());
    // The service is left alone while its sweep runs: the dialog is modal.
    const WorkOutcome outcome = runOnWorker(m_dialogs, this, QStringLiteral("优化数据库碎片"),
                                            [this](dbaccess::WorkControl& c) { m_sweep.Sweep(c); });
    setStatusText(outcome == WorkOutcome::Cancelled ? kCancelledStatus : kSweptStatus);
  });
}

void TForm1::N16Click() {
  PageControl1->setCurrentWidget(TabSheet3);
  ObjectList->setRowCount(0);
  const bool reported = runCommand(ErrorStyle::ExceptionBox, [this] {
    std::vector<std::string> list;
    dbaccess::GetInfoReport(m_connection, list, dbaccess::kAllReportItems);
    Memo_Datainfo->clear();
    addLines(Memo_Datainfo, "==> 获取连接信息:");
    addLines(Memo_Datainfo, list);

    listTables(list);
    addLines(Memo_Datainfo, "\r\n==> 获取数据库中的表名列表:");
    addLines(Memo_Datainfo, list);

    // An empty set of scopes: see GetTableNames.
    m_connection.GetTableNames("", "", "", list, dbaccess::ObjectScopes{0}, dbaccess::tkView, true);
    addLines(Memo_Datainfo, "\r\n==> 获取数据库中的查询名列表:");
    addLines(Memo_Datainfo, list);

    // The tables under a heading of their own: without one they read as
    // views.
    m_connection.GetTableNames("", "", "", list, dbaccess::osMy, dbaccess::tkTable, true);
    addLines(Memo_Datainfo, "\r\n==> 获取数据库中的数据表列表:");
    addLines(Memo_Datainfo, list);
  });
  if (reported) runCommand(ErrorStyle::ExceptionBox, [this] { listObjects(); });
}

void TForm1::listObjects() {
  const std::vector<dbaccess::SchemaObject> objects = dbaccess::ListSchemaObjects(m_connection);
  ObjectList->setRowCount(static_cast<int>(objects.size()));
  std::vector<int> countable;  // rows of the tables and views
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const dbaccess::SchemaObject& o = objects[i];
    const QString name = QString::fromStdString(o.schema == "main" ? o.name : o.schema + "." + o.name);
    const int row = static_cast<int>(i);
    ObjectList->setItem(row, 0, new QTableWidgetItem(name));
    ObjectList->setItem(row, 1, new QTableWidgetItem(ObjectKindText(o.type)));
    ObjectList->setItem(row, 2, new QTableWidgetItem());
    ObjectList->item(row, 2)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (o.type == "table" || o.type == "view") countable.push_back(row);
  }
  ObjectList->resizeColumnToContents(0);

  // One counter at a time, kept across slices; released before this frame
  // ends, whatever ends it. A slice counts at most one object, for about
  // kCountSlice.
  std::unique_ptr<dbaccess::SteppedRowCount> counter;
  std::size_t next = 0;
  const auto total = static_cast<std::int64_t>(countable.size());
  const WorkOutcome outcome =
      runInSlices(m_dialogs, this, QStringLiteral("查看数据库信息"), [&](dbaccess::WorkControl& control) {
        if (next >= countable.size()) return false;
        const auto until = std::chrono::steady_clock::now() + kCountSlice;
        QTableWidgetItem* cell = ObjectList->item(countable[next], 2);
        try {
          const dbaccess::SchemaObject& o = objects[static_cast<std::size_t>(countable[next])];
          if (!counter) counter = std::make_unique<dbaccess::SteppedRowCount>(m_connection, o.schema, o.name);
          while (!counter->Advance(kCountStep))
            if (std::chrono::steady_clock::now() >= until) return true;
          cell->setText(QString::number(counter->Counted()));
        } catch (const dbaccess::DalError& e) {
          cell->setText(QStringLiteral("错误"));
          cell->setToolTip(QString::fromStdString(e.message()));
        }
        counter.reset();
        control.report(static_cast<std::int64_t>(++next), total);
        return next < countable.size();
      });
  if (outcome == WorkOutcome::Cancelled) setStatusText(kCancelledStatus);
}

// The re-key runs in an open of a second connection with the same four
// lines, off the window's thread; the window's connection takes that
// connection's lines afterwards (the open changes them: no NewPassword line
// is left, and a successful re-key to a value makes it the Password).
void TForm1::N13Click() {
  PromptSecret typed;
  if (!m_dialogs.inputPrompt(QStringLiteral("数据库加密"), QStringLiteral("请输入新数据库密码"),
                             typed.text, u'*'))
    return;
  // Asked twice, masked both times: a typing error would lock the user out
  // of the file. A mismatch is refused before anything is touched.
  PromptSecret again;
  if (!m_dialogs.inputPrompt(QStringLiteral("数据库加密"), QStringLiteral("请再次输入新数据库密码"),
                             again.text, u'*'))
    return;
  if (again.text != typed.text) {
    ShowMessage(m_dialogs, this, QStringLiteral("两次输入的密码不一致，密码未修改."));
    return;
  }
  crypto::SecretText newPassword = typed.Take();
  runCommand(ErrorStyle::DefaultDisplay, [this, &newPassword] {
    postGridRow();
    m_connection.params().Clear();
    m_connection.Close();
    m_connection.params().Add("DriverID=SQLite");
    m_connection.params().AddValue("Database", DatabasePath.toStdString());
    m_connection.params().AddValue("Password", DatabasePassword.view());
    m_connection.params().AddValue("NewPassword", newPassword.view());

    const std::vector<crypto::SecretText> before = m_connection.params().CopyLines();
    std::vector<crypto::SecretText> after;
    WorkOutcome outcome = WorkOutcome::Finished;
    try {
      outcome = runOnWorker(m_dialogs, this, QStringLiteral("修改数据库密码"),
                            [&before, &after](dbaccess::WorkControl& c) {
                              dbaccess::DatabaseConnection rekeyed;
                              for (const crypto::SecretText& line : before) rekeyed.params().Add(line.view());
                              rekeyed.setWorkControl(&c);
                              try {
                                rekeyed.Open();
                              } catch (...) {
                                after = rekeyed.params().CopyLines();
                                throw;
                              }
                              after = rekeyed.params().CopyLines();
                              rekeyed.Close();
                            });
    } catch (...) {
      adoptParams(after);
      throw;
    }
    adoptParams(after);
    if (outcome == WorkOutcome::Cancelled) {
      setStatusText(kCancelledStatus);
      return;
    }
    setStatusText(kRekeyedStatus);
    DatabasePassword = std::move(newPassword);
    ShowMessage(m_dialogs, this, QStringLiteral("数据库密码修改完成,请重新打开数据库."));
  });
}

void TForm1::adoptParams(const std::vector<crypto::SecretText>& lines) {
  if (lines.empty()) return;  // the work never ran: the lines stay
  m_connection.params().Clear();
  for (const crypto::SecretText& line : lines) m_connection.params().Add(line.view());
}

// When no browser can be started, the user is told so, with the link.
void TForm1::N11Click() {
  const QString url = QStringLiteral("http://") + QString::fromLatin1(kProductSite) + QStringLiteral("/?v=") +
                      ProductName + Edit_SoftVer->text();
  if (!m_dialogs.openUrl(url))
    ShowMessage(m_dialogs, this, QStringLiteral("无法启动浏览器，请手动访问：\r\n") + url);
}

}  // namespace app
