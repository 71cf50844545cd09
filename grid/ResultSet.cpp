#include "grid/ResultSet.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <stdexcept>

#include "dbaccess/BusyCursor.h"
#include "dbaccess/DalError.h"
#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/TextUtil.h"
#include "dbaccess/TransactionState.h"
#include "dbaccess/StatementBatch.h"
#include "dbaccess/WorkControl.h"
#include "grid/FieldText.h"
#include "grid/InOrderRows.h"
#include "grid/SeekableSource.h"
#include "grid/StoredText.h"
#include "grid/TableWindow.h"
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
      m_writer(connection) {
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

// Describes the statement at hand, settles the update table and takes the
// row source: a window when the statement reads one table whole (keepIndex
// keeps the index of the window in use, built anew by Refresh just
// before), else the rows read in order. The first rowset is read.
void ResultSet::startResult(bool rowAtHand, bool keepIndex) {
  const dbaccess::RowReader reader = m_command.Reader();
  std::vector<ColumnInfo> columns = DescribeColumns(reader, rowAtHand);
  if (!sameFields(columns, m_columns)) ++m_generation;
  m_columns = std::move(columns);
  m_target = SettleUpdateTable(m_connection.handle(), reader.Sql(), m_columns);
  m_fieldColumns.clear();
  for (std::size_t i = 0; i < m_columns.size(); ++i)
    if (!m_columns[i].hidden) m_fieldColumns.push_back(static_cast<int>(i));
  m_active = true;
  m_state = DataSetState::dsBrowse;
  m_modified = false;
  m_localRow = -1;
  m_currentRowid.reset();

  std::vector<ColumnKind> kinds;
  for (const ColumnInfo& c : m_columns) kinds.push_back(c.kind);
  RowSource::Listener& listener = *this;
  const bool single = m_command.StatementIndex() == 0 && !m_command.HasMore();
  std::optional<SeekableSource> seekable;
  if (single && !m_forwardOnly) seekable = FindSeekableSource(m_connection.handle(), reader);
  if (!seekable) {
    auto rows = std::make_unique<InOrderRows>(listener, m_connection, m_command, std::move(kinds), rowAtHand, RowsetSize);
    if (m_forwardOnly) rows->KeepOnlyAhead();
    m_source = std::move(rows);
    m_source->ReadOn(RowsetSize - m_source->InOrder());
    return;
  }
  auto* window = dynamic_cast<TableWindow*>(m_source.get());
  const bool keep = keepIndex && window && window->Source() == *seekable && window->Index()->Ready();
  if (keep) {
    window->Restart();
  } else {
    m_source = std::make_unique<TableWindow>(listener, m_connection.handle(), std::move(*seekable), std::move(kinds),
                                             RowsetSize);
  }
  // Nothing stays open between reads: the statement lets go of the table.
  m_command.ResetCurrent();
  m_source->ReadOn(RowsetSize);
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
  m_source.reset();
  m_localRow = -1;
  m_currentRowid.reset();
  m_columns.clear();
  m_fieldColumns.clear();
  m_target = UpdateTarget{};
  m_state = DataSetState::dsBrowse;
  m_modified = false;
  m_nextPlaceholder = -1;
  m_active = false;
  m_eof = true;
  m_current = 0;
  m_currentRow = Row{};
  m_cachedRow = -1;
  ++m_generation;
}

void ResultSet::Close() noexcept {
  if (!m_active) return;
  notify([](ResultSetObserver& o) { o.ResultSetAboutToReset(); });
  release();
  notify([](ResultSetObserver& o) { o.ResultSetReset(); });
}

// A rollback is coming: the source must stop reading. The rows read so far
// stay.
void ResultSet::closeCursor() noexcept {
  if (m_active && m_source) m_source->StopReading();
}

// --- the rows ---

std::int64_t ResultSet::viewRows() const noexcept {
  return (m_source ? m_source->Rows() : 0) + (m_localRow >= 0 ? 1 : 0);
}

std::int64_t ResultSet::position(int row) const noexcept {
  return row - (m_localRow >= 0 && row > m_localRow ? 1 : 0);
}

int ResultSet::viewRow(std::int64_t at) const noexcept {
  return static_cast<int>(at + (m_localRow >= 0 && at >= m_localRow ? 1 : 0));
}

void ResultSet::RowsRead(std::int64_t first, std::int64_t count) {
  m_cachedRow = -1;
  if (m_inReset || count <= 0) return;
  const int at = viewRow(first);
  const int rows = viewRow(first + count - 1) - at + 1;
  notify([&](ResultSetObserver& o) { o.RowsFetched(at, rows); });
}

// The count became known or changed: the views hear of it, and a table that
// ended earlier than counted takes the current row with it.
void ResultSet::CountChanged() {
  m_cachedRow = -1;
  if (m_inReset) return;
  notify([](ResultSetObserver& o) { o.RecordCountKnown(); });
  const int rows = static_cast<int>(viewRows());
  if (m_current > rows) {
    const int previous = m_current;
    m_current = rows;
    if (rows > 0 && RowAtHand(rows - 1)) readRow(rows - 1, m_currentRow);
    notify([&](ResultSetObserver& o) { o.CurrentRowChanged(previous, rows); });
  }
}

void ResultSet::holdRows(int first, int last) {
  if (!m_source || last < first) return;
  first = std::max(first, 0);
  if (m_source->NeedsIndex(position(first), position(last))) ensureIndex();
  m_source->Hold(position(first), position(last));
}

void ResultSet::readRow(int row, Row& into) const { m_source->Read(position(row), into); }

int ResultSet::FetchMore() {
  if (!m_active || m_source->Counted()) return 0;
  dbaccess::BusyCursor busy;
  return static_cast<int>(m_source->ReadOn(RowsetSize));
}

int ResultSet::FetchedCount() const noexcept {
  if (!m_source) return 0;
  const std::int64_t inOrder = m_source->InOrder();
  return static_cast<int>(inOrder + (m_localRow >= 0 && m_localRow <= inOrder ? 1 : 0));
}

bool ResultSet::AllFetched() const noexcept { return !m_active || m_source->Counted(); }

bool ResultSet::RowAtHand(int row) const noexcept {
  if (!m_active || row < 0) return false;
  return row == m_localRow || m_source->Held(position(row));
}

void ResultSet::FetchRows(int first, int last) {
  if (!m_active) return;
  dbaccess::BusyCursor busy;
  holdRows(first, last);
}

std::size_t ResultSet::RowBytesHeld() const noexcept { return m_source ? m_source->BytesHeld() : 0; }

std::int64_t ResultSet::RecordCount() {
  if (!m_active) return 0;
  ensureIndex();
  if (m_runner) {
    if (const auto sql = m_source->CountingStatement()) {
      if (const auto rows = countInSlices(*sql)) m_source->TakeCount(*rows);
    }
  }
  return m_source->Count() + (m_localRow >= 0 ? 1 : 0);
}

std::int64_t ResultSet::KnownRecordCount() const noexcept {
  if (!m_active) return 0;
  const std::int64_t known = m_source->KnownCount();
  return known < 0 ? -1 : known + (m_localRow >= 0 ? 1 : 0);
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
  const RowSource* source = m_source.get();
  auto same = [&] { return m_active && m_generation == generation && m_source.get() == source; };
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
    m_currentRow.values.assign(m_columns.size(), FieldValue{});
    m_currentRow.stored.clear();
    m_currentRowid.reset();
  } else if (recNo - 1 != m_localRow) {  // a new row keeps the values its caller set
    // A source that ended earlier than counted moves the row up to its new
    // last row.
    for (int tries = 0; recNo > 0 && !RowAtHand(recNo - 1) && tries < 3; ++tries) {
      holdRows(recNo - 1, recNo - 1);
      if (m_source->Counted()) recNo = std::min<int>(recNo, static_cast<int>(viewRows()));
    }
    m_current = recNo;
    m_currentRowid.reset();
    if (recNo > 0 && RowAtHand(recNo - 1)) {
      readRow(recNo - 1, m_currentRow);
      m_currentRowid = m_source->RowidAt(position(recNo - 1));
    } else {
      // Not readable (another connection changing the table faster than it
      // is read): no values rather than another row's.
      m_currentRow.values.assign(m_columns.size(), FieldValue{});
      m_currentRow.stored.clear();
    }
  }
  if (!m_inReset && previous != recNo)
    notify([&](ResultSetObserver& o) { o.CurrentRowChanged(previous, recNo); });
}

void ResultSet::First() {
  requireActive();
  leaveEditing();
  {
    dbaccess::BusyCursor busy;
    holdRows(0, 0);
  }
  const bool any = viewRows() > 0;
  setCurrent(any ? 1 : 0);
  m_eof = !any;
}

void ResultSet::Next() {
  requireActive();
  // A dropped new row leaves the row after it current: that is the move.
  if (leaveEditing() != 0) {
    m_eof = viewRows() == 0;
    return;
  }
  if (!RowAtHand(m_current)) {
    dbaccess::BusyCursor busy;
    const std::int64_t next = position(m_current);
    if (m_source->NeedsIndex(next, next)) ensureIndex();
    m_source->HoldNext(next);
  }
  if (RowAtHand(m_current)) {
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
  ensureIndex();
  if (m_source->ToEnd()) {
    // The table's end moved since it was counted: counted anew.
    runIndexBuild();
    m_source->IndexRebuilt();
    m_source->ToEnd();
  }
  const int rows = static_cast<int>(viewRows());
  setCurrent(rows);
  m_eof = rows == 0;
}

void ResultSet::MoveTo(int recNo) {
  requireActive();
  // Row numbers after a dropped new row move up by one.
  if (const int dropped = leaveEditing(); dropped != 0 && recNo > dropped) --recNo;
  dbaccess::BusyCursor busy;
  const int wanted = std::max(recNo, 1) - 1;
  if (!RowAtHand(wanted)) holdRows(wanted, wanted);
  const int rows = static_cast<int>(m_source->Counted() ? viewRows() : FetchedCount());
  setCurrent(rows == 0 ? 0 : std::clamp(recNo, 1, rows));
  m_eof = rows == 0;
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
  RowMark mark;
  if (recNo > 0) {
    mark.rowid = m_currentRowid;
    mark.keyColumns = keyColumns();
    if (m_currentRow.StoredKnown())
      for (int k : mark.keyColumns) mark.keyValues.push_back(m_currentRow.stored[static_cast<std::size_t>(k)]);
  }
  // A window's row beyond the first rowset is found again through the
  // index: the one in use while nothing changed the table since it was
  // built (the result set's own changes it follows), else one built anew,
  // before anything changes, so that a cancel leaves all as it was.
  bool freshIndex = false;
  if (PositionIndex* index = m_source->Index(); index && recNo > RowsetSize) {
    if (!index->Ready() || !m_source->IndexCurrent()) runIndexBuild();
    freshIndex = true;
  }
  resetWith([&] { refreshStatement(recNo, mark, freshIndex); });
}

// Runs the open statement again (only that one: statements of the text
// before it are not repeated) and finds the row to stand on: the marked
// row, else the row with the same number (the last row when the result is
// shorter).
void ResultSet::refreshStatement(int recNo, const RowMark& mark, bool freshIndex) {
  m_cachedRow = -1;
  m_current = 0;
  const std::uint64_t generation = m_generation;
  // The engine prepares the statement anew when the schema has changed,
  // so the columns are described again.
  startResult(m_command.Execute(), freshIndex);
  int target = 0;
  if (generation == m_generation)
    if (const auto found = m_source->Find(mark)) target = viewRow(*found) + 1;
  if (target == 0 && recNo > 0) {
    holdRows(recNo - 1, recNo - 1);
    target = static_cast<int>(std::min<std::int64_t>(recNo, viewRows()));
  }
  if (target == 0 && viewRows() > 0) target = 1;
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
  if (m_state != DataSetState::dsBrowse && row == m_current - 1) return m_currentRow.values;
  // The current row stays readable when its rows were dropped.
  if (row == m_current - 1 && !RowAtHand(row)) return m_currentRow.values;
  if (row != m_cachedRow) {
    m_cachedRow = -1;
    readRow(row, m_cachedValues);
    m_cachedRow = row;
  }
  return m_cachedValues.values;
}

const std::vector<StoredValue>& ResultSet::StoredValues(int row) const {
  RowValues(row);
  if (row == m_current - 1 && (m_state != DataSetState::dsBrowse || !RowAtHand(row))) return m_currentRow.stored;
  return m_cachedValues.stored;
}

const ColumnInfo& ResultSet::FieldInfo(int field) const {
  return m_columns.at(static_cast<std::size_t>(ColumnOfField(field)));
}

const StoredValue* ResultSet::storedAt(int row, int field) const {
  const auto column = static_cast<std::size_t>(ColumnOfField(field));
  if (m_state != DataSetState::dsBrowse && row == m_current - 1 && column < m_assigned.size() && m_assigned[column])
    return nullptr;
  const std::vector<StoredValue>& stored = StoredValues(row);
  return column < stored.size() ? &stored[column] : nullptr;
}

const StoredValue* ResultSet::currentStored(int field) const {
  const auto column = static_cast<std::size_t>(ColumnOfField(field));
  if (m_state != DataSetState::dsBrowse && column < m_assigned.size() && m_assigned[column]) return nullptr;
  return column < m_currentRow.stored.size() ? &m_currentRow.stored[column] : nullptr;
}

std::string ResultSet::DisplayTextAt(int row, int field) const {
  const FieldValue& value = RowValues(row).at(static_cast<std::size_t>(ColumnOfField(field)));
  return DisplayText(value, storedAt(row, field), FieldInfo(field), m_formats);
}

std::string ResultSet::AsStringAt(int row, int field) const {
  const FieldValue& value = RowValues(row).at(static_cast<std::size_t>(ColumnOfField(field)));
  return AsString(value, storedAt(row, field), FieldInfo(field), m_formats);
}

FieldValue ResultSet::ShownValueAt(int row, int field) const {
  const FieldValue& value = RowValues(row).at(static_cast<std::size_t>(ColumnOfField(field)));
  return ShownValue(value, storedAt(row, field), FieldInfo(field).kind);
}

std::string ResultSet::EditTextAt(int field) const {
  requireActive();
  const FieldValue& value = m_currentRow.values.at(static_cast<std::size_t>(ColumnOfField(field)));
  return EditText(value, currentStored(field), FieldInfo(field), m_formats);
}

}  // namespace grid
