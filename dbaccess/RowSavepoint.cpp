#include "dbaccess/RowSavepoint.h"

#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/TransactionState.h"

namespace dbaccess {
namespace {

// One name is enough: row statements never nest.
constexpr const char* kBegin = "SAVEPOINT MB_ROW_CHANGE";
constexpr const char* kRelease = "RELEASE SAVEPOINT MB_ROW_CHANGE";
constexpr const char* kRollback = "ROLLBACK TO SAVEPOINT MB_ROW_CHANGE";

}  // namespace

RowSavepoint::RowSavepoint(DatabaseConnection& conn) : m_conn(conn) {
  m_conn.runOnce(kBegin);
  m_open = true;
}

RowSavepoint::~RowSavepoint() {
  if (!m_open || !m_conn.Connected()) return;  // a closed connection has rolled back already
  // A rollback to a savepoint leaves reading statements running (only a
  // change of the schema would stop them), so the result set's cursor stays.
  try {
    m_conn.runOnce(kRollback);
  } catch (...) {
    // The engine has already rolled the statement back, or the connection
    // is gone; the release below ends what is left.
  }
  try {
    m_conn.runOnce(kRelease);
  } catch (...) {
  }
  m_conn.transactionState().NoteStatement(m_conn.rawHandle());
}

void RowSavepoint::Release() {
  m_conn.runOnce(kRelease);
  m_open = false;
  m_conn.transactionState().NoteStatement(m_conn.rawHandle());
}

}  // namespace dbaccess
