// Editing the rows of the ResultSet and writing them back. Each generated
// statement (WriteBack.h) runs inside a savepoint and must change exactly
// one row; any other count rolls it back before the row-count error is
// raised, so the table is unchanged whenever that error is seen. The row
// then stays in its state with the user's values.
#include <algorithm>

#include "dbaccess/BusyCursor.h"
#include "dbaccess/DalError.h"
#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/RowSavepoint.h"
#include "grid/FieldText.h"
#include "grid/ResultSet.h"
#include "grid/ValueConversion.h"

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
  m_originalValues = m_currentValues;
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
    dbaccess::BusyCursor busy;
    if (m_window) ensureIndex();
    else fetchAll();
  }
  insertRowAt(m_window ? static_cast<int>(windowRows()) : m_rows.Count());
}

// A new row of NULLs, auto-increment columns holding this row's
// placeholder, becomes row index and current.
void ResultSet::insertRowAt(int index) {
  std::vector<FieldValue> row(m_columns.size());
  const std::int64_t placeholder = m_nextPlaceholder--;
  for (std::size_t i = 0; i < m_columns.size(); ++i)
    if (m_columns[i].autoIncrement) row[i] = placeholder;
  if (m_window) {
    windowInserted(index);
  } else {
    m_rows.Insert(index, row);
    if (m_count) ++*m_count;
  }
  m_cachedRow = -1;
  notify([&](ResultSetObserver& o) { o.RowInserted(index); });
  m_originalValues = row;
  m_assigned.assign(m_columns.size(), false);
  m_modified = false;
  // The rows from index on moved down: the current row is set anew.
  m_currentValues = row;
  m_current = 0;
  setCurrent(index + 1);
  m_eof = false;
  setState(DataSetState::dsInsert);
}

void ResultSet::removeCurrentRow() {
  const int index = m_current - 1;
  if (m_window) {
    windowRemoved(index);
  } else {
    m_rows.Remove(index);
    if (m_count) --*m_count;
  }
  m_cachedRow = -1;
  m_current = 0;
  notify([&](ResultSetObserver& o) { o.RowRemoved(index); });
  const int rows = m_window ? static_cast<int>(windowRows()) : m_rows.Count();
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
    if (!m_window) m_rows.Read(m_current - 1, ColumnCount(), m_currentValues);
    else if (RowAtHand(m_current - 1)) readWindowRow(m_current - 1, m_currentValues);
    else m_currentValues = m_originalValues;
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
  m_currentValues[static_cast<std::size_t>(column)] = std::move(value);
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
    if (!c.required || c.readOnly || !IsNull(m_currentValues[i])) continue;
    const auto field = std::find(m_fieldColumns.begin(), m_fieldColumns.end(), static_cast<int>(i));
    if (field != m_fieldColumns.end()) {
      const int f = static_cast<int>(field - m_fieldColumns.begin());
      notify([&](ResultSetObserver& o) { o.FieldNeedsValue(f); });
    }
    throw fieldError("Field '" + c.fieldName + "' must have a value");
  }

  const bool inserting = m_state == DataSetState::dsInsert;
  const RowImage image{m_originalValues, m_currentValues, m_assigned};
  const GeneratedStatement st =
      inserting ? GenerateInsert(m_writeTable, m_columns, image) : GenerateUpdate(m_writeTable, m_columns, image);
  std::vector<FieldValue> row = m_currentValues;
  // A new row of a window, or one whose identifier changes, takes its place
  // in the table's order, which needs the count: known before anything is
  // written.
  if (m_window && !m_atEnd) {
    const int column = m_window->Source().rowidColumn;
    if (inserting || (column >= 0 && m_assigned[static_cast<std::size_t>(column)])) ensureIndex();
  }
  // The index follows the window's own changes: still current after them
  // when it was before.
  const bool current = m_window && m_window->Current();
  m_executed.clear();
  if (!st.text.empty()) runWrite(st, inserting ? WriteRequest::Insert : WriteRequest::Update, row);

  if (m_window) windowPosted(inserting, row);
  else m_rows.Replace(m_current - 1, row);
  if (current) m_window->MarkCurrent();
  m_currentValues = std::move(row);
  m_cachedRow = -1;
  m_modified = false;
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
  if (m_current == 0) throw dataSetError("Cannot perform this operation on an empty dataset");
  const std::vector<bool> none(m_columns.size(), false);
  const GeneratedStatement st = GenerateDelete(m_writeTable, m_columns, RowImage{m_currentValues, m_currentValues, none});
  const bool current = m_window && m_window->Current();
  m_executed.clear();
  std::vector<FieldValue> unused;
  runWrite(st, WriteRequest::Delete, unused);
  removeCurrentRow();
  if (current) m_window->MarkCurrent();
}

// Runs a generated statement in a savepoint and checks its count; the
// values an INSERT reads back go into row.
void ResultSet::runWrite(const GeneratedStatement& st, WriteRequest request, std::vector<FieldValue>& row) {
  dbaccess::BusyCursor busy;
  dbaccess::RowSavepoint savepoint(m_connection);
  dbaccess::SqlCommand& cmd = m_writeCommand;
  struct ResetOnExit {
    dbaccess::SqlCommand& c;
    ~ResetOnExit() { c.Reset(); }
  } reset{cmd};
  cmd.SetText(st.text);
  cmd.ClearParams();
  for (const StatementParam& p : st.params) {
    if (dbaccess::CommandParam* param = cmd.Params().FindParam(p.name)) {
      param->DataType = p.type;
      param->Value = p.value;
    }
  }
  cmd.Prepare();
  cmd.Execute();
  long long changed = m_connection.ChangedRows();
  if (!st.readBack.empty()) {
    changed = 0;
    if (cmd.PrepareNext()) {
      for (bool at = cmd.Execute(); at; at = cmd.Fetch()) {
        if (++changed > 1) continue;
        for (std::size_t k = 0; k < st.readBack.size(); ++k) {
          const auto column = static_cast<std::size_t>(st.readBack[k]);
          row[column] = ReadValue(cmd.Reader(), static_cast<int>(k), m_columns[column].kind);
        }
      }
    }
  }
  m_executed.push_back({st.text, st.params, changed});
  if (changed != 1) ThrowRowCountError(request, changed);
  savepoint.Release();
}

}  // namespace grid
