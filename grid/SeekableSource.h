// Whether a result is one rowid table read whole in row-identifier order,
// so that its rows can be reached by position through a seek instead of by
// reading every row before them (TableWindow.h).
//
// A statement qualifies when both its text and the engine say so:
//   - the text is "SELECT [ALL] <columns> FROM <table> [[AS] alias]
//     [ORDER BY <name or number> [ASC]]" with nothing else at its top level
//     (no WHERE, GROUP BY, HAVING, LIMIT, window, join or compound part);
//   - every result column comes straight from a column of that table (or its
//     row identifier), as the engine reports each column's origin, and the
//     name in the FROM clause reaches that table as the engine looks names
//     up (temp first, then main, then attached databases);
//   - the table is an ordinary rowid table (not WITHOUT ROWID, not a view or
//     a virtual table);
//   - the engine's plan is one plain scan of the table's own b-tree (no
//     index, no sorting), and unordered selects are not reversed.
// Anything else (joins, ORDER BY another column, GROUP BY, DISTINCT,
// compound selects, views, WITHOUT ROWID tables) is read sequentially.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dbaccess/RowReader.h"

struct sqlite3;

namespace grid {

struct SeekableSource {
  std::string schema;                // the database holding the table ("main")
  std::string table;                 // the table's name as the engine holds it
  std::string rowidName;             // a name that reaches its row identifier
  std::vector<std::string> columns;  // the origin column of each result column
  int rowidColumn = -1;              // the result column holding the row identifier, or -1

  bool operator==(const SeekableSource&) const = default;
};

// The source of the prepared statement that statement reads, on db, when its
// rows can be reached by seeking; nothing otherwise. Raises nothing: a
// look-up the engine refuses makes the statement sequential.
std::optional<SeekableSource> FindSeekableSource(sqlite3* db, const dbaccess::RowReader& statement) noexcept;

// The text's shape alone (the first of the two checks): the table the FROM
// clause names, with its database when the text gives one.
struct FromName {
  std::string schema;  // empty when not given
  std::string table;
};
std::optional<FromName> SeekableShape(const std::string& sql);

}  // namespace grid
