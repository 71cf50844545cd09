// Editing the rows of the ResultSet and writing them back. Each generated
// statement (WriteBack.h) runs through the RowWriter, inside a savepoint,
// and must change exactly one row; any other count rolls it back before the
// row-count error is raised, so the table is unchanged whenever that error
// is seen. The row then stays in its state with the user's values. A row
// posted is read back from the table, so that it shows what the engine
// stored and a later edit of it compares that.
#include <algorithm>
#include <cstdlib>

#include "dbaccess/BusyCursor.h"
#include "dbaccess/DalError.h"
#include "grid/FieldText.h"
#include "grid/ResultSet.h"

namespace grid {
namespace {

dbaccess::DalError dataSetError(const std::string& text) {
  return dbaccess::DalError(ResultSet::ErrorKind, std::string(ResultSet::ComponentName) + ": " + text, 0);
}

dbaccess::DalError fieldError(const std::string& text) { return dbaccess::DalError(ResultSet::ErrorKind, text, 0); }

}  // namespace

DataSetState ResultSet::State() const noexcept { return m_active ? m_state : DataSetState::dsInactive; }

void ResultSet::setState(DataSetState state) {
  if (m_state == state) return;
  m_state = state;
  notify([](ResultSetObserver& o) { o.StateChanged(); });
}

int ResultSet::leaveEditing() {
  if (m_state == DataSetState::dsBrowse) return 0;
  if (m_modified) {
    Post();
    return 0;
  }
  const int dropped = m_state == DataSetState::dsInsert ? m_current : 0;
  Cancel();
  return dropped;
}

void ResultSet::CheckBrowseMode() {
  if (m_active) leaveEditing();
}

void ResultSet::Edit() {
  requireActive();
  if (m_state != DataSetState::dsBrowse) return;
  if (m_current == 0) {
    Append();
    return;
  }
  m_originalValues = m_currentRow.values;
  m_assigned.assign(m_columns.size(), false);
  m_modified = false;
  setState(DataSetState::dsEdit);
}

void ResultSet::Insert() {
  requireActive();
  leaveEditing();
  insertRowAt(m_current > 0 ? m_current - 1 : 0);
}

void ResultSet::Append() {
  requireActive();
  leaveEditing();
  {
    // Every row reachable first: a window counts its table, other results
    // fetch the rest.
    dbaccess::BusyCursor busy;
    ensureIndex();
    if (!m_source->Counted()) m_source->ToEnd();
  }
  insertRowAt(static_cast<int>(viewRows()));
}

// A new row of NULLs, auto-increment columns holding this row's
// placeholder, becomes row index and current. It is no row of the source
// until it is posted.
void ResultSet::insertRowAt(int index) {
  Row row;
  row.values.resize(m_columns.size());
  const std::int64_t placeholder = m_nextPlaceholder--;
  for (std::size_t i = 0; i < m_columns.size(); ++i)
    if (m_columns[i].autoIncrement) row.values[i] = placeholder;
  m_localRow = index;
  m_currentRowid.reset();
  m_cachedRow = -1;
  notify([&](ResultSetObserver& o) { o.RowInserted(index); });
  m_originalValues = row.values;
  m_assigned.assign(m_columns.size(), false);
  m_modified = false;
  // The rows from index on moved down: the current row is set anew.
  m_currentRow = std::move(row);
  m_current = 0;
  setCurrent(index + 1);
  m_eof = false;
  setState(DataSetState::dsInsert);
}

void ResultSet::removeCurrentRow() {
  const int index = m_current - 1;
  if (index == m_localRow) m_localRow = -1;
  else m_source->Remove(position(index), m_currentRowid);
  m_cachedRow = -1;
  m_current = 0;
  notify([&](ResultSetObserver& o) { o.RowRemoved(index); });
  const int rows = static_cast<int>(viewRows());
  setCurrent(std::min(index + 1, rows));
  m_eof = rows == 0;
}

void ResultSet::Cancel() {
  if (!m_active || m_state == DataSetState::dsBrowse) return;
  const bool inserting = m_state == DataSetState::dsInsert;
  m_state = DataSetState::dsBrowse;
  m_modified = false;
  if (inserting) {
    removeCurrentRow();
  } else {
    if (RowAtHand(m_current - 1)) readRow(m_current - 1, m_currentRow);
    else m_currentRow.values = m_originalValues;
    notify([&](ResultSetObserver& o) { o.RowChanged(m_current - 1); });
  }
  notify([](ResultSetObserver& o) { o.StateChanged(); });
}

void ResultSet::SetFieldValue(int field, FieldValue value) {
  requireActive();
  const int column = ColumnOfField(field);
  const ColumnInfo& c = m_columns[static_cast<std::size_t>(column)];
  if (!IsWritable(c)) throw fieldError("Field '" + c.fieldName + "' cannot be modified");
  if (m_state == DataSetState::dsBrowse) throw dataSetError("Dataset not in edit or insert mode");
  m_currentRow.values[static_cast<std::size_t>(column)] = std::move(value);
  m_assigned[static_cast<std::size_t>(column)] = true;
  m_modified = true;
  notify([&](ResultSetObserver& o) { o.RowChanged(m_current - 1); });
}

void ResultSet::SetFieldText(int field, const std::string& text) {
  requireActive();
  SetFieldValue(field, ValueFromText(text, FieldInfo(field), m_formats, ErrorKind));
}

void ResultSet::Post() {
  requireActive();
  if (m_state == DataSetState::dsBrowse) return;
  for (std::size_t i = 0; i < m_columns.size(); ++i) {
    const ColumnInfo& c = m_columns[i];
    if (!c.required || c.readOnly || !IsNull(m_currentRow.values[i])) continue;
    const auto field = std::find(m_fieldColumns.begin(), m_fieldColumns.end(), static_cast<int>(i));
    if (field != m_fieldColumns.end()) {
      const int f = static_cast<int>(field - m_fieldColumns.begin());
      notify([&](ResultSetObserver& o) { o.FieldNeedsValue(f); });
    }
    throw fieldError("Field '" + c.fieldName + "' must have a value");
  }

  const bool inserting = m_state == DataSetState::dsInsert;
  const RowImage image{m_currentRow.stored, m_currentRow.values, m_assigned, &m_originalValues};
  const GeneratedStatement st = inserting ? GenerateInsert(m_target.writeName, m_columns, image)
                                          : GenerateUpdate(m_target.writeName, m_columns, image);
  // A new row of a window, or one whose identifier may change, takes its
  // place in the table's order, which needs the count: known before
  // anything is written.
  if (!m_source->Counted()) {
    bool identifierSet = false;
    for (std::size_t i = 0; i < m_columns.size(); ++i)
      identifierSet = identifierSet || (m_assigned[i] && (m_columns[i].rowId || m_columns[i].inKey));
    if (inserting || identifierSet) ensureIndex();
  }
  // The index follows the window's own changes: still current after them
  // when it was before.
  const bool current = m_source->IndexCurrent();
  Row row = m_currentRow;
  RowWriter::Outcome outcome;
  m_writer.Clear();
  if (!st.text.empty())
    outcome = m_writer.Run(st, inserting ? WriteRequest::Insert : WriteRequest::Update, m_target, m_columns, row);

  const int shown = m_current - 1;
  std::int64_t now = position(shown);
  if (inserting) {
    m_localRow = -1;
    now = m_source->Insert(now, outcome.rowid, row);
  } else if (m_currentRowid && outcome.rowid && *outcome.rowid != *m_currentRowid) {
    now = m_source->Move(now, *m_currentRowid, *outcome.rowid, row);
  } else {
    m_source->Replace(now, row);
  }
  if (current) m_source->MarkIndexCurrent();
  m_currentRow = std::move(row);
  if (outcome.rowid) m_currentRowid = outcome.rowid;
  m_cachedRow = -1;
  m_modified = false;
  const int moved = viewRow(now);
  if (moved != shown) {
    // The rows between the two places each move by one: the count stays,
    // their values change.
    const int first = std::min(moved, shown);
    const int count = std::abs(moved - shown) + 1;
    notify([&](ResultSetObserver& o) { o.RowsFetched(first, count); });
    const int previous = m_current;
    m_current = moved + 1;
    notify([&](ResultSetObserver& o) { o.CurrentRowChanged(previous, moved + 1); });
  }
  notify([&](ResultSetObserver& o) { o.RowChanged(m_current - 1); });
  setState(DataSetState::dsBrowse);
}

void ResultSet::Delete() {
  requireActive();
  if (m_state == DataSetState::dsInsert) {
    Cancel();
    return;
  }
  Cancel();
  m_writer.Clear();
  if (m_current == 0) throw dataSetError("Cannot perform this operation on an empty dataset");
  const std::vector<bool> none(m_columns.size(), false);
  const GeneratedStatement st =
      GenerateDelete(m_target.writeName, m_columns, RowImage{m_currentRow.stored, m_currentRow.values, none});
  const bool current = m_source->IndexCurrent();
  Row unused = m_currentRow;
  m_writer.Run(st, WriteRequest::Delete, m_target, m_columns, unused);
  removeCurrentRow();
  if (current) m_source->MarkIndexCurrent();
}

}  // namespace grid
