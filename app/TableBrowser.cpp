// The table browser: the table list and its refresh, a click on a table
// (its fields, its rows, and its structure in the schema pane),
// a click in the grid, the grid's popup (moves, delete the current row) and
// "删除当前所有记录".
//
// The table click runs under one guard that passes over every error; the
// other commands let their errors reach the default error display. Each
// command that needs the result set browsing first posts the row being
// edited in the grid; when that post fails, its error goes to the default
// error display and the command does nothing more.
//
// "删除选中信息" deletes exactly the grid's current row of the table the grid
// shows, by the same generated DELETE as the grid's Ctrl+Delete: the row is
// identified by its key columns, else its row identifier, else all its
// searchable columns, and a DELETE that would change other than one row is
// rolled back and reported. Table names go into SQL as each list item keeps
// them for statements (SqlName), never as the list shows them: the listing
// leaves a name that looks quoted ("[t]") as it stands.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include "app/Dialogs.h"
#include "app/LongWork.h"
#include "app/MainWindow.h"
#include "app/SchemaPane.h"
#include "dbaccess/BusyCursor.h"
#include "dbaccess/DalError.h"
#include "dbaccess/InfoReport.h"
#include "dbaccess/TableStructure.h"

namespace app {
namespace {

// The table's name in the ready statement of Edit1: in square brackets, or
// as listed when the listing has already quoted it ("客户信息", "order
// items"): brackets around the quotes would name a table whose name
// contains them.
QString ReadyTableName(const QString& listed) {
  if (listed.size() >= 2 && listed.startsWith(u'"') && listed.endsWith(u'"')) return listed;
  return u'[' + listed + u']';
}

}  // namespace

bool TForm1::RefreshTableList() {
  return runCommand(ErrorStyle::DefaultDisplay, [this] {
    dbaccess::BusyCursor busy;
    std::vector<std::string> names, sqlNames;
    dbaccess::GetInfoReport(m_connection, names, dbaccess::kAllReportItems);
    listTables(names, &sqlNames);
    fillTableList(names, sqlNames);
    ListBox_FieldNames->clear();
  });
}

// The hidden button is how other commands run the refresh: a click on it
// from code behaves exactly like the popup entry.
void TForm1::Button_RefreshTableNamesClick() { RefreshTableList(); }

void TForm1::N19Click() { RefreshTableList(); }

// A row being edited in the grid is posted before another table is shown;
// a failed post is a grid edit's error: it goes to the default error
// display, and the grid keeps the row and its table.
void TForm1::ListBox_TableNamesClick() {
  if (!runCommand(ErrorStyle::DefaultDisplay, [this] { postGridRow(); })) return;
  runCommand(ErrorStyle::Silent, [this] {
    dbaccess::BusyCursor busy;
    std::vector<std::string> fields;
    dbaccess::GetInfoReport(m_connection, fields, dbaccess::kAllReportItems);

    const QListWidgetItem* item = ListBox_TableNames->currentItem();
    if (!item) return;  // no item at the selected position: nothing to show
    const QString table = item->text();
    const std::string sql = item->data(Qt::UserRole).toString().toStdString();

    m_connection.GetFieldNames("", "", sql, "", fields);
    QStringList names;
    names.reserve(static_cast<qsizetype>(fields.size()));
    for (const std::string& field : fields) names.append(QString::fromStdString(field));
    ListBox_FieldNames->clear();
    ListBox_FieldNames->addItems(names);
    // The search box offers the names but shows no text until the user
    // picks or types a column.
    ComboBox_SearchType->clear();
    ComboBox_SearchType->addItems(names);
    ComboBox_SearchType->setCurrentIndex(-1);
    ComboBox_SearchType->clearEditText();

    CurrentTable = table;
    CurrentTableSql = sql;
    Edit1->clear();
    Edit1->setText(QStringLiteral("SELECT * FROM ") + ReadyTableName(QString::fromStdString(sql)));

    openCheckedResult("Select * from " + sql, {}, {});
  });
  showTableStructure();
}

void TForm1::showTableStructure() {
  if (FieldTabs->currentWidget() != SchemaPane1) return;
  if (CurrentTable.isEmpty()) {
    SchemaPane1->clear();
    return;
  }
  try {
    dbaccess::BusyCursor busy;
    SchemaPane1->showStructure(dbaccess::ReadTableStructure(m_connection, CurrentTableSql));
  } catch (const dbaccess::DalError& e) {
    SchemaPane1->showError(QString::fromStdString(e.message()));
  } catch (const std::exception& e) {
    SchemaPane1->showError(QString::fromStdString(e.what()));
  }
}

// The grid has already made the clicked row the result set's current row,
// which is the row the popup's delete takes; nothing is read or converted.
void TForm1::DBGrid1CellClick() {}

void TForm1::N1Click() {
  runCommand(ErrorStyle::DefaultDisplay, [this] {
    postGridRow();
    m_resultSet.First();
  });
}

void TForm1::N2Click() {
  runCommand(ErrorStyle::DefaultDisplay, [this] {
    postGridRow();
    m_resultSet.Next();
  });
}

// The rows up to the last are fetched in slices between event-loop turns,
// so that the window keeps painting; past half a second the progress dialog
// shows the rows fetched of the total. A cancel stops the fetching where it
// is: the rows fetched stay, and the grid goes to the last of them.
void TForm1::N3Click() {
  runCommand(ErrorStyle::DefaultDisplay, [this] {
    postGridRow();
    if (!m_resultSet.Active() || m_resultSet.AllFetched() || m_resultSet.Seekable()) {
      // A window over its table seeks to its last rows once its index is
      // built (with progress); a closed result raises its error.
      m_resultSet.Last();
      return;
    }
    if (fetchRowsUpTo(std::numeric_limits<std::int64_t>::max()) == WorkOutcome::Finished) {
      m_resultSet.Last();
    } else {
      m_resultSet.MoveTo(m_resultSet.FetchedCount());
      showLastFetchedRow();
    }
  });
}

// No confirmation. A new row that nothing was typed into is no row of the
// table: it is only dropped. A failed delete leaves the grid unrefreshed.
void TForm1::N4Click() {
  runCommand(ErrorStyle::DefaultDisplay, [this] {
    DBGrid1->commitEditor();
    if (m_resultSet.State() == grid::DataSetState::dsInsert && !m_resultSet.Modified()) {
      m_resultSet.Cancel();
      return;
    }
    m_resultSet.CheckBrowseMode();
    dbaccess::BusyCursor busy;
    m_resultSet.Delete();
    m_resultSet.Refresh();
    showRecordCount();
  });
}

void TForm1::N18Click() {
  if (CurrentTable.isEmpty()) return;
  if (m_dialogs.messageBox(this, QStringLiteral("信息提示"), QStringLiteral("你确定要删除所有数据吗？"),
                           MsgIcon::Question, MsgButtons::OkCancel) != MsgResult::Ok)
    return;
  runCommand(ErrorStyle::DefaultDisplay, [this] {
    postGridRow();
    dbaccess::BusyCursor busy;
    m_connection.ExecSQL("DELETE FROM " + CurrentTableSql);
    m_resultSet.Refresh();
    showRecordCount();
  });
}

}  // namespace app
