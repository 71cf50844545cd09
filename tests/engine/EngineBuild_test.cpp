/*
 * Checks that the linked SQLite is the pinned 3.40.1 build and that its header agrees with it. It
 * also checks that the expected compile options are on, and that the modules those options enable
 * can be created or queried in an in-memory database.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"

TEST(EngineBuild, IsOurOwn3_40_1WithTheRequiredOptions) {
  EXPECT_STREQ(sqlite3_libversion(), "3.40.1");
  EXPECT_STREQ(SQLITE_VERSION, sqlite3_libversion());  // header and library agree
  for (const char* opt : {"ENABLE_COLUMN_METADATA", "TEMP_STORE=2", "THREADSAFE=2",
                          "ENABLE_FTS3", "ENABLE_FTS3_PARENTHESIS", "ENABLE_FTS4",
                          "ENABLE_FTS5", "ENABLE_RTREE", "ENABLE_STAT4",
                          "ENABLE_DBSTAT_VTAB", "DEFAULT_MEMSTATUS=0", "DEFAULT_PCACHE_INITSZ=0"}) {
    EXPECT_EQ(sqlite3_compileoption_used(opt), 1) << opt;
  }
  // Mode 2 is multi-thread: connections may be used from several threads, though no connection by
  // two threads at once.
  EXPECT_EQ(sqlite3_threadsafe(), 2);
}

TEST(EngineBuild, VirtualTableModulesWork) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  for (const char* sql : {"CREATE VIRTUAL TABLE f3 USING fts3(a)",
                          "CREATE VIRTUAL TABLE f4 USING fts4(a)",
                          "CREATE VIRTUAL TABLE f5 USING fts5(a)",
                          "CREATE VIRTUAL TABLE r USING rtree(id, x0, x1)",
                          "SELECT count(*) FROM dbstat", "SELECT json('[1]')"}) {
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  }
  sqlite3_close(db);
}
