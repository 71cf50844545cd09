/*
 * Builds the quoted INSERT for the chosen columns, prepares it once, and runs it per row with
 * bound values.
 */
#include "dbaccess/BulkInsert.h"

#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/EngineError.h"
#include "dbaccess/NameEncoding.h"

namespace dbaccess {

BulkInsert::BulkInsert(DatabaseConnection& conn, const std::string& schema, const std::string& table,
                       const std::vector<std::string>& columns)
    : m_db(conn.handle()) {
  m_sql = "INSERT INTO " + QuoteIdentifier(schema) + "." + QuoteIdentifier(table) + "(";
  std::string values;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    m_sql += (i ? ", " : "") + QuoteIdentifier(columns[i]);
    // Markers are numbered, so a 0-based column c binds at index c+1.
    values += (i ? ", ?" : "?") + std::to_string(i + 1);
  }
  m_sql += ") VALUES(" + values + ")";
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v2(m_db, m_sql.c_str(), static_cast<int>(m_sql.size()), &raw, nullptr);
  m_st.reset(raw);
  checkEngine(m_db, rc, m_sql);
}

void BulkInsert::BindNull(int column) noexcept { sqlite3_bind_null(m_st.get(), column + 1); }

void BulkInsert::BindText(int column, std::string_view text) noexcept {
  // With SQLITE_STATIC the engine keeps the pointer and makes no copy.
  sqlite3_bind_text64(m_st.get(), column + 1, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

void BulkInsert::BindInteger(int column, std::int64_t value) noexcept {
  sqlite3_bind_int64(m_st.get(), column + 1, value);
}

void BulkInsert::BindReal(int column, double value) noexcept { sqlite3_bind_double(m_st.get(), column + 1, value); }

void BulkInsert::Insert() {
  const int rc = sqlite3_step(m_st.get());
  // The reset comes before the error check so that the statement is ready again after a failure;
  // bindings survive a reset, so a column not bound again keeps the previous row's value.
  sqlite3_reset(m_st.get());
  checkEngine(m_db, rc, m_sql);
}

}  // namespace dbaccess
