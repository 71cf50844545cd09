#include "grid/WriteBack.h"

#include <string_view>

#include "dbaccess/DalError.h"
#include "dbaccess/NameEncoding.h"
#include "dbaccess/TextUtil.h"
#include "grid/StoredText.h"
#include "grid/ValueConversion.h"

namespace grid {
namespace {

constexpr const char* kBreak = "\r\n";
constexpr std::size_t kLineLimit = 60;
constexpr const char* kTagWriter = "[Phys]";
constexpr const char* kTagAdapter = "[DApt]";
constexpr int kEmptyConditionCode = 329;
constexpr int kNoTableCode = 330;
constexpr int kRowCountCode = 400;

// The engine reads a parameter name only as far as letters, digits, "_",
// "$" and characters beyond ASCII go; any other character (a blank, "#",
// ".", a quote) would end the name there and break the statement. Those
// are written as "_".
std::string engineParamName(std::string name) {
  for (char& c : name) {
    const auto u = static_cast<unsigned char>(c);
    const bool kept = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' ||
                      u == '$' || u >= 0x80;
    if (!kept) c = '_';
  }
  return name;
}

// Parameter names of one statement: a name used before (letter case
// ignored, as parameters are found) gets "$#" and a running number, which
// the engine reads as "$_" and the number, until it is one not used (another
// column's name may already read the same).
class ParamNamer {
public:
  std::string name(const std::string& base) {
    const std::string first = engineParamName(base);
    std::string name = first;
    while (used(name)) name = engineParamName(first + "$#" + std::to_string(++m_repeats));
    m_used.push_back(name);
    return name;
  }

private:
  bool used(const std::string& name) const {
    for (const std::string& u : m_used)
      if (dbaccess::equalsNoCase(u, name)) return true;
    return false;
  }

  std::vector<std::string> m_used;
  int m_repeats = 0;
};

// Appends items joined by sep; an item that would take the line past the
// limit starts a new line indented by two spaces.
void appendList(std::string& out, const std::vector<std::string>& items, std::string_view sep) {
  std::string_view sepTrimmed = sep;
  while (!sepTrimmed.empty() && sepTrimmed.back() == ' ') sepTrimmed.remove_suffix(1);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) {
      const std::size_t lineStart = out.rfind(kBreak);
      const std::size_t lineLength = out.size() - (lineStart == std::string::npos ? 0 : lineStart + 2);
      if (lineLength + sep.size() + items[i].size() > kLineLimit) {
        out += sepTrimmed;
        out += kBreak;
        out += "  ";
      } else {
        out += sep;
      }
    }
    out += items[i];
  }
}

std::string columnName(const ColumnInfo& c) { return dbaccess::SqlName(c.originColumn.empty() ? c.name : c.originColumn); }

// Adds a parameter for value in column c; returns its marker.
std::string addParam(GeneratedStatement& st, ParamNamer& namer, const char* prefix, const ColumnInfo& c,
                     const FieldValue& value) {
  const std::string name = namer.name(prefix + c.name);
  st.params.push_back({name, StatementValue(value, c.kind), StatementParamType(c.kind), c.position - 1,
                       std::string_view(prefix) == "NEW_"});
  return ":" + name;
}

// Adds a parameter carrying a value as stored; returns its marker.
std::string addStoredParam(GeneratedStatement& st, ParamNamer& namer, const ColumnInfo& c, const StoredValue& value) {
  const std::string name = namer.name("OLD_" + c.name);
  dbaccess::ParamValue bound = StoredParam(value);
  const dbaccess::ParamType type = dbaccess::typeOfValue(bound);
  st.params.push_back({name, std::move(bound), type, c.position - 1, false});
  return ":" + name;
}

// The columns that identify a row: the key, or every searchable base
// column when there is no key.
std::vector<int> identifyingColumns(const std::vector<ColumnInfo>& columns) {
  std::vector<int> keys, searchable;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const ColumnInfo& c = columns[i];
    if (!c.baseColumn) continue;
    if (c.inKey) keys.push_back(static_cast<int>(i));
    if (c.searchable) searchable.push_back(static_cast<int>(i));
  }
  return keys.empty() ? searchable : keys;
}

// The condition over the values as stored; nothing when they are not known.
std::vector<std::string> condition(GeneratedStatement& st, ParamNamer& namer, const std::vector<ColumnInfo>& columns,
                                   const std::vector<StoredValue>& stored) {
  std::vector<std::string> items;
  if (stored.size() != columns.size()) return items;
  for (int i : identifyingColumns(columns)) {
    const ColumnInfo& c = columns[static_cast<std::size_t>(i)];
    const StoredValue& v = stored[static_cast<std::size_t>(i)];
    const bool null = std::holds_alternative<std::monostate>(v);
    items.push_back(null ? columnName(c) + " IS NULL" : columnName(c) + " = " + addStoredParam(st, namer, c, v));
  }
  return items;
}

void requireTable(const std::string& table) {
  if (table.empty())
    throw dbaccess::DalError::layer(kTagWriter, kNoTableCode, "Cannot generate update query. Update table undefined");
}

// Appends the WHERE clause; returns its condition's text.
std::string appendWhere(std::string& text, const std::vector<std::string>& items) {
  if (items.empty())
    throw dbaccess::DalError::layer(kTagWriter, kEmptyConditionCode,
                                    "Cannot generate update query. WHERE condition is empty");
  text += kBreak;
  text += "WHERE ";
  const std::size_t start = text.size();
  appendList(text, items, " AND ");
  return text.substr(start);
}

// "; SELECT ... FROM ... WHERE ..." reading back what the database filled
// in, or nothing when there is nothing to read or no condition.
void appendReadBack(GeneratedStatement& st, const std::string& table, const std::vector<ColumnInfo>& columns,
                    const RowImage& row) {
  std::vector<int> readBack;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const ColumnInfo& c = columns[i];
    if (c.baseColumn && (c.autoIncrement || c.rowId)) {
      readBack.push_back(static_cast<int>(i));
      names.push_back(columnName(c));
    }
  }
  if (readBack.empty()) return;

  GeneratedStatement select;
  ParamNamer namer;
  std::vector<std::string> items;
  for (int i : identifyingColumns(columns)) {
    const ColumnInfo& c = columns[static_cast<std::size_t>(i)];
    const FieldValue& v = row.current[static_cast<std::size_t>(i)];
    if (c.rowId) continue;
    if (c.autoIncrement && !row.assigned[static_cast<std::size_t>(i)])
      items.push_back(columnName(c) + " = LAST_INSERT_AUTOGEN()");
    else if (IsNull(v))
      items.push_back(columnName(c) + " IS NULL");
    else
      items.push_back(columnName(c) + " = " + addParam(select, namer, "NEW_", c, v));
  }
  if (items.empty()) return;

  st.text += ";";
  st.text += kBreak;
  st.text += "SELECT ";
  appendList(st.text, names, ", ");
  st.text += kBreak;
  st.text += "FROM " + table;
  appendWhere(st.text, items);
  // The SELECT is a statement of its own: a name it shares with the INSERT
  // carries the same new value and is one parameter of the text.
  for (StatementParam& p : select.params) {
    bool known = false;
    for (const StatementParam& q : st.params) known = known || dbaccess::equalsNoCase(p.name, q.name);
    if (!known) st.params.push_back(std::move(p));
  }
  st.readBack = std::move(readBack);
}

// Whether the user set column i over a stored value its kind cannot hold:
// the value read was a conversion, so the same value set is still a change.
bool setOverStored(const ColumnInfo& c, const RowImage& row, std::size_t i) {
  return i < row.assigned.size() && row.assigned[i] && i < row.stored.size() && row.original &&
         !KindHolds(row.stored[i], (*row.original)[i], c.kind);
}

}  // namespace

bool IsWritable(const ColumnInfo& column) noexcept { return column.baseColumn && !column.readOnly && !column.hidden; }

GeneratedStatement GenerateUpdate(const std::string& table, const std::vector<ColumnInfo>& columns,
                                  const RowImage& row) {
  GeneratedStatement st;
  ParamNamer namer;
  std::vector<std::string> set;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const ColumnInfo& c = columns[i];
    if (!IsWritable(c) || (row.original && row.current[i] == (*row.original)[i] && !setOverStored(c, row, i)))
      continue;
    set.push_back(columnName(c) + " = " + addParam(st, namer, "NEW_", c, row.current[i]));
  }
  if (set.empty()) return {};
  requireTable(table);
  st.text = "UPDATE " + table + kBreak + "SET ";
  appendList(st.text, set, ", ");
  st.condition = appendWhere(st.text, condition(st, namer, columns, row.stored));
  return st;
}

GeneratedStatement GenerateInsert(const std::string& table, const std::vector<ColumnInfo>& columns,
                                  const RowImage& row) {
  requireTable(table);
  GeneratedStatement st;
  ParamNamer namer;
  std::vector<std::string> names, values;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const ColumnInfo& c = columns[i];
    if (!IsWritable(c) || !row.assigned[i]) continue;
    names.push_back(columnName(c));
    values.push_back(addParam(st, namer, "NEW_", c, row.current[i]));
  }
  st.text = "INSERT INTO " + table + kBreak;
  if (names.empty()) {
    st.text += "DEFAULT VALUES";
  } else {
    st.text += "(";
    appendList(st.text, names, ", ");
    st.text += ")";
    st.text += kBreak;
    st.text += "VALUES (";
    appendList(st.text, values, ", ");
    st.text += ")";
  }
  appendReadBack(st, table, columns, row);
  return st;
}

GeneratedStatement GenerateDelete(const std::string& table, const std::vector<ColumnInfo>& columns,
                                  const RowImage& row) {
  requireTable(table);
  GeneratedStatement st;
  ParamNamer namer;
  st.text = "DELETE FROM " + table;
  st.condition = appendWhere(st.text, condition(st, namer, columns, row.stored));
  return st;
}

void ThrowRowCountError(WriteRequest request, long long count) {
  const char* name = request == WriteRequest::Insert ? "Insert" : request == WriteRequest::Update ? "Update" : "Delete";
  std::string lower = name;
  lower[0] = static_cast<char>(lower[0] - 'A' + 'a');
  const std::string done = lower + (lower.back() == 'e' ? "d" : "ed");
  throw dbaccess::DalError::layer(kTagAdapter, kRowCountCode,
                                  std::string(name) + " command " + done + " [" + std::to_string(count) +
                                      "] instead of [1] record. Possible reasons: update table does not have PK or "
                                      "row identifier, record has been changed/deleted by another user");
}

}  // namespace grid
