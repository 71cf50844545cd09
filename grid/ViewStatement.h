// The statement behind a result shown sorted by one of its columns and
// narrowed by filters on its columns (a header click, the filter row, the
// command line's page). Every such statement is built here, from the
// statement the result showed before ("the base"); filter values are always
// bound, never written into the text.
//
// Two forms:
//  - the base reads one rowid table whole (SeekableSource.h, "Select * from
//    T"): the table is read directly, each result column by its origin
//    under the base's own column name,
//      SELECT "c1" AS "n1", ... FROM "schema"."T" WHERE <filters>
//      ORDER BY <k> [DESC], "T"."rowid" [DESC]
//    so that rows with equal values keep the order of their row
//    identifiers, both ways (an index on the column holds them so);
//  - any other statement (joins, expressions, views, a search) becomes a
//    sub-select,
//      SELECT * FROM (
//      <base>
//      ) WHERE <filters> ORDER BY <k> [DESC]
//    naming the sub-select's columns as the engine names them (a second
//    "id" of a join is "id:1" there) and sorting by column number; equal
//    values stay in the order the engine's sorter leaves them.
// The sort is the engine's ORDER BY on that column: its own collation,
// NULLs first when ascending. Without a sort the rows keep the base's
// order.
//
// A filter is the text typed for a column; filters combine with AND:
//   ""                                no filter
//   "NULL", "NOT NULL"                IS NULL, IS NOT NULL (any letter case,
//                                     blanks around them ignored)
//   "=x" "<>x" ">x" "<x" ">=x" "<=x"  compares with x: as a number when the
//                                     column's kind is numeric and x reads
//                                     as one (blanks around it ignored),
//                                     else as the text x
//   any other text                    contains: LIKE '%text%' with "%", "_"
//                                     and "\" escaped (ESCAPE '\'), so that
//                                     "50%" finds "50%"
// Parameters of the filters are named ":DAL__F1", ":DAL__F2", ...; the
// base's own parameters stay as they were.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dbaccess/CommandParams.h"
#include "grid/ColumnInfo.h"
#include "grid/SeekableSource.h"

struct sqlite3;

namespace grid {

// The sort: a result column (0-based, hidden columns counted), or none.
struct ViewOrder {
  int column = -1;
  bool descending = false;

  bool operator==(const ViewOrder&) const = default;
};

struct ViewFilter {
  int column = -1;
  std::string text;
};

struct ViewStatement {
  std::string sql;
  // The filters' parameters, by name, with their values.
  std::vector<std::pair<std::string, dbaccess::ParamValue>> values;
  // The base's table, when the statement reads it directly.
  std::optional<SeekableSource> table;
};

// One filter's condition on the column written as `column`, its value (if
// any) bound as `param`; nothing for an empty text.
struct FilterCondition {
  std::string sql;
  std::optional<dbaccess::ParamValue> value;
};
std::optional<FilterCondition> ParseFilter(const std::string& text, const std::string& column,
                                           const std::string& param, bool numeric);

// The statement of base (one statement, as the result set is given it)
// sorted and filtered; columns describe the base's result columns (their
// kinds tell numeric columns). Prepares helper statements on db. Raises the
// engine's error when the base cannot be read as a sub-select (not one
// query, a PRAGMA) and the preprocessor's for a malformed escape clause.
ViewStatement BuildViewStatement(sqlite3* db, const std::string& base, const std::vector<ColumnInfo>& columns,
                                 const ViewOrder& order, const std::vector<ViewFilter>& filters);

}  // namespace grid
