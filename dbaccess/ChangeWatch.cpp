/*
 * Compares a mark of the data version and of this connection's total change count with their
 * values now.
 */
#include "dbaccess/ChangeWatch.h"

namespace dbaccess {

std::int64_t ChangeWatch::dataVersion() {
  if (!m_version.Prepared()) m_version.Prepare(m_db, "PRAGMA data_version", true);
  const ResetOnExit reset(m_version);
  // The reset releases the statement after each query, and no row gives -1.
  return m_version.Step() ? m_version.Reader().Int64(0) : -1;
}

void ChangeWatch::Mark() {
  m_markedVersion = dataVersion();
  m_markedChanges = sqlite3_total_changes64(m_db);
}

bool ChangeWatch::Unchanged() {
  return m_markedVersion >= 0 && dataVersion() == m_markedVersion && sqlite3_total_changes64(m_db) == m_markedChanges;
}

}  // namespace dbaccess
