// The page cache of a read that only goes forward (the CLI's query and
// export). Such a read passes each page once and never comes back: the
// connection's page cache of CacheSize pages (40 MB at the default 10,000)
// would only fill with pages passed, costing the memory and the time to
// fill it. While a LeanReadCache lives, the main database's cache is the
// engine's own default of 2,048 KiB; the connection's setting is put back
// when it goes. The engine's sorter sizes its memory by the same setting,
// so a large ORDER BY spills to its temporary files at that size instead of
// holding up to CacheSize pages of rows.
//
// Made before the result opens, it opens the connection (as the result's
// open would). The pages cached beyond the small size are let go when it is
// set; the read runs unchanged otherwise.
#pragma once

#include <string>

struct sqlite3;

namespace dbaccess {

class DatabaseConnection;

class LeanReadCache {
public:
  // Raises the connection's or the engine's error (nothing is changed then).
  explicit LeanReadCache(DatabaseConnection& connection);
  ~LeanReadCache();
  LeanReadCache(const LeanReadCache&) = delete;
  LeanReadCache& operator=(const LeanReadCache&) = delete;

private:
  DatabaseConnection& m_connection;
  sqlite3* m_db = nullptr;  // the handle whose setting was changed
  std::string m_saved;      // the setting to put back
};

}  // namespace dbaccess
