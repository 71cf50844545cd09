// The table that edits of the result are written to, and what it makes of
// each column. Settled once when the result is opened:
//  1. The update table is the first table named after the first FROM of the
//     statement outside literals, quoted names, comments and parentheses (a
//     FROM followed by a parenthesised sub-select is looked into), as the
//     FROM-clause reader reads it (SelectShape.h); when the statement names
//     none, the origin table of the first column that has one. Generated
//     statements write its name as parsed, through the one quoting rule
//     (dbaccess::SqlName), with the database the statement gives.
//  2. When the statement names a view, all columns are base columns (the
//     engine reports the view's underlying table as their origin; writing
//     goes to the view). Otherwise a column is a base column only when it is
//     read straight from the update table's own instance in the FROM clause:
//     its origin is that table in the database the name reaches, and the
//     select list names it from that instance ("*" over it, "q.*" or
//     "q.column" with its alias or name, or a column name of its own). The
//     other instance of a self-join, the other tables of a join, sub-selects
//     in the select list, compound selects and the sources a RIGHT or FULL
//     join can read as NULLs give none.
//  3. The key is the base columns in their table's PRIMARY KEY, or when
//     there are none, the row-identifier column if it is a base column. The
//     engine already marks a selected row identifier as in the primary key,
//     so the second rule acts only on a table without a key that has a real
//     column named like the row identifier ("oid INTEGER", which the type
//     table takes for one): that column is the key.
//  4. A field is read-only when its column has no origin (an expression),
//     is not a base column, or is hidden and not the row identifier.
// Names are compared without regard to ASCII letter case.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dbaccess/ResolvedObject.h"
#include "grid/ColumnInfo.h"

struct sqlite3;

namespace grid {

struct UpdateTarget {
  // The update table as generated statements write it; empty when none.
  std::string writeName;
  // What the schema says of the table (or view) the name reaches.
  std::optional<dbaccess::ResolvedObject> object;
};

// Settles the update table of a statement prepared on db and the base, key
// and read-only facts of its columns. A schema look-up the engine refuses
// leaves the columns read-only; nothing is raised.
UpdateTarget SettleUpdateTable(sqlite3* db, std::string_view statementSql, std::vector<ColumnInfo>& columns);

}  // namespace grid
