// The first column of the first row of a query on an engine handle, as text
// ("" when there is no row or the value is NULL; "<error>" when it fails).
#pragma once

#include <string>

#include "dbaccess/EngineHandles.h"

namespace testsupport {

inline std::string scalarOf(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr);
  dbaccess::StmtHandle st(raw);
  if (rc != SQLITE_OK) return "<error>";
  rc = sqlite3_step(st.get());
  if (rc == SQLITE_DONE) return {};
  if (rc != SQLITE_ROW) return "<error>";
  auto t = sqlite3_column_text(st.get(), 0);
  return t ? reinterpret_cast<const char*>(t) : "";
}

}  // namespace testsupport
