// The table that edits of the result are written to, and what it makes of
// each column. Settled once when the result is opened:
//  1. The update table is the first name after the first FROM of the
//     statement outside literals, quoted names, comments and parentheses
//     (a FROM followed by a parenthesised sub-select is looked into); when
//     the statement names none, the origin table of the first column that
//     has one.
//  2. When the statement's name and the first origin table both exist and
//     differ (a view: the engine reports the view's underlying table), all
//     columns are base columns; otherwise a column is a base column when
//     its origin table is the update table.
//  3. The key is the base columns in their table's PRIMARY KEY, or when
//     there are none, the row-identifier column if it is a base column.
//  4. A field is read-only when its column has no origin (an expression),
//     is not a base column, or is hidden and not the row identifier.
// Names are compared without regard to letter case and quoting.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "grid/ColumnInfo.h"

namespace grid {

// The name that follows the first top-level FROM of sql, as written there
// (quotes and catalog kept), or empty.
std::string StatementTableName(std::string_view sql);

// Settles the update table of a statement and the base, key and read-only
// facts of its columns; returns the update table (empty when none).
std::string SettleUpdateTable(std::string_view statementSql, std::vector<ColumnInfo>& columns);

}  // namespace grid
