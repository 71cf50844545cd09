// The rows of any statement read in order (a RowSource): the statement stays
// open on the result set's command and is stepped as rows are needed, a
// rowset at a time; every row read is kept (RowStore.h), so any row read
// before is at hand. The count is taken by the engine where the statement
// allows (CountStatement.h), else by reading every row; once every row is
// read, their number is the count.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "grid/ColumnKind.h"
#include "grid/RowSource.h"
#include "grid/RowStore.h"

namespace dbaccess {
class DatabaseConnection;
class SqlCommand;
}  // namespace dbaccess

namespace grid {

class InOrderRows final : public RowSource {
public:
  // The command's current statement is the result; rowAtHand: its first
  // step gave a row, which becomes the first row.
  InOrderRows(Listener& listener, dbaccess::DatabaseConnection& connection, dbaccess::SqlCommand& command,
              std::vector<ColumnKind> kinds, bool rowAtHand, std::int64_t rowsetSize);
  InOrderRows(const InOrderRows&) = delete;
  InOrderRows& operator=(const InOrderRows&) = delete;

  // From now on rows behind the one asked for are dropped.
  void KeepOnlyAhead() noexcept { m_forwardOnly = true; }

  bool Seekable() const noexcept override { return false; }
  std::int64_t InOrder() const noexcept override { return m_base + m_rows.Count(); }
  bool Counted() const noexcept override { return m_atEnd; }
  std::int64_t Rows() const noexcept override { return m_base + m_rows.Count(); }
  std::int64_t KnownCount() const noexcept override;

  bool Held(std::int64_t position) const noexcept override { return position >= m_base && position < Rows(); }
  void Read(std::int64_t position, Row& into) const override;
  std::optional<std::int64_t> RowidAt(std::int64_t) const noexcept override { return std::nullopt; }

  std::int64_t ReadOn(std::int64_t limit) override { return fetch(limit); }
  bool NeedsIndex(std::int64_t, std::int64_t) const noexcept override { return false; }
  void Hold(std::int64_t first, std::int64_t last) override;
  void HoldNext(std::int64_t position) override;
  std::int64_t Count() override;
  std::optional<std::string> CountingStatement() const override;
  void TakeCount(std::int64_t rows) override;
  bool ToEnd() override;
  void StopReading() noexcept override;
  std::optional<std::int64_t> Find(const RowMark& mark) override;

  void Replace(std::int64_t position, const Row& row) override;
  void Remove(std::int64_t position, std::optional<std::int64_t> rowid) override;
  std::int64_t Insert(std::int64_t position, std::optional<std::int64_t> rowid, const Row& row) override;
  std::int64_t Move(std::int64_t position, std::int64_t from, std::int64_t to, const Row& row) override;

  std::size_t BytesHeld() const noexcept override { return m_rows.BytesHeld(); }

private:
  void appendRowAtHand();
  // Read only forward: drops the held rows when position lies past them.
  void dropBehind(std::int64_t position) noexcept;
  // Reads up to limit more rows; returns how many came.
  std::int64_t fetch(std::int64_t limit);
  std::int64_t countRows();

  Listener& m_listener;
  dbaccess::DatabaseConnection& m_connection;
  dbaccess::SqlCommand& m_command;
  std::vector<ColumnKind> m_kinds;
  std::int64_t m_rowsetSize;
  RowStore m_rows;
  bool m_atEnd;
  std::optional<std::int64_t> m_count;  // counted before every row was read
  Row m_scratch;
  bool m_forwardOnly = false;
  std::int64_t m_base = 0;  // the position of the first held row
};

}  // namespace grid
