#include "grid/InOrderRows.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "dbaccess/DalError.h"
#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/SqlCommand.h"
#include "dbaccess/StatementBatch.h"
#include "grid/CountStatement.h"
#include "grid/ValueConversion.h"

namespace grid {

InOrderRows::InOrderRows(Listener& listener, dbaccess::DatabaseConnection& connection, dbaccess::SqlCommand& command,
                         std::vector<ColumnKind> kinds, bool rowAtHand, std::int64_t rowsetSize)
    : m_listener(listener),
      m_connection(connection),
      m_command(command),
      m_kinds(std::move(kinds)),
      m_rowsetSize(rowsetSize),
      m_atEnd(!rowAtHand) {
  if (rowAtHand) appendRowAtHand();
}

std::int64_t InOrderRows::KnownCount() const noexcept {
  if (m_atEnd) return Rows();
  if (!m_count) return -1;
  return std::max<std::int64_t>(*m_count, Rows());
}

void InOrderRows::Read(std::int64_t position, Row& into) const {
  if (position < m_base) throw std::out_of_range("InOrderRows::Read: row " + std::to_string(position) + " dropped");
  m_rows.Read(static_cast<int>(position - m_base), static_cast<int>(m_kinds.size()), into);
}

void InOrderRows::dropBehind(std::int64_t position) noexcept {
  if (!m_forwardOnly || position < Rows()) return;
  m_base = Rows();
  m_rows.Reuse();
}

void InOrderRows::appendRowAtHand() {
  ReadRow(m_command.Reader(), m_kinds, m_scratch);
  m_rows.Append(m_scratch);
}

std::int64_t InOrderRows::fetch(std::int64_t limit) {
  const std::int64_t before = Rows();
  const bool atEndBefore = m_atEnd;
  // Reaching the end settles the count: a count taken earlier may differ
  // from the rows there are when another connection changed the table.
  auto report = [&] {
    const std::int64_t added = Rows() - before;
    if (added > 0) m_listener.RowsRead(before, added);
    if (m_atEnd && !atEndBefore) m_listener.CountChanged();
    return added;
  };
  try {
    while (!m_atEnd && Rows() - before < limit) {
      if (m_command.Fetch()) appendRowAtHand();
      else m_atEnd = true;
    }
  } catch (...) {
    // A failed step has reset the statement; stepping it again would start
    // it over. What was fetched stays.
    m_atEnd = true;
    report();
    throw;
  }
  return report();
}

void InOrderRows::Hold(std::int64_t first, std::int64_t last) {
  dropBehind(first);
  if (last + 1 > Rows()) fetch(last + 1 - Rows());
}

void InOrderRows::HoldNext(std::int64_t position) {
  if (position < Rows()) return;
  dropBehind(position);
  fetch(m_rowsetSize);
}

std::int64_t InOrderRows::Count() {
  if (!m_atEnd && !m_count) {
    m_count = countRows();
    m_listener.CountChanged();
  }
  return m_atEnd ? Rows() : *m_count;
}

std::optional<std::string> InOrderRows::CountingStatement() const {
  if (m_atEnd || m_count) return std::nullopt;
  const bool single = m_command.StatementIndex() == 0 && !m_command.HasMore();
  return single ? CountStatement(m_command.Reader().Sql()) : std::nullopt;
}

void InOrderRows::TakeCount(std::int64_t rows) {
  if (m_atEnd || m_count) return;
  m_count = rows;
  m_listener.CountChanged();
}

std::int64_t InOrderRows::countRows() {
  if (const auto sql = CountingStatement()) {
    try {
      dbaccess::StatementBatch batch;
      batch.Reset(m_connection.handle(), *sql);
      if (batch.PrepareNext(m_command.Params()) && batch.Execute(m_command.Params())) return batch.Reader().Int64(0);
    } catch (const dbaccess::DalError&) {
      // The counting form fails where the statement itself runs: count the
      // rows by fetching them.
    }
  }
  // Every row is read to be counted: those still to be visited are kept.
  m_forwardOnly = false;
  fetch(std::numeric_limits<std::int64_t>::max());
  return Rows();
}

bool InOrderRows::ToEnd() {
  fetch(std::numeric_limits<std::int64_t>::max());
  return false;
}

// A rollback is coming: the statement must stop reading. The rows fetched
// so far stay, and are then all the rows there are.
void InOrderRows::StopReading() noexcept {
  if (m_atEnd) return;
  m_command.ResetCurrent();
  m_atEnd = true;
}

// The first row whose key columns hold the marked values, as stored.
std::optional<std::int64_t> InOrderRows::Find(const RowMark& mark) {
  if (mark.keyColumns.empty() || mark.keyValues.size() != mark.keyColumns.size()) return std::nullopt;
  Row row;
  for (std::int64_t r = m_base;; ++r) {
    if (r >= Rows()) {
      if (m_atEnd) return std::nullopt;
      fetch(m_rowsetSize);
      if (r >= Rows()) return std::nullopt;
    }
    Read(r, row);
    if (!row.StoredKnown()) continue;
    bool match = true;
    for (std::size_t i = 0; i < mark.keyColumns.size() && match; ++i)
      match = SameStored(row.stored[static_cast<std::size_t>(mark.keyColumns[i])], mark.keyValues[i]);
    if (match) return r;
  }
}

void InOrderRows::Replace(std::int64_t position, const Row& row) {
  m_rows.Replace(static_cast<int>(position - m_base), row);
}

void InOrderRows::Remove(std::int64_t position, std::optional<std::int64_t>) {
  m_rows.Remove(static_cast<int>(position - m_base));
  if (m_count) --*m_count;
}

std::int64_t InOrderRows::Insert(std::int64_t position, std::optional<std::int64_t>, const Row& row) {
  m_rows.Insert(static_cast<int>(position - m_base), row);
  if (m_count) ++*m_count;
  return position;
}

// Rows read in order keep their place.
std::int64_t InOrderRows::Move(std::int64_t position, std::int64_t, std::int64_t, const Row& row) {
  Replace(position, row);
  return position;
}

}  // namespace grid
