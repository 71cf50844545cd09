// The command machinery as the result set uses it: walk a text statement by
// statement until one returns columns.
#include <gtest/gtest.h>

#include <string>

#include "dbaccess/DalError.h"
#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/SqlCommand.h"
#include "support/CLocale.h"
#include "support/ErrorOf.h"
#include "support/Scalar.h"

using dbaccess::DatabaseConnection;
using dbaccess::SqlCommand;
using testsupport::scalarOf;

namespace {

struct Fixture {
  DatabaseConnection conn;
  Fixture() {
    conn.params().Add("DriverID=SQLite");
    conn.params().Add("Database=");
    conn.ExecSQL("CREATE TABLE t(a); INSERT INTO t VALUES(1); INSERT INTO t VALUES(2)");
  }
};

// Runs cmd up to its first statement with columns; returns its index, or -1
// when no statement returned columns. row: whether a row is at hand.
int openLike(SqlCommand& cmd, bool& row) {
  row = false;
  for (bool any = cmd.Prepare(); any; any = cmd.PrepareNext()) {
    row = cmd.Execute();
    if (cmd.ColumnCount() > 0) return cmd.StatementIndex();
  }
  return -1;
}

}  // namespace

TEST(SqlCommand, StopsAtTheFirstStatementWithColumns) {
  struct Case {
    std::string sql;
    int index;  // -1: none returned columns
    bool row;
    std::string rowsAfter;
  } cases[] = {
      {"SELECT a FROM t", 0, true, "1,2"},
      {"DELETE FROM t WHERE a = 1; SELECT a FROM t", 1, true, "2"},
      {"DELETE FROM t; SELECT a FROM t", 1, false, ""},
      {"DELETE FROM t", -1, false, ""},
      {"INSERT INTO t VALUES(3); PRAGMA table_info(t); DELETE FROM t", 1, true, "1,2,3"},
      {"  -- nothing\r\n", -1, false, "1,2"},
  };
  for (const Case& c : cases) {
    Fixture f;
    SqlCommand cmd(f.conn);
    cmd.SetText(c.sql);
    bool row = false;
    EXPECT_EQ(openLike(cmd, row), c.index) << c.sql;
    EXPECT_EQ(row, c.row) << c.sql;
    cmd.Reset();
    EXPECT_EQ(scalarOf(f.conn.handle(), "SELECT group_concat(a) FROM t"), c.rowsAfter) << c.sql;
  }
}

TEST(SqlCommand, FetchesRowsAndBindsParametersByName) {
  Fixture f;
  SqlCommand cmd(f.conn);
  cmd.SetText("SELECT a FROM t WHERE a >= :Low OR a = :low ORDER BY a");
  ASSERT_EQ(cmd.Params().Count(), 1u);
  cmd.Params().FindParam("LOW")->SetValue(std::int64_t{1});
  ASSERT_TRUE(cmd.Prepare());
  EXPECT_EQ(cmd.Kind(), dbaccess::StatementKind::RowQuery);
  int rows = 0;
  for (bool row = cmd.Execute(); row; row = cmd.Fetch()) ++rows;
  EXPECT_EQ(rows, 2);
  EXPECT_FALSE(cmd.HasMore());
}

TEST(SqlCommand, KeepsTheFirstStatementForTheSameTextAndDropsItOnClose) {
  Fixture f;
  SqlCommand cmd(f.conn);
  cmd.SetText("SELECT 1; SELECT 2");
  ASSERT_TRUE(cmd.Prepare());
  EXPECT_TRUE(cmd.HasMore());
  sqlite3_stmt* first = cmd.Statement();
  cmd.Reset();
  cmd.SetText("SELECT 1; SELECT 2");
  ASSERT_TRUE(cmd.Prepare());
  EXPECT_EQ(cmd.Statement(), first);

  f.conn.Close();
  EXPECT_EQ(cmd.Statement(), nullptr);
  ASSERT_TRUE(cmd.Prepare());  // opens the connection (a new in-memory database) again
  EXPECT_TRUE(f.conn.Connected());
  EXPECT_TRUE(cmd.Execute());

  cmd.SetText("SELECT 3");
  EXPECT_EQ(cmd.Statement(), nullptr);
}

TEST(SqlCommand, TheErrorsOfPreparation) {
  Fixture f;
  SqlCommand cmd(f.conn);
  cmd.SetText("SELECT :x");
  EXPECT_EQ(testsupport::errorOf([&] { cmd.Prepare(); }).code(), 335);
  EXPECT_EQ(cmd.Statement(), nullptr);
  cmd.SetText("");
  EXPECT_EQ(testsupport::errorOf([&] { cmd.Prepare(); }).code(), 306);
  cmd.SetText("SELEC 1");
  EXPECT_EQ(testsupport::errorOf([&] { cmd.Prepare(); }).message(),
            "[DAL][Phys][SQLite] ERROR: near \"SELEC\": syntax error");
}

// A parameter given as text is read as a number the same way whatever the C
// library's locale: "1.5" is one and a half, "1,5" is no number.
TEST(SqlCommand, FloatTextParameterIgnoresTheCLocale) {
  for (const char* cLocale : {testsupport::kPlainLocale, testsupport::kCommaLocale}) {
    testsupport::ScopedCLocale scoped(cLocale);
    ASSERT_TRUE(scoped.ok()) << cLocale << " is missing: run scripts/setup-deps.sh";
    Fixture f;
    SqlCommand cmd(f.conn);
    cmd.SetText("SELECT typeof(:p), :p");
    for (const auto& [text, expected] : {std::pair<const char*, const char*>{"1.5", "real 1.5"}, {"1,5", "text 1,5"}}) {
      dbaccess::CommandParam& p = *cmd.Params().FindParam("p");
      p.DataType = dbaccess::ParamType::ptFloat;
      p.Value = std::string(text);
      ASSERT_TRUE(cmd.Prepare());
      ASSERT_TRUE(cmd.Execute());
      const dbaccess::RowReader row = cmd.Reader();
      EXPECT_EQ(row.Text(0) + " " + row.Text(1), expected) << cLocale << " " << text;
      cmd.Reset();
    }
  }
}
