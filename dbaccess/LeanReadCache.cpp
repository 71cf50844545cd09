#include "dbaccess/LeanReadCache.h"

#include <cstdlib>

#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/QuickQuery.h"

namespace dbaccess {
namespace {

constexpr const char* kCacheSize = "PRAGMA main.cache_size";
// KiB as a negative number: the engine's own default size.
constexpr long kLeanKiB = -2048;

// The size a setting gives in KiB for comparison (pages of pageSize bytes
// when positive).
long long kibOf(long long setting, long long pageSize) {
  return setting < 0 ? -setting : setting * pageSize / 1024;
}

}  // namespace

LeanReadCache::LeanReadCache(DatabaseConnection& connection) : m_connection(connection) {
  sqlite3* db = connection.handle();
  const auto setting = QueryRows(db, kCacheSize, {0});
  const auto pageSize = QueryRows(db, "PRAGMA main.page_size", {0});
  if (setting.empty() || pageSize.empty()) return;
  const long long current = std::atoll(setting[0][0].c_str());
  if (kibOf(current, std::atoll(pageSize[0][0].c_str())) <= -kLeanKiB) return;  // small already
  QueryRows(db, std::string(kCacheSize) + " = " + std::to_string(kLeanKiB), {}, 1);
  m_db = db;
  m_saved = setting[0][0];
}

LeanReadCache::~LeanReadCache() {
  if (m_db == nullptr || m_connection.rawHandle() != m_db) return;
  try {
    // A number the engine gave: put back as it stands.
    QueryRows(m_db, std::string(kCacheSize) + " = " + m_saved, {}, 1);
  } catch (...) {
    // The setting stays small; the connection reads on correctly.
  }
}

}  // namespace dbaccess
