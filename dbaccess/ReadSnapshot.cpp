#include "dbaccess/ReadSnapshot.h"

#include <string>

#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/NameEncoding.h"
#include "dbaccess/Statement.h"
#include "dbaccess/TransactionState.h"

namespace dbaccess {
namespace {

constexpr const char* kBegin = "BEGIN DEFERRED TRANSACTION";
constexpr const char* kCommit = "COMMIT TRANSACTION";
constexpr const char* kRollback = "ROLLBACK TRANSACTION";

// Starts the read transaction of the database named schema: its schema
// table's first row is read (the statement holds no row afterwards).
void startRead(sqlite3* db, const char* schema) {
  Statement st;
  st.Prepare(db, "SELECT 1 FROM " + QuoteIdentifier(schema) + ".sqlite_master LIMIT 1");
  const ResetOnExit reset(st);
  st.Step();
}

}  // namespace

ReadSnapshot::ReadSnapshot(DatabaseConnection& connection) : m_connection(connection) {
  sqlite3* db = connection.rawHandle();
  if (db == nullptr) return;
  // A statement writing right now (one with RETURNING, read as a result)
  // is a transaction of its own, which the snapshot must not take over.
  if (sqlite3_get_autocommit(db) == 0 || sqlite3_txn_state(db, nullptr) == SQLITE_TXN_WRITE) return;
  connection.runOnce(kBegin);
  m_began = db;
  try {
    for (int i = 0; const char* schema = sqlite3_db_name(db, i); ++i) startRead(db, schema);
  } catch (...) {
    end();
    throw;
  }
}

ReadSnapshot::~ReadSnapshot() { end(); }

void ReadSnapshot::end() noexcept {
  sqlite3* db = m_began;
  m_began = nullptr;
  if (db == nullptr || m_connection.rawHandle() != db) return;
  if (sqlite3_get_autocommit(db) == 0) {
    // Something wrote meanwhile, against the rule: a failed commit leaves
    // its transaction open for the user to end, never rolled back here.
    const bool wrote = sqlite3_txn_state(db, nullptr) == SQLITE_TXN_WRITE;
    try {
      m_connection.runOnce(kCommit);
    } catch (...) {
      if (!wrote) {
        try {
          m_connection.runOnce(kRollback);
        } catch (...) {
          // Nothing was written: the engine ends the read when the
          // connection closes.
        }
      }
    }
  }
  m_connection.transactionState().NoteStatement(db);
}

}  // namespace dbaccess
