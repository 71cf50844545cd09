// The rows of a seekable result (SeekableSource.h) held as a window over the
// table (a RowSource): runs of consecutive rows read when asked for, found by
// their position in row-identifier order, and dropped again when far from
// what is used (HeldRuns.h), so that memory stays bounded whatever the
// table's size.
//
// Until the table is counted, rows are read in order from the first, as any
// result's are. The count comes from the position index (PositionIndex.h,
// built by the window's owner before an operation that needs it, NeedsIndex)
// or from meeting the table's end while reading in order.
//
// A run is read by one short statement, never left open between reads:
// after the run before it, from that run's last row identifier on; else
// from the position index, seeking to the last sample at or before the
// position and skipping the rest; before the index is built, from the
// nearest held run before (or the table's start), skipping. Another
// connection may change the table between reads; the rows read are what the
// engine returns then. A run just read that breaks the order of row
// identifiers with a held one drops that one (it is read again when
// needed), so no row is ever held twice; a read meeting the table's end
// elsewhere than counted moves the count there.
//
// Positions here are the table's (0-based); the result set maps its row
// numbers onto them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dbaccess/ChangeWatch.h"
#include "dbaccess/Statement.h"
#include "grid/ColumnKind.h"
#include "grid/HeldRuns.h"
#include "grid/PositionIndex.h"
#include "grid/RowSource.h"
#include "grid/SeekableSource.h"

namespace grid {

class TableWindow final : public RowSource {
public:
  TableWindow(Listener& listener, sqlite3* db, SeekableSource source, std::vector<ColumnKind> kinds,
              std::int64_t rowsetSize);
  TableWindow(const TableWindow&) = delete;
  TableWindow& operator=(const TableWindow&) = delete;

  const SeekableSource& Source() const noexcept { return m_source; }
  // The statement ran again, or a read through every row begins: every
  // held row goes, and reading starts over from the first row. With
  // keepIndex the index stays, and a ready one gives the count; without,
  // it is dropped and the rows are counted anew.
  void Restart(bool keepIndex = true);

  bool Seekable() const noexcept override { return true; }
  std::int64_t InOrder() const noexcept override { return m_inOrder; }
  bool Counted() const noexcept override { return m_counted; }
  std::int64_t Rows() const noexcept override { return m_counted ? m_count : m_inOrder; }
  std::int64_t KnownCount() const noexcept override { return m_counted ? m_count : -1; }

  bool Held(std::int64_t position) const noexcept override { return m_runs.Held(position); }
  void Read(std::int64_t position, Row& into) const override { m_runs.Read(position, into); }
  std::optional<std::int64_t> RowidAt(std::int64_t position) const noexcept override {
    return m_runs.RowidAt(position);
  }

  std::int64_t ReadOn(std::int64_t limit) override;
  bool NeedsIndex(std::int64_t first, std::int64_t last) const noexcept override;
  void Hold(std::int64_t first, std::int64_t last) override;
  void HoldNext(std::int64_t position) override { Hold(position, position); }
  std::int64_t Count() override { return Rows(); }
  bool ToEnd() override;
  void StopReading() noexcept override { m_index.Abort(); }
  std::optional<std::int64_t> Find(const RowMark& mark) override;

  void Replace(std::int64_t position, const Row& row) override { m_runs.Replace(position, row); }
  void Remove(std::int64_t position, std::optional<std::int64_t> rowid) override;
  std::int64_t Insert(std::int64_t position, std::optional<std::int64_t> rowid, const Row& row) override;
  std::int64_t Move(std::int64_t position, std::int64_t from, std::int64_t to, const Row& row) override;

  PositionIndex* Index() noexcept override { return &m_index; }
  void StartIndexBuild() override { m_index.Start(m_db, m_source); }
  void IndexBuilt() override;
  void IndexRebuilt() override;
  bool IndexCurrent() override { return m_changes.Unchanged(); }
  void MarkIndexCurrent() override { m_changes.Mark(); }

  std::size_t BytesHeld() const noexcept override { return m_runs.BytesHeld() + m_index.BytesHeld(); }

private:
  struct Outcome {
    std::int64_t got = 0;  // rows read
    bool ended = false;    // the table ended before the rows asked for
    bool dropped = false;  // held runs were dropped to keep the order
  };
  // Reads up to count rows from position on, which must not be held, and
  // holds them as one run.
  Outcome readRun(std::int64_t position, std::int64_t count);
  // Reads rows with identifiers from `from` on, skipping `skip`, at most
  // limit, into run.
  void readInto(HeldRuns::Run& run, std::int64_t from, std::int64_t skip, std::int64_t limit);
  // Whether a row follows the held row at position (the table's end checked
  // again).
  bool rowAfter(std::int64_t position);
  // The position the row with that identifier has (or would have) in the
  // table now, by the index and a count of the rows after its sample.
  std::int64_t positionOf(std::int64_t rowid);
  // The count moved to where the rows end.
  void countAt(std::int64_t rows);

  Listener& m_listener;
  sqlite3* m_db;
  SeekableSource m_source;
  std::vector<ColumnKind> m_kinds;
  std::int64_t m_rowsetSize;
  std::string m_readSql;
  std::string m_countSql;
  dbaccess::Statement m_read;
  dbaccess::Statement m_countRange;
  dbaccess::ChangeWatch m_changes;
  PositionIndex m_index;
  HeldRuns m_runs;
  std::int64_t m_inOrder = 0;  // rows read in order from the first
  bool m_counted = false;      // m_count is the table's count
  std::int64_t m_count = 0;
  Row m_scratch;
};

}  // namespace grid
