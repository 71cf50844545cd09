// "打开数据库" (N14Click): points the one connection at a file the user
// picks, finds out with a probe whether the file needs a password, asks for
// it, opens the file and fills the table list.
//
// Once the chosen file exists, the field list, the search column box, Edit1
// and the status panel are emptied: the grid is empty from then on, and they
// would describe a table of the previous file.
//
// Errors: the probe's are passed over (only a "file is encrypted" message
// leads to the password prompt); those of the open itself are shown in one
// "异常类名称:" box, and what the open did before the failure stays done.
#include <optional>
#include <string>
#include <vector>

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include "app/Dialogs.h"
#include "app/ErrorDisplay.h"
#include "app/SecretText.h"
#include "app/MainWindow.h"
#include "app/SchemaPane.h"
#include "dbaccess/BusyCursor.h"
#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/InfoReport.h"

namespace app {
namespace {

// Points the connection at the database file at path: the connection
// string "DriverID=SQLite" and the path as a value of its own, which
// reaches the engine character for character (a path read by the
// connection-string rules would be cut at ";", trimmed, or have a "$(NAME)"
// in it expanded, and another file opened, or created).
void pointAt(dbaccess::DatabaseConnection& connection, const QString& path) {
  connection.SetConnectionString("DriverID=SQLite");
  connection.params().AddValue("Database", path.toStdString());
}

}  // namespace

void TForm1::N14Click() {
  Memo_Datainfo->clear();
  MemoSQL->clear();

  const std::optional<QString> chosen = m_dialogs.openFileName(this);
  if (!chosen) return;
  DatabasePath = *chosen;
  if (!QFileInfo(DatabasePath).isFile()) return;

  DatabasePassword.clear();
  // From here on the connection points at the new file and the grid is
  // empty; nothing may go on describing a table of the old one.
  forgetShownTable();
  if (!probeDatabase()) return;
  openDatabase();
}

void TForm1::forgetShownTable() {
  ListBox_FieldNames->clear();
  SchemaPane1->clear();
  ComboBox_SearchType->clear();
  ComboBox_SearchType->clearEditText();
  Edit1->clear();
  setStatusText(QString());
}

bool TForm1::probeDatabase() {
  QString failure;
  try {
    dbaccess::BusyCursor busy;
    pointAt(m_connection, DatabasePath);
    std::vector<std::string> discarded;
    listTables(discarded);
    return true;
  } catch (...) {
    failure = DescribeError(std::current_exception()).message;
  }
  // Any other failure is passed over: the open below tries anyway.
  if (!failure.contains(QStringLiteral("file is encrypted"), Qt::CaseSensitive)) return true;

  PromptSecret typed(EnteredPassword);
  if (!m_dialogs.inputPrompt(QStringLiteral("数据库被加密"), QStringLiteral("请输入数据库密码"),
                             typed.text, u'*'))
    return false;
  EnteredPassword = typed.Take();
  if (EnteredPassword.empty()) return false;
  DatabasePassword = EnteredPassword.Clone();
  return true;
}

void TForm1::openDatabase() {
  runCommand(ErrorStyle::ExceptionBox, [this] {
    dbaccess::BusyCursor busy;
    pointAt(m_connection, DatabasePath);
    m_connection.params().Add("OpenMode=CreateUTF8");
    // Also when the password is empty: "Password=" alone.
    m_connection.params().AddValue("Password", DatabasePassword.view());
    // The result set stays bound to this connection, which has just closed
    // it with the old parameters (the grid is empty until a table is
    // clicked); DataSource1 presents it, and DBGrid1 shows DataSource1.
    bindGrid();

    // The report opens the connection (and keeps it open) without raising;
    // the listing then raises the open's error, if any.
    std::vector<std::string> names, sqlNames;
    dbaccess::GetInfoReport(m_connection, names, dbaccess::kAllReportItems);
    listTables(names, &sqlNames);
    fillTableList(names, sqlNames);
  });
}

}  // namespace app
