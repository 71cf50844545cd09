#include "dbaccess/TableStructure.h"

#include <algorithm>
#include <cstdlib>

#include "dbaccess/DalError.h"
#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/NameEncoding.h"
#include "dbaccess/QuickQuery.h"
#include "dbaccess/TextUtil.h"
#include "engine/Engine.h"

namespace dbaccess {
namespace {

// Every object of that name, in any database; ?1 the name.
constexpr const char kFindObject[] =
    "SELECT schema, name, type, wr, strict FROM pragma_table_list WHERE name = ?1 COLLATE NOCASE";
// ?1 the object's name, ?2 its database.
constexpr const char kColumns[] =
    "SELECT name, type, \"notnull\", dflt_value, pk, hidden FROM pragma_table_xinfo(?1, ?2) ORDER BY cid";
constexpr const char kIndexes[] = "SELECT name, \"unique\", origin, partial FROM pragma_index_list(?1, ?2)";
// The key filter drops the auxiliary columns that index_xinfo also lists, leaving only the key
// columns in seqno order.
constexpr const char kIndexColumns[] =
    "SELECT name, cid FROM pragma_index_xinfo(?1, ?2) WHERE key ORDER BY seqno";
// Ordered by id then seq so that the rows of one multi-column key lie next to each other; the
// grouping loop below depends on this.
constexpr const char kForeignKeys[] =
    "SELECT id, \"table\", \"from\", \"to\", on_update, on_delete FROM pragma_foreign_key_list(?1, ?2) "
    "ORDER BY id, seq";
// The schema table of one database, named through QuoteIdentifier; ?1 the
// object's name.
std::string triggersSql(const std::string& schema) {
  // A schema name cannot be bound as a parameter, so it is written in quoted; only the object's
  // name is bound.
  return "SELECT name FROM " + QuoteIdentifier(schema) +
         ".sqlite_schema WHERE type = 'trigger' AND tbl_name = ?1 COLLATE NOCASE ORDER BY name";
}
std::string createSql(const std::string& schema) {
  return "SELECT sql FROM " + QuoteIdentifier(schema) +
         ".sqlite_schema WHERE name = ?1 COLLATE NOCASE AND type IN ('table', 'view')";
}

// The order in which the engine resolves an unqualified name.
int resolutionRank(const std::string& schema) {
  // Ranks: temp 0, main 1, any other database 2, so several non-temp, non-main matches share one
  // rank.
  if (equalsNoCase(schema, "temp")) return 0;
  if (equalsNoCase(schema, "main")) return 1;
  return 2;
}

// The declared collation and the AUTOINCREMENT flag of a table's column; a
// view has neither.
void readColumnMetadata(sqlite3* db, const TableStructure& object, StructureColumn& column) {
  // A view is skipped before the metadata call; a failed call leaves both fields as they were.
  if (object.type == "view") return;
  const char* collation = nullptr;
  int autoinc = 0;
  if (sqlite3_table_column_metadata(db, object.schema.c_str(), object.name.c_str(), column.name.c_str(), nullptr,
                                    &collation, nullptr, nullptr, &autoinc) != SQLITE_OK)
    return;
  // BINARY is left out so that an empty collation stands for the default.
  if (collation && !equalsNoCase(collation, "BINARY")) column.collation = collation;
  column.autoIncrement = autoinc != 0;
}

std::vector<std::string> splitList(const std::vector<std::vector<std::string>>& rows, std::size_t col) {
  std::vector<std::string> out;
  // Takes field col of every row; each row must have more than col fields.
  for (const auto& r : rows) out.push_back(r[col]);
  return out;
}

}  // namespace

TableStructure ReadTableStructure(DatabaseConnection& conn, const std::string& listedName) {
  std::optional<TableStructure> s = FindTableStructure(conn, listedName);
  if (!s) throw DalError::layer(kTagEngine, kObjectNotFoundCode, "Table or view '" + listedName + "' not found");
  return std::move(*s);
}

std::optional<TableStructure> FindTableStructure(DatabaseConnection& conn, const std::string& listedName) {
  sqlite3* db = conn.handle();
  const ParsedName parsed = ParseObjectName(listedName);

  // A case-insensitive match across all databases; with a catalog given, rows of other databases
  // are dropped, also compared without case.
  auto found = QueryRows(db, kFindObject, {0, 1, 2, 3, 4}, kAllRows, {parsed.name});
  std::erase_if(found, [&](const std::vector<std::string>& r) {
    return !parsed.catalog.empty() && !equalsNoCase(r[0], parsed.catalog);
  });
  // Stable so that rows of equal rank keep the query's order. Example: matches in aux, main and
  // temp sort to temp, main, aux, and temp is used.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return resolutionRank(a[0]) < resolutionRank(b[0]);
  });
  if (found.empty()) return std::nullopt;

  TableStructure s;
  s.schema = found[0][0];
  s.name = found[0][1];
  s.type = found[0][2];
  s.withoutRowid = found[0][3] == "1";
  s.strict = found[0][4] == "1";
  const std::vector<std::string> key{s.name, s.schema};

  for (const auto& r : QueryRows(db, kColumns, {0, 1, 2, 3, 4, 5}, kAllRows, key)) {
    StructureColumn c;
    c.name = r[0];
    c.declaredType = r[1];
    c.notNull = r[2] == "1";
    c.defaultValue = r[3];
    c.primaryKeyPosition = std::atoi(r[4].c_str());
    const int hidden = std::atoi(r[5].c_str());
    c.hidden = hidden == 1;
    c.generated = hidden == 2 || hidden == 3;
    c.stored = hidden == 3;
    // Needs s.schema, s.name and s.type already filled in.
    readColumnMetadata(db, s, c);
    s.columns.push_back(std::move(c));
  }

  for (const auto& r : QueryRows(db, kIndexes, {0, 1, 2, 3}, kAllRows, key)) {
    StructureIndex index;
    index.name = r[0];
    index.unique = r[1] == "1";
    index.origin = r[2];
    index.partial = r[3] == "1";
    for (const auto& c : QueryRows(db, kIndexColumns, {0, 1}, kAllRows, {index.name, s.schema}))
      index.columns.push_back(c[1] == "-2" ? std::string(kExpressionColumn) : c[0]);
    s.indexes.push_back(std::move(index));
  }

  const auto keys = QueryRows(db, kForeignKeys, {0, 1, 2, 3, 4, 5}, kAllRows, key);
  // Rows with the same id form one key, and end advances past them. Example: ids 0, 0, 1 give a
  // two-column key and then a one-column key.
  for (std::size_t i = 0; i < keys.size();) {
    std::size_t end = i;
    while (end < keys.size() && keys[end][0] == keys[i][0]) ++end;
    StructureForeignKey fk;
    fk.table = keys[i][1];
    fk.onUpdate = keys[i][4];
    fk.onDelete = keys[i][5];
    const std::vector<std::vector<std::string>> part(keys.begin() + static_cast<long>(i),
                                                     keys.begin() + static_cast<long>(end));
    fk.columns = splitList(part, 2);
    fk.referencedColumns = splitList(part, 3);
    // When every referenced column is empty the reference names none, so the list is cleared
    // rather than kept as empty strings.
    if (std::all_of(fk.referencedColumns.begin(), fk.referencedColumns.end(),
                    [](const std::string& c) { return c.empty(); }))
      fk.referencedColumns.clear();
    s.foreignKeys.push_back(std::move(fk));
    i = end;
  }

  for (auto& r : QueryRows(db, triggersSql(s.schema), {0}, kAllRows, {s.name})) s.triggers.push_back(std::move(r[0]));
  // At most one row is read; with no row, or no stored text, createSql stays empty.
  const auto create = QueryRows(db, createSql(s.schema), {0}, 1, {s.name});
  if (!create.empty()) s.createSql = create[0][0];
  return s;
}

}  // namespace dbaccess
