// The table browser: the table list and its refresh, a click on a table,
// a click in the grid, the grid's popup (moves, delete the clicked row) and
// "删除当前所有记录".
//
// The table click runs under one guard that passes over every error; the
// other commands let their errors reach the default error display.
//
// The first column of the field list is the row key of the grid's popup: a
// click on a cell remembers the row's value of that column (CurrentRowKey),
// and "删除选中信息" deletes the rows of the current table that hold it.
// Table names go into SQL as the table list shows them (the listing writes
// them as identifiers, quoted where needed), the key column through
// QuoteIdentifier, the key as a bound value.
#include <charconv>
#include <stdexcept>
#include <string>
#include <vector>

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>

#include "app/Dialogs.h"
#include "app/LongWork.h"
#include "app/MainWindow.h"
#include "dbaccess/BusyCursor.h"
#include "dbaccess/InfoReport.h"
#include "dbaccess/NameEncoding.h"

namespace app {
namespace {

// The text of a 32-bit signed integer in decimal, else an error that says
// so: "'1.5' is not a valid integer value".
std::int32_t TextToInt32(const std::string& text) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end)
    throw std::invalid_argument("'" + text + "' is not a valid integer value");
  return value;
}

// The table's name in the ready statement of Edit1: in square brackets, or
// as listed when the listing has already quoted it ("客户信息", "order
// items"): brackets around the quotes would name a table whose name
// contains them.
QString ReadyTableName(const QString& listed) {
  if (listed.size() >= 2 && listed.startsWith(u'"') && listed.endsWith(u'"')) return listed;
  return u'[' + listed + u']';
}

// How long one slice of fetching runs before the window's events get a turn.
constexpr qint64 kFetchSliceMs = 40;

}  // namespace

bool TForm1::RefreshTableList() {
  return runCommand(ErrorStyle::DefaultDisplay, [this] {
    dbaccess::BusyCursor busy;
    std::vector<std::string> names;
    dbaccess::GetInfoReport(m_connection, names, dbaccess::kAllReportItems);
    listTables(names);
    fillTableList(names);
    ListBox_FieldNames->clear();
  });
}

// The hidden button is how other commands run the refresh: a click on it
// from code behaves exactly like the popup entry.
void TForm1::Button_RefreshTableNamesClick() { RefreshTableList(); }

void TForm1::N19Click() { RefreshTableList(); }

void TForm1::ListBox_TableNamesClick() {
  runCommand(ErrorStyle::Silent, [this] {
    dbaccess::BusyCursor busy;
    std::vector<std::string> fields;
    dbaccess::GetInfoReport(m_connection, fields, dbaccess::kAllReportItems);

    const QListWidgetItem* item = ListBox_TableNames->currentItem();
    if (!item) return;  // no item at the selected position: nothing to show
    const QString table = item->text();

    m_connection.GetFieldNames("", "", table.toStdString(), "", fields);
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
    Edit1->clear();
    Edit1->setText(QStringLiteral("SELECT * FROM ") + ReadyTableName(CurrentTable));

    openCheckedResult("Select * from " + table.toStdString(), {}, {});
  });
}

std::string TForm1::rowKeyColumn() const {
  if (ListBox_FieldNames->count() == 0) throw std::out_of_range("List index out of bounds (0)");
  return ListBox_FieldNames->item(0)->text().remove(u'"').toStdString();
}

// The grid has already made the clicked row the result set's current row.
void TForm1::DBGrid1CellClick() {
  runCommand(ErrorStyle::DefaultDisplay, [this] {
    CurrentRowKey = TextToInt32(m_resultSet.FieldByName(rowKeyColumn()).AsString());
  });
}

void TForm1::N1Click() {
  runCommand(ErrorStyle::DefaultDisplay, [this] { m_resultSet.First(); });
}

void TForm1::N2Click() {
  runCommand(ErrorStyle::DefaultDisplay, [this] { m_resultSet.Next(); });
}

// The rows up to the last are fetched in slices between event-loop turns,
// so that the window keeps painting; past half a second the progress dialog
// shows the rows fetched of the total. A cancel stops the fetching where it
// is: the rows fetched stay, and the grid goes to the last of them.
void TForm1::N3Click() {
  runCommand(ErrorStyle::DefaultDisplay, [this] {
    if (!m_resultSet.Active() || m_resultSet.AllFetched()) {
      m_resultSet.Last();  // raises the closed-dataset error when closed
      return;
    }
    const std::int64_t total = m_resultSet.RecordCount();
    const WorkOutcome outcome =
        runInSlices(m_dialogs, this, QStringLiteral("正在读取记录"), [&](dbaccess::WorkControl& control) {
          QElapsedTimer slice;
          slice.start();
          while (!m_resultSet.AllFetched() && slice.elapsed() < kFetchSliceMs) m_resultSet.FetchMore();
          control.report(m_resultSet.FetchedCount(), total);
          return !m_resultSet.AllFetched();
        });
    if (outcome == WorkOutcome::Finished) m_resultSet.Last();
    else m_resultSet.MoveTo(m_resultSet.FetchedCount());
  });
}

// Every row whose key column holds CurrentRowKey goes; no confirmation.
void TForm1::N4Click() {
  runCommand(ErrorStyle::DefaultDisplay, [this] {
    dbaccess::BusyCursor busy;
    m_connection.ExecSQL("DELETE FROM " + CurrentTable.toStdString() + " WHERE " +
                             dbaccess::QuoteIdentifier(rowKeyColumn()) + " = :RowKey",
                         {dbaccess::ParamValue{std::int64_t{CurrentRowKey}}});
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
    dbaccess::BusyCursor busy;
    m_connection.ExecSQL("DELETE FROM " + CurrentTable.toStdString());
    m_resultSet.Refresh();
    showRecordCount();
  });
}

}  // namespace app
