// The result set over a window of a table (TableWindow.h): its rows are the
// table's in row-identifier order, plus, while one is being inserted, the
// new row not posted yet (it is the current row and sits at m_localRow).
// m_count is the table's row count once known (the position index, or the
// end met while reading in order); m_atEnd says it is known.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>

#include "dbaccess/BusyCursor.h"
#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/WorkControl.h"
#include "grid/ResultSet.h"

namespace grid {
namespace {

std::atomic<int> g_indexStepMs{ResultSet::DefaultIndexStepMs};

// Reads that broke the order of held rows are repeated at most this often
// per request; another connection changing the table faster than that
// leaves rows not at hand, shown empty until asked for again.
constexpr int kRereads = 8;

bool sameSource(const SeekableSource& a, const SeekableSource& b) {
  return a.schema == b.schema && a.table == b.table && a.rowidName == b.rowidName && a.columns == b.columns;
}

}  // namespace

void ResultSet::SetIndexStepMs(int ms) noexcept { g_indexStepMs.store(ms, std::memory_order_relaxed); }

bool ResultSet::startWindow(bool keepIndex) {
  m_localRow = -1;
  m_inOrder = 0;
  const bool single = m_command.StatementIndex() == 0 && !m_command.HasMore();
  std::optional<SeekableSource> source;
  if (single) source = FindSeekableSource(m_connection.handle(), m_command.Reader());
  if (!source) {
    m_window.reset();
    return false;
  }
  const bool keep = keepIndex && m_window && sameSource(m_window->Source(), *source) && m_window->Index().Ready();
  if (keep) {
    m_window->DropAll();
  } else {
    std::vector<ColumnKind> kinds;
    for (const ColumnInfo& c : m_columns) kinds.push_back(c.kind);
    m_window = std::make_unique<TableWindow>(m_connection.handle(), std::move(*source), std::move(kinds));
  }
  // Nothing stays open between reads: the statement lets go of the table.
  m_command.ResetCurrent();
  // The count is known only from a kept index, or once a read meets the end.
  m_atEnd = keep;
  if (keep) m_count = m_window->Index().Rows();
  else m_count.reset();
  windowFetchInOrder(RowsetSize);
  return true;
}

std::int64_t ResultSet::windowRows() const noexcept {
  const std::int64_t table = m_atEnd ? m_count.value_or(0) : m_inOrder;
  return table + (m_localRow >= 0 ? 1 : 0);
}

std::int64_t ResultSet::tablePosition(int row) const noexcept {
  return row - (m_localRow >= 0 && row > m_localRow ? 1 : 0);
}

int ResultSet::viewRow(std::int64_t position) const noexcept {
  return static_cast<int>(position + (m_localRow >= 0 && position >= m_localRow ? 1 : 0));
}

void ResultSet::countChanged() {
  m_cachedRow = -1;
  if (m_inReset) return;
  notify([](ResultSetObserver& o) { o.RecordCountKnown(); });
  // A table that ended earlier than counted takes the current row with it.
  const int rows = static_cast<int>(windowRows());
  if (m_current > rows) {
    const int previous = m_current;
    m_current = rows;
    if (rows > 0 && RowAtHand(rows - 1)) readWindowRow(rows - 1, m_currentValues);
    notify([&](ResultSetObserver& o) { o.CurrentRowChanged(previous, rows); });
  }
}

// Reads the next rowset in order, while the count is not known.
int ResultSet::windowFetchInOrder(int limit) {
  const std::int64_t position = m_inOrder;
  if (m_window->Held(position)) return 0;
  const TableWindow::Outcome out = m_window->ReadRun(position, limit);
  m_inOrder += out.got;
  m_window->Trim(position, position + out.got - 1);
  m_cachedRow = -1;
  if (out.got > 0 && !m_inReset) {
    const int first = viewRow(position);
    const int rows = viewRow(position + out.got - 1) - first + 1;
    notify([&](ResultSetObserver& o) { o.RowsFetched(first, rows); });
  }
  if (out.ended && !m_atEnd) {
    m_count = m_inOrder;
    m_atEnd = true;
    countChanged();
  }
  return static_cast<int>(out.got);
}

// Builds the index through the runner. The build counts as done only when
// it completed: one stopped between slices (a rollback, the result set
// closed or reopened meanwhile) or asked for again inside a build raises
// WorkCancelled.
void ResultSet::runIndexBuild() {
  if (m_window->Index().Building()) throw dbaccess::WorkCancelled();
  const TableWindow* window = m_window.get();
  const std::uint64_t generation = m_generation;
  auto same = [&] { return m_active && m_window.get() == window && m_generation == generation; };
  const std::uint64_t completed = m_window->Index().Completed();
  m_window->Index().Start(m_connection.handle(), m_window->Source());
  const std::chrono::milliseconds budget(g_indexStepMs.load(std::memory_order_relaxed));
  const std::function<bool()> step = [&] { return same() && m_window->Index().Step(budget); };
  const std::function<std::int64_t()> counted = [&] { return same() ? m_window->Index().Counted() : 0; };
  bool finished = true;
  if (m_runner) {
    finished = m_runner(step, counted);
  } else {
    dbaccess::BusyCursor busy;
    while (step()) {
    }
  }
  if (!same()) throw dbaccess::WorkCancelled();
  if (!finished || m_window->Index().Completed() == completed) {
    m_window->Index().Abort();
    throw dbaccess::WorkCancelled();
  }
  m_window->MarkCurrent();
}

void ResultSet::ensureIndex() {
  if (!m_window || m_window->Index().Ready()) return;
  runIndexBuild();
  const std::int64_t rows = m_window->Index().Rows();
  const bool changed = !m_atEnd || *m_count != rows;
  m_count = rows;
  m_atEnd = true;
  m_window->DropFrom(rows);
  if (changed) countChanged();
}

void ResultSet::holdRows(int first, int last) {
  if (!m_window || last < first) return;
  first = std::max(first, 0);
  if (!m_atEnd) {
    // Close to the rows read in order: read on; farther: the index.
    if (tablePosition(last) < m_inOrder + RowsetSize) {
      while (!m_atEnd && tablePosition(last) >= m_inOrder) windowFetchInOrder(RowsetSize);
    } else {
      ensureIndex();
    }
  }
  // The rows there are as far as known: the count, or the rows read in
  // order (some of them dropped since).
  auto known = [&] { return m_atEnd ? *m_count : m_inOrder; };
  bool read = false;
  int rereads = 0;
  for (std::int64_t p = tablePosition(first); p <= tablePosition(last) && p < known();) {
    if (m_window->Held(p)) {
      ++p;
      continue;
    }
    // A rowset from p, up to the next held row.
    std::int64_t n = 1;
    while (n < RowsetSize && p + n < known() && !m_window->Held(p + n)) ++n;
    // At the table's end, one row more tells whether it has grown.
    const bool toEnd = m_atEnd && p + n >= *m_count;
    const TableWindow::Outcome out = m_window->ReadRun(p, toEnd ? n + 1 : n);
    read = true;
    m_cachedRow = -1;
    if (out.got > 0 && !m_inReset) {
      const int at = viewRow(p);
      const int rows = viewRow(p + out.got - 1) - at + 1;
      notify([&](ResultSetObserver& o) { o.RowsFetched(at, rows); });
    }
    if (!m_atEnd && out.ended) {
      // The table ends before the rows once read in order.
      m_inOrder = p + out.got;
      m_count = m_inOrder;
      m_atEnd = true;
      m_window->DropFrom(*m_count);
      countChanged();
    } else if (m_atEnd && p + out.got != *m_count && (out.ended || p + out.got > *m_count)) {
      m_count = p + out.got;
      m_window->DropFrom(*m_count);
      countChanged();
    }
    if (out.dropped && ++rereads < kRereads) {
      p = tablePosition(first);
      continue;
    }
    p += std::max<std::int64_t>(out.got, 1);
  }
  if (read) m_window->Trim(tablePosition(first), tablePosition(last));
}

void ResultSet::readWindowRow(int row, std::vector<FieldValue>& into) const {
  m_window->Read(tablePosition(row), into);
}

// The last rowset as the table holds it now: one seek and one step. When
// the table's end is not where it was counted (another connection added or
// removed rows), the index is built anew and the last rowset read again.
void ResultSet::windowLast() {
  ensureIndex();
  for (int pass = 0; pass < 2; ++pass) {
    const std::int64_t counted = *m_count;
    m_window->DropFrom(std::max<std::int64_t>(counted - RowsetSize, 0));
    holdRows(static_cast<int>(counted) - RowsetSize, static_cast<int>(counted) - 1);
    const bool moved = *m_count != counted || (*m_count > 0 && m_window->RowAfter(*m_count - 1));
    if (!moved || pass > 0) return;
    runIndexBuild();
    m_count = m_window->Index().Rows();
    m_window->DropAll();
    countChanged();
  }
}

// Where Refresh stands: the row with the remembered identifier, else the
// same row number. The window was started anew (with a fresh index when the
// row lay beyond the first rowset).
int ResultSet::refreshWindow(int recNo, std::optional<std::int64_t> rowid) {
  std::int64_t target = -1;
  if (rowid) {
    if (m_window->Index().Ready()) {
      const std::int64_t position = m_window->PositionOf(*rowid);
      if (position < *m_count) {
        holdRows(static_cast<int>(position), static_cast<int>(position));
        if (m_window->RowidAt(position) == rowid) target = position;
      }
    } else {
      for (std::int64_t p = 0; p < m_inOrder && target < 0; ++p)
        if (m_window->RowidAt(p) == rowid) target = p;
    }
  }
  if (target < 0 && recNo > 0) {
    holdRows(recNo - 1, recNo - 1);
    target = std::min<std::int64_t>(recNo, windowRows()) - 1;
  }
  if (target < 0) return windowRows() > 0 ? 1 : 0;
  return static_cast<int>(target) + 1;
}

void ResultSet::windowInserted(int row) {
  m_localRow = row;
  m_currentRowid.reset();
  m_cachedRow = -1;
}

void ResultSet::windowRemoved(int row) {
  if (row == m_localRow) {
    m_localRow = -1;
    return;
  }
  const std::int64_t position = tablePosition(row);
  // Without the row's identifier the held rows' places are not sure.
  if (m_currentRowid) m_window->Remove(position, *m_currentRowid);
  else m_window->DropAll();
  if (m_atEnd && *m_count > 0) --*m_count;
  if (position < m_inOrder) --m_inOrder;
  m_cachedRow = -1;
}

// After a post the row keeps the values posted (as a fetched row does)
// until it is read again. A new row, or a row whose identifier the post
// changed, takes the place the table gives it.
void ResultSet::windowPosted(bool inserting, std::vector<FieldValue>& row) {
  const int shown = m_current - 1;
  std::int64_t rowid = 0;
  if (inserting) {
    rowid = m_connection.LastInsertRowid();
    m_localRow = -1;
  } else {
    const int column = m_window->Source().rowidColumn;
    const auto* changed = column >= 0 ? std::get_if<std::int64_t>(&row[static_cast<std::size_t>(column)]) : nullptr;
    if (!m_currentRowid || !changed || *changed == *m_currentRowid) {
      m_window->Replace(tablePosition(shown), row);
      return;
    }
    rowid = *changed;
    m_window->Remove(tablePosition(shown), *m_currentRowid);
    --*m_count;
    if (tablePosition(shown) < m_inOrder) --m_inOrder;
  }
  const std::int64_t position = m_window->PositionOf(rowid);
  m_window->Insert(position, rowid, row);
  ++*m_count;  // known: Post built the index first
  if (position <= m_inOrder) ++m_inOrder;
  m_currentRowid = rowid;
  m_cachedRow = -1;
  const int now = static_cast<int>(position);
  if (now != shown) {
    // The rows between the two places each move by one: the count stays,
    // their values change.
    const int first = std::min(now, shown);
    const int count = std::abs(now - shown) + 1;
    notify([&](ResultSetObserver& o) { o.RowsFetched(first, count); });
    const int previous = m_current;
    m_current = now + 1;
    notify([&](ResultSetObserver& o) { o.CurrentRowChanged(previous, now + 1); });
  }
}

}  // namespace grid
