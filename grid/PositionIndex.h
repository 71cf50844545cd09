// The sparse position index of a rowid table: the row identifier of every
// kPeriod-th row in row-identifier order, with the row's position, and the
// number of rows. It is built in one pass over the table's own b-tree, in
// steps of bounded time so that a caller can show progress and stop between
// them (dbaccess::RowSampleScan walks the table's leaf pages, or counts by a
// statement where the engine refuses that walk).
//
// A position p is reached from the last sample at or before it: the rows
// with an identifier at or after the sample's, skipping p - position. The
// samples stay usable when rows change: an identifier is a bound, not a row,
// so a deleted sample row still leads to the row after it. The result set's
// own inserts and deletes move the positions of the samples after them.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "dbaccess/RowSampleScan.h"

namespace grid {

struct SeekableSource;

class PositionIndex {
public:
  static constexpr std::int64_t kPeriod = 1000;

  using Sample = dbaccess::RowSampleScan::Sample;

  PositionIndex() = default;
  PositionIndex(const PositionIndex&) = delete;
  PositionIndex& operator=(const PositionIndex&) = delete;

  // Starts a build on db (dropping one under way); the index in use stays
  // until the build completes.
  void Start(sqlite3* db, const SeekableSource& source);
  // Runs the build for about budget; true while rows remain. On completion
  // the new samples and count replace the old. Raises the engine's error
  // (the build is then dropped).
  bool Step(std::chrono::steady_clock::duration budget);
  // Drops a build under way; the index in use stays.
  void Abort() noexcept { m_scan.Abort(); }
  // Drops the index and any build under way: nothing is ready.
  void Forget() noexcept;
  bool Building() const noexcept { return m_scan.UnderWay(); }
  // Rows counted by the build under way.
  std::int64_t Counted() const noexcept { return m_scan.Counted(); }

  bool Ready() const noexcept { return m_ready; }
  // How many builds have completed: a caller tells a completed build from
  // one that was dropped.
  std::uint64_t Completed() const noexcept { return m_completed; }
  // The rows of the table when the index was built.
  std::int64_t Rows() const noexcept { return m_rows; }

  // The last sample at or before position; {0, min} (the table's start)
  // when none.
  Sample AtOrBefore(std::int64_t position) const noexcept;
  // The last sample whose row identifier is at or before rowid; {0, min}
  // when none.
  Sample ByRowid(std::int64_t rowid) const noexcept;

  // A row with that identifier came in / went out: the samples after it
  // move.
  void RowInserted(std::int64_t rowid) noexcept;
  void RowRemoved(std::int64_t rowid) noexcept;

  std::size_t BytesHeld() const noexcept { return m_samples.capacity() * sizeof(Sample); }

private:
  dbaccess::RowSampleScan m_scan;
  std::vector<Sample> m_samples;
  std::int64_t m_rows = 0;
  std::uint64_t m_completed = 0;
  bool m_ready = false;
};

}  // namespace grid
