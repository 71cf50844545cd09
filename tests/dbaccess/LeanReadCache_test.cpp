#include <gtest/gtest.h>

#include <string>

#include "dbaccess/LeanReadCache.h"
#include "support/KeyedDb.h"
#include "support/TempDir.h"

using dbaccess::DatabaseConnection;
using dbaccess::LeanReadCache;
using namespace testsupport;

// A setting above the engine's default is made small while the object
// lives and put back after; one at or below it is left alone. The
// connection is opened when closed.
TEST(LeanReadCache, SmallWhileItLivesAndTheSettingPutBack) {
  const struct {
    std::string line;
    std::string during;
    std::string after;
  } cases[] = {
      {"", "-2048", "10000"},             // the default CacheSize
      {"CacheSize=-40000", "-2048", "-40000"},  // in KiB
      {"CacheSize=1000", "-2048", "1000"},      // 4,000 KiB at 4 KiB pages
      {"CacheSize=500", "500", "500"},          // 2,000 KiB: small already
      {"CacheSize=-1024", "-1024", "-1024"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    DatabaseConnection conn;
    setUp(conn, dir.file("lean.db"), c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
    {
      const LeanReadCache lean(conn);
      EXPECT_TRUE(conn.Connected());
      EXPECT_EQ(scalar(conn, "PRAGMA main.cache_size"), c.during);
    }
    EXPECT_EQ(scalar(conn, "PRAGMA main.cache_size"), c.after);
  }
}
