// A second, independent engine connection for tests: private cache, so that
// it locks the file like another program would.
#pragma once

#include <stdexcept>
#include <string>

#include "dbaccess/EngineHandles.h"

namespace testsupport {

class RawDb {
public:
  explicit RawDb(const std::string& path) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_PRIVATECACHE,
                             nullptr);
    m_db.reset(raw);
    if (rc != SQLITE_OK) throw std::runtime_error("open failed");
  }
  // Runs a batch of statements; throws with the engine text on failure.
  void exec(const std::string& sql) {
    char* msg = nullptr;
    if (sqlite3_exec(m_db.get(), sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
      std::string text = msg ? msg : "error";
      sqlite3_free(msg);
      throw std::runtime_error(text);
    }
  }
  // The first column of the first row as text ("" when none or NULL).
  std::string scalar(const std::string& sql) {
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(m_db.get(), sql.c_str(), -1, &raw, nullptr);
    dbaccess::StmtHandle st(raw);
    if (!st || sqlite3_step(st.get()) != SQLITE_ROW) return {};
    auto t = sqlite3_column_text(st.get(), 0);
    return t ? reinterpret_cast<const char*>(t) : "";
  }
  sqlite3* get() const { return m_db.get(); }

private:
  dbaccess::DbHandle m_db;
};

}  // namespace testsupport
