#include "grid/ResultSet.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <stdexcept>

#include "dbaccess/BusyCursor.h"
#include "dbaccess/DalError.h"
#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/StatementBatch.h"
#include "dbaccess/TextUtil.h"
#include "dbaccess/TransactionState.h"
#include "dbaccess/WorkControl.h"
#include "grid/CountStatement.h"
#include "grid/FieldText.h"
#include "grid/UpdateTable.h"
#include "grid/ValueConversion.h"
#include "grid/ValueText.h"

namespace grid {
namespace {

constexpr const char* kNoResultSetText =
    "Cannot open / define command, which does not return result sets. Hint: use Execute / ExecSQL method for "
    "non-SELECT commands";

dbaccess::DalError dataSetError(const std::string& text) {
  return dbaccess::DalError(ResultSet::ErrorKind, std::string(ResultSet::ComponentName) + ": " + text, 0);
}

// Whether two descriptions give the same fields (names, kinds, visibility).
bool sameFields(const std::vector<ColumnInfo>& a, const std::vector<ColumnInfo>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const ColumnInfo& x, const ColumnInfo& y) {
    return x.fieldName == y.fieldName && x.kind == y.kind && x.hidden == y.hidden;
  });
}

}  // namespace

ResultSet::ResultSet(dbaccess::DatabaseConnection& connection)
    : m_connection(connection),
      m_command(connection),
      m_formats(RegionalFormats::FromSystem()),
      m_writeCommand(connection) {
  m_closeToken = connection.addCloseListener([this] { Close(); });
  m_cursorToken = connection.transactionState().AddCursorCloser([this] { closeCursor(); });
}

ResultSet::~ResultSet() {
  notify([](ResultSetObserver& o) { o.ResultSetDestroyed(); });
  m_observers.clear();
  m_connection.removeCloseListener(m_closeToken);
  m_connection.transactionState().RemoveCursorCloser(m_cursorToken);
  release();
}

void ResultSet::AddObserver(ResultSetObserver* observer) { m_observers.push_back(observer); }

void ResultSet::RemoveObserver(ResultSetObserver* observer) noexcept { std::erase(m_observers, observer); }

void ResultSet::throwClosed() const { throw dataSetError("Cannot perform this operation on a closed dataset"); }

void ResultSet::requireActive() const {
  if (!m_active) throwClosed();
}

void ResultSet::checkField(const Field& f) const {
  if (!m_active || f.m_owner != this || f.m_generation != m_generation) throwClosed();
}

void ResultSet::SetSQL(const std::string& sql) {
  Close();
  m_sql = sql;
  try {
    m_command.SetText(sql);
  } catch (const dbaccess::DalError&) {
    // Open raises the error again. Until then the text has no parameters.
    m_command.SetText("");
  }
}

// Runs the statements of the text until one returns columns (the first
// step of that one has been made) and takes it as the result.
void ResultSet::openStatement() {
  m_command.SetText(m_sql);
  bool row = false;
  bool found = false;
  m_statementReached = 0;
  for (bool any = m_command.Prepare(); any;
       m_statementReached = m_statementsExecuted, any = m_command.PrepareNext()) {
    ++m_statementsExecuted;
    row = m_command.Execute();
    if (m_command.ColumnCount() > 0) {
      found = true;
      break;
    }
  }
  if (!found) {
    m_command.Reset();
    throw dbaccess::DalError::layer(dbaccess::kTagEngine, NoResultSetCode, kNoResultSetText);
  }
  startResult(row);
}

// Describes the statement at hand and fetches its first rowset.
void ResultSet::startResult(bool rowAtHand, bool keepIndex) {
  const dbaccess::RowReader reader = m_command.Reader();
  std::vector<ColumnInfo> columns = DescribeColumns(reader, rowAtHand);
  if (!sameFields(columns, m_columns)) ++m_generation;
  m_columns = std::move(columns);
  m_updateTable = SettleUpdateTable(reader.Sql(), m_columns);
  m_writeTable = WriteTableName(m_updateTable, m_connection.defaultCatalog());
  m_fieldColumns.clear();
  for (std::size_t i = 0; i < m_columns.size(); ++i)
    if (!m_columns[i].hidden) m_fieldColumns.push_back(static_cast<int>(i));
  m_active = true;
  m_state = DataSetState::dsBrowse;
  m_modified = false;
  m_atEnd = !rowAtHand;
  m_count.reset();
  if (startWindow(keepIndex)) return;
  if (rowAtHand) appendRowAtHand();
  fetch(RowsetSize - m_rows.Count());
}

// Runs body between the observers' reset notices. When body fails, the
// result set is closed and the error goes on.
template <class Body>
void ResultSet::resetWith(Body body) {
  notify([](ResultSetObserver& o) { o.ResultSetAboutToReset(); });
  m_inReset = true;
  try {
    body();
  } catch (...) {
    release();
    m_inReset = false;
    notify([](ResultSetObserver& o) { o.ResultSetReset(); });
    throw;
  }
  m_inReset = false;
  notify([](ResultSetObserver& o) { o.ResultSetReset(); });
}

void ResultSet::Open() {
  if (m_active) return;
  dbaccess::BusyCursor busy;
  m_statementsExecuted = 0;
  m_statementReached = 0;
  resetWith([this] {
    openStatement();
    setCurrent(FetchedCount() > 0 ? 1 : 0);
    m_eof = m_current == 0;
  });
}

void ResultSet::release() noexcept {
  m_command.Reset();
  m_rows.Clear();
  m_window.reset();
  m_inOrder = 0;
  m_localRow = -1;
  m_currentRowid.reset();
  m_columns.clear();
  m_fieldColumns.clear();
  m_updateTable.clear();
  m_writeTable.clear();
  m_state = DataSetState::dsBrowse;
  m_modified = false;
  m_nextPlaceholder = -1;
  m_active = false;
  m_atEnd = true;
  m_eof = true;
  m_current = 0;
  m_count.reset();
  m_currentValues.clear();
  m_cachedRow = -1;
  ++m_generation;
}

void ResultSet::Close() noexcept {
  if (!m_active) return;
  notify([](ResultSetObserver& o) { o.ResultSetAboutToReset(); });
  release();
  notify([](ResultSetObserver& o) { o.ResultSetReset(); });
}

// A rollback is coming: the statement must stop reading. The rows fetched
// so far stay, and are then all the rows there are.
void ResultSet::closeCursor() noexcept {
  if (m_window) {
    // Nothing is open between reads; only an index build under way stops.
    m_window->Index().Abort();
    return;
  }
  if (!m_active || m_atEnd) return;
  m_command.ResetCurrent();
  m_atEnd = true;
}

void ResultSet::appendRowAtHand() {
  const dbaccess::RowReader reader = m_command.Reader();
  m_scratchRow.clear();
  for (std::size_t i = 0; i < m_columns.size(); ++i)
    m_scratchRow.push_back(ReadValue(reader, static_cast<int>(i), m_columns[i].kind));
  m_rows.Append(m_scratchRow);
}

// Fetches up to limit more rows; returns how many came.
int ResultSet::fetch(int limit) {
  const int before = m_rows.Count();
  auto report = [&] {
    const int added = m_rows.Count() - before;
    if (added > 0 && !m_inReset) notify([&](ResultSetObserver& o) { o.RowsFetched(before, added); });
    return added;
  };
  // Reaching the end settles the count: a count taken earlier may differ
  // from the rows there are when another connection changed the table.
  auto reportEnd = [&] {
    if (m_atEnd && !m_inReset) notify([](ResultSetObserver& o) { o.RecordCountKnown(); });
  };
  try {
    while (!m_atEnd && m_rows.Count() - before < limit) {
      if (m_command.Fetch()) appendRowAtHand();
      else m_atEnd = true;
    }
  } catch (...) {
    // A failed step has reset the statement; stepping it again would start
    // it over. What was fetched stays.
    m_atEnd = true;
    report();
    reportEnd();
    throw;
  }
  const int added = report();
  reportEnd();
  return added;
}

void ResultSet::fetchUntil(int rows) {
  if (rows > m_rows.Count()) fetch(rows - m_rows.Count());
}

void ResultSet::fetchAll() { fetch(INT_MAX); }

int ResultSet::FetchMore() {
  if (!m_active || m_atEnd) return 0;
  dbaccess::BusyCursor busy;
  return m_window ? windowFetchInOrder(RowsetSize) : fetch(RowsetSize);
}

int ResultSet::FetchedCount() const noexcept {
  if (!m_window) return m_rows.Count();
  return static_cast<int>(m_inOrder + (m_localRow >= 0 && m_localRow <= m_inOrder ? 1 : 0));
}

bool ResultSet::RowAtHand(int row) const noexcept {
  if (!m_active || row < 0) return false;
  if (!m_window) return row < m_rows.Count();
  return row == m_localRow || m_window->Held(tablePosition(row));
}

void ResultSet::FetchRows(int first, int last) {
  if (!m_active) return;
  dbaccess::BusyCursor busy;
  if (m_window) holdRows(first, last);
  else if (last >= 0) fetchUntil(last + 1);
}

std::size_t ResultSet::RowBytesHeld() const noexcept {
  return m_rows.BytesHeld() + (m_window ? m_window->BytesHeld() : 0);
}

std::int64_t ResultSet::RecordCount() {
  if (!m_active) return 0;
  if (m_window) {
    ensureIndex();
    return windowRows();
  }
  if (!m_atEnd && !m_count) {
    m_count = countRows();
    if (!m_inReset) notify([](ResultSetObserver& o) { o.RecordCountKnown(); });
  }
  return m_atEnd ? m_rows.Count() : *m_count;
}

std::int64_t ResultSet::KnownRecordCount() const noexcept {
  if (!m_active) return 0;
  if (m_window) return m_atEnd ? windowRows() : -1;
  if (m_atEnd) return m_rows.Count();
  if (!m_count) return -1;
  return std::max<std::int64_t>(*m_count, m_rows.Count());
}

std::int64_t ResultSet::countRows() {
  dbaccess::BusyCursor busy;
  const std::string text = m_command.Reader().Sql();
  const bool single = m_command.StatementIndex() == 0 && !m_command.HasMore();
  if (const auto sql = single ? CountStatement(text) : std::nullopt) {
    if (m_runner) {
      if (const auto rows = countInSlices(*sql)) return *rows;
    }
    try {
      dbaccess::StatementBatch batch;
      batch.Reset(m_connection.handle(), *sql);
      if (batch.PrepareNext(m_command.Params()) && batch.Execute(m_command.Params()))
        return batch.Reader().Int64(0);
    } catch (const dbaccess::DalError&) {
      // The counting form fails where the statement itself runs: count the
      // rows by fetching them.
    }
  }
  fetchAll();
  return m_rows.Count();
}

// The rows the counting statement counts, counted by stepping its rows
// ("SELECT 1 FROM (...) A": the same rows, no column of them computed) a
// slice at a time between the runner's event-loop turns: the counting
// statement itself could neither show its progress nor be cancelled.
// Nothing when the engine fails the statement (the caller counts as it
// would without a runner).
std::optional<std::int64_t> ResultSet::countInSlices(const std::string& countSql) {
  constexpr std::string_view kCountHead = "SELECT COUNT(*) ";
  if (countSql.compare(0, kCountHead.size(), kCountHead) != 0) return std::nullopt;
  const std::string text = "SELECT 1 " + countSql.substr(kCountHead.size());
  constexpr auto kSliceTime = std::chrono::milliseconds(30);
  const std::uint64_t generation = m_generation;
  auto same = [&] { return m_active && m_generation == generation; };
  dbaccess::StatementBatch batch;
  std::int64_t rows = 0;
  bool started = false;
  bool ended = false;
  const std::function<bool()> step = [&] {
    if (!same()) return false;
    const auto until = std::chrono::steady_clock::now() + kSliceTime;
    for (;;) {
      const bool row = started ? batch.Step() : batch.Execute(m_command.Params());
      started = true;
      if (!row) {
        ended = true;
        return false;
      }
      ++rows;
      if ((rows & 4095) == 0 && std::chrono::steady_clock::now() >= until) return true;
    }
  };
  bool finished = false;
  try {
    batch.Reset(m_connection.handle(), text);
    if (!batch.PrepareNext(m_command.Params())) return std::nullopt;
    finished = m_runner(step, [&] { return rows; });
  } catch (const dbaccess::DalError&) {
    return std::nullopt;
  }
  if (!finished || !ended || !same()) throw dbaccess::WorkCancelled();
  return rows;
}

void ResultSet::setCurrent(int recNo) {
  const int previous = m_current;
  m_current = recNo;
  if (recNo <= 0) {
    m_currentValues.assign(m_columns.size(), FieldValue{});
  } else if (!m_window) {
    m_rows.Read(recNo - 1, ColumnCount(), m_currentValues);
  } else if (recNo - 1 != m_localRow) {  // a new row keeps the values its caller set
    // A table that ended earlier than counted moves the row up to its new
    // last row.
    for (int tries = 0; recNo > 0 && !RowAtHand(recNo - 1) && tries < 3; ++tries) {
      holdRows(recNo - 1, recNo - 1);
      if (m_atEnd) recNo = std::min<int>(recNo, static_cast<int>(windowRows()));
    }
    m_current = recNo;
    m_currentRowid.reset();
    if (recNo > 0 && RowAtHand(recNo - 1)) {
      readWindowRow(recNo - 1, m_currentValues);
      m_currentRowid = m_window->RowidAt(tablePosition(recNo - 1));
    } else {
      // Not readable (another connection changing the table faster than it
      // is read): no values rather than another row's.
      m_currentValues.assign(m_columns.size(), FieldValue{});
    }
  }
  if (!m_inReset && previous != recNo)
    notify([&](ResultSetObserver& o) { o.CurrentRowChanged(previous, recNo); });
}

void ResultSet::First() {
  requireActive();
  leaveEditing();
  if (m_window) {
    dbaccess::BusyCursor busy;
    holdRows(0, 0);
  }
  const bool any = m_window ? windowRows() > 0 : m_rows.Count() > 0;
  setCurrent(any ? 1 : 0);
  m_eof = !any;
}

void ResultSet::Next() {
  requireActive();
  // A dropped new row leaves the row after it current: that is the move.
  if (leaveEditing() != 0) {
    m_eof = (m_window ? windowRows() : m_rows.Count()) == 0;
    return;
  }
  if (m_window) {
    if (!RowAtHand(m_current)) {
      dbaccess::BusyCursor busy;
      holdRows(m_current, m_current);
    }
    if (RowAtHand(m_current)) {
      setCurrent(m_current + 1);
      m_eof = false;
    } else {
      m_eof = true;
    }
    return;
  }
  if (m_current >= m_rows.Count() && !m_atEnd) {
    dbaccess::BusyCursor busy;
    fetch(RowsetSize);
  }
  if (m_current < m_rows.Count()) {
    setCurrent(m_current + 1);
    m_eof = false;
  } else {
    m_eof = true;
  }
}

void ResultSet::Last() {
  requireActive();
  leaveEditing();
  dbaccess::BusyCursor busy;
  if (m_window) {
    windowLast();
    const int rows = static_cast<int>(windowRows());
    setCurrent(rows);
    m_eof = rows == 0;
    return;
  }
  fetchAll();
  setCurrent(m_rows.Count());
  m_eof = m_rows.Count() == 0;
}

void ResultSet::MoveTo(int recNo) {
  requireActive();
  // Row numbers after a dropped new row move up by one.
  if (const int dropped = leaveEditing(); dropped != 0 && recNo > dropped) --recNo;
  if (m_window) {
    dbaccess::BusyCursor busy;
    if (!RowAtHand(std::max(recNo, 1) - 1)) holdRows(std::max(recNo, 1) - 1, std::max(recNo, 1) - 1);
    const int rows = static_cast<int>(m_atEnd ? windowRows() : FetchedCount());
    setCurrent(rows == 0 ? 0 : std::clamp(recNo, 1, rows));
    m_eof = rows == 0;
    return;
  }
  if (recNo > m_rows.Count() && !m_atEnd) {
    dbaccess::BusyCursor busy;
    fetchUntil(recNo);
  }
  setCurrent(m_rows.Count() == 0 ? 0 : std::clamp(recNo, 1, m_rows.Count()));
  m_eof = m_rows.Count() == 0;
}

std::vector<int> ResultSet::keyColumns() const {
  std::vector<int> keys;
  for (std::size_t i = 0; i < m_columns.size(); ++i)
    if (m_columns[i].inKey) keys.push_back(static_cast<int>(i));
  return keys;
}

void ResultSet::Refresh() {
  requireActive();
  leaveEditing();
  dbaccess::BusyCursor busy;
  const int recNo = m_current;
  const std::vector<int> keys = keyColumns();
  std::vector<FieldValue> keyValues;
  if (recNo > 0)
    for (int k : keys) keyValues.push_back(m_currentValues[static_cast<std::size_t>(k)]);
  std::optional<std::int64_t> rowid;
  bool freshIndex = false;
  if (m_window) {
    if (recNo > 0) rowid = m_currentRowid;
    // A row beyond the first rowset is found again through the index: the
    // one in use while nothing changed the table since it was built (the
    // result set's own changes it follows), else one built anew, before
    // anything changes, so that a cancel leaves all as it was.
    if (recNo > RowsetSize) {
      if (!m_window->Index().Ready() || !m_window->Current()) runIndexBuild();
      freshIndex = true;
    }
  }

  resetWith([&] { refreshStatement(recNo, keys, keyValues, rowid, freshIndex); });
}

// Runs the open statement again (only that one: statements of the text
// before it are not repeated) and finds the row to stand on.
void ResultSet::refreshStatement(int recNo, const std::vector<int>& keys, const std::vector<FieldValue>& keyValues,
                                 std::optional<std::int64_t> rowid, bool freshIndex) {
  m_rows.Clear();
  m_cachedRow = -1;
  m_current = 0;
  const std::uint64_t generation = m_generation;
  // The engine prepares the statement anew when the schema has changed,
  // so the columns are described again.
  startResult(m_command.Execute(), freshIndex);
  const bool sameColumns = generation == m_generation;
  if (m_window) {
    const int target = refreshWindow(recNo, sameColumns ? rowid : std::nullopt);
    setCurrent(target);
    m_eof = target == 0;
    return;
  }

  int target = 0;
  if (sameColumns && !keyValues.empty()) {
    std::vector<FieldValue> row;
    for (int r = 0; target == 0; ++r) {
      if (r >= m_rows.Count()) {
        if (m_atEnd) break;
        fetch(RowsetSize);
        if (r >= m_rows.Count()) break;
      }
      m_rows.Read(r, ColumnCount(), row);
      bool match = true;
      for (std::size_t i = 0; i < keys.size() && match; ++i)
        match = row[static_cast<std::size_t>(keys[i])] == keyValues[i];
      if (match) target = r + 1;
    }
  }
  if (target == 0) {
    fetchUntil(recNo);
    target = std::min(std::max(recNo, 1), m_rows.Count());
  }
  setCurrent(target);
  m_eof = target == 0;
}

std::vector<Field> ResultSet::Fields() const {
  std::vector<Field> fields;
  if (!m_active) return fields;
  for (int i = 0; i < FieldCount(); ++i) fields.push_back(Field(*this, i, m_generation));
  return fields;
}

Field ResultSet::FieldAt(int index) const {
  requireActive();
  if (index < 0 || index >= FieldCount())
    throw std::out_of_range("ResultSet::FieldAt: no field " + std::to_string(index));
  return Field(*this, index, m_generation);
}

std::optional<Field> ResultSet::FindField(std::string_view name) const {
  if (!m_active) return std::nullopt;
  for (int i = 0; i < FieldCount(); ++i)
    if (dbaccess::equalsNoCase(FieldInfo(i).fieldName, name))
      return Field(*this, i, m_generation);
  return std::nullopt;
}

Field ResultSet::FieldByName(std::string_view name) const {
  if (auto f = FindField(name)) return *f;
  throw dataSetError("Field '" + std::string(name) + "' not found");
}

const std::vector<FieldValue>& ResultSet::RowValues(int row) const {
  requireActive();
  if (m_state != DataSetState::dsBrowse && row == m_current - 1) return m_currentValues;
  // The current row of a window stays readable when its rows were dropped.
  if (m_window && row == m_current - 1 && !RowAtHand(row)) return m_currentValues;
  if (row != m_cachedRow) {
    m_cachedRow = -1;
    if (m_window) readWindowRow(row, m_cachedValues);
    else m_rows.Read(row, ColumnCount(), m_cachedValues);
    m_cachedRow = row;
  }
  return m_cachedValues;
}

const ColumnInfo& ResultSet::FieldInfo(int field) const {
  return m_columns.at(static_cast<std::size_t>(ColumnOfField(field)));
}

std::string ResultSet::DisplayTextAt(int row, int field) const {
  return DisplayText(RowValues(row).at(static_cast<std::size_t>(ColumnOfField(field))), FieldInfo(field), m_formats);
}

std::string ResultSet::AsStringAt(int row, int field) const {
  return AsString(RowValues(row).at(static_cast<std::size_t>(ColumnOfField(field))), FieldInfo(field), m_formats);
}

std::string ResultSet::EditTextAt(int field) const {
  requireActive();
  return EditText(m_currentValues.at(static_cast<std::size_t>(ColumnOfField(field))), FieldInfo(field), m_formats);
}

}  // namespace grid
