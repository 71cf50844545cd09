// Helpers for tests of keyed databases: a connection from parameter lines,
// statements run on it, the file's bytes.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/EngineError.h"
#include "support/TestPlatform.h"

namespace testsupport {

// A connection to path with "DriverID=SQLite", "Database=" + path and the
// extra lines.
inline void setUp(dbaccess::DatabaseConnection& c, const std::string& path,
                  const std::vector<std::string>& lines = {}) {
  c.params().Clear();
  c.params().Add("DriverID=SQLite");
  c.params().Add("Database=" + path);
  for (const auto& l : lines) c.params().Add(l);
}

// Runs a batch on the connection (opening it), raising the layer's error.
inline void exec(dbaccess::DatabaseConnection& c, const std::string& sql) {
  sqlite3* db = c.handle();
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throw dbaccess::engineError(db, rc, sql);
}

// The rows of a query as tab-separated lines.
inline std::vector<std::string> rows(dbaccess::DatabaseConnection& c, const std::string& sql) {
  sqlite3* db = c.handle();
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr);
  dbaccess::StmtHandle st(raw);
  if (rc != SQLITE_OK) throw dbaccess::engineError(db, rc, sql);
  std::vector<std::string> out;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    std::string line;
    for (int i = 0; i < sqlite3_column_count(st.get()); ++i) {
      const unsigned char* t = sqlite3_column_text(st.get(), i);
      line += (i ? "\t" : "") + std::string(t ? reinterpret_cast<const char*>(t) : "NULL");
    }
    out.push_back(line);
  }
  if (rc != SQLITE_DONE) throw dbaccess::engineError(db, rc, sql);
  return out;
}

inline std::string scalar(dbaccess::DatabaseConnection& c, const std::string& sql) {
  auto r = rows(c, sql);
  return r.empty() ? std::string() : r[0];
}

// Fills table t (id, v, index on v) of a new file with n rows of random
// text of 2 * bytes characters, deletes every k-th row, and returns the rows
// of "SELECT id, v FROM t ORDER BY id".
inline std::vector<std::string> fillTable(dbaccess::DatabaseConnection& c, int n, int bytes, int k) {
  exec(c, "CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT); CREATE INDEX iv ON t(v);"
          "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM s WHERE i<" + std::to_string(n) +
          ") INSERT INTO t(v) SELECT hex(randomblob(" + std::to_string(bytes) + ")) FROM s;"
          "DELETE FROM t WHERE id % " + std::to_string(k) + " = 0;");
  return rows(c, "SELECT id, v FROM t ORDER BY id");
}

// Puts the file at path back to image, without journal or WAL.
inline void restoreFile(const std::string& path, const std::string& image) {
  for (const char* suffix : {"-journal", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
  std::ofstream(Utf8Path(path), std::ios::binary | std::ios::trunc) << image;
}

inline std::string fileBytes(const std::string& path) {
  std::ifstream in(Utf8Path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace testsupport
