#include "grid/TableWindow.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "dbaccess/NameEncoding.h"
#include "grid/ValueConversion.h"

namespace grid {
namespace {

constexpr std::int64_t kNoRowid = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMaxRowid = std::numeric_limits<std::int64_t>::max();

// Reads that broke the order of held rows are repeated at most this often
// per request; another connection changing the table faster than that
// leaves rows not at hand, shown empty until asked for again.
constexpr int kRereads = 8;

}  // namespace

TableWindow::TableWindow(Listener& listener, sqlite3* db, SeekableSource source, std::vector<ColumnKind> kinds,
                         std::int64_t rowsetSize)
    : m_listener(listener),
      m_db(db),
      m_source(std::move(source)),
      m_kinds(std::move(kinds)),
      m_rowsetSize(rowsetSize),
      m_changes(db),
      m_runs(static_cast<int>(m_kinds.size())) {
  const std::string rowid = dbaccess::QuoteIdentifier(m_source.rowidName);
  const std::string table =
      dbaccess::QuoteIdentifier(m_source.schema) + "." + dbaccess::QuoteIdentifier(m_source.table);
  std::string columns;
  for (const std::string& c : m_source.columns) columns += dbaccess::QuoteIdentifier(c) + ", ";
  m_readSql = "SELECT " + columns + rowid + " FROM " + table + " WHERE " + rowid + " >= ?1 ORDER BY " + rowid +
              " LIMIT ?2 OFFSET ?3";
  m_countSql = "SELECT COUNT(*) FROM " + table + " WHERE " + rowid + " >= ?1 AND " + rowid + " < ?2";
}

void TableWindow::Restart(bool keepIndex) {
  if (!keepIndex) m_index.Forget();
  m_runs.DropAll();
  m_inOrder = 0;
  m_counted = m_index.Ready();
  m_count = m_counted ? m_index.Rows() : 0;
}

void TableWindow::readInto(HeldRuns::Run& run, std::int64_t from, std::int64_t skip, std::int64_t limit) {
  if (!m_read.Prepared()) m_read.Prepare(m_db, m_readSql, true);
  const dbaccess::ResetOnExit reset(m_read);
  m_read.Bind(1, from);
  m_read.Bind(2, limit);
  m_read.Bind(3, skip);
  const dbaccess::RowReader reader = m_read.Reader();
  const auto columns = static_cast<int>(m_kinds.size());
  const auto expected = static_cast<std::size_t>(std::min<std::int64_t>(limit, 64));
  run.rowids.reserve(expected);
  run.starts.reserve(expected);
  run.data.reserve(expected * 64);
  while (m_read.Step()) {
    ReadRow(reader, m_kinds, m_scratch);
    run.Append(reader.Int64(columns), m_scratch);
  }
}

TableWindow::Outcome TableWindow::readRun(std::int64_t position, std::int64_t count) {
  Outcome outcome;
  if (count <= 0) return outcome;
  if (m_runs.Held(position)) throw std::logic_error("TableWindow: row already held");
  HeldRuns::Run run;
  if (const auto last = m_runs.LastRowidBefore(position)) {
    if (*last < kMaxRowid) readInto(run, *last + 1, 0, count);
  } else if (position == 0) {
    readInto(run, kNoRowid, 0, count);
  } else if (m_index.Ready()) {
    const PositionIndex::Sample s = m_index.AtOrBefore(position);
    readInto(run, s.rowid, position - s.position, count);
  } else if (const auto near = m_runs.NearestBefore(position)) {
    // Without the index: from the nearest held run before, skipping the
    // rows between.
    if (near->lastRowid < kMaxRowid) readInto(run, near->lastRowid + 1, position - near->end, count);
  } else {
    readInto(run, kNoRowid, position, count);
  }
  outcome.got = run.size();
  outcome.ended = outcome.got < count;
  if (outcome.got > 0) outcome.dropped = m_runs.Add(position, std::move(run));
  return outcome;
}

bool TableWindow::rowAfter(std::int64_t position) {
  const auto rowid = m_runs.RowidAt(position);
  if (!rowid || *rowid == kMaxRowid) return false;
  HeldRuns::Run probe;
  readInto(probe, *rowid + 1, 0, 1);
  return probe.size() > 0;
}

std::int64_t TableWindow::positionOf(std::int64_t rowid) {
  const PositionIndex::Sample s = m_index.ByRowid(rowid);
  if (!m_countRange.Prepared()) m_countRange.Prepare(m_db, m_countSql, true);
  const dbaccess::ResetOnExit reset(m_countRange);
  m_countRange.Bind(1, s.rowid);
  m_countRange.Bind(2, rowid);
  m_countRange.Step();
  return s.position + m_countRange.Reader().Int64(0);
}

void TableWindow::countAt(std::int64_t rows) {
  m_count = rows;
  m_counted = true;
  m_runs.DropFrom(rows);
  m_listener.CountChanged();
}

// Reads the next rowset in order, while the count is not known.
std::int64_t TableWindow::ReadOn(std::int64_t limit) {
  const std::int64_t position = m_inOrder;
  if (m_runs.Held(position)) return 0;
  const Outcome out = readRun(position, limit);
  m_inOrder += out.got;
  m_runs.Trim(position, position + out.got - 1);
  if (out.got > 0) m_listener.RowsRead(position, out.got);
  if (out.ended && !m_counted) {
    m_count = m_inOrder;
    m_counted = true;
    m_listener.CountChanged();
  }
  return out.got;
}

// Close to the rows read in order, reading on is enough; farther, the index
// must be built first.
bool TableWindow::NeedsIndex(std::int64_t, std::int64_t last) const noexcept {
  return !m_counted && last >= m_inOrder + m_rowsetSize;
}

void TableWindow::Hold(std::int64_t first, std::int64_t last) {
  if (last < first) return;
  first = std::max<std::int64_t>(first, 0);
  if (!m_counted && last < m_inOrder + m_rowsetSize)
    while (!m_counted && last >= m_inOrder) ReadOn(m_rowsetSize);
  // The rows there are as far as known: the count, or the rows read in
  // order (some of them dropped since).
  bool read = false;
  int rereads = 0;
  for (std::int64_t p = first; p <= last && p < Rows();) {
    if (m_runs.Held(p)) {
      ++p;
      continue;
    }
    // A rowset from p, up to the next held row.
    std::int64_t n = 1;
    while (n < m_rowsetSize && p + n < Rows() && !m_runs.Held(p + n)) ++n;
    // At the table's end, one row more tells whether it has grown.
    const bool toEnd = m_counted && p + n >= m_count;
    const Outcome out = readRun(p, toEnd ? n + 1 : n);
    read = true;
    if (out.got > 0) m_listener.RowsRead(p, out.got);
    if (!m_counted && out.ended) {
      // The table ends before the rows once read in order.
      m_inOrder = p + out.got;
      countAt(m_inOrder);
    } else if (m_counted && p + out.got != m_count && (out.ended || p + out.got > m_count)) {
      countAt(p + out.got);
    }
    if (out.dropped && ++rereads < kRereads) {
      p = first;
      continue;
    }
    p += std::max<std::int64_t>(out.got, 1);
  }
  if (read) m_runs.Trim(first, last);
}

// The last rowset as the table holds it now: one seek and one step. Reports
// whether the table's end is not where it was counted (another connection
// added or removed rows).
bool TableWindow::ToEnd() {
  const std::int64_t counted = m_count;
  m_runs.DropFrom(std::max<std::int64_t>(counted - m_rowsetSize, 0));
  Hold(counted - m_rowsetSize, counted - 1);
  return m_count != counted || (m_count > 0 && rowAfter(m_count - 1));
}

void TableWindow::IndexBuilt() {
  const std::int64_t rows = m_index.Rows();
  const bool changed = !m_counted || m_count != rows;
  m_count = rows;
  m_counted = true;
  m_runs.DropFrom(rows);
  if (changed) m_listener.CountChanged();
}

void TableWindow::IndexRebuilt() {
  m_count = m_index.Rows();
  m_counted = true;
  m_runs.DropAll();
  m_listener.CountChanged();
}

// The row with the marked identifier: through the index when it is built,
// else among the rows read in order.
std::optional<std::int64_t> TableWindow::Find(const RowMark& mark) {
  if (!mark.rowid) return std::nullopt;
  if (m_index.Ready() && m_counted) {
    const std::int64_t position = positionOf(*mark.rowid);
    if (position < m_count) {
      Hold(position, position);
      if (m_runs.RowidAt(position) == mark.rowid) return position;
    }
    return std::nullopt;
  }
  for (std::int64_t p = 0; p < m_inOrder; ++p)
    if (m_runs.RowidAt(p) == mark.rowid) return p;
  return std::nullopt;
}

void TableWindow::Remove(std::int64_t position, std::optional<std::int64_t> rowid) {
  // Without the row's identifier the held rows' places are not sure.
  if (rowid) {
    m_index.RowRemoved(*rowid);
    m_runs.Remove(position);
  } else {
    m_runs.DropAll();
  }
  if (m_counted && m_count > 0) --m_count;
  if (position < m_inOrder) --m_inOrder;
}

// A new row takes the place the table gives it.
std::int64_t TableWindow::Insert(std::int64_t position, std::optional<std::int64_t> rowid, const Row& row) {
  if (!rowid) {
    m_runs.DropAll();
  } else {
    position = positionOf(*rowid);
    m_index.RowInserted(*rowid);
    m_runs.Insert(position, *rowid, row);
  }
  if (m_counted) ++m_count;
  if (position <= m_inOrder) ++m_inOrder;
  return position;
}

std::int64_t TableWindow::Move(std::int64_t position, std::int64_t from, std::int64_t to, const Row& row) {
  Remove(position, from);
  return Insert(position, to, row);
}

}  // namespace grid
