// A savepoint around one generated row statement (an UPDATE, INSERT or
// DELETE of the grid's write-back). The statement must change exactly one
// row; when it changes another number, or fails, everything it did is
// undone before the error is reported, so that the table is unchanged
// whenever the user sees the row-count error.
//
//   RowSavepoint sp(conn);   // SAVEPOINT (opens a transaction when none is)
//   ... run the statement, check its count ...
//   sp.Release();            // keep the change (commits when sp opened it)
//   // leaving the scope without Release rolls back to the savepoint
//
// Inside a transaction the user opened, releasing merges the change into
// that transaction. The CSV import holds all its rows in one such savepoint
// of its own name. The connection's transaction state is brought up to date
// after each of these statements, so that the savepoint's own transaction is
// never taken for one of the user's.
#pragma once

#include <string>

namespace dbaccess {

class DatabaseConnection;

class RowSavepoint {
public:
  // Opens the connection when needed and starts the savepoint; raises the
  // engine's error. name is an identifier of the program's own.
  explicit RowSavepoint(DatabaseConnection& conn, const char* name = "MB_ROW_CHANGE");
  // Rolls back to the savepoint and ends it when Release was not called.
  ~RowSavepoint();
  RowSavepoint(const RowSavepoint&) = delete;
  RowSavepoint& operator=(const RowSavepoint&) = delete;

  // Ends the savepoint keeping the change; raises the engine's error (the
  // destructor then rolls back).
  void Release();

private:
  DatabaseConnection& m_conn;
  std::string m_name;
  bool m_open = false;
};

}  // namespace dbaccess
