/*
 * Tests StatementTexts, which splits a script at the semicolons that end statements. Semicolons
 * inside literals, quoted names, comments and trigger bodies do not split it, and empty statements
 * are dropped. Also tests FirstWords, which folds blank runs to single spaces and cuts long texts.
 */
#include "dbaccess/StatementTexts.h"

#include <gtest/gtest.h>

namespace {

TEST(StatementTexts, SplitsWhereTheEngineEndsAStatement) {
  struct Case {
    const char* sql;
    std::vector<std::string> statements;
  } cases[] = {
      {"CREATE TABLE a(x); INSERT INTO a VALUES(1)", {"CREATE TABLE a(x)", "INSERT INTO a VALUES(1)"}},
      {"SELECT ';'; SELECT \"a;b\" FROM t -- c;\n;", {"SELECT ';'", "SELECT \"a;b\" FROM t -- c;"}},
      {"CREATE TRIGGER g AFTER INSERT ON a BEGIN DELETE FROM a; INSERT INTO a VALUES(2); END; SELECT 1",
       {"CREATE TRIGGER g AFTER INSERT ON a BEGIN DELETE FROM a; INSERT INTO a VALUES(2); END", "SELECT 1"}},
      {" ; ;\n", {}},
      {"SELECT 1", {"SELECT 1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(dbaccess::StatementTexts(c.sql), c.statements) << c.sql;
}

TEST(StatementTexts, FirstWordsFoldBlanksAndCutLongTexts) {
  EXPECT_EQ(dbaccess::FirstWords("INSERT  INTO\r\n t\tVALUES(1)"), "INSERT INTO t VALUES(1)");
  // The limit counts what is kept before the ellipsis: "SELECT 123" is ten bytes.
  EXPECT_EQ(dbaccess::FirstWords("SELECT 1234567890", 10), "SELECT 123…");
  // "SELECT '" is 8 bytes and 数 takes 3 in UTF-8, so a 10-byte cut would split it; the text falls
  // back to 8 bytes.
  EXPECT_EQ(dbaccess::FirstWords("SELECT '数据库'", 10), "SELECT '…");  // never inside a character
}

}  // namespace
