// The SQL editor: the templates of the menu "SQL编辑器", "↓" and the double
// click in Edit1, which put a text into MemoSQL, and "ExecSQL".
//
// "ExecSQL" opens the text as the result set first. Opening runs the text's
// statements up to the first that returns rows, so a text without rows has
// already run when the open fails; it must not run again. The rule that
// keeps every statement to one execution per press lives in Button8Click.
#include <exception>
#include <string>
#include <vector>

#include <QLineEdit>
#include <QPlainTextEdit>

#include "app/Dialogs.h"
#include "app/ErrorDisplay.h"
#include "app/MainWindow.h"
#include "dbaccess/BusyCursor.h"
#include "dbaccess/DalError.h"
#include "dbaccess/StatementTexts.h"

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
    // A batch that failed part-way says which statement failed and that
    // the ones before it were applied.
    const int failedAt = someRan ? m_resultSet.StatementReached() : m_connection.LastExecStatement();
    const std::vector<std::string> statements = dbaccess::StatementTexts(sql);
    if (statements.size() > 1 && failedAt < static_cast<int>(statements.size()) && !IsCancel(failure)) {
      const QString shown =
          DefaultErrorText(DescribeError(failure).message) + QStringLiteral("\r\n") +
          QStringLiteral("第%1条语句出错：%2\r\n").arg(failedAt + 1)
              .arg(QString::fromStdString(dbaccess::FirstWords(statements[static_cast<std::size_t>(failedAt)]))) +
          (failedAt == 0 ? QStringLiteral("其余语句均未执行。")
                         : QStringLiteral("它之前的%1条语句已执行。").arg(failedAt));
      m_dialogs.messageBox(this, ApplicationTitle(), shown, MsgIcon::Error, MsgButtons::Ok);
    } else {
      handleError(ErrorStyle::DefaultDisplay, failure);
    }
    if (m_connection.Connected()) RefreshTableList();
    return;
  }
  if (RefreshTableList()) setStatusText(QStringLiteral("执行完毕."));
}

}  // namespace app
