// What the schema says of a table or view that a statement names, found as
// the engine finds a name: in the database given, or else in temp, then
// main, then the attached databases in their order.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace dbaccess {

struct ResolvedColumn {
  std::string name;
  int hidden = 0;  // 0 plain; 1 hidden (a virtual table's); 2, 3 generated
  int pk = 0;      // position in the primary key, 0 when not in it
};

struct ResolvedObject {
  std::string schema;  // the database holding it ("main", "temp", an attached name)
  std::string name;    // as the schema holds it
  std::string type;    // "table", "view", "virtual" or "shadow"
  bool withoutRowid = false;
  std::vector<ResolvedColumn> columns;  // in declaration order
  // A name that reaches the row identifier: the first of "rowid", "_rowid_"
  // and "oid" that no column takes; empty for a view, a WITHOUT ROWID table
  // or when every one is taken.
  std::string rowidName;
  // The origin the engine reports for the row identifier: the INTEGER
  // PRIMARY KEY column's name, else "rowid"; empty when rowidName is.
  std::string rowidOrigin;

  bool HasRowid() const noexcept { return !rowidName.empty(); }
  // The columns "*" gives (hidden ones left out), in order.
  std::vector<std::string> StarColumns() const;
  bool HasColumn(const std::string& column) const;
};

// The object name reaches in schema (every database when schema is empty);
// nothing when none. Raises the engine's error.
std::optional<ResolvedObject> ResolveObject(sqlite3* db, const std::string& schema, const std::string& name);

}  // namespace dbaccess
