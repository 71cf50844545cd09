#include "dbaccess/ResolvedObject.h"

#include "dbaccess/DalError.h"
#include "dbaccess/NameEncoding.h"
#include "dbaccess/QuickQuery.h"
#include "dbaccess/Statement.h"
#include "dbaccess/TextUtil.h"

namespace dbaccess {

std::vector<std::string> ResolvedObject::StarColumns() const {
  std::vector<std::string> names;
  for (const ResolvedColumn& c : columns)
    if (c.hidden != 1) names.push_back(c.name);
  return names;
}

bool ResolvedObject::HasColumn(const std::string& column) const {
  for (const ResolvedColumn& c : columns)
    if (equalsNoCase(c.name, column)) return true;
  return false;
}

std::optional<ResolvedObject> ResolveObject(sqlite3* db, const std::string& schema, const std::string& name) {
  // The ORDER BY ranks temp as -1 and the others by seq. With an empty schema the first match
  // follows that lookup order. A given schema limits the match to that database, compared without
  // case.
  const auto objects = QueryRows(
      db,
      "SELECT l.schema, l.name, l.type, l.wr FROM pragma_table_list AS l"
      " JOIN pragma_database_list AS d ON d.name = l.schema"
      " WHERE l.name = ?1 COLLATE NOCASE AND (?2 = '' OR l.schema = ?2 COLLATE NOCASE)"
      " ORDER BY CASE d.name WHEN 'temp' THEN -1 ELSE d.seq END LIMIT 1",
      {0, 1, 2, 3}, kAllRows, {name, schema});
  if (objects.size() != 1) return std::nullopt;
  ResolvedObject o;
  o.schema = objects[0][0];
  o.name = objects[0][1];
  o.type = objects[0][2];
  // wr reads "0" for a rowid table, and any other text means WITHOUT ROWID.
  o.withoutRowid = objects[0][3] != "0";
  for (auto& row : QueryRows(db, "SELECT name, hidden, pk FROM pragma_table_xinfo(?1, ?2)", {0, 1, 2}, kAllRows,
                             {o.name, o.schema}))
    o.columns.push_back({std::move(row[0]), std::stoi(row[1]), std::stoi(row[2])});
  if (o.type == "view" || o.withoutRowid) return o;
  // A table with a column named "rowid" gets "_rowid_", and one with both gets "oid".
  for (const char* candidate : {"rowid", "_rowid_", "oid"}) {
    if (!o.HasColumn(candidate)) {
      o.rowidName = candidate;
      break;
    }
  }
  if (o.rowidName.empty()) return o;
  // The engine names the identifier's origin after an INTEGER PRIMARY KEY,
  // else "rowid".
  Statement st;
  try {
    st.Prepare(db, "SELECT " + QuoteIdentifier(o.rowidName) + " FROM " + QuoteIdentifier(o.schema) + "." +
                       QuoteIdentifier(o.name));
    // Only the prepare is needed: origin details come from the prepared statement without a step.
    o.rowidOrigin = st.Reader().Column(0).originColumn;
  } catch (const DalError&) {
    // A table the engine cannot read this way: no way to its rows by
    // their identifier.
  }
  // With no origin, the alias is cleared so HasRowid reports false.
  if (o.rowidOrigin.empty()) o.rowidName.clear();
  return o;
}

}  // namespace dbaccess
