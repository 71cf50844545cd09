#include "grid/TableWindow.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <stdexcept>

#include "dbaccess/NameEncoding.h"
#include "dbaccess/RowReader.h"
#include "grid/RowCodec.h"
#include "grid/ValueConversion.h"

namespace grid {
namespace {

constexpr std::int64_t kNoRowid = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMaxRowid = std::numeric_limits<std::int64_t>::max();

}  // namespace

TableWindow::TableWindow(sqlite3* db, SeekableSource source, std::vector<ColumnKind> kinds)
    : m_db(db), m_source(std::move(source)), m_kinds(std::move(kinds)), m_changes(db) {
  const std::string rowid = dbaccess::QuoteIdentifier(m_source.rowidName);
  const std::string table =
      dbaccess::QuoteIdentifier(m_source.schema) + "." + dbaccess::QuoteIdentifier(m_source.table);
  std::string columns;
  for (const std::string& c : m_source.columns) columns += dbaccess::QuoteIdentifier(c) + ", ";
  m_readSql = "SELECT " + columns + rowid + " FROM " + table + " WHERE " + rowid + " >= ?1 ORDER BY " + rowid +
              " LIMIT ?2 OFFSET ?3";
  m_countSql = "SELECT COUNT(*) FROM " + table + " WHERE " + rowid + " >= ?1 AND " + rowid + " < ?2";
}

dbaccess::Statement& TableWindow::prepared(dbaccess::Statement& st, const std::string& sql) {
  if (!st.Prepared()) st.Prepare(m_db, sql, true);
  return st;
}

// Rows are mostly asked for next to the last one asked for: the run found
// last is looked at first.
TableWindow::Runs::iterator TableWindow::find(std::int64_t position) const noexcept {
  auto& runs = const_cast<Runs&>(m_runs);
  auto holds = [&](Runs::iterator it) { return position >= it->first && position < it->first + it->second.size(); };
  if (m_hint != runs.end()) {
    if (holds(m_hint)) return m_hint;
    if (const auto next = std::next(m_hint); next != runs.end() && holds(next)) return m_hint = next;
  }
  auto it = runs.upper_bound(position);
  if (it == runs.begin()) return runs.end();
  --it;
  if (!holds(it)) return runs.end();
  return m_hint = it;
}

TableWindow::Runs::iterator TableWindow::erase(Runs::iterator it) noexcept {
  m_hint = m_runs.end();
  return m_runs.erase(it);
}

bool TableWindow::Held(std::int64_t position) const noexcept { return find(position) != m_runs.end(); }

void TableWindow::Read(std::int64_t position, std::vector<FieldValue>& into) const {
  const auto it = find(position);
  if (it == m_runs.end()) throw std::out_of_range("TableWindow::Read: row " + std::to_string(position) + " not held");
  const Run& run = it->second;
  run.lastUse = ++m_clock;
  const auto at = static_cast<std::size_t>(position - it->first);
  DecodeRow(reinterpret_cast<const unsigned char*>(run.data.data()) + run.starts[at],
            static_cast<int>(m_kinds.size()), into);
}

std::optional<std::int64_t> TableWindow::RowidAt(std::int64_t position) const noexcept {
  const auto it = find(position);
  if (it == m_runs.end()) return std::nullopt;
  return it->second.rowids[static_cast<std::size_t>(position - it->first)];
}

void TableWindow::encodeRow(Run& run, std::size_t at, const std::vector<FieldValue>& values) {
  // A row's new encoding goes to the end of the run's bytes; the old one
  // stays until the run is dropped (a user edits few rows by hand).
  run.starts.insert(run.starts.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint32_t>(run.data.size()));
  EncodeRow(values, run.data);
}

void TableWindow::readInto(Run& run, std::int64_t from, std::int64_t skip, std::int64_t limit) {
  dbaccess::Statement& st = prepared(m_read, m_readSql);
  const dbaccess::ResetOnExit reset(st);
  st.Bind(1, from);
  st.Bind(2, limit);
  st.Bind(3, skip);
  const dbaccess::RowReader reader = st.Reader();
  const int columns = static_cast<int>(m_kinds.size());
  const auto expected = static_cast<std::size_t>(std::min<std::int64_t>(limit, 64));
  run.rowids.reserve(expected);
  run.starts.reserve(expected);
  run.data.reserve(expected * 64);
  while (st.Step()) {
    m_scratch.clear();
    for (int c = 0; c < columns; ++c) m_scratch.push_back(ReadValue(reader, c, m_kinds[static_cast<std::size_t>(c)]));
    encodeRow(run, run.starts.size(), m_scratch);
    run.rowids.push_back(reader.Int64(columns));
  }
}

TableWindow::Outcome TableWindow::ReadRun(std::int64_t position, std::int64_t count) {
  Outcome outcome;
  if (count <= 0) return outcome;
  if (Held(position)) throw std::logic_error("TableWindow::ReadRun: row already held");
  Run run;
  const auto before = find(position - 1);
  if (before != m_runs.end()) {
    const std::int64_t last = before->second.rowids.back();
    if (last < kMaxRowid) readInto(run, last + 1, 0, count);
  } else if (position == 0) {
    readInto(run, kNoRowid, 0, count);
  } else if (m_index.Ready()) {
    const PositionIndex::Sample s = m_index.AtOrBefore(position);
    readInto(run, s.rowid, position - s.position, count);
  } else {
    // Without the index: from the nearest held run before, or the table's
    // start, skipping the rows between.
    auto it = m_runs.lower_bound(position);
    if (it == m_runs.begin()) {
      readInto(run, kNoRowid, position, count);
    } else {
      --it;
      const std::int64_t last = it->second.rowids.back();
      if (last < kMaxRowid) readInto(run, last + 1, position - (it->first + it->second.size()), count);
    }
  }
  outcome.got = run.size();
  outcome.ended = outcome.got < count;
  if (run.rowids.empty()) return outcome;

  // Held runs keep rising identifiers in position order: drop those that a
  // change by another connection put out of order with the new run.
  const std::int64_t first = run.rowids.front();
  const std::int64_t last = run.rowids.back();
  auto next = m_runs.upper_bound(position);
  while (next != m_runs.end() && next->second.rowids.front() <= last) {
    next = erase(next);
    outcome.dropped = true;
  }
  for (auto prev = m_runs.lower_bound(position); prev != m_runs.begin();) {
    --prev;
    if (prev->second.rowids.back() < first) break;
    prev = erase(prev);
    outcome.dropped = true;
  }
  // Positions the new run covers are no longer held elsewhere.
  for (auto it = m_runs.upper_bound(position); it != m_runs.end() && it->first < position + outcome.got;) {
    it = erase(it);
    outcome.dropped = true;
  }
  run.lastUse = ++m_clock;
  m_runs.emplace(position, std::move(run));
  return outcome;
}

bool TableWindow::RowAfter(std::int64_t position) {
  const auto rowid = RowidAt(position);
  if (!rowid || *rowid == kMaxRowid) return false;
  Run probe;
  readInto(probe, *rowid + 1, 0, 1);
  return probe.size() > 0;
}

std::int64_t TableWindow::PositionOf(std::int64_t rowid) {
  const PositionIndex::Sample s = m_index.ByRowid(rowid);
  dbaccess::Statement& st = prepared(m_count, m_countSql);
  const dbaccess::ResetOnExit reset(st);
  st.Bind(1, s.rowid);
  st.Bind(2, rowid);
  st.Step();
  return s.position + st.Reader().Int64(0);
}

void TableWindow::shiftAfter(std::int64_t position, std::int64_t delta) {
  Runs shifted;
  for (auto it = m_runs.begin(); it != m_runs.end();) {
    auto node = m_runs.extract(it++);
    if (node.key() > position) node.key() += delta;
    shifted.insert(std::move(node));
  }
  m_runs.swap(shifted);
  m_hint = m_runs.end();
}

void TableWindow::Replace(std::int64_t position, const std::vector<FieldValue>& values) {
  const auto it = find(position);
  if (it == m_runs.end()) return;
  Run& run = it->second;
  const auto at = static_cast<std::size_t>(position - it->first);
  run.starts.erase(run.starts.begin() + static_cast<std::ptrdiff_t>(at));
  encodeRow(run, at, values);
}

void TableWindow::Remove(std::int64_t position, std::int64_t rowid) {
  m_index.RowRemoved(rowid);
  const auto it = find(position);
  if (it != m_runs.end()) {
    Run& run = it->second;
    const auto at = static_cast<std::ptrdiff_t>(position - it->first);
    run.rowids.erase(run.rowids.begin() + at);
    run.starts.erase(run.starts.begin() + at);
    if (run.rowids.empty()) erase(it);
  }
  shiftAfter(position, -1);
}

void TableWindow::Insert(std::int64_t position, std::int64_t rowid, const std::vector<FieldValue>& values) {
  m_index.RowInserted(rowid);
  auto it = find(position);
  if (it == m_runs.end()) it = find(position - 1);  // right after a held run
  if (it == m_runs.end()) {
    // Held nowhere near: a run of its own keeps the row at hand.
    shiftAfter(position - 1, 1);
    Run run;
    encodeRow(run, 0, values);
    run.rowids.push_back(rowid);
    run.lastUse = ++m_clock;
    m_runs.emplace(position, std::move(run));
    return;
  }
  // The runs after the one that takes the row move down; that one keeps
  // its start.
  const std::int64_t start = it->first;
  shiftAfter(start, 1);
  Run& run = m_runs.at(start);
  const auto at = static_cast<std::size_t>(position - start);
  encodeRow(run, at, values);
  run.rowids.insert(run.rowids.begin() + static_cast<std::ptrdiff_t>(at), rowid);
}

void TableWindow::DropFrom(std::int64_t position) noexcept {
  auto it = find(position);
  if (it == m_runs.end()) it = m_runs.lower_bound(position);
  m_runs.erase(it, m_runs.end());
  m_hint = m_runs.end();
}

void TableWindow::DropAll() noexcept {
  m_runs.clear();
  m_hint = m_runs.end();
}

void TableWindow::Trim(std::int64_t keepFirst, std::int64_t keepLast) noexcept {
  std::int64_t held = RowsHeld();
  while (held > kHeldRows) {
    auto victim = m_runs.end();
    for (auto it = m_runs.begin(); it != m_runs.end(); ++it) {
      const bool kept = it->first <= keepLast && it->first + it->second.size() > keepFirst;
      if (!kept && (victim == m_runs.end() || it->second.lastUse < victim->second.lastUse)) victim = it;
    }
    if (victim == m_runs.end()) return;
    held -= victim->second.size();
    erase(victim);
  }
}

void TableWindow::MarkCurrent() { m_changes.Mark(); }

bool TableWindow::Current() { return m_changes.Unchanged(); }

std::int64_t TableWindow::RowsHeld() const noexcept {
  std::int64_t n = 0;
  for (const auto& [start, run] : m_runs) n += run.size();
  return n;
}

std::size_t TableWindow::BytesHeld() const noexcept {
  std::size_t n = m_index.BytesHeld();
  for (const auto& [start, run] : m_runs)
    n += run.data.capacity() + run.rowids.capacity() * sizeof(std::int64_t) +
         run.starts.capacity() * sizeof(std::uint32_t) + sizeof(Run) + 64;
  return n;
}

}  // namespace grid
