// marrowbase-cli query and columns.
#include <gtest/gtest.h>

#include <string>

#include "support/CliRun.h"
#include "support/RawDb.h"
#include "support/TempDir.h"

using testsupport::RawDb;
using testsupport::TempDir;

namespace {

constexpr auto run = &testsupport::runCli;

}  // namespace

TEST(CliResultCommands, QueryPrintsLabelsRowsAndTheCount) {
  TempDir dir;
  const std::string db = dir.file("q.db");
  RawDb(db).exec("CREATE TABLE t(id INTEGER PRIMARY KEY, a TEXT, b TEXT);"
                 "INSERT INTO t VALUES(1, 'x\\y', 'tab\there'), (2, 'two' || char(10) || 'lines' || char(13), NULL)");
  // The repeated label a comes out as a_1; backslash, tab, line feed and carriage return in a cell
  // print as \\, \t, \n and \r, and NULL as an empty cell, so each row stays on one line.
  auto plain = run({db, "query", "SELECT id, a, b, b AS \"a\" FROM t"});
  EXPECT_EQ(plain.rc, 0);
  EXPECT_EQ(plain.out,
            "id\ta\tb\ta_1\n"
            "1\tx\\\\y\ttab\\there\ttab\\there\n"
            "2\ttwo\\nlines\\r\t\t\n"  // a text exactly as stored
            "\u5171" "2\n");
  // With --display each text cell shows a placeholder instead of its value: (WIDEMEMO) when it
  // holds a value, (WideMemo) for the NULL in row 2.
  auto display = run({db, "query", "SELECT id, a, b FROM t", "--display"});
  EXPECT_EQ(display.out, "id\ta\tb\n1\t(WIDEMEMO)\t(WIDEMEMO)\n2\t(WIDEMEMO)\t(WideMemo)\n\u5171" "2\n");

  // Adds ids 3 to 130 with NULL texts, 130 rows in all.
  RawDb(db).exec("WITH RECURSIVE c(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM c WHERE i < 130) "
                 "INSERT INTO t(id) SELECT i FROM c");
  auto many = run({db, "query", "SELECT id FROM t ORDER BY id DESC"});
  // The first 11 bytes are the header and the two highest ids.
  EXPECT_EQ(many.out.substr(0, 11), "id\n130\n129\n");
  // Row 1 is printed last and the count is 130, so no row is left out.
  EXPECT_NE(many.out.find("\n1\n\u5171" "130\n"), std::string::npos);
}

TEST(CliResultCommands, QueryErrorsAndUsage) {
  TempDir dir;
  const std::string db = dir.file("e.db");
  RawDb(db).exec("CREATE TABLE t(a); INSERT INTO t VALUES(1)");
  // The statement runs before query finds it returns no result set, so the DELETE takes effect
  // although the exit code is 1.
  auto del = run({db, "query", "DELETE FROM t"});
  EXPECT_EQ(del.rc, 1);
  EXPECT_EQ(del.err,
            "EDALException: [DAL][Phys][SQLite]-308. Cannot open / define command, which does not return result "
            "sets. Hint: use Execute / ExecSQL method for non-SELECT commands\n");
  EXPECT_EQ(RawDb(db).scalar("SELECT count(*) FROM t"), "0");  // executed before the error
  // Exit code 2 for a missing statement, an unknown option, and columns without a statement.
  EXPECT_EQ(run({db, "query"}).rc, 2);
  EXPECT_EQ(run({db, "query", "SELECT 1", "--bogus"}).rc, 2);
  EXPECT_EQ(run({db, "columns"}).rc, 2);
}

TEST(CliResultCommands, ColumnsPrintsKindsSizesAndFlags) {
  TempDir dir;
  const std::string db = dir.file("c.db");
  RawDb(db).exec("CREATE TABLE company(ID INT PRIMARY KEY NOT NULL, AGE INT NOT NULL, NAME TEXT NOT NULL,"
                 " PRICE DECIMAL(10,2), CODE VARCHAR(8), T2 NUMERIC(5,5))");
  // Each line gives name, kind, three numbers and flags; by these rows the numbers are size,
  // precision and scale, so VARCHAR(8) gives size 8, DECIMAL(10,2) precision 10 and scale 2, and
  // NUMERIC(5,5) gets another kind than DECIMAL.
  auto r = run({db, "columns", "SELECT rowid AS DAL__rowid, *, count(*) FROM company"});
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out,  // the hidden row identifier is no field
            "ID\tdtInt32\t0\t0\t0\trequired\tkey\n"
            "AGE\tdtInt32\t0\t0\t0\trequired\n"
            "NAME\tdtWideMemo\t0\t0\t0\trequired\tlong\n"
            "PRICE\tdtBCD\t0\t10\t2\n"
            "CODE\tdtAnsiString\t8\t0\t0\n"
            "T2\tdtFmtBCD\t0\t5\t5\n"
            "count(*)\tdtInt64\t0\t0\t0\treadonly\n");
}
