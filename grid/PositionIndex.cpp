/*
 * Drives a sampled scan of the table in timed steps and, once a scan ends, adopts its samples and
 * row count. Lookups binary-search the samples by position or by row identifier. The result set's
 * own inserts and deletes shift the positions of the samples after them.
 */
#include "grid/PositionIndex.h"

#include <algorithm>
#include <limits>

#include "grid/SeekableSource.h"

namespace grid {
namespace {

// The row identifier of the start sample returned when no sample lies at or before the value
// looked up.
constexpr std::int64_t kStart = std::numeric_limits<std::int64_t>::min();

}  // namespace

void PositionIndex::Start(sqlite3* db, const SeekableSource& source) {
  m_scan.Start(db, source.schema, source.table, source.rowidName, kPeriod);
}

bool PositionIndex::Step(std::chrono::steady_clock::duration budget) {
  if (!m_scan.UnderWay()) return false;
  if (m_scan.Step(std::chrono::steady_clock::now() + budget)) return true;
  // On completion the new samples replace the old ones and are trimmed, since nothing adds to them
  // until the next build; the completed count lets a caller tell this from an abort.
  m_samples = m_scan.TakeSamples();
  m_samples.shrink_to_fit();
  m_rows = m_scan.Counted();
  m_ready = true;
  ++m_completed;
  return false;
}

void PositionIndex::Forget() noexcept {
  m_scan.Abort();
  m_samples.clear();
  m_samples.shrink_to_fit();
  m_rows = 0;
  m_ready = false;
}

PositionIndex::Sample PositionIndex::AtOrBefore(std::int64_t position) const noexcept {
  // upper_bound finds the first sample past position, so the one before it is the last at or
  // before. With samples at 0, 1000 and 2000, position 1500 stops at 2000 and yields 1000.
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
  // The row count is only kept once a build has completed; before that it stays zero.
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
