// The SQL editor: the templates of the menu "SQL编辑器", "↓" and the double
// click in Edit1, which put a text into MemoSQL, and "ExecSQL".
//
// "ExecSQL" opens the text as the result set first. Opening runs the text's
// statements up to the first that returns rows, so a text without rows has
// already run when the open fails; it must not run again. The rule that
// keeps every statement to one execution per press lives in Button8Click.
#include <exception>

#include <QLineEdit>
#include <QPlainTextEdit>

#include "app/ErrorDisplay.h"
#include "app/MainWindow.h"
#include "dbaccess/BusyCursor.h"
#include "dbaccess/DalError.h"

namespace app {

void TForm1::setSqlText(const QString& text) {
  MemoSQL->clear();
  MemoSQL->setPlainText(text);
}

void TForm1::N21Click() { setSqlText(QStringLiteral("select * from [表]")); }

void TForm1::N22Click() {
  setSqlText(QStringLiteral("Select * from [表] where [字段] like '%关键字%'"));
}

void TForm1::N23Click() { setSqlText(QStringLiteral("delete from [表] where [编号]=")); }

// Two blanks after "KEY" and after "NAME", as the template has always had.
void TForm1::N25Click() {
  setSqlText(QStringLiteral(
      "CREATE TABLE COMPANY(ID INT PRIMARY KEY  NOT NULL,AGE INT NOT NULL,NAME  TEXT NOT NULL)"));
}

void TForm1::Button9Click() { setSqlText(Edit1->text()); }

void TForm1::Edit1DblClick() { setSqlText(Edit1->text()); }

// A row being edited in the grid is posted first; when that fails, its
// error is shown and nothing runs. A text that opens shows its rows and "共" with the count. Otherwise it is
// treated as a command:
// - the open failed with NoResultSetCode: every statement has run;
// - the open failed after running some of the text (a later statement did
//   not prepare, a statement failed as it ran, or the rows could not be
//   counted): what ran stays run, running the text again would repeat it,
//   and the open's error is the command's error;
// - the open ran nothing: the text is executed once as a command.
// Then the result set is closed. A command that failed shows its error in
// the default error display, and the status panel is emptied, as the grid
// is: "执行完毕." would report a failure as success. The table list is
// reloaded either way, since earlier statements of a batch may have changed
// it; when the reload fails, its error is shown and the status panel keeps
// its text. A failure that left the connection closed has run nothing, and
// the reload would only show the same error again.
void TForm1::Button8Click() {
  const QString text = MemoSQL->toPlainText();
  if (text.isEmpty()) {
    ShowMessage(m_dialogs, this, QStringLiteral("SQL语句为空！"));
    return;
  }
  if (!runCommand(ErrorStyle::DefaultDisplay, [this] { postGridRow(); })) return;
  dbaccess::BusyCursor busy;
  const std::string sql = text.toStdString();
  std::exception_ptr failure;
  bool allRan = false;
  try {
    m_resultSet.SetSQL(sql);
    openResult();
    return;
  } catch (const dbaccess::DalError& e) {
    allRan = e.kindName() == dbaccess::kLayerKind && e.code() == grid::ResultSet::NoResultSetCode;
    if (!allRan) failure = std::current_exception();
  } catch (...) {
    failure = std::current_exception();
  }
  const bool someRan = m_resultSet.StatementsExecuted() > 0;
  m_resultSet.Close();
  if (!allRan && !someRan) {
    try {
      m_connection.ExecSQL(sql);
      failure = nullptr;
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (failure) {
    setStatusText(QString());
    handleError(ErrorStyle::DefaultDisplay, failure);
    if (m_connection.Connected()) RefreshTableList();
    return;
  }
  if (RefreshTableList()) setStatusText(QStringLiteral("执行完毕."));
}

}  // namespace app
