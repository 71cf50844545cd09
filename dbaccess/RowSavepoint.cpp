#include "dbaccess/RowSavepoint.h"

#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/TransactionState.h"

namespace dbaccess {

// One name per use is enough: row statements never nest, nor imports.
RowSavepoint::RowSavepoint(DatabaseConnection& conn, const char* name) : m_conn(conn), m_name(name) {
  m_conn.runOnce("SAVEPOINT " + m_name);
  m_open = true;
}

RowSavepoint::~RowSavepoint() {
  if (!m_open || !m_conn.Connected()) return;  // a closed connection has rolled back already
  // A rollback to a savepoint leaves reading statements running (only a
  // change of the schema would stop them), so the result set's cursor stays.
  try {
    m_conn.runOnce("ROLLBACK TO SAVEPOINT " + m_name);
  } catch (...) {
    // The engine has already rolled the statement back, or the connection
    // is gone; the release below ends what is left.
  }
  try {
    m_conn.runOnce("RELEASE SAVEPOINT " + m_name);
  } catch (...) {
  }
  m_conn.transactionState().NoteStatement(m_conn.rawHandle());
}

void RowSavepoint::Release() {
  m_conn.runOnce("RELEASE SAVEPOINT " + m_name);
  m_open = false;
  m_conn.transactionState().NoteStatement(m_conn.rawHandle());
}

}  // namespace dbaccess
