/*
 * Ties a command's text, parameters and statement batch to one connection. The close listener set
 * in the constructor releases prepared statements. Prepare rebuilds the batch when the handle
 * changed and rewinds it, and every Execute records the statement in the connection's transaction
 * state, even when it throws.
 */
#include "dbaccess/SqlCommand.h"

#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/TransactionState.h"

namespace dbaccess {
namespace {

constexpr int kEmptyTextCode = 306;

}  // namespace

SqlCommand::SqlCommand(DatabaseConnection& conn)
    : m_conn(conn), m_closeToken(conn.addCloseListener([this] { Unprepare(); })) {
  conn.transactionState();  // made now, so that noting a statement never allocates
}

SqlCommand::~SqlCommand() {
  m_conn.removeCloseListener(m_closeToken);
  Unprepare();
}

void SqlCommand::SetText(const std::string& sql) {
  // m_hasText makes a first SetText("") still preprocess and rebuild the parameters, instead of
  // matching the initial empty m_text.
  if (m_hasText && sql == m_text) return;
  // Preprocessing runs before Unprepare, so text it rejects leaves the old text, statements and
  // parameters in place.
  PreprocessedSql pre = PreprocessSql(sql);
  Unprepare();
  m_text = sql;
  m_hasText = true;
  m_pre = std::move(pre);
  m_params.Rebuild(m_pre.paramNames);
}

bool SqlCommand::Prepare() {
  sqlite3* db = m_conn.handle();
  if (m_text.empty()) throw DalError::layer(kTagEngine, kEmptyTextCode, "Command text must not be empty");
  if (m_batch.Db() != db) m_batch.Reset(db, m_pre.text);
  m_batch.Rewind();
  return m_batch.PrepareNext(m_params);
}

bool SqlCommand::PrepareNext() { return m_batch.PrepareNext(m_params); }

void SqlCommand::noteStatement() noexcept { m_conn.transactionState().NoteStatement(m_conn.rawHandle()); }

bool SqlCommand::Execute() {
  try {
    const bool row = m_batch.Execute(m_params);
    noteStatement();
    return row;
  } catch (...) {
    noteStatement();
    throw;
  }
}

bool SqlCommand::Fetch() { return m_batch.Step(); }

int SqlCommand::ColumnCount() const noexcept { return Reader().ColumnCount(); }

}  // namespace dbaccess
