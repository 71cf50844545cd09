/*
 * Wraps one prepared statement through its life: Prepare builds it, Bind and BindPointer fill its
 * parameters, Step runs it a row at a time, and Reset ends a run. Every engine result code is
 * checked together with the statement's text.
 */
#include "dbaccess/Statement.h"

#include "dbaccess/EngineError.h"

namespace dbaccess {

void Statement::Prepare(sqlite3* db, const std::string& sql, bool persistent) {
  Release();
  sqlite3_stmt* raw = nullptr;
  // No tail pointer is asked for, so only the first statement in sql is prepared.
  const int rc = sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()),
                                    persistent ? SQLITE_PREPARE_PERSISTENT : 0, &raw, nullptr);
  // The handle is owned before checkEngine can throw, so a handle returned with an error is still
  // finalized. m_db and m_sql are set only after success, leaving the object released on failure.
  StmtHandle prepared(raw);
  checkEngine(db, rc, sql);
  m_db = db;
  m_st = std::move(prepared);
  m_sql = sql;
}

void Statement::Bind(int index, std::int64_t value) {
  checkEngine(m_db, sqlite3_bind_int64(m_st.get(), index, value), m_sql);
}

void Statement::Bind(int index, const ParamValue& value) {
  CommandParam p;
  p.SetValue(value);
  checkEngine(m_db, bindParam(m_st.get(), index, p), m_sql);
}

void Statement::BindPointer(int index, void* pointer, const char* type) {
  // A null destructor means the engine never frees the pointer.
  checkEngine(m_db, sqlite3_bind_pointer(m_st.get(), index, pointer, type, nullptr), m_sql);
}

bool Statement::Step() {
  const int rc = sqlite3_step(m_st.get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The error is captured before Reset, so it describes the failed step.
  const DalError error = engineError(m_db, rc, m_sql);
  Reset();
  throw error;
}

void Statement::Reset() noexcept {
  if (!m_st) return;
  sqlite3_reset(m_st.get());
  sqlite3_clear_bindings(m_st.get());
}

void Statement::Release() noexcept {
  m_st.reset();
  m_db = nullptr;
  m_sql.clear();
}

}  // namespace dbaccess
