// Every object the connection's databases hold, for the information page:
// tables, views, indexes and triggers of "main", the temporary database and
// each attached database, read from their schema tables; and the rows of a
// table or view counted a slice at a time, so that the window can show the
// count's progress and let the user cancel it.
//
// The count steps "SELECT 1 FROM" the object, one row at a time, instead of
// one COUNT(*): a COUNT(*) is one engine call that cannot yield to the
// window until it ends. Between slices the statement stays prepared and keeps
// its read transaction, so the count is of one snapshot. A counter must be
// released before its connection closes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbaccess/EngineHandles.h"

namespace dbaccess {

class DatabaseConnection;

struct SchemaObject {
  std::string schema;  // "main", "temp" or an attached name
  std::string name;
  std::string type;    // "table", "view", "index" or "trigger"
  std::string table;   // the table an index or trigger belongs to
};

// In database order (main, temp, attached ones), within one by type in the
// order above and then by name (ASCII letter case ignored). Opens a closed
// connection; raises the engine's error.
std::vector<SchemaObject> ListSchemaObjects(DatabaseConnection& conn);

class SteppedRowCount {
public:
  // Prepares the count of schema.name; raises the engine's error (a view
  // over a table that is gone, for instance).
  SteppedRowCount(DatabaseConnection& conn, const std::string& schema, const std::string& name);

  // Steps over at most `rows` more rows; true when every row is counted.
  // Raises the engine's error.
  bool Advance(std::int64_t rows);
  std::int64_t Counted() const noexcept { return m_counted; }

private:
  sqlite3* m_db;
  std::string m_sql;
  StmtHandle m_st;
  std::int64_t m_counted = 0;
  bool m_done = false;
};

}  // namespace dbaccess
