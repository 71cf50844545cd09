// The structure of one table or view as the engine describes it: its
// columns (PRAGMA table_xinfo, with the declared collation from the column
// metadata), its indexes (PRAGMA index_list and index_xinfo), its foreign
// keys (PRAGMA foreign_key_list), its triggers and its CREATE text as stored
// (the schema table). The window's schema pane and the companion's `schema`
// command show it.
//
// The object is named as the table list names it (EncodeFullName: quoted
// where needed, an optional catalog before a "."). Without a catalog it is
// looked up as the engine resolves an unqualified name: the temporary
// database first, then "main", then attached databases in their order; every
// PRAGMA then runs on the database found, so a temporary object never stands
// in for a main one of the same name or the other way round. Names and the
// schema are bound as values, never written into the statements.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace dbaccess {

class DatabaseConnection;

struct StructureColumn {
  std::string name;
  std::string declaredType;  // as declared; empty for none
  int primaryKeyPosition = 0;  // 1-based place in the primary key, 0 when not in it
  bool notNull = false;
  std::string defaultValue;  // the default's SQL text; empty for none
  std::string collation;     // declared collation; empty for the default BINARY and for views
  bool hidden = false;       // a hidden column of a virtual table
  bool generated = false;    // a generated column
  bool stored = false;       // generated and STORED (else VIRTUAL)
  bool autoIncrement = false;
};

struct StructureIndex {
  std::string name;
  bool unique = false;
  bool partial = false;
  // "c" made by CREATE INDEX, "u" by a UNIQUE constraint, "pk" by the
  // PRIMARY KEY.
  std::string origin;
  // The key columns in order; an expression is kExpressionColumn.
  std::vector<std::string> columns;
};

inline constexpr const char kExpressionColumn[] = "<expression>";

struct StructureForeignKey {
  std::vector<std::string> columns;
  std::string table;
  // Empty when the reference names no columns (the parent's primary key).
  std::vector<std::string> referencedColumns;
  std::string onUpdate;
  std::string onDelete;
};

struct TableStructure {
  std::string schema;  // the database that holds it: "main", "temp" or an attached name
  std::string name;    // as stored
  // "table", "view", "virtual" or "shadow" (PRAGMA table_list).
  std::string type;
  bool withoutRowid = false;
  bool strict = false;
  std::vector<StructureColumn> columns;
  std::vector<StructureIndex> indexes;
  std::vector<StructureForeignKey> foreignKeys;
  std::vector<std::string> triggers;  // names, in name order
  std::string createSql;  // empty for the engine's own schema tables
};

// Reads the structure of the table or view listedName; opens a closed
// connection. Raises EDALException 2100 "Table or view '<name>' not
// found" when no database holds it, and the engine's error when a
// statement fails.
TableStructure ReadTableStructure(DatabaseConnection& conn, const std::string& listedName);
// The same, with nothing when no database holds the object.
std::optional<TableStructure> FindTableStructure(DatabaseConnection& conn, const std::string& listedName);

inline constexpr int kObjectNotFoundCode = 2100;

}  // namespace dbaccess
