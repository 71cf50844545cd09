// The rows of a seekable result (SeekableSource.h) held as a window over the
// table: runs of consecutive rows ("chunks", at most a rowset each) read
// when asked for, found by their position in row-identifier order, and
// dropped again when far from what is used, so that memory stays bounded
// whatever the table's size.
//
// A run is read by one short statement, never left open between reads:
// after the run before it, from that run's last row identifier on; else
// from the position index (PositionIndex.h), seeking to the last sample at
// or before the position and skipping the rest; before the index is built,
// from the nearest held run before (or the table's start), skipping. Another connection may
// change the table between reads; the rows read are what the engine returns
// then. Held runs keep rising row identifiers in position order: a run just
// read that breaks the order with a held one drops that one (it is read
// again when needed), so no row is ever held twice.
//
// Positions here are the table's (0-based); the result set maps its row
// numbers onto them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dbaccess/ChangeWatch.h"
#include "dbaccess/Statement.h"
#include "grid/ColumnKind.h"
#include "grid/FieldValue.h"
#include "grid/PositionIndex.h"
#include "grid/SeekableSource.h"

namespace grid {

class TableWindow {
public:
  // Runs beyond this many rows are dropped, farthest from use first.
  static constexpr std::int64_t kHeldRows = 4000;

  TableWindow(sqlite3* db, SeekableSource source, std::vector<ColumnKind> kinds);
  TableWindow(const TableWindow&) = delete;
  TableWindow& operator=(const TableWindow&) = delete;

  const SeekableSource& Source() const noexcept { return m_source; }
  PositionIndex& Index() noexcept { return m_index; }
  const PositionIndex& Index() const noexcept { return m_index; }

  bool Held(std::int64_t position) const noexcept;
  // The values of a held row (raises std::out_of_range otherwise).
  void Read(std::int64_t position, std::vector<FieldValue>& into) const;
  std::optional<std::int64_t> RowidAt(std::int64_t position) const noexcept;

  struct Outcome {
    std::int64_t got = 0;  // rows read
    bool ended = false;    // the table ended before the rows asked for
    bool dropped = false;  // held runs were dropped to keep the order
  };
  // Reads up to count rows from position on, which must not be held, and
  // holds them as one run: after the held run it follows, else by the
  // index, else skipping the rows after the nearest held run before it (or
  // from the table's start). Raises the engine's error.
  Outcome ReadRun(std::int64_t position, std::int64_t count);
  // Whether a row follows the held row at position (the table's end checked
  // again). Raises the engine's error.
  bool RowAfter(std::int64_t position);

  // The position the row with that identifier has (or would have) in the
  // table now, by the index and a count of the rows after its sample.
  std::int64_t PositionOf(std::int64_t rowid);

  // The result set's own changes: the values of a held row, a row that went
  // out, a row that came in (held when it falls inside or right after a held
  // run).
  void Replace(std::int64_t position, const std::vector<FieldValue>& values);
  void Remove(std::int64_t position, std::int64_t rowid);
  void Insert(std::int64_t position, std::int64_t rowid, const std::vector<FieldValue>& values);
  // Drops every run from position on (the table ended earlier).
  void DropFrom(std::int64_t position) noexcept;
  void DropAll() noexcept;

  // Drops runs, least recently used first, until at most kHeldRows rows are
  // held; runs touching [keepFirst, keepLast] stay.
  void Trim(std::int64_t keepFirst, std::int64_t keepLast) noexcept;

  // The table as it is now is what the index describes (after a build, or
  // after a change of the result set's own that the index followed) /
  // nothing changed the table since: no commit by another connection
  // (the engine's data version) and no change by this one.
  void MarkCurrent();
  bool Current();

  std::int64_t RowsHeld() const noexcept;
  std::size_t BytesHeld() const noexcept;

private:
  struct Run {
    std::vector<std::int64_t> rowids;
    std::vector<std::uint32_t> starts;  // of each row's encoding in data
    std::string data;
    mutable std::uint64_t lastUse = 0;
    std::int64_t size() const noexcept { return static_cast<std::int64_t>(rowids.size()); }
  };
  using Runs = std::map<std::int64_t, Run>;

  // The run holding position, or end().
  Runs::iterator find(std::int64_t position) const noexcept;
  Runs::iterator erase(Runs::iterator it) noexcept;
  // Shifts the runs starting after position by delta.
  void shiftAfter(std::int64_t position, std::int64_t delta);
  void encodeRow(Run& run, std::size_t at, const std::vector<FieldValue>& values);
  dbaccess::Statement& prepared(dbaccess::Statement& st, const std::string& sql);
  // Reads rows with identifiers from `from` on, skipping `skip`, at most
  // limit, into run.
  void readInto(Run& run, std::int64_t from, std::int64_t skip, std::int64_t limit);

  sqlite3* m_db;
  SeekableSource m_source;
  std::vector<ColumnKind> m_kinds;
  std::string m_readSql;
  std::string m_countSql;
  dbaccess::Statement m_read;
  dbaccess::Statement m_count;
  dbaccess::ChangeWatch m_changes;
  PositionIndex m_index;
  Runs m_runs;
  mutable Runs::iterator m_hint = m_runs.end();  // the run found last
  mutable std::uint64_t m_clock = 0;
  std::vector<FieldValue> m_scratch;
};

}  // namespace grid
