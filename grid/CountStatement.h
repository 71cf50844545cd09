// The total of a result counted by the engine instead of by fetching: the
// statement wrapped as
//   "SELECT COUNT(*) FROM (" CRLF <statement without its ORDER BY> CRLF ") A"
// The ORDER BY is removed at the top level only (never one inside
// parentheses: sub-selects, window definitions). The form is used only
// where it must give the number of rows the statement yields:
//   - the statement is a SELECT, or a WITH whose statement is a SELECT
//     (not VALUES, PRAGMA, EXPLAIN, ...);
//   - it has no top-level LIMIT (which, with ORDER BY removed, could keep
//     other rows);
//   - it calls nothing whose result may change between two runs (random(),
//     changes(), the current time, ...), which could make two runs differ.
// Batches are the caller's to exclude.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace grid {

// The counting statement for statementSql (one statement, as the engine
// holds it), or nothing where the rows must be fetched to be counted.
std::optional<std::string> CountStatement(std::string_view statementSql);

}  // namespace grid
