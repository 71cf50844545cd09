/*
 * Checks the SQL functions registered when a connection opens, LAST_INSERT_AUTOGEN and POST_EVENT
 * with its handler, next to engine functions that must keep their usual results.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/SqlFunctions.h"
#include "support/Scalar.h"

using dbaccess::DatabaseConnection;
using testsupport::scalarOf;

TEST(SqlFunctions, RegisteredAtOpen) {
  DatabaseConnection conn;
  conn.params().Add("DriverID=SQLite");
  conn.params().Add("Database=");
  conn.ExecSQL("CREATE TABLE t(a); INSERT INTO t VALUES(1); INSERT INTO t VALUES(2)");

  std::vector<std::string> events;
  // The handler is set apart from any connection and is reset to empty before events is read, so
  // the lambda does not outlive the vector it captures.
  dbaccess::SetPostEventHandler([&](sqlite3*, const std::string& name) { events.push_back(name); });
  struct Case {
    std::string sql, value;
  } cases[] = {
      {"SELECT LAST_INSERT_AUTOGEN()", "2"},
      {"SELECT last_insert_autogen() = last_insert_rowid()", "1"},
      {"SELECT coalesce(POST_EVENT('a', NULL, 'b'), 'null')", "null"},
      // The engine's own functions keep their meaning.
      {"SELECT instr('abcabc', 'c') || ',' || instr('abc', 'C') || ',' || coalesce(instr(NULL, 'a'), 'null')",
       "3,0,null"},
      {"SELECT upper('abc') || char(65, 66)", "ABCAB"},
  };
  for (const Case& c : cases) EXPECT_EQ(scalarOf(conn.handle(), c.sql), c.value) << c.sql;
  dbaccess::SetPostEventHandler({});
  // POST_EVENT returns NULL and posts one event for each non-NULL argument, in argument order.
  EXPECT_EQ(events, (std::vector<std::string>{"a", "b"}));
}
