// A command on the DatabaseConnection: its text (preprocessed once per
// text), its parameters and the walk over its statements. The ExecSQL of the
// connection runs one, and so does opening the result set:
//
//   cmd.SetText(sql);                    // 321/327 for bad escape clauses
//   ... set cmd.Params() ...
//   bool any = cmd.Prepare();            // opens the connection; 306; 335
//   while (any) {
//     bool row = cmd.Execute();          // bind and step once
//     if (cmd.ColumnCount() > 0) break;  // a statement with columns
//     any = cmd.PrepareNext();           // the next one, prepared only now
//   }
//   cmd.Reset();                         // reset, bindings cleared
//
// The command is bound to the connection: when the connection closes, the
// prepared statements are released (text and parameters stay), and the next
// Prepare prepares on the new handle. After every statement executed the
// connection's transaction state is brought up to date, also after an error.
#pragma once

#include <string>

#include "dbaccess/CommandParams.h"
#include "dbaccess/RowReader.h"
#include "dbaccess/SqlPreprocessor.h"
#include "dbaccess/StatementBatch.h"

namespace dbaccess {

class DatabaseConnection;

class SqlCommand {
public:
  explicit SqlCommand(DatabaseConnection& conn);
  ~SqlCommand();
  SqlCommand(const SqlCommand&) = delete;
  SqlCommand& operator=(const SqlCommand&) = delete;

  // Sets the text. A text other than the current one is preprocessed, its
  // statements unprepared and the parameter list rebuilt from its markers;
  // the same text keeps all (the first statement stays prepared).
  void SetText(const std::string& sql);
  const std::string& Text() const noexcept { return m_text; }
  // The text as given to the engine.
  const std::string& EngineText() const noexcept { return m_pre.text; }

  CommandParams& Params() noexcept { return m_params; }
  const CommandParams& Params() const noexcept { return m_params; }
  // Parameters back to one unset parameter per marker name.
  void ClearParams() { m_params.Rebuild(m_pre.paramNames); }

  // Opens the connection when closed and prepares the first statement.
  // Returns false when the text holds none (blanks and comments only).
  // Raises 306 for a text of length zero, the engine's error, or 335.
  bool Prepare();
  // Prepares the statement after the current one; false at the end.
  bool PrepareNext();
  // Whether text other than blanks follows the current statement.
  bool HasMore() const noexcept { return m_batch.HasMore(); }

  // Executes the current statement: binds the parameters and steps once;
  // true when a row is at hand.
  bool Execute();
  // The next row of the current statement: true when there is one.
  bool Fetch();

  sqlite3_stmt* Statement() const noexcept { return m_batch.Current(); }
  // The columns and the row at hand of the current statement.
  RowReader Reader() const noexcept { return RowReader(m_batch.Current()); }
  StatementKind Kind() const { return m_batch.CurrentKind(); }
  int ColumnCount() const noexcept;
  int StatementIndex() const noexcept { return m_batch.Index(); }

  // Resets the current statement, clears its bindings and goes back before
  // the first statement (which stays prepared).
  void Reset() noexcept { m_batch.Rewind(); }
  // Resets the current statement and clears its bindings: its reading ends
  // and it stays current, to be executed again.
  void ResetCurrent() noexcept { m_batch.ResetCurrent(); }
  // Releases every prepared statement.
  void Unprepare() noexcept { m_batch.Release(); }

  DatabaseConnection& Connection() noexcept { return m_conn; }

private:
  void noteStatement() noexcept;

  DatabaseConnection& m_conn;
  int m_closeToken;
  std::string m_text;
  bool m_hasText = false;
  PreprocessedSql m_pre;
  CommandParams m_params;
  StatementBatch m_batch;
};

}  // namespace dbaccess
