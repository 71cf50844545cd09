// Refresh runs the statement again and lands on the remembered key, or on
// the same row number.
#include <gtest/gtest.h>

#include <string>

#include "support/ErrorOf.h"
#include "support/GridFixture.h"

using testsupport::GridDb;

namespace {

std::string current(GridDb& db) { return db.rs.FieldAt(0).AsString(); }

}  // namespace

TEST(Refresh, LandsOnTheRememberedKeyOrTheSameRowNumber) {
  struct Case {
    std::string sql;        // opened on t(id INTEGER PRIMARY KEY, v) with ids 1..120
    int moveTo;             // the current row before
    std::string change;     // run before Refresh
    int recNo;              // the current row after
    std::string id;         // its id
  } cases[] = {
      // Keyed: the row with the same key, wherever it went.
      {"SELECT * FROM t", 7, "INSERT INTO t VALUES(0, 'first')", 8, "7"},
      {"SELECT * FROM t", 100, "DELETE FROM t WHERE id < 11", 90, "100"},
      // The current row deleted: the row that now has its number.
      {"SELECT * FROM t", 7, "DELETE FROM t WHERE id = 7", 7, "8"},
      {"SELECT * FROM t", 120, "DELETE FROM t WHERE id = 120", 119, "119"},
      {"SELECT * FROM t", 60, "DELETE FROM t WHERE id > 30", 30, "30"},
      // Without key columns: the same row number.
      {"SELECT v, id + 0 AS n FROM t", 7, "INSERT INTO t VALUES(0, 'first')", 7, "row 6"},
      {"SELECT * FROM t", 1, "DELETE FROM t", 0, ""},
  };
  for (const Case& c : cases) {
    GridDb db;
    db.numbers(120);
    db.open(c.sql);
    db.rs.MoveTo(c.moveTo);
    db.exec(c.change);
    db.rs.Refresh();
    EXPECT_TRUE(db.rs.Active()) << c.sql << " / " << c.change;
    EXPECT_EQ(db.rs.RecNo(), c.recNo) << c.sql << " / " << c.change;
    EXPECT_EQ(current(db), c.id) << c.sql << " / " << c.change;
  }
}

TEST(Refresh, RunsOnlyTheOpenStatementAndSeesNewColumns) {
  GridDb db;
  db.numbers(3);
  db.open("INSERT INTO t(v) VALUES('added'); SELECT * FROM t");
  EXPECT_EQ(db.rs.RecordCount(), 4);
  const grid::Field v = db.rs.FieldByName("v");
  db.rs.Refresh();
  EXPECT_EQ(db.rs.RecordCount(), 4);  // the INSERT before it is not repeated
  EXPECT_EQ(v.AsString(), "row 1");   // the fields stay

  db.open("SELECT * FROM t");
  db.exec("ALTER TABLE t ADD COLUMN w INTEGER DEFAULT 9");
  db.rs.Refresh();
  ASSERT_EQ(db.rs.FieldCount(), 3);
  EXPECT_EQ(db.rs.FieldByName("w").AsString(), "9");
}

TEST(Refresh, AFailedRefreshLeavesTheResultSetClosed) {
  GridDb db;
  db.numbers(3);
  db.open("SELECT * FROM t");
  db.exec("DROP TABLE t");
  EXPECT_EQ(testsupport::errorOf([&] { db.rs.Refresh(); }).message(),
            "[DAL][Phys][SQLite] ERROR: no such table: t");
  EXPECT_FALSE(db.rs.Active());
}
