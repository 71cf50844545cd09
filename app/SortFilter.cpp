// Sorting by a click on a column title and narrowing by the filter row
// (FilterRow.h), over whatever the grid shows: a table clicked, a search
// result, a query of the SQL box. The shown statement is the view's base
// (grid/ResultView.h); a title click cycles its column through ascending,
// descending and the statement's own order, with the header's sort
// indicator; the filter row's texts narrow it. Each change opens the view's
// statement as the result set and counts its rows as every open does (with
// progress and cancel once counting lasts). With no sort and no filter the
// base itself runs again, so a table comes back as its window. The engine's
// first step of a sorted or filtered statement (its whole sort, or its scan
// up to the first match) may take long: past half a second it shows the
// progress dialog, and a cancel brings back the view and the rows shown
// before.
//
// What must hold: the view belongs to the statement it opened. When another
// statement is shown (a table click, the SQL box, the search, a close), the
// view is forgotten, the indicator goes and the filter fields empty.
// Edits, inserts and deletes on a sorted or filtered view go through the
// result set's write-back like any other; the rows are identified by their
// stored values, never by their position.
#include <QAction>
#include <QHeaderView>
#include <QLineEdit>

#include <string>
#include <vector>

#include "app/FilterRow.h"
#include "app/LongWork.h"
#include "app/MainWindow.h"
#include "grid/ResultSetModel.h"

namespace app {

void TForm1::setUpSortFilter() {
  QHeaderView* titles = DBGrid1->horizontalHeader();
  titles->setSectionsClickable(true);
  titles->setSortIndicatorShown(false);
  // After the header's own handling of the click: the sort resets the
  // model the header shows.
  connect(titles, &QHeaderView::sectionClicked, this, &TForm1::DBGrid1TitleClick, Qt::QueuedConnection);
  connect(FilterRow1, &FilterRow::filtersEdited, this, &TForm1::applyFilters);
  connect(DataSource1, &QAbstractItemModel::modelReset, this, &TForm1::followShownStatement);
  connect(ShowFilterRow, &QAction::toggled, this, &TForm1::ShowFilterRowClick);
}

void TForm1::ShowFilterRowClick(bool checked) {
  FilterRow1->setVisible(checked);
  if (checked) {
    if (QLineEdit* first = FilterRow1->field(0)) first->setFocus();
    return;
  }
  // Hidden filters would narrow the rows unseen: hiding the row drops them.
  FilterRow1->clearFields();
  applyFilters();
}

void TForm1::followShownStatement() {
  // Opening the view closes the result set first.
  if (m_openingView) return;
  if (m_resultSet.Active() && m_view.HasBase() && m_resultSet.SQL() == m_viewSql) {
    showSortIndicator();
    return;
  }
  if (!m_view.HasBase()) return;
  m_view.Forget();
  m_viewSql.clear();
  DBGrid1->horizontalHeader()->setSortIndicatorShown(false);
  FilterRow1->clearFields();
}

bool TForm1::takeViewBase() {
  if (!m_resultSet.Active()) return false;
  if (!m_view.HasBase()) {
    m_view.TakeBase(m_resultSet);
    m_viewSql = m_resultSet.SQL();
  }
  return true;
}

void TForm1::showSortIndicator() {
  QHeaderView* titles = DBGrid1->horizontalHeader();
  const grid::ViewOrder& order = m_view.Order();
  for (int field = 0; order.column >= 0 && field < m_resultSet.FieldCount(); ++field) {
    if (m_resultSet.ColumnOfField(field) != order.column) continue;
    titles->setSortIndicator(field, order.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    titles->setSortIndicatorShown(true);
    return;
  }
  titles->setSortIndicatorShown(false);
}

bool TForm1::openViewStatement(const QString& caption) {
  const grid::ViewStatement statement = m_view.Statement(m_connection);
  // Set first: the result set's reset asks whether the view opened it.
  m_viewSql = statement.sql;
  m_openingView = true;
  WorkOutcome outcome = WorkOutcome::Finished;
  try {
    // The result set is closed while the engine sorts or scans: nothing the
    // event loop reaches uses the connection meanwhile.
    outcome = runInEngineStep(m_dialogs, this, caption, m_connection,
                              [&] { m_view.Open(m_resultSet, statement); });
  } catch (...) {
    m_openingView = false;
    followShownStatement();
    throw;
  }
  m_openingView = false;
  return outcome == WorkOutcome::Finished;
}

void TForm1::openView(const grid::ResultView& before, const QString& caption) {
  const int recNo = m_resultSet.RecNo();
  std::vector<int> fieldColumns;
  for (int field = 0; field < m_resultSet.FieldCount(); ++field) fieldColumns.push_back(m_resultSet.ColumnOfField(field));
  if (!openViewStatement(caption)) {
    // Cancelled: the view, its filter texts and the grid go back to what
    // they were. Should that be cancelled too, the base itself is shown.
    m_view = before;
    for (int field = 0; field < FilterRow1->fieldCount(); ++field) {
      const std::size_t at = static_cast<std::size_t>(field);
      const std::string text = at < fieldColumns.size() ? m_view.Filter(fieldColumns[at]) : std::string();
      FilterRow1->field(field)->setText(QString::fromStdString(text));
    }
    if (!openViewStatement(caption)) {
      m_view.SetOrder(grid::ViewOrder{});
      m_view.ClearFilters();
      FilterRow1->clearFields();
      if (!openViewStatement(caption)) return;
    }
    if (recNo > 1) moveToGridRow(recNo - 1);
  }
  showSortIndicator();
  showRecordCount();
}

void TForm1::DBGrid1TitleClick(int column) {
  runCommand(ErrorStyle::DefaultDisplay, [this, column] {
    if (!m_resultSet.Active() || column < 0 || column >= m_resultSet.FieldCount()) {
      showSortIndicator();
      return;
    }
    postGridRow();
    takeViewBase();
    const grid::ResultView before = m_view;
    const int target = m_resultSet.ColumnOfField(column);
    grid::ViewOrder order = m_view.Order();
    if (order.column != target) order = grid::ViewOrder{target, false};
    else if (!order.descending) order.descending = true;
    else order = grid::ViewOrder{};
    m_view.SetOrder(order);
    openView(before, QStringLiteral("正在排序记录"));
  });
  // A click that did not sort leaves the indicator as the view has it.
  if (m_view.HasBase()) showSortIndicator();
  else DBGrid1->horizontalHeader()->setSortIndicatorShown(false);
}

void TForm1::applyFilters() {
  runCommand(ErrorStyle::DefaultDisplay, [this] {
    if (!m_resultSet.Active()) return;
    postGridRow();
    takeViewBase();
    const grid::ResultView before = m_view;
    bool changed = false;
    for (int field = 0; field < FilterRow1->fieldCount() && field < m_resultSet.FieldCount(); ++field) {
      const int column = m_resultSet.ColumnOfField(field);
      const std::string text = FilterRow1->text(field).toStdString();
      if (m_view.Filter(column) == text) continue;
      m_view.SetFilter(column, text);
      changed = true;
    }
    if (changed) openView(before, QStringLiteral("正在筛选记录"));
  });
}

}  // namespace app
