// Walks a preprocessed command text statement by statement on one engine
// handle. Each statement is prepared with the engine's UTF-16 prepare call
// only when it is reached, so that a statement may use what an earlier one
// of the same text created; a prepare answered with a schema change is made
// once more. The first statement stays prepared across Rewind, so running
// the same text again does not prepare it again.
//
// Parameters: a ":name" marker is bound to the command's parameter of that
// name; one whose data type is unknown fails the preparation (335). Markers
// of the engine's own forms ("@x", "$x", "?NNN") find no parameter and stay
// NULL.
//
// Invariant: every statement handle is owned here and finalized by Release,
// which the owner calls before the engine handle closes.
#pragma once

#include <string>

#include "dbaccess/CommandParams.h"
#include "dbaccess/DalError.h"
#include "dbaccess/EngineHandles.h"
#include "dbaccess/RowReader.h"
#include "dbaccess/StatementKind.h"

namespace dbaccess {

class StatementBatch {
public:
  StatementBatch() = default;
  StatementBatch(const StatementBatch&) = delete;
  StatementBatch& operator=(const StatementBatch&) = delete;

  // Starts over on db with a new text; everything prepared is released.
  void Reset(sqlite3* db, const std::string& preprocessedText);
  // Finalizes every statement and forgets the handle (the text stays).
  void Release() noexcept;
  sqlite3* Db() const noexcept { return m_db; }

  // Back to before the first statement: the current statement is reset
  // with its bindings cleared; the first stays prepared, later ones go.
  void Rewind() noexcept;

  // Resets the current statement and prepares the next one (the first after
  // Reset or Rewind), passing over empty ones. Returns false when the text
  // holds no further statement. Raises the engine's error of the prepare,
  // or 335 for a parameter of unknown data type.
  bool PrepareNext(const CommandParams& params);
  // Whether anything but blanks follows the current statement.
  bool HasMore() const noexcept;

  sqlite3_stmt* Current() const noexcept { return m_current; }
  RowReader Reader() const noexcept { return RowReader(m_current); }
  // 0 for the first statement, -1 before it.
  int Index() const noexcept { return m_index; }
  // The current statement's text as the engine holds it (UTF-8).
  std::string CurrentText() const;
  StatementKind CurrentKind() const { return ClassifyStatement(CurrentText()); }

  // Binds params to the current statement and steps it once: true when a
  // row is at hand, false when it is done. Any other result resets the
  // statement and raises the engine's error for the code the reset gives.
  bool Execute(const CommandParams& params);
  // Steps the current statement once more; result and errors as Execute.
  bool Step();
  // Resets the current statement and clears its bindings.
  void ResetCurrent() noexcept;

private:
  bool prepareAt(std::size_t from, StmtHandle& into, std::size_t& end);
  void checkParams(const CommandParams& params);
  bool stepChecked();
  DalError errorFor(int rc) const;
  std::size_t skipBlanks(std::size_t from) const noexcept;

  sqlite3* m_db = nullptr;
  std::u16string m_text;
  std::string m_utf8Text;  // for error offsets
  StmtHandle m_first;      // the first statement, kept across Rewind
  std::size_t m_firstEnd = 0;
  StmtHandle m_later;      // the current statement when it is not the first
  sqlite3_stmt* m_current = nullptr;
  std::size_t m_currentStart = 0;  // UTF-16 index where the current statement starts
  std::size_t m_pos = 0;           // UTF-16 index after the current statement
  int m_index = -1;
};

}  // namespace dbaccess
