/*
 * Lists the objects of every database on a connection and counts a table's rows in slices.
 * ListSchemaObjects reads the database list, then each database's sqlite_schema in turn.
 * SteppedRowCount prepares one SELECT in its constructor, and each Advance steps it, counting rows
 * until a step yields no row, then releases the statement.
 */
#include "dbaccess/SchemaObjects.h"

#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/EngineError.h"
#include "dbaccess/NameEncoding.h"
#include "dbaccess/QuickQuery.h"

namespace dbaccess {
namespace {

// seq puts main first, temp next, then attached databases.
constexpr const char kDatabases[] = "SELECT name FROM pragma_database_list ORDER BY seq";

// The objects of one database's schema table, named through QuoteIdentifier.
std::string objectsSql(const std::string& schema) {
  return "SELECT name, type, tbl_name FROM " + QuoteIdentifier(schema) +
         ".sqlite_schema WHERE type IN ('table', 'view', 'index', 'trigger') ORDER BY CASE type WHEN 'table' "
         "THEN 0 WHEN 'view' THEN 1 WHEN 'index' THEN 2 ELSE 3 END, name COLLATE NOCASE";
}

}  // namespace

std::vector<SchemaObject> ListSchemaObjects(DatabaseConnection& conn) {
  sqlite3* db = conn.handle();
  std::vector<SchemaObject> objects;
  for (const auto& database : QueryRows(db, kDatabases, {0})) {
    for (auto& r : QueryRows(db, objectsSql(database[0]), {0, 1, 2}))
      objects.push_back({database[0], std::move(r[0]), std::move(r[1]), std::move(r[2])});
  }
  return objects;
}

SteppedRowCount::SteppedRowCount(DatabaseConnection& conn, const std::string& schema, const std::string& name)
    : m_db(conn.handle()), m_sql("SELECT 1 FROM " + QuoteIdentifier(schema) + "." + QuoteIdentifier(name)) {
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v2(m_db, m_sql.c_str(), static_cast<int>(m_sql.size()), &raw, nullptr);
  // m_st takes the statement before checkEngine can throw, so whatever was prepared is still
  // finalized.
  m_st.reset(raw);
  checkEngine(m_db, rc, m_sql);
}

bool SteppedRowCount::Advance(std::int64_t rows) {
  // After the end, or with rows <= 0, nothing is stepped and m_done is returned as it stands.
  for (std::int64_t i = 0; i < rows && !m_done; ++i) {
    const int rc = sqlite3_step(m_st.get());
    if (rc == SQLITE_ROW) {
      ++m_counted;
    } else {
      // m_done is set before the check, so after a thrown error later calls step no more.
      m_done = true;
      checkEngine(m_db, rc, m_sql);
      m_st.reset();  // ends the read
    }
  }
  return m_done;
}

}  // namespace dbaccess
