// What the connection knows about transactions. The engine's autocommit mode
// is in force and the layer wraps no statement in a transaction; after each
// statement it runs, it reads the engine's autocommit state, so a BEGIN typed
// by the user makes the state active and its COMMIT or ROLLBACK ends it.
// StartTransaction, Commit and Rollback issue named statements:
//   "BEGIN DEFERRED TRANSACTION t_<n>", or "SAVEPOINT SP_<n>" inside an open
//   transaction; "COMMIT TRANSACTION t_<n>" / "RELEASE SAVEPOINT SP_<n>";
//   "ROLLBACK TRANSACTION t_<n>" / "ROLLBACK TO SAVEPOINT SP_<n>",
// where n counts the transactions and savepoints of the connection.
// Before a rollback the cursors of open data sets are closed.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace dbaccess {

class DatabaseConnection;

class TransactionState {
public:
  bool Active() const noexcept { return m_active; }

  // Reads the engine's autocommit state after a statement; back in
  // autocommit, the layer's open transactions and savepoints are forgotten.
  void NoteStatement(sqlite3* db) noexcept;
  // The connection closed: nothing is open any more.
  void Forget() noexcept;

  // The three transaction commands; each opens the connection when closed,
  // raises the engine's error, and notes the autocommit state in any case.
  void Start(DatabaseConnection& conn);
  void Commit(DatabaseConnection& conn);
  void Rollback(DatabaseConnection& conn);

  // Data sets register how their cursor is closed before a rollback.
  int AddCursorCloser(std::function<void()> close);
  void RemoveCursorCloser(int token) noexcept;

private:
  struct Level {
    bool savepoint;
    int number;
  };
  Level innermost() const noexcept;
  void run(DatabaseConnection& conn, const std::string& sql);

  bool m_active = false;
  int m_counter = 0;
  std::vector<Level> m_open;  // the layer's own, outermost first
  std::vector<std::pair<int, std::function<void()>>> m_cursorClosers;
  int m_nextToken = 1;
};

}  // namespace dbaccess
