/*
 * Runs one statement and collects chosen columns of its rows as text. It prepares the statement,
 * binds each value as text to ?1, ?2, ..., and steps through a RowReader for at most maxRows rows.
 * The prepare, each bind and the final step result go through checkEngine along with the sql.
 */
#include "dbaccess/QuickQuery.h"

#include "dbaccess/EngineError.h"
#include "dbaccess/EngineHandles.h"
#include "dbaccess/RowReader.h"

namespace dbaccess {

std::vector<std::vector<std::string>> QueryRows(sqlite3* db, const std::string& sql,
                                                std::initializer_list<int> cols, std::size_t maxRows,
                                                const std::vector<std::string>& values) {
  // The zero timeout stays set on db after this call returns.
  sqlite3_busy_timeout(db, 0);
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr);
  StmtHandle st(raw);
  checkEngine(db, rc, sql);
  std::vector<std::vector<std::string>> rows;
  // A text holding only whitespace or comments prepares to a null statement.
  if (!st) return rows;
  // SQLITE_TRANSIENT makes the engine copy each text, so values need not outlive the statement.
  for (std::size_t i = 0; i < values.size(); ++i)
    checkEngine(db, sqlite3_bind_text(raw, static_cast<int>(i + 1), values[i].c_str(),
                                      static_cast<int>(values[i].size()), SQLITE_TRANSIENT), sql);
  const RowReader reader(st.get());
  // The row count is checked before stepping, so with maxRows 1 the statement is stepped once
  // only. rc keeps the last step's result for the check below.
  while (rows.size() < maxRows && (rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    std::vector<std::string> row;
    row.reserve(cols.size());
    for (int c : cols) row.push_back(reader.Text(c));
    rows.push_back(std::move(row));
  }
  checkEngine(db, rc, sql);
  return rows;
}

}  // namespace dbaccess
