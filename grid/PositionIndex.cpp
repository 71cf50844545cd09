#include "grid/PositionIndex.h"

#include <algorithm>
#include <limits>

#include "dbaccess/EngineError.h"
#include "dbaccess/NameEncoding.h"
#include "grid/SeekableSource.h"

namespace grid {
namespace {

constexpr std::int64_t kStart = std::numeric_limits<std::int64_t>::min();

}  // namespace

void PositionIndex::Start(sqlite3* db, const SeekableSource& source) {
  Abort();
  m_db = db;
  m_schema = source.schema;
  m_table = source.table;
  m_rowid = dbaccess::QuoteIdentifier(source.rowidName);
  m_underWay = true;
  m_byPages = true;
  m_counted = 0;
  m_lastRowid = 0;
}

void PositionIndex::addSample(void* self, sqlite3_int64 position, sqlite3_int64 rowid) noexcept {
  auto& building = static_cast<PositionIndex*>(self)->m_building;
  try {
    building.push_back({position, rowid});
  } catch (...) {
    // Out of memory: a missing sample only makes a seek skip more rows.
  }
}

// The statement form, from the table's start.
void PositionIndex::startStatement() {
  m_byPages = false;
  m_building.clear();
  // NOT INDEXED and the order keep the pass on the table's own b-tree, in
  // row-identifier order, whatever indexes the table has.
  m_buildSql = "SELECT " + m_rowid + " FROM " + dbaccess::QuoteIdentifier(m_schema) + "." +
               dbaccess::QuoteIdentifier(m_table) + " NOT INDEXED WHERE MB_ROW_SAMPLE(?1) ORDER BY " + m_rowid;
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v2(m_db, m_buildSql.c_str(), -1, &raw, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(raw);
    const dbaccess::DalError error = dbaccess::engineError(m_db, rc, m_buildSql);
    Abort();
    throw error;
  }
  m_build.reset(raw);
  m_sampler = dbaccess::RowSampler{0, kPeriod};
  sqlite3_bind_pointer(raw, 1, &m_sampler, dbaccess::kRowSamplerType, nullptr);
}

bool PositionIndex::Step(std::chrono::steady_clock::duration budget) {
  if (!m_underWay) return false;
  const auto until = std::chrono::steady_clock::now() + budget;
  return m_byPages ? stepByPages(until) : stepByStatement(until);
}

bool PositionIndex::stepByPages(std::chrono::steady_clock::time_point until) {
  // About a hundred thousand rows of small records per call.
  constexpr int kLeavesPerCall = 256;
  do {
    int done = 0;
    const int rc = mbRowSampleStep(m_db, m_schema.c_str(), m_table.c_str(), m_counted == 0 ? 1 : 0, m_lastRowid,
                                   kPeriod, kLeavesPerCall, &PositionIndex::addSample, this, &m_counted,
                                   &m_lastRowid, &done);
    if (rc != SQLITE_OK) {
      // The statement form counts again from the start and reports its own
      // errors.
      startStatement();
      return stepByStatement(until);
    }
    if (done) return finish();
  } while (std::chrono::steady_clock::now() < until);
  return true;
}

bool PositionIndex::stepByStatement(std::chrono::steady_clock::time_point until) {
  for (;;) {
    const int rc = sqlite3_step(m_build.get());
    if (rc == SQLITE_ROW) {
      m_building.push_back({static_cast<std::int64_t>(m_building.size()) * kPeriod,
                            sqlite3_column_int64(m_build.get(), 0)});
      if (std::chrono::steady_clock::now() >= until) return true;
      continue;
    }
    if (rc != SQLITE_DONE) {
      const dbaccess::DalError error = dbaccess::engineError(m_db, rc, m_buildSql);
      Abort();
      throw error;
    }
    m_counted = m_sampler.rows;
    return finish();
  }
}

bool PositionIndex::finish() {
  m_samples.swap(m_building);
  m_samples.shrink_to_fit();
  m_rows = m_counted;
  m_ready = true;
  ++m_completed;
  Abort();
  return false;
}

void PositionIndex::Abort() noexcept {
  m_underWay = false;
  m_build.reset();
  m_building.clear();
  m_building.shrink_to_fit();
}

PositionIndex::Sample PositionIndex::AtOrBefore(std::int64_t position) const noexcept {
  auto it = std::upper_bound(m_samples.begin(), m_samples.end(), position,
                             [](std::int64_t p, const Sample& s) { return p < s.position; });
  if (it == m_samples.begin()) return {0, kStart};
  return *--it;
}

PositionIndex::Sample PositionIndex::ByRowid(std::int64_t rowid) const noexcept {
  auto it = std::upper_bound(m_samples.begin(), m_samples.end(), rowid,
                             [](std::int64_t r, const Sample& s) { return r < s.rowid; });
  if (it == m_samples.begin()) return {0, kStart};
  return *--it;
}

void PositionIndex::RowInserted(std::int64_t rowid) noexcept {
  for (Sample& s : m_samples)
    if (s.rowid > rowid) ++s.position;
  if (m_ready) ++m_rows;
}

// A sample whose own row went keeps its position: its identifier still
// leads to the row after it, which now stands there.
void PositionIndex::RowRemoved(std::int64_t rowid) noexcept {
  for (Sample& s : m_samples)
    if (s.rowid > rowid) --s.position;
  if (m_ready && m_rows > 0) --m_rows;
}

}  // namespace grid
