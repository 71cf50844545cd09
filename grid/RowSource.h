// Where the rows of an open result come from. Two sources stand behind this
// one interface:
//   InOrderRows  any statement: its rows read in order as they are needed
//                and kept (InOrderRows.h);
//   TableWindow  a rowid table read whole ("Select * from T"): rows reached
//                by position through a sparse index, read by short
//                statements, dropped again when far from use
//                (TableWindow.h).
// Every row a source hands out carries the values as the engine stored them
// beside the converted values (StoredValue.h).
//
// Positions are the source's own, 0-based. A new row that the result set
// holds but has not posted is no row of a source: the result set places it
// among them. A source never runs long work of its own: a window's position
// index is built by its owner (which shows progress and lets the user
// cancel) before an operation that needs it (NeedsIndex, Count, ToEnd,
// Insert, Move), so that a source is never destroyed while one of its own
// calls runs. What a read brings is told to the Listener as it happens.
//
// Errors are the engine's, raised by the call that met them; what was read
// before stays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "grid/StoredValue.h"

namespace grid {

class PositionIndex;

// A row to find again after the statement ran anew (Refresh): its row
// identifier where the source knows it, and the stored values of the key
// columns.
struct RowMark {
  std::optional<std::int64_t> rowid;
  std::vector<int> keyColumns;
  std::vector<StoredValue> keyValues;  // empty when not known
};

class RowSource {
public:
  class Listener {
  public:
    // Rows first .. first + count - 1 came to hand (read, or read again).
    virtual void RowsRead(std::int64_t first, std::int64_t count) = 0;
    // The count became known, or changed (the rows ended elsewhere than
    // counted).
    virtual void CountChanged() = 0;

  protected:
    ~Listener() = default;
  };

  virtual ~RowSource() = default;

  // --- what is known ---
  // Whether rows are reached by seeking (a window).
  virtual bool Seekable() const noexcept = 0;
  // The rows read in order from the first (a window reads so only until
  // its count is known).
  virtual std::int64_t InOrder() const noexcept = 0;
  // Whether every row can be reached by position: all read, or counted.
  virtual bool Counted() const noexcept = 0;
  // The rows as far as known: the count once counted, else those read in
  // order.
  virtual std::int64_t Rows() const noexcept = 0;
  // The count as far as known without asking the engine; -1 while unknown.
  virtual std::int64_t KnownCount() const noexcept = 0;

  // --- rows ---
  virtual bool Held(std::int64_t position) const noexcept = 0;
  // A held row (raises std::out_of_range otherwise).
  virtual void Read(std::int64_t position, Row& into) const = 0;
  // The row identifier of a held row, where the source knows it.
  virtual std::optional<std::int64_t> RowidAt(std::int64_t position) const noexcept = 0;

  // --- reading ---
  // Reads up to limit more rows in order; returns how many came.
  virtual std::int64_t ReadOn(std::int64_t limit) = 0;
  // Whether holding rows first .. last needs the position index first.
  virtual bool NeedsIndex(std::int64_t first, std::int64_t last) const noexcept = 0;
  // Makes rows first .. last held, as far as they exist.
  virtual void Hold(std::int64_t first, std::int64_t last) = 0;
  // Makes the row at position held, reading a rowset when it is not (the
  // move to the next row).
  virtual void HoldNext(std::int64_t position) = 0;
  // The number of rows; a window's index must be built.
  virtual std::int64_t Count() = 0;
  // The statement that counts the rows (CountStatement.h) while they are
  // not counted and the engine can count them; nothing otherwise. Its owner
  // may count them so, showing progress, and hand the count over
  // (TakeCount) before it asks for Count.
  virtual std::optional<std::string> CountingStatement() const { return std::nullopt; }
  virtual void TakeCount(std::int64_t) {}
  // Every row reachable and the last rowset held. True when a window found
  // its table's end moved since it was counted: its owner builds the index
  // anew, tells it (IndexRebuilt) and calls ToEnd once more.
  virtual bool ToEnd() = 0;
  // A rollback is coming: nothing may stay open. The rows read stay.
  virtual void StopReading() noexcept = 0;
  // The position of a row marked before the statement ran anew, where the
  // source finds it.
  virtual std::optional<std::int64_t> Find(const RowMark& mark) = 0;

  // --- the result set's own changes ---
  virtual void Replace(std::int64_t position, const Row& row) = 0;
  // The row at position went; rowid is its identifier where known.
  virtual void Remove(std::int64_t position, std::optional<std::int64_t> rowid) = 0;
  // A posted new row shown at position; returns the position it takes
  // (a window's rows keep the table's order).
  virtual std::int64_t Insert(std::int64_t position, std::optional<std::int64_t> rowid, const Row& row) = 0;
  // A posted row whose identifier changed from `from` to `to`; returns the
  // position it takes.
  virtual std::int64_t Move(std::int64_t position, std::int64_t from, std::int64_t to, const Row& row) = 0;

  // --- a window's position index (nothing for other sources) ---
  virtual PositionIndex* Index() noexcept { return nullptr; }
  // Starts a build of the index over the source's table.
  virtual void StartIndexBuild() {}
  // After a build: the count it found becomes the source's.
  virtual void IndexBuilt() {}
  // After a build that ToEnd asked for: the count is taken anew, every held
  // row dropped.
  virtual void IndexRebuilt() {}
  // Whether nothing but the result set's own changes touched the table since
  // MarkIndexCurrent (so the index still describes it).
  virtual bool IndexCurrent() { return false; }
  virtual void MarkIndexCurrent() {}

  // Memory held by the rows (and the index).
  virtual std::size_t BytesHeld() const noexcept = 0;
};

}  // namespace grid
