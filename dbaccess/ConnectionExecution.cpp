// ExecSQL and the transaction commands of DatabaseConnection. The ExecSQL
// command lives between calls while the connection object lives; its
// prepared statements end when the connection closes.
#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/DalError.h"
#include "dbaccess/SqlCommand.h"
#include "dbaccess/TransactionState.h"

namespace dbaccess {
namespace {

constexpr int kRowQueryCode = 310;
constexpr const char* kRowQueryText =
    "Cannot execute command returning result sets. Hint: use Open method for SELECT-like commands";

// Runs cmd's text: the first statement, then, while the statement just run
// returned no columns, the following ones in turn, each prepared when
// reached. A statement with columns is stepped once and not read further.
// The command is reset, its bindings cleared, whatever happens. at counts
// the statement being run (0-based).
int runCommand(SqlCommand& cmd, int& at) {
  struct ResetOnExit {
    SqlCommand& c;
    ~ResetOnExit() { c.Reset(); }
  } reset{cmd};
  at = 0;
  if (!cmd.Prepare()) return 0;
  if (cmd.Kind() == StatementKind::RowQuery) throw DalError::layer(kTagEngine, kRowQueryCode, kRowQueryText);
  cmd.Execute();
  const int changes = sqlite3_changes(cmd.Connection().rawHandle());
  while (cmd.ColumnCount() == 0) {
    ++at;
    if (!cmd.PrepareNext()) {
      --at;
      break;
    }
    cmd.Execute();
  }
  return changes;
}

}  // namespace

TransactionState& DatabaseConnection::transactionState() {
  if (!m_transactions) {
    m_transactions = std::make_shared<TransactionState>();
    addCloseListener([t = m_transactions.get()] { t->Forget(); });
  }
  return *m_transactions;
}

bool DatabaseConnection::InTransaction() const noexcept { return m_transactions && m_transactions->Active(); }

int DatabaseConnection::ExecSQL(const std::string& sql) { return ExecSQL(sql, std::vector<ParamValue>{}); }

int DatabaseConnection::ExecSQL(const std::string& sql, bool ignoreObjNotExists) {
  try {
    return ExecSQL(sql);
  } catch (const DalError& e) {
    if (ignoreObjNotExists && e.errorClass() == ErrorClass::ekObjNotExists) return 0;
    throw;
  }
}

int DatabaseConnection::ExecSQL(const std::string& sql, const std::vector<ParamValue>& values,
                                const std::vector<ParamType>& types) {
  m_lastExecStatement = 0;
  Open();
  transactionState();
  if (!m_execCommand) m_execCommand = std::make_shared<SqlCommand>(*this);
  SqlCommand& cmd = *m_execCommand;
  cmd.SetText(sql);
  cmd.ClearParams();
  cmd.Params().Assign(values, types);
  return runCommand(cmd, m_lastExecStatement);
}

void DatabaseConnection::StartTransaction() { transactionState().Start(*this); }
void DatabaseConnection::Commit() { transactionState().Commit(*this); }
void DatabaseConnection::Rollback() { transactionState().Rollback(*this); }

}  // namespace dbaccess
