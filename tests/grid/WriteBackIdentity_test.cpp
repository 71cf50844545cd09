// The write-back changes the row shown and nothing else, through the result
// set: column names written as the engine reads them, a posted row read
// again so that a later edit finds it, parameter names kept apart, and a
// table named with its database.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/ErrorOf.h"
#include "support/GridFixture.h"
#include "support/Scalar.h"

using testsupport::GridDb;

TEST(WriteBackIdentity, TheRowShownChangesAndNothingElse) {
  struct Case {
    const char* what;
    const char* setup;
    std::function<void(GridDb&)> act;
    const char* check;  // the tables afterwards, as one text
    const char* holds;
  };
  const Case cases[] = {
      {"a column named like a bracketed name",
       "CREATE TABLE t(id INTEGER PRIMARY KEY, \"[k]\" TEXT, k TEXT); INSERT INTO t VALUES(1, 'bracketed', 'plain')",
       [](GridDb& db) {
         db.open("SELECT * FROM t");
         db.rs.Edit();
         // The table has a column literally named [k] next to one named k. The write must name the
         // bracketed column exactly, so that k keeps its value.
         db.rs.FieldByName("[k]").SetText("Z");
         db.rs.Post();
       },
       "SELECT \"[k]\" || ';' || k FROM t", "Z;plain"},
      {"a keyless row edited after its insert",
       "CREATE TABLE t(a TEXT, b TEXT DEFAULT 'd'); INSERT INTO t VALUES('x', NULL)",
       [](GridDb& db) {
         db.open("SELECT * FROM t");
         // The existing row ('x', NULL) matches what was typed for the new row. The later edit
         // must find the posted row as the engine stored it, with b taken from its default, and
         // leave the old row unchanged.
         db.rs.Append();
         db.rs.FieldByName("a").SetText("x");
         db.rs.Post();
         db.rs.Edit();
         db.rs.FieldByName("a").SetText("y");
         db.rs.Post();
       },
       "SELECT group_concat(a || '=' || ifnull(b, 'null'), ';') FROM t", "x=null;y=d"},
      {"a new row edited after its insert, its row identifier selected",
       "CREATE TABLE t(v TEXT); INSERT INTO t(rowid, v) VALUES(-1, 'old')",
       [](GridDb& db) {
         // The old row has rowid -1, so the new row sorts after it, and only the new row may take
         // the edit.
         db.open("SELECT rowid, * FROM t");
         db.rs.Append();
         db.rs.FieldByName("v").SetText("new");
         db.rs.Post();
         db.rs.Edit();
         db.rs.FieldByName("v").SetText("changed");
         db.rs.Post();
       },
       "SELECT group_concat(v, ';') FROM (SELECT v FROM t ORDER BY rowid)", "old;changed"},
      {"names that come out as one parameter name",
       "CREATE TABLE t(\"a_b$_1\" INT, \"a b\" INT, \"a.b\" INT)",
       [](GridDb& db) {
         // The three names differ only in $, a blank and a point, and each value must still land
         // in its own column.
         db.open("SELECT * FROM t");
         db.rs.Append();
         db.rs.FieldByName("a_b$_1").SetText("1");
         db.rs.FieldByName("a b").SetText("2");
         db.rs.FieldByName("a.b").SetText("3");
         db.rs.Post();
       },
       "SELECT \"a_b$_1\" || ',' || \"a b\" || ',' || \"a.b\" FROM t", "1,2,3"},
      {"a table named with its database under a temporary table",
       "CREATE TABLE t(id INTEGER PRIMARY KEY, v); INSERT INTO t VALUES(1, 'main');"
       "CREATE TEMP TABLE t(id INTEGER PRIMARY KEY, v); INSERT INTO temp.t VALUES(1, 'temp')",
       [](GridDb& db) {
         // An unqualified t names the temporary table, which shadows main.t, so the update must
         // name main for the edit to reach the right table.
         db.open("SELECT * FROM main.t");
         db.rs.Edit();
         db.rs.FieldByName("v").SetText("X");
         db.rs.Post();
       },
       "SELECT (SELECT v FROM main.t) || ';' || (SELECT v FROM temp.t)", "X;temp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GridDb db;
    db.exec(c.setup);
    // An exception from the steps is recorded as a failure, and the table check below still runs.
    try {
      c.act(db);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
    EXPECT_EQ(testsupport::scalarOf(db.conn.handle(), c.check), c.holds);
  }
}
