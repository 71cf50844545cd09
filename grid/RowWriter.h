// Runs the write-back's generated statements (WriteBack.h) on the connection
// and reads the row written back from the table, so that what a row shows
// after a post is what the engine stored: defaults, generated columns,
// triggers' changes and the real row identifier included, and a later edit
// of the row compares what is stored.
//
// Each statement runs inside a savepoint (dbaccess::RowSavepoint) and must
// change exactly one row; any other count undoes it before the row-count
// error is raised, so the table is unchanged whenever that error is seen.
// Inside the same savepoint:
//  - before an UPDATE, the row's identity is found by the statement's own
//    condition: its row identifier, or for a WITHOUT ROWID table its
//    primary key ("SELECT rowid FROM <table> WHERE <the same condition>");
//  - after an INSERT, the identity is the row identifier the engine gave
//    (sqlite3_last_insert_rowid), or the primary key's new values;
//  - after the statement, the row is read again by that identity: the base
//    columns' values as stored and converted to their kinds.
// The statements that find and read the row are not part of what the post
// reports (LastStatements), like the savepoint's own. Nothing is read back
// for a view, for a table whose row identifier a column's name hides, or
// when the identity is not known; the row then keeps the values posted and
// its stored values are not known (a later edit is refused until the rows
// are read again).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dbaccess/SqlCommand.h"
#include "grid/ColumnInfo.h"
#include "grid/StoredValue.h"
#include "grid/UpdateTable.h"
#include "grid/WriteBack.h"

namespace dbaccess {
class DatabaseConnection;
}

namespace grid {

// A statement a post or delete sent to the engine, with its parameters and
// the count it was checked by (changed rows, or the rows the read-back
// SELECT returned).
struct ExecutedStatement {
  std::string text;
  std::vector<StatementParam> params;
  long long changed = 0;
};

class RowWriter {
public:
  explicit RowWriter(dbaccess::DatabaseConnection& connection);
  RowWriter(const RowWriter&) = delete;
  RowWriter& operator=(const RowWriter&) = delete;

  // What a post wrote.
  struct Outcome {
    // The row identifier the row has now, where the table has one and it
    // is known.
    std::optional<std::int64_t> rowid;
  };

  // Runs st for request on target's table and checks its count. For an
  // INSERT or UPDATE, row (the values posted, all columns) takes the values
  // read back for the base columns and, when every one was read, the values
  // as stored; else its stored values are cleared. Raises the statement's
  // error or the row-count error; the table is then unchanged.
  Outcome Run(const GeneratedStatement& st, WriteRequest request, const UpdateTarget& target,
              const std::vector<ColumnInfo>& columns, Row& row);

  // What the last Run sent (cleared by each Run, and by Clear).
  const std::vector<ExecutedStatement>& Executed() const noexcept { return m_executed; }
  void Clear() noexcept { m_executed.clear(); }

private:
  // A row's identity: the names that compare it and their values.
  struct Identity {
    std::vector<std::string> names;
    std::vector<dbaccess::ParamValue> values;
  };

  void bind(dbaccess::SqlCommand& cmd, const std::string& text, const GeneratedStatement& st);
  std::vector<std::string> identityNames(const dbaccess::ResolvedObject& table) const;
  std::optional<Identity> locate(const GeneratedStatement& st, const UpdateTarget& target);
  std::optional<Identity> identityAfter(const GeneratedStatement& st, WriteRequest request,
                                        const dbaccess::ResolvedObject& table, const std::vector<ColumnInfo>& columns,
                                        const std::optional<Identity>& located);
  bool readBack(const Identity& identity, const UpdateTarget& target, const std::vector<ColumnInfo>& columns,
                Row& row);

  dbaccess::DatabaseConnection& m_connection;
  dbaccess::SqlCommand m_command;
  dbaccess::SqlCommand m_locate;
  std::vector<ExecutedStatement> m_executed;
};

}  // namespace grid
