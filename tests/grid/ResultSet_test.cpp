// Opening, moving, fetching, fields and the result set's errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ErrorOf.h"
#include "support/GridFixture.h"
#include "support/Scalar.h"

using testsupport::errorOf;
using testsupport::GridDb;
using testsupport::scalarOf;

namespace {

// Expected when no statement of the text yields columns.
constexpr const char* k308 =
    "[DAL][Phys][SQLite]-308. Cannot open / define command, which does not return result sets. Hint: use Execute "
    "/ ExecSQL method for non-SELECT commands";
constexpr const char* kClosed = "Query1: Cannot perform this operation on a closed dataset";

// Counts t through the raw handle to show what the statements run by Open did to the table.
std::string count(GridDb& db) { return scalarOf(db.conn.handle(), "SELECT count(*) FROM t"); }

}  // namespace

// Open runs the statements in order and stops at the first one that yields columns; the earlier
// ones run for their effect. When none yields columns, all of them still run before the 308 error:
// the two INSERTs leave 5 rows.
TEST(ResultSet, OpensOnTheFirstStatementWithColumns) {
  struct Case {
    std::string sql;
    bool opens;
    std::string rowsLeft;   // rows of t afterwards
    int fetched;            // rows of the result
  } cases[] = {
      {"SELECT * FROM t", true, "3", 3},
      {"DELETE FROM t", false, "0", 0},
      {"DELETE FROM t; SELECT * FROM t", true, "0", 0},
      {"DELETE FROM t WHERE id = 1;\r\nSELECT * FROM t", true, "2", 2},
      {"INSERT INTO t(v) VALUES('x'); INSERT INTO t(v) VALUES('y')", false, "5", 0},
      {"PRAGMA table_info(t)", true, "3", 2},
      {"DELETE FROM t WHERE id = 3 RETURNING id", true, "2", 1},
      {"  -- only a comment\r\n", false, "3", 0},
  };
  for (const Case& c : cases) {
    // Each case starts on a new database with 3 rows.
    GridDb db;
    db.numbers(3);
    db.rs.SetSQL(c.sql);
    if (c.opens) {
      db.rs.Open();
      EXPECT_TRUE(db.rs.Active()) << c.sql;
      EXPECT_EQ(db.rs.FetchedCount(), c.fetched) << c.sql;
    } else {
      const dbaccess::DalError e = errorOf([&] { db.rs.Open(); });
      EXPECT_EQ(e.message(), k308) << c.sql;
      EXPECT_EQ(e.kindName(), "EDALException");
      EXPECT_EQ(e.code(), 308);
      EXPECT_FALSE(db.rs.Active()) << c.sql;
    }
    EXPECT_EQ(count(db), c.rowsLeft) << c.sql;
  }
}

// StatementsExecuted counts the statements that ran, including the one that opened. A statement
// that fails to prepare is not counted, while one that fails as it runs is: the duplicate INSERT
// makes 2.
TEST(ResultSet, CountsTheStatementsAnOpenExecuted) {
  struct Case {
    std::string sql;
    int executed;
  } cases[] = {
      {"SELECT * FROM t", 1},
      {"DELETE FROM t WHERE id = 1; SELECT * FROM t", 2},
      {"DELETE FROM t", 1},                                   // 308 after running it
      {"  -- only a comment\r\n", 0},                        // 308, nothing to run
      {"SELECT * FROM nosuch", 0},                            // the first does not prepare
      {"SELECT {fn NOSUCH(1)}", 0},                           // rejected before the engine
      {"DELETE FROM t WHERE id = 1; SELECT * FROM nosuch", 1},  // the second does not prepare
      {"UPDATE t SET id = id; INSERT INTO t(id) VALUES(2)", 2},  // the second fails as it runs
  };
  for (const Case& c : cases) {
    GridDb db;
    db.numbers(3);
    db.rs.SetSQL(c.sql);
    try {
      db.rs.Open();
    } catch (const dbaccess::DalError&) {
    }
    EXPECT_EQ(db.rs.StatementsExecuted(), c.executed) << c.sql;
  }
  EXPECT_EQ(grid::ResultSet::NoResultSetCode, 308);
}

// An open fetches one rowset of RowsetSize rows, which is 50 here. Moving inside the fetched rows
// fetches nothing more.
TEST(ResultSet, FetchesRowsetSizeRowsAtATime) {
  GridDb db;
  db.numbers(120);
  db.open("SELECT * FROM t");
  EXPECT_EQ(db.rs.FetchedCount(), grid::ResultSet::RowsetSize);
  EXPECT_EQ(db.rs.RecNo(), 1);
  EXPECT_FALSE(db.rs.AllFetched());
  db.rs.MoveTo(50);
  EXPECT_EQ(db.rs.FetchedCount(), 50);
  // Going past row 50 fetches the next 50, up to 100.
  db.rs.Next();  // past the fetched rows: the next rowset comes
  EXPECT_EQ(db.rs.RecNo(), 51);
  EXPECT_EQ(db.rs.FetchedCount(), 100);
  // FetchMore returns how many rows it added: the remaining 20 of 120, then 0 once all are
  // fetched.
  EXPECT_EQ(db.rs.FetchMore(), 20);
  EXPECT_TRUE(db.rs.AllFetched());
  EXPECT_EQ(db.rs.FetchMore(), 0);

  db.open("SELECT * FROM t ORDER BY id DESC");
  // Last fetches everything first, so all 120 rows are held.
  db.rs.Last();
  EXPECT_EQ(db.rs.FetchedCount(), 120);
  EXPECT_EQ(db.rs.RecNo(), 120);
  EXPECT_EQ(db.rs.FieldByName("id").AsString(), "1");
  EXPECT_FALSE(db.rs.Eof());
  db.rs.Next();  // on the last row: stays there, end flag set
  EXPECT_TRUE(db.rs.Eof());
  EXPECT_EQ(db.rs.RecNo(), 120);
  db.rs.First();
  EXPECT_FALSE(db.rs.Eof());
  // FieldByName ignores case: "ID" finds column id.
  EXPECT_EQ(db.rs.FieldByName("ID").AsString(), "120");
  // RowValues takes a zero-based index, so 119 is row 120. In descending order that row has id 1,
  // held as a 64-bit integer.
  EXPECT_EQ(db.rs.RowValues(119).at(0), grid::FieldValue(std::int64_t{1}));
}

TEST(ResultSet, WalksEveryRowOnceAndShowsAnEmptyResult) {
  GridDb db;
  db.numbers(123);
  db.open("SELECT id FROM t");
  const std::vector<std::string> ids = db.firstColumn();
  ASSERT_EQ(ids.size(), 123u);
  EXPECT_EQ(ids.front(), "1");
  EXPECT_EQ(ids.back(), "123");

  // An empty result is open but has no row. RecNo is 0 with Eof set, fields read as null or empty,
  // and Last does not move.
  db.open("SELECT * FROM t WHERE 0");
  EXPECT_TRUE(db.rs.Eof());
  EXPECT_EQ(db.rs.RecNo(), 0);
  EXPECT_TRUE(db.rs.FieldAt(0).IsNull());
  EXPECT_EQ(db.rs.FieldAt(1).AsString(), "");
  db.rs.Last();
  EXPECT_EQ(db.rs.RecNo(), 0);
}

TEST(ResultSet, ClosedDatasetAndMissingFieldMessages) {
  GridDb db;
  db.numbers(2);
  // Each of these operations on a never-opened result set throws EDataSetError with kClosed.
  for (auto op : std::initializer_list<void (*)(grid::ResultSet&)>{
           [](grid::ResultSet& r) { r.Refresh(); }, [](grid::ResultSet& r) { r.First(); },
           [](grid::ResultSet& r) { r.Next(); }, [](grid::ResultSet& r) { r.Last(); },
           [](grid::ResultSet& r) { r.FieldAt(0); }}) {
    const dbaccess::DalError e = errorOf([&] { op(db.rs); });
    EXPECT_EQ(e.message(), kClosed);
    EXPECT_EQ(e.kindName(), "EDataSetError");
  }
  // RecordCount is the exception: on a closed result set it returns 0 without throwing.
  EXPECT_EQ(db.rs.RecordCount(), 0);

  db.open("SELECT * FROM t");
  EXPECT_EQ(errorOf([&] { db.rs.FieldByName("nope"); }).message(), "Query1: Field 'nope' not found");
  // A Field handle holds no value; it reads whatever row is current.
  const grid::Field v = db.rs.FieldByName("v");
  EXPECT_EQ(v.AsString(), "row 1");
  db.rs.Next();
  EXPECT_EQ(v.AsString(), "row 2");  // a field reads the current row
  db.rs.Close();
  EXPECT_EQ(errorOf([&] { v.AsString(); }).message(), kClosed);
  db.open("SELECT v FROM t");
  // A handle belongs to the open it came from, so a later open does not bring it back.
  EXPECT_EQ(errorOf([&] { v.AsString(); }).message(), kClosed);  // an older handle stays dead
}

TEST(ResultSet, ClosesWithTheConnectionAndOnANewText) {
  GridDb db;
  db.numbers(2);
  db.open("SELECT * FROM t");
  // Closing the connection closes the result set too.
  db.conn.Close();
  EXPECT_FALSE(db.rs.Active());

  db.numbers(2);  // the in-memory database was new
  db.open("SELECT * FROM t");
  // Changing the text closes the result set. The next Open runs the new text, here with 1 column.
  db.rs.SetSQL("SELECT v FROM t");
  EXPECT_FALSE(db.rs.Active());
  db.rs.Open();
  EXPECT_EQ(db.rs.FieldCount(), 1);
}

TEST(ResultSet, ParametersAndPreprocessorErrors) {
  GridDb db;
  db.numbers(5);
  // SetSQL reads the parameters from the text. Their names ignore case, so LOW and low both find
  // :low.
  db.rs.SetSQL("SELECT * FROM t WHERE id >= :low");
  ASSERT_EQ(db.rs.Params().Count(), 1u);
  db.rs.Params().FindParam("LOW")->SetValue(std::int64_t{4});
  db.rs.Open();
  EXPECT_EQ(db.rs.RecordCount(), 2);
  // Close and Open run the statement again with the new value: id >= 4 gives 2 rows, id >= 2 gives
  // 4.
  db.rs.Close();
  db.rs.Params().FindParam("low")->SetValue(std::int64_t{2});
  db.rs.Open();
  EXPECT_EQ(db.rs.RecordCount(), 4);

  db.rs.SetSQL("SELECT {fn NOSUCH(1)}");
  EXPECT_EQ(db.rs.Params().Count(), 0u);
  // The escape is rejected with 327 before the engine sees it, and the text has no parameters.
  EXPECT_EQ(errorOf([&] { db.rs.Open(); }).code(), 327);
  db.rs.SetSQL("SELECT * FROM t WHERE id = :x");
  // :x was never given a value, so Open fails with 335 and the result set stays closed.
  EXPECT_EQ(errorOf([&] { db.rs.Open(); }).code(), 335);
  EXPECT_FALSE(db.rs.Active());
}

// A rollback stops a statement being read: its rows fetched so far are all
// there are. A window over a table holds no statement open and reads on.
TEST(ResultSet, ARollbackStopsTheCursorAndKeepsWhatWasFetched) {
  GridDb db;
  db.numbers(120);
  db.conn.StartTransaction();
  db.exec("INSERT INTO t(v) VALUES('new')");
  // The WHERE clause makes this a cursor over a running statement. The rollback ends it, so the 50
  // rows already fetched are all it has.
  db.open("SELECT * FROM t WHERE id > 0");
  db.conn.Rollback();
  EXPECT_TRUE(db.rs.Active());
  EXPECT_TRUE(db.rs.AllFetched());
  EXPECT_EQ(db.rs.RecordCount(), 50);
  db.rs.Last();
  EXPECT_EQ(db.rs.RecNo(), 50);
  // The rollback also removed the inserted row: 120 rows remain.
  EXPECT_EQ(count(db), "120");

  db.conn.StartTransaction();
  db.exec("INSERT INTO t(v) VALUES('new')");
  // A plain SELECT * is seekable as a window over the table. It holds no statement open, so after
  // the rollback it reads all 120 rows, without the one inserted and rolled back.
  db.open("SELECT * FROM t");
  ASSERT_TRUE(db.rs.Seekable());
  db.conn.Rollback();
  EXPECT_EQ(db.rs.RecordCount(), 120);
  db.rs.Last();
  EXPECT_EQ(db.rs.RecNo(), 120);
  EXPECT_EQ(db.rs.FieldByName("id").AsString(), "120");
}

TEST(ResultSet, KeepsFetchedRowsCompact) {
  GridDb db;
  db.numbers(2000);
  db.open("SELECT id, v, id * 0.5 AS half FROM t");
  db.rs.Last();
  // About 20 bytes of values and 8 of row table per row, in 1 MiB blocks.
  EXPECT_LE(db.rs.RowBytesHeld(), (std::size_t{1} << 20) + 2000 * 40);
  // Zero-based row 1999 is id 2000, so half is 1000 and reads back as "1000".
  EXPECT_EQ(db.rs.AsStringAt(1999, 2), "1000");
}
