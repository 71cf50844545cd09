// One statement of the layer's own, owned here: prepared once on an engine
// handle and run again and again (bound, stepped, reset). The layers above
// read the tables through it without touching the engine's API: a statement
// is finalized only by its owner going (or Release), and every value is
// copied out through RowReader.
//
// A statement that reads must be reset when the read ends (ResetOnExit), so
// that no read lock stays held between reads. Errors are the layer's engine
// errors, carrying the statement's text.
#pragma once

#include <cstdint>
#include <string>

#include "dbaccess/CommandParams.h"
#include "dbaccess/EngineHandles.h"
#include "dbaccess/RowReader.h"

namespace dbaccess {

class Statement {
public:
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement(Statement&&) noexcept = default;
  Statement& operator=(Statement&&) noexcept = default;

  // Prepares sql on db, dropping what was prepared before. persistent tells
  // the engine that the statement lives long. Raises the engine's error.
  void Prepare(sqlite3* db, const std::string& sql, bool persistent = false);
  bool Prepared() const noexcept { return m_st != nullptr; }
  const std::string& Sql() const noexcept { return m_sql; }

  // Binds parameter index (1-based); a value binds as its own storage class
  // (ParamValue's bool as the integer 1 or 0, NULL as NULL). Raises the
  // engine's error.
  void Bind(int index, std::int64_t value);
  void Bind(int index, const ParamValue& value);
  // Binds a pointer that only an SQL function asking for that type can read
  // (sqlite3_bind_pointer); it must outlive the statement's use.
  void BindPointer(int index, void* pointer, const char* type);

  // Steps once: true with a row at hand, false when done. Any other result
  // resets the statement and raises the engine's error.
  bool Step();
  // The columns and the row at hand.
  RowReader Reader() const noexcept { return RowReader(m_st.get()); }

  // Resets the statement and clears its bindings: the read ends.
  void Reset() noexcept;
  // Finalizes the statement.
  void Release() noexcept;

private:
  sqlite3* m_db = nullptr;
  StmtHandle m_st;
  std::string m_sql;
};

// Resets a statement when a read leaves, however it leaves.
class ResetOnExit {
public:
  explicit ResetOnExit(Statement& st) noexcept : m_st(st) {}
  ~ResetOnExit() { m_st.Reset(); }
  ResetOnExit(const ResetOnExit&) = delete;
  ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
  Statement& m_st;
};

}  // namespace dbaccess
