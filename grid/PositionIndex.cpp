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
  const std::string rowid = dbaccess::QuoteIdentifier(source.rowidName);
  // NOT INDEXED and the order keep the pass on the table's own b-tree, in
  // row-identifier order, whatever indexes the table has.
  m_buildSql = "SELECT " + rowid + " FROM " + dbaccess::QuoteIdentifier(source.schema) + "." +
               dbaccess::QuoteIdentifier(source.table) + " NOT INDEXED WHERE MB_ROW_SAMPLE(?1) ORDER BY " + rowid;
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v2(db, m_buildSql.c_str(), -1, &raw, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(raw);
    throw dbaccess::engineError(db, rc, m_buildSql);
  }
  m_build.reset(raw);
  m_db = db;
  m_sampler = dbaccess::RowSampler{0, kPeriod};
  m_building.clear();
  sqlite3_bind_pointer(raw, 1, &m_sampler, dbaccess::kRowSamplerType, nullptr);
}

bool PositionIndex::Step(std::chrono::steady_clock::duration budget) {
  if (!m_build) return false;
  const auto until = std::chrono::steady_clock::now() + budget;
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
    m_samples.swap(m_building);
    m_samples.shrink_to_fit();
    m_rows = m_sampler.rows;
    m_ready = true;
    Abort();
    return false;
  }
}

void PositionIndex::Abort() noexcept {
  m_build.reset();
  m_building.clear();
  m_building.shrink_to_fit();
}

void PositionIndex::Clear() noexcept {
  Abort();
  m_samples.clear();
  m_samples.shrink_to_fit();
  m_rows = 0;
  m_ready = false;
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

void PositionIndex::RowInserted(std::int64_t position) noexcept {
  for (Sample& s : m_samples)
    if (s.position >= position) ++s.position;
  if (m_ready) ++m_rows;
}

void PositionIndex::RowRemoved(std::int64_t position) noexcept {
  for (Sample& s : m_samples)
    if (s.position > position) --s.position;
  if (m_ready && m_rows > 0) --m_rows;
}

}  // namespace grid
