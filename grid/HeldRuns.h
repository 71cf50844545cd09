// The rows a table window holds (TableWindow.h): runs of consecutive rows
// ("chunks", at most a rowset each), keyed by the position of their first
// row in row-identifier order, each row encoded compactly (RowCodec.h) with
// its row identifier beside it. Runs far from use are dropped, least
// recently used first, so that memory stays bounded.
//
// What always holds: runs do not overlap, and their row identifiers rise in
// position order across all runs, so that no row is ever held twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "grid/StoredValue.h"

namespace grid {

class HeldRuns {
public:
  // Runs beyond this many rows are dropped, farthest from use first.
  static constexpr std::int64_t kHeldRows = 4000;

  struct Run {
    std::vector<std::int64_t> rowids;
    std::vector<std::uint32_t> starts;  // of each row's encoding in data
    std::string data;
    mutable std::uint64_t lastUse = 0;
    std::int64_t size() const noexcept { return static_cast<std::int64_t>(rowids.size()); }
    // Appends a row at the run's end.
    void Append(std::int64_t rowid, const Row& row);
  };

  explicit HeldRuns(int columns) : m_columns(columns) {}
  HeldRuns(const HeldRuns&) = delete;
  HeldRuns& operator=(const HeldRuns&) = delete;

  bool Held(std::int64_t position) const noexcept { return find(position) != m_runs.end(); }
  // A held row (raises std::out_of_range otherwise).
  void Read(std::int64_t position, Row& into) const;
  std::optional<std::int64_t> RowidAt(std::int64_t position) const noexcept;
  // The last row identifier of the held run that ends right before
  // position; nothing when no run ends there.
  std::optional<std::int64_t> LastRowidBefore(std::int64_t position) const noexcept;
  // The held run nearest before position (ending before it): its end
  // position and last row identifier; nothing when none.
  struct RunEnd {
    std::int64_t end;  // the position after its last row
    std::int64_t lastRowid;
  };
  std::optional<RunEnd> NearestBefore(std::int64_t position) const noexcept;

  // Holds a run read at position, which must not be held. Held runs that
  // break the rising order of row identifiers with it, or that it covers,
  // are dropped; returns whether any was.
  bool Add(std::int64_t position, Run run);

  // The result set's own changes: the values of a held row, a row that went
  // out, a row that came in (held when it falls inside or right after a
  // held run, else as a run of its own).
  void Replace(std::int64_t position, const Row& row);
  void Remove(std::int64_t position);
  void Insert(std::int64_t position, std::int64_t rowid, const Row& row);
  // Drops every run from position on.
  void DropFrom(std::int64_t position) noexcept;
  void DropAll() noexcept;
  // Drops runs, least recently used first, until at most kHeldRows rows are
  // held; runs touching [keepFirst, keepLast] stay.
  void Trim(std::int64_t keepFirst, std::int64_t keepLast) noexcept;

  std::int64_t RowsHeld() const noexcept;
  std::size_t BytesHeld() const noexcept;

private:
  using Runs = std::map<std::int64_t, Run>;

  // The run holding position, or end().
  Runs::iterator find(std::int64_t position) const noexcept;
  Runs::iterator erase(Runs::iterator it) noexcept;
  // Shifts the runs starting after position by delta.
  void shiftAfter(std::int64_t position, std::int64_t delta);
  static void encodeAt(Run& run, std::size_t at, const Row& row);

  int m_columns;
  Runs m_runs;
  mutable Runs::iterator m_hint = m_runs.end();  // the run found last
  mutable std::uint64_t m_clock = 0;
  std::string m_scratch;
};

}  // namespace grid
