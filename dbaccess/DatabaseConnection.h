// The program's one connection to one SQLite database file, described by
// parameter lines. Opened on demand by the operations that need it; any
// change of the parameters closes it, and closing it closes everything bound
// to it (the result set, prepared commands) before the engine handle ends.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dbaccess/CommandParams.h"
#include "dbaccess/EngineHandles.h"
#include "dbaccess/Params.h"
#include "dbaccess/SchemaTypes.h"

namespace dbaccess {

class SqlCommand;
class TransactionState;
class WorkControl;

class DatabaseConnection {
public:
  DatabaseConnection();
  ~DatabaseConnection();
  DatabaseConnection(const DatabaseConnection&) = delete;
  DatabaseConnection& operator=(const DatabaseConnection&) = delete;

  // The parameter lines; a change closes an open connection first.
  Params& params() noexcept { return m_params; }
  const Params& params() const noexcept { return m_params; }

  // Closes the connection, removes all lines and parses text into lines. A
  // text without any "=" names a stored definition, which this program does
  // not keep: it is rejected.
  void SetConnectionString(const std::string& text);
  std::string ConnectionString() const;

  bool Connected() const noexcept { return m_db != nullptr; }
  void SetConnected(bool on);
  // Opens with the current parameters; nothing when already open. On failure
  // the connection stays closed and the open's error is raised.
  void Open();
  // Closes bound objects, then the engine handle; nothing when closed.
  void Close() noexcept;

  // Long work on this connection (a sweep, a re-key off the window's
  // thread): from the next open until the close, control can interrupt the
  // connection's engine work, and a re-key in the open reports its pages to
  // it. Null: none. Set while the connection is closed.
  void setWorkControl(WorkControl* control) noexcept { m_work = control; }

  // The open engine handle, opening the connection first when needed.
  sqlite3* handle();
  // The engine handle or null when closed; never opens.
  sqlite3* rawHandle() const noexcept { return m_db.get(); }

  // The default catalog (MetaDefCatalog, "MAIN" when empty).
  const std::string& defaultCatalog() const noexcept { return m_defaultCatalog; }

  // Lists tables and views; list is replaced after the statement has run.
  // The listed names are for display: a name that only looks quoted ("[t]")
  // is listed as it stands. sqlNames, when given, receives each one in the
  // same order as statements write it (SqlName, its database kept where the
  // list shows it).
  void GetTableNames(const std::string& catalog, const std::string& schema,
                     const std::string& pattern, std::vector<std::string>& list,
                     ObjectScopes scopes, TableKinds kinds, bool fullNames = true,
                     std::vector<std::string>* sqlNames = nullptr);
  // Lists the columns of a table named as GetTableNames lists it.
  void GetFieldNames(const std::string& catalog, const std::string& schema,
                     const std::string& table, const std::string& pattern,
                     std::vector<std::string>& list);

  // Objects bound to the connection register to be closed before the handle
  // is; the token removes the registration.
  int addCloseListener(std::function<void()> onClose);
  void removeCloseListener(int token);

  // Sets the busy timeout to 0, prepares and steps sql once. For the
  // layer's own fixed statements; raises the engine's error.
  void runOnce(const std::string& sql);

  // Runs a command whose rows are not wanted (ConnectionExecution.cpp);
  // returns the engine's change count after its first statement. A row
  // query is refused (310) before anything runs. With ignoreObjNotExists an
  // error of class object-does-not-exist is swallowed and 0 returned. The
  // values go to the parameters in the order of their first appearance in
  // the text; a type given sets the parameter's data type.
  int ExecSQL(const std::string& sql);
  int ExecSQL(const std::string& sql, bool ignoreObjNotExists);
  int ExecSQL(const std::string& sql, const std::vector<ParamValue>& values,
              const std::vector<ParamType>& types = {});
  // The statement of the text the last ExecSQL ran last (0-based, blank
  // statements not counted): after an error, the one that failed, every
  // statement before it having run.
  int LastExecStatement() const noexcept { return m_lastExecStatement; }

  // The engine's count of rows changed by the last INSERT, UPDATE or DELETE
  // that completed on the connection; 0 when closed.
  int ChangedRows() const noexcept;
  // The row identifier of the last row the connection inserted into a rowid
  // table outside a trigger (sqlite3_last_insert_rowid); 0 when closed.
  std::int64_t LastInsertRowid() const noexcept;

  // Transactions with named statements; see TransactionState.
  void StartTransaction();
  void Commit();
  void Rollback();
  // Whether a transaction was open after the last statement the layer ran.
  bool InTransaction() const noexcept;
  // For the commands and data sets of the connection.
  TransactionState& transactionState();

private:
  void openSequence();

  Params m_params;
  DbHandle m_db;
  std::string m_defaultCatalog = "MAIN";
  // Column names per (upper-cased catalog, upper-cased table).
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> m_fieldCache;
  std::vector<std::pair<int, std::function<void()>>> m_closeListeners;
  int m_nextToken = 1;
  WorkControl* m_work = nullptr;
  // Created on first use by ConnectionExecution.cpp; shared_ptr so that the
  // types need not be complete where the connection is destroyed. Declared
  // last: destroyed first, while the close listeners still exist.
  std::shared_ptr<TransactionState> m_transactions;
  std::shared_ptr<SqlCommand> m_execCommand;
  int m_lastExecStatement = 0;
};

}  // namespace dbaccess
