/*
 * Runs one generated INSERT, UPDATE or DELETE for a grid row inside a row savepoint and requires
 * it to change exactly one row. For an update of a table, Run first finds the identity of the row
 * the condition matches (locate). It then executes the write, taking any returned columns from a
 * following statement. Afterwards it derives the row's identity (identityAfter) and rereads the
 * row's base columns from the table (readBack), so the grid holds what the engine stored. The
 * identity is the row identifier where the table has one, otherwise the primary-key columns of a
 * WITHOUT ROWID table.
 */
#include "grid/RowWriter.h"

#include "dbaccess/BusyCursor.h"
#include "dbaccess/DalError.h"
#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/NameEncoding.h"
#include "dbaccess/RowSavepoint.h"
#include "dbaccess/Statement.h"
#include "dbaccess/TextUtil.h"
#include "grid/ValueConversion.h"

namespace grid {
namespace {

using dbaccess::equalsNoCase;

constexpr const char* kBreak = "\r\n";

// Resets a command when the write leaves, however it leaves.
struct ResetCommand {
  dbaccess::SqlCommand& cmd;
  ~ResetCommand() { cmd.Reset(); }
};

// after is followed by the 1-based index: joined({"a","b"}, " AND ", " = ?") gives "a = ?1 AND b =
// ?2", matching the k + 1 binding in readBack.
std::string joined(const std::vector<std::string>& names, const char* separator, const char* after = "") {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += separator;
    out += names[i];
    if (*after) out += after + std::to_string(i + 1);
  }
  return out;
}

// Whether "rowid" names a column of the table as well as its row
// identifier's origin, so that a result column reported with that origin
// cannot be told apart.
bool rowidOriginHidden(const dbaccess::ResolvedObject& table) {
  return equalsNoCase(table.rowidOrigin, "rowid") && table.HasColumn("rowid");
}

}  // namespace

RowWriter::RowWriter(dbaccess::DatabaseConnection& connection)
    : m_connection(connection), m_command(connection), m_locate(connection) {}

// Parameters are matched by name and those the text lacks are skipped. This lets the same
// GeneratedStatement bind both the write and the locate query, which uses only the condition's
// parameters.
void RowWriter::bind(dbaccess::SqlCommand& cmd, const std::string& text, const GeneratedStatement& st) {
  cmd.SetText(text);
  cmd.ClearParams();
  for (const StatementParam& p : st.params) {
    if (dbaccess::CommandParam* param = cmd.Params().FindParam(p.name)) {
      param->DataType = p.type;
      param->Value = p.value;
    }
  }
}

RowWriter::Outcome RowWriter::Run(const GeneratedStatement& st, WriteRequest request, const UpdateTarget& target,
                                  const std::vector<ColumnInfo>& columns, Row& row) {
  m_executed.clear();
  dbaccess::BusyCursor busy;
  // Release is reached only when the write and the read-back step complete; an exception leaves
  // this scope with the savepoint unreleased.
  dbaccess::RowSavepoint savepoint(m_connection);
  const dbaccess::ResolvedObject* table =
      target.object && target.object->type != "view" ? &*target.object : nullptr;
  std::optional<Identity> located;
  // Locating must come before the write, because an UPDATE can change the columns its condition
  // tests, and afterwards the condition may no longer match the row.
  if (request == WriteRequest::Update && table) located = locate(st, target);

  {
    dbaccess::SqlCommand& cmd = m_command;
    const ResetCommand reset{cmd};
    bind(cmd, st.text, st);
    cmd.Prepare();
    cmd.Execute();
    long long changed = m_connection.ChangedRows();
    // With read-back columns, the rows of the next statement in the text are counted instead of
    // ChangedRows. Values are taken from the first row only; later rows are just counted.
    if (!st.readBack.empty()) {
      changed = 0;
      if (cmd.PrepareNext()) {
        for (bool at = cmd.Execute(); at; at = cmd.Fetch()) {
          if (++changed > 1) continue;
          for (std::size_t k = 0; k < st.readBack.size(); ++k) {
            const auto column = static_cast<std::size_t>(st.readBack[k]);
            row.values[column] = ReadValue(cmd.Reader(), static_cast<int>(k), columns[column].kind);
          }
        }
      }
    }
    // The statement is recorded before the count check, so a failing write still appears in
    // m_executed.
    m_executed.push_back({st.text, st.params, changed});
    // Any count other than 1, such as 0 when the condition matched nothing, goes to
    // ThrowRowCountError.
    if (changed != 1) ThrowRowCountError(request, changed);
  }

  Outcome outcome;
  if (request != WriteRequest::Delete) {
    bool read = false;
    if (table) {
      if (const auto identity = identityAfter(st, request, *table, columns, located)) {
        // A row identifier is reported only when the identity's first value is an integer and the
        // table has one.
        if (const auto* rowid = std::get_if<std::int64_t>(&identity->values.front()); rowid && table->HasRowid())
          outcome.rowid = *rowid;
        read = readBack(*identity, target, columns, row);
      }
    }
    // Without a fresh read, the stored values are dropped rather than kept, since they may no
    // longer match what was written.
    if (!read) row.stored.clear();
  }
  savepoint.Release();
  return outcome;
}

// For a WITHOUT ROWID table, primary-key columns are taken in pk order 1, 2, … up to the first
// position no column has. For example, pk 1 on b and pk 2 on a gives {b, a}. Otherwise the result
// is empty.
std::vector<std::string> RowWriter::identityNames(const dbaccess::ResolvedObject& table) const {
  if (table.HasRowid()) return {table.rowidName};
  if (!table.withoutRowid) return {};
  std::vector<std::string> names;
  for (int position = 1;; ++position) {
    bool found = false;
    for (const dbaccess::ResolvedColumn& c : table.columns) {
      if (c.pk == position) {
        names.push_back(c.name);
        found = true;
      }
    }
    if (!found) return names;
  }
}

// The identity of the one row the statement's condition finds; nothing when
// it finds another number of rows or the engine refuses.
std::optional<RowWriter::Identity> RowWriter::locate(const GeneratedStatement& st, const UpdateTarget& target) {
  Identity identity;
  identity.names = identityNames(*target.object);
  if (identity.names.empty() || st.condition.empty()) return std::nullopt;
  std::vector<std::string> written;
  for (const std::string& n : identity.names) written.push_back(dbaccess::SqlName(n));
  const std::string text =
      "SELECT " + joined(written, ", ") + " FROM " + target.writeName + kBreak + "WHERE " + st.condition;
  try {
    const ResetCommand reset{m_locate};
    bind(m_locate, text, st);
    // A prepare or execute returning false means no row matched.
    if (!m_locate.Prepare() || !m_locate.Execute()) return std::nullopt;
    for (std::size_t k = 0; k < identity.names.size(); ++k)
      identity.values.push_back(StoredParam(ReadStored(m_locate.Reader(), static_cast<int>(k))));
    // A second row means the condition is not unique, so no identity can be trusted.
    if (m_locate.Fetch()) return std::nullopt;
  } catch (const dbaccess::DalError&) {
    // An engine error here only loses the identity; the write itself still runs.
    return std::nullopt;
  }
  return identity;
}

// The identity of the row after the statement: the new row identifier of an
// INSERT, the located one of an UPDATE, each with the new values of the
// columns that make it.
std::optional<RowWriter::Identity> RowWriter::identityAfter(const GeneratedStatement& st, WriteRequest request,
                                                            const dbaccess::ResolvedObject& table,
                                                            const std::vector<ColumnInfo>& columns,
                                                            const std::optional<Identity>& located) {
  Identity identity;
  if (request == WriteRequest::Insert) {
    identity.names = identityNames(table);
    if (table.HasRowid()) {
      identity.values.emplace_back(std::in_place_type<std::int64_t>, m_connection.LastInsertRowid());
      return identity;
    }
    // An inserted WITHOUT ROWID row starts with empty key values. Each one must be supplied by a
    // new-value parameter of its key column, or no identity results.
    identity.values.assign(identity.names.size(), dbaccess::ParamValue{});
  } else {
    if (!located) return std::nullopt;
    identity.names = located->names;
    identity.values = located->values;
  }
  // For an update, the located values already count as given and are only overwritten by new key
  // values.
  std::vector<bool> given(identity.names.size(), request != WriteRequest::Insert);
  for (const StatementParam& p : st.params) {
    if (!p.isNew || p.column < 0) continue;
    const ColumnInfo& c = columns[static_cast<std::size_t>(p.column)];
    if (!c.baseColumn) continue;
    if (table.HasRowid()) {
      if (!equalsNoCase(c.originColumn, table.rowidOrigin)) continue;
      // A new row identifier given: the engine takes it as an integer.
      if (rowidOriginHidden(table) || !std::holds_alternative<std::int64_t>(p.value)) return std::nullopt;
      identity.values[0] = p.value;
      continue;
    }
    for (std::size_t k = 0; k < identity.names.size(); ++k) {
      if (equalsNoCase(c.originColumn, identity.names[k])) {
        identity.values[k] = p.value;
        given[k] = true;
      }
    }
  }
  for (bool g : given)
    if (!g) return std::nullopt;
  return identity;
}

// Reads the base columns of the row with that identity into row; false
// when they cannot be read (row is then as it was).
bool RowWriter::readBack(const Identity& identity, const UpdateTarget& target, const std::vector<ColumnInfo>& columns,
                         Row& row) {
  const dbaccess::ResolvedObject& table = *target.object;
  std::vector<std::size_t> read;
  std::vector<std::string> names;
  std::vector<ColumnKind> kinds;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const ColumnInfo& c = columns[i];
    if (!c.baseColumn || c.originColumn.empty()) continue;
    // With a column named rowid hiding the row identifier, a result column of that origin is
    // ambiguous, so nothing is read.
    if (rowidOriginHidden(table) && equalsNoCase(c.originColumn, "rowid")) return false;
    read.push_back(i);
    names.push_back(dbaccess::SqlName(c.originColumn));
    kinds.push_back(c.kind);
  }
  std::vector<std::string> compared;
  for (const std::string& n : identity.names) compared.push_back(dbaccess::SqlName(n));
  // With no base columns, SELECT 1 still confirms that exactly one row has that identity.
  const std::string text = "SELECT " + (names.empty() ? std::string("1") : joined(names, ", ")) + " FROM " +
                           target.writeName + " WHERE " + joined(compared, " AND ", " = ?");
  Row fresh;
  try {
    dbaccess::Statement st;
    st.Prepare(m_connection.handle(), text);
    for (std::size_t k = 0; k < identity.values.size(); ++k) st.Bind(static_cast<int>(k + 1), identity.values[k]);
    const dbaccess::ResetOnExit reset(st);
    if (!st.Step()) return false;
    ReadRow(st.Reader(), kinds, fresh);
    // A second matching row makes the identity ambiguous, and row is left untouched.
    if (st.Step()) return false;
  } catch (const dbaccess::DalError&) {
    return false;
  }
  // When the row had no stored values, the columns not read get default-constructed StoredValues.
  std::vector<StoredValue> stored = row.StoredKnown() ? row.stored : std::vector<StoredValue>(columns.size());
  for (std::size_t k = 0; k < read.size(); ++k) {
    row.values[read[k]] = std::move(fresh.values[k]);
    stored[read[k]] = std::move(fresh.stored[k]);
  }
  row.stored = std::move(stored);
  return true;
}

}  // namespace grid
