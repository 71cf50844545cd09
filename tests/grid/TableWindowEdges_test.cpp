// The window over a table at its edges: rows dropped before the count,
// index builds stopped between slices, names that reach a view, its own
// inserts and key changes, an empty table.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dbaccess/WorkControl.h"
#include "grid/ResultSetModel.h"
#include "grid/ResultSet.h"
#include "support/GridFixture.h"

namespace {

using testsupport::GridDb;

// Rows read in order (no count asked for) past what the window holds are
// dropped from its start; going back to them must read them again.
TEST(TableWindowEdges, RowsDroppedBeforeTheCountAreReadAgain) {
  GridDb db;
  db.numbers(10000);
  db.open("Select * from t");
  ASSERT_TRUE(db.rs.Seekable());
  for (int i = 0; i < 4500; ++i) db.rs.Next();
  ASSERT_EQ(db.rs.FieldAt(0).AsString(), "4501");
  ASSERT_FALSE(db.rs.AllFetched());
  EXPECT_NO_THROW(db.rs.First());
  EXPECT_EQ(db.rs.RecNo(), 1);
  EXPECT_EQ(db.rs.FieldAt(0).AsString(), "1");
  EXPECT_NO_THROW(db.rs.MoveTo(20));
  EXPECT_EQ(db.rs.FieldAt(0).AsString(), "20");
  db.rs.Next();
  EXPECT_FALSE(db.rs.Eof());
  EXPECT_EQ(db.rs.FieldAt(0).AsString(), "21");
}

// What an event-loop turn between two slices of the index build may do: ask
// for the count again (refused: the runner does not run inside itself), or
// roll back (the cursors close). The build under way must still end with
// the table's true count, or be cancelled.
TEST(TableWindowEdges, IndexBuildInterruptedBetweenSlices) {
  const std::vector<std::function<void(GridDb&)>> turns = {
      [](GridDb& db) { EXPECT_THROW(db.rs.RecordCount(), dbaccess::WorkCancelled); },
      [](GridDb& db) { db.conn.Rollback(); },
  };
  for (std::size_t turn = 0; turn < turns.size(); ++turn) {
    GridDb db;
    db.numbers(5000);
    db.open("Select * from t");
    ASSERT_TRUE(db.rs.Seekable());
    if (turn == 1) db.conn.StartTransaction();
    bool running = false;
    db.rs.SetLongWorkRunner([&](const std::function<bool()>& step, const std::function<std::int64_t()>&) {
      if (running) return false;
      running = true;
      turns[turn](db);
      while (step()) {
      }
      running = false;
      return true;
    });
    std::int64_t count = -1;
    try {
      count = db.rs.RecordCount();
    } catch (const dbaccess::WorkCancelled&) {
      count = db.rs.KnownRecordCount();  // cancelled: still unknown
    }
    EXPECT_TRUE(count == 5000 || count == -1) << turn << ": " << count;
    db.rs.First();
    EXPECT_FALSE(db.rs.Eof()) << turn;
    EXPECT_EQ(db.rs.RecNo(), 1) << turn;
  }
}

// Statements whose rows are not the table's whole rows in row-identifier
// order, or whose values the window would read from other columns.
TEST(TableWindowEdges, WindowShowsWhatTheStatementReturns) {
  struct Case {
    const char* setup;
    const char* sql;
  };
  const Case cases[] = {
      // a temporary view hides the table and filters it
      {"CREATE TEMP VIEW t AS SELECT * FROM main.t WHERE id % 2 = 0", "SELECT * FROM t"},
      {"CREATE TEMP VIEW t AS SELECT * FROM main.t LIMIT 10", "SELECT * FROM t"},
      // a column named rowid: the row identifier read under another name
      {"CREATE TABLE r(rowid TEXT, v); INSERT INTO r SELECT 'x' || id, v FROM t", "SELECT _rowid_, * FROM r"},
  };
  for (const Case& c : cases) {
    GridDb db;
    db.numbers(120);
    db.exec(c.setup);
    grid::ResultSet plain(db.conn);
    plain.SetSQL(std::string(c.sql) + " LIMIT -1");  // the same rows, read in order
    plain.Open();
    ASSERT_FALSE(plain.Seekable()) << c.sql;
    std::vector<std::string> expected;
    for (plain.First(); !plain.Eof(); plain.Next())
      expected.push_back(plain.FieldAt(0).AsString() + "|" + plain.FieldAt(1).AsString());
    db.open(c.sql);
    std::vector<std::string> got;
    for (db.rs.First(); !db.rs.Eof(); db.rs.Next())
      got.push_back(db.rs.FieldAt(0).AsString() + "|" + db.rs.FieldAt(1).AsString());
    EXPECT_EQ(got, expected) << c.setup << " / seekable " << db.rs.Seekable();
    EXPECT_EQ(db.rs.RecordCount(), static_cast<std::int64_t>(expected.size())) << c.setup;
  }
}

// Rows asked for together are all at hand afterwards, even more of them
// than the window holds otherwise (it drops other rows, least recently
// used first, but none of those asked for).
TEST(TableWindowEdges, RowsAskedForStayAtHandPastTheHeldLimit) {
  GridDb db;
  db.numbers(40000);
  db.open("Select * from t");
  ASSERT_TRUE(db.rs.Seekable());
  for (auto [first, last] : {std::pair{0, 9999}, std::pair{25000, 34999}, std::pair{20000, 29999}}) {
    db.rs.FetchRows(first, last);
    int missing = 0;
    for (int row = first; row <= last; ++row) missing += db.rs.RowAtHand(row) ? 0 : 1;
    EXPECT_EQ(missing, 0) << first << ".." << last;
    EXPECT_EQ(db.rs.AsStringAt(last, 0), std::to_string(last + 1));
  }
}

// A row of the result set's own put where a deleted sample row of the
// index stood: rows after it are reached by the index without a duplicate.
TEST(TableWindowEdges, InsertWhereADeletedSampleStoodKeepsPositions) {
  GridDb db;
  db.numbers(20000);
  db.open("Select * from t");
  ASSERT_EQ(db.rs.RecordCount(), 20000);
  db.rs.MoveTo(1001);  // id 1001: the sample of position 1000
  db.rs.Delete();
  db.rs.Insert();
  db.rs.FieldByName("id").SetText("1001");
  db.rs.Post();
  ASSERT_EQ(db.rs.RecNo(), 1001);
  db.rs.FetchRows(6000, 10500);  // drops the rows held around 1000
  ASSERT_FALSE(db.rs.RowAtHand(1001));
  for (int recNo : {1002, 1001, 1500, 1000}) {
    db.rs.MoveTo(recNo);
    EXPECT_EQ(db.rs.FieldAt(0).AsString(), std::to_string(recNo)) << recNo;
  }
}

// Refresh far down uses the index in use while only the result set's own
// changes touched the table (a delete, as the window's delete command
// refreshes after it), and counts the table anew after any other change.
TEST(TableWindowEdges, RefreshCountsAgainOnlyAfterOtherChanges) {
  GridDb db;
  db.numbers(20000);
  int builds = 0;
  db.rs.SetLongWorkRunner([&](const std::function<bool()>& step, const std::function<std::int64_t()>&) {
    ++builds;
    while (step()) {
    }
    return true;
  });
  db.open("Select * from t");
  ASSERT_EQ(db.rs.RecordCount(), 20000);
  db.rs.MoveTo(15000);
  db.rs.Delete();
  db.rs.Refresh();
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(db.rs.RecNo(), 15000);
  EXPECT_EQ(db.rs.FieldAt(0).AsString(), "15001");
  EXPECT_EQ(db.rs.KnownRecordCount(), 19999);

  db.exec("DELETE FROM t WHERE id < 100");
  db.rs.Refresh();
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(db.rs.FieldAt(0).AsString(), "15001");
  EXPECT_EQ(db.rs.RecNo(), 14901);
  EXPECT_EQ(db.rs.KnownRecordCount(), 19900);
}

// A post that changes the row identifier moves the row in the table: the
// rows reached afterwards, by Refresh or by a seek, are each shown once.
TEST(TableWindowEdges, PostChangingTheRowidKeepsRowsInPlace) {
  for (const char* sql : {"Select * from t", "Select * from t where 1 = 1"}) {
    GridDb db;
    db.numbers(200);
    db.open(sql);
    db.rs.MoveTo(30);
    db.rs.Edit();
    db.rs.FieldByName("id").SetText("1000");
    db.rs.Post();
    db.rs.Refresh();
    EXPECT_EQ(db.rs.FieldAt(0).AsString(), "1000") << sql;
  }
  GridDb db;
  db.numbers(5000);
  db.open("Select * from t");
  ASSERT_EQ(db.rs.RecordCount(), 5000);
  db.rs.MoveTo(30);
  db.rs.Edit();
  db.rs.FieldByName("id").SetText("100000");
  db.rs.Post();
  std::vector<std::string> ids;
  for (int recNo : {1001, 1000}) {  // the first through a sample, the second skipping from the start
    db.rs.MoveTo(recNo);
    ids.push_back(db.rs.FieldAt(0).AsString());
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"1002", "1001"}));
}

// Rows read around a new row not posted yet: every view row read is
// announced (the new row shifts the rows after it by one).
TEST(TableWindowEdges, RowsReadAcrossANewRowAreAllAnnounced) {
  GridDb db;
  db.numbers(20000);
  grid::ResultSetModel model{db.rs};
  db.open("Select * from t");
  ASSERT_EQ(db.rs.RecordCount(), 20000);
  db.rs.MoveTo(200);
  db.rs.Insert();  // view row 199
  db.rs.FetchRows(6000, 10500);  // drops the rows held around 200
  ASSERT_FALSE(db.rs.RowAtHand(230));
  std::vector<bool> announced(300, false);
  QObject::connect(&model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& a, const QModelIndex& b) {
    for (int r = a.row(); r <= b.row() && r < 300; ++r) announced[static_cast<std::size_t>(r)] = true;
  });
  db.rs.FetchRows(190, 210);
  for (int row = 190; row < 300; ++row)
    if (row != 199 && db.rs.RowAtHand(row)) {
      EXPECT_TRUE(announced[static_cast<std::size_t>(row)]) << row;
    }
}

// An empty table: rows put into it are counted and shown.
TEST(TableWindowEdges, RowsPutIntoAnEmptyTableAreCounted) {
  GridDb db;
  db.exec("CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT)");
  grid::ResultSetModel model{db.rs};
  db.open("Select * from t");
  ASSERT_TRUE(db.rs.Seekable());
  db.rs.Insert();
  db.rs.FieldByName("id").SetText("5");
  db.rs.Post();
  EXPECT_EQ(db.rs.KnownRecordCount(), 1);
  db.rs.Insert();
  EXPECT_EQ(model.rowCount(), 2);
  db.rs.FieldByName("id").SetText("7");
  db.rs.Post();
  EXPECT_EQ(model.rowCount(), 2);
  EXPECT_EQ(db.rs.KnownRecordCount(), 2);
}

// The result set closed from an event-loop turn between slices of the index
// build (its connection closed): the build ends, cancelled, without touching
// the freed window.
TEST(TableWindowEdges, CloseBetweenSlicesOfTheIndexBuild) {
  GridDb db;
  db.numbers(5000);
  db.open("Select * from t");
  db.rs.SetLongWorkRunner([&](const std::function<bool()>& step, const std::function<std::int64_t()>&) {
    db.rs.Close();
    while (step()) {
    }
    return true;
  });
  EXPECT_THROW(db.rs.RecordCount(), dbaccess::WorkCancelled);
  EXPECT_FALSE(db.rs.Active());
}

}  // namespace
