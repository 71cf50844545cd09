// Fetching the rows the grid shows. Once the result set knows its row count,
// DBGrid1's scroll bar spans every row (ResultSetModel.h), so a drag of the
// thumb, PgDn or Ctrl+End can show or reach rows not fetched yet. They are
// fetched here, in RowsetSize steps up to the row shown, in slices between
// event-loop turns: a far jump into a large result shows the progress
// dialog ("正在读取记录", rows fetched of the total) past half a second, and
// a cancel stops where it is, keeping the rows fetched; the grid then shows
// the last of them, so that it never stands on rows that are not there.
//
// A result held as a window over its table (ResultSet.h) reads the rows
// shown by a seek each, once its position index is built; the build runs in
// slices under the progress dialog ("正在统计记录", rows counted), and a
// cancel leaves the operation that needed it undone.
//
// What must hold: fetching never runs inside itself (the event-loop turns
// of a slice may scroll the grid again; such a request is taken up when the
// running one ends), and no error escapes into Qt.
#include <algorithm>
#include <cstdint>

#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include "app/LongWork.h"
#include "app/MainWindow.h"
#include "grid/ResultSetModel.h"

namespace app {
namespace {

// How long one slice of fetching runs before the window's events get a turn.
constexpr qint64 kFetchSliceMs = 40;

}  // namespace

WorkOutcome TForm1::fetchRowsUpTo(std::int64_t rows) {
  if (!m_resultSet.Active() || m_resultSet.AllFetched() || m_resultSet.FetchedCount() >= rows)
    return WorkOutcome::Finished;
  if (m_fetchingRows) return WorkOutcome::Cancelled;  // the running fetch decides
  m_fetchingRows = true;
  struct Done {
    TForm1& form;
    ~Done() {
      form.m_fetchingRows = false;
      if (form.m_fetchShownAgain) {
        form.m_fetchShownAgain = false;
        form.scheduleFetchShownRows();
      }
    }
  } done{*this};
  const std::int64_t known = m_resultSet.KnownRecordCount();
  const std::int64_t total = known >= 0 ? known : m_resultSet.RecordCount();
  auto reached = [&] { return m_resultSet.AllFetched() || m_resultSet.FetchedCount() >= rows; };
  return runInSlices(m_dialogs, this, QStringLiteral("正在读取记录"), [&](dbaccess::WorkControl& control) {
    QElapsedTimer slice;
    slice.start();
    while (!reached() && slice.elapsed() < kFetchSliceMs) m_resultSet.FetchMore();
    control.report(m_resultSet.FetchedCount(), total);
    return !reached();
  });
}

void TForm1::scheduleFetchShownRows() {
  if (m_fetchShownPending) return;
  m_fetchShownPending = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        m_fetchShownPending = false;
        fetchShownRows();
      },
      Qt::QueuedConnection);
}

bool TForm1::buildPositionIndex(const std::function<bool()>& step, const std::function<std::int64_t()>& counted) {
  // A build asked for from an event-loop turn of another is not started.
  if (m_buildingIndex) return false;
  m_buildingIndex = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{m_buildingIndex};
  return runInSlices(m_dialogs, this, QStringLiteral("正在统计记录"), [&](dbaccess::WorkControl& control) {
           const bool more = step();
           control.report(counted(), 0);
           return more;
         }) == WorkOutcome::Finished;
}

void TForm1::fetchShownRows() {
  if (DBGrid1->model() != DataSource1 || !m_resultSet.Active()) return;
  if (m_resultSet.Seekable() && m_resultSet.AllFetched()) {
    // A window over the table: a seek and a rowset for what is not held.
    const int first = DBGrid1->firstShownRow();
    int last = DBGrid1->lastShownRow();
    if (first < 0) return;
    if (last < 0) last = DataSource1->totalRows() - 1;
    runCommand(ErrorStyle::DefaultDisplay, [&] { m_resultSet.FetchRows(first, last); });
    return;
  }
  if (m_resultSet.AllFetched()) return;
  if (m_fetchingRows) {
    // The grid scrolled while rows were fetched: look again once that
    // fetch has ended (fetchRowsUpTo), not at every event-loop turn of it.
    m_fetchShownAgain = true;
    return;
  }
  int lastShown = DBGrid1->lastShownRow();
  if (lastShown < 0) lastShown = DataSource1->totalRows() - 1;
  if (lastShown < m_resultSet.FetchedCount()) return;
  runCommand(ErrorStyle::DefaultDisplay, [&] {
    if (fetchRowsUpTo(std::int64_t{lastShown} + 1) == WorkOutcome::Cancelled) showLastFetchedRow();
  });
}

void TForm1::showLastFetchedRow() {
  const int last = m_resultSet.FetchedCount() - 1;
  if (last < 0) {
    DBGrid1->scrollToTop();
    return;
  }
  const QModelIndex current = DBGrid1->currentIndex();
  DBGrid1->scrollTo(DBGrid1->cellIndex(last, current.isValid() ? current.column() : 0),
                    QAbstractItemView::PositionAtBottom);
}

void TForm1::moveToGridRow(int row) {
  if (!DataSource1->isFetched(row) && fetchRowsUpTo(std::int64_t{row} + 1) == WorkOutcome::Cancelled) {
    // Stopped short of the row: the grid stands on the last row fetched.
    m_resultSet.MoveTo(m_resultSet.FetchedCount());
    showLastFetchedRow();
    return;
  }
  DataSource1->setCurrentRow(row);
}

}  // namespace app
