// Tells whether anything changed a database file since a mark: a commit by
// another connection (the engine's data version, PRAGMA data_version) or a
// change made through this connection (its total change count). The mark
// is taken on one engine handle, which must outlive the watch.
#pragma once

#include <cstdint>

#include "dbaccess/Statement.h"

namespace dbaccess {

class ChangeWatch {
public:
  explicit ChangeWatch(sqlite3* db) noexcept : m_db(db) {}

  // Remembers the state now. Raises the engine's error.
  void Mark();
  // Whether a mark was taken and nothing changed since. Raises the
  // engine's error.
  bool Unchanged();

private:
  std::int64_t dataVersion();

  sqlite3* m_db;
  Statement m_version;
  std::int64_t m_markedVersion = -1;
  std::int64_t m_markedChanges = -1;
};

}  // namespace dbaccess
