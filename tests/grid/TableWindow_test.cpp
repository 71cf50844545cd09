// A table's rows held as a window over it: which results qualify, rows
// reached far away equal to a plain read, edits far down, and another
// connection changing the table meanwhile.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "dbaccess/DatabaseConnection.h"
#include "grid/ResultSet.h"
#include "support/GridFixture.h"
#include "support/RawDb.h"
#include "support/TempDir.h"

namespace {

using testsupport::GridDb;

constexpr int kRows = 200000;

// t(id INTEGER PRIMARY KEY, v TEXT, r REAL, b BLOB, n) with rows 1..rows:
// texts, reals, blobs and NULLs mixed.
std::string mixedTable(int rows) {
  return "CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT, r REAL, b BLOB, n);"
         "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " +
         std::to_string(rows) +
         ") INSERT INTO t SELECT i, CASE WHEN i % 7 = 0 THEN NULL ELSE 'row ' || i END, i * 0.5,"
         " CASE WHEN i % 5 = 0 THEN randomblob(i % 40) END, CASE WHEN i % 3 = 0 THEN i ELSE 'x' || i END FROM c";
}

std::vector<std::string> rowTexts(grid::ResultSet& rs) {
  std::vector<std::string> out;
  for (int f = 0; f < rs.FieldCount(); ++f) out.push_back(rs.FieldAt(f).AsString());
  return out;
}

// Two connections on one file: the window's (in the normal locking mode)
// and another one.
struct SharedFile {
  testsupport::TempDir dir;
  std::string path = dir.file("w.db");
  dbaccess::DatabaseConnection conn;
  grid::ResultSet rs{conn};

  explicit SharedFile(const std::string& schema) {
    testsupport::RawDb(path).exec(schema);
    conn.params().Add("DriverID=SQLite");
    conn.params().Add("Database=" + path);
    conn.params().Add("LockingMode=Normal");  // so that another connection may write
    rs.SetFormats(testsupport::germanFormats());
  }
  void open(const std::string& sql) {
    rs.SetSQL(sql);
    rs.Open();
  }
  // The first field of the rows at hand in rows first .. last, in order.
  std::vector<long long> idsAtHand(int first, int last) {
    std::vector<long long> ids;
    for (int row = first; row <= last; ++row)
      if (rs.RowAtHand(row)) ids.push_back(std::stoll(rs.AsStringAt(row, 0)));
    return ids;
  }
};

TEST(TableWindow, OnlyATableReadWholeInRowidOrderIsAWindow) {
  struct Case {
    const char* sql;
    bool window;
  };
  const Case cases[] = {
      {"Select * from t", true},
      {"SELECT * FROM t ;", true},
      {"select id, v from t order by id", true},
      {"SELECT * FROM main.t AS x ORDER BY rowid ASC", true},
      {"SELECT rowid, * FROM \"t\"", true},
      {"SELECT * FROM t ORDER BY v", false},
      {"SELECT * FROM t ORDER BY id DESC", false},
      {"SELECT * FROM t WHERE id > 5", false},
      {"SELECT * FROM t LIMIT 5", false},
      {"SELECT DISTINCT v FROM t", false},
      {"SELECT v, count(*) FROM t GROUP BY v", false},
      {"SELECT * FROM t JOIN u ON u.id = t.id", false},
      {"SELECT * FROM t, u", false},
      {"SELECT id FROM t UNION ALL SELECT id FROM u", false},
      {"SELECT id + 1, v FROM t", false},
      {"SELECT * FROM tv", false},        // a view
      {"SELECT * FROM wr", false},        // WITHOUT ROWID
      {"SELECT * FROM t; SELECT 1", false},  // a batch
      {"SELECT * FROM t INDEXED BY tv_v", false},
  };
  GridDb db;
  db.numbers(120);
  db.exec("CREATE TABLE u(id INTEGER PRIMARY KEY, w); INSERT INTO u SELECT id, v FROM t WHERE id <= 60;"
          "CREATE VIEW tv AS SELECT * FROM t; CREATE INDEX tv_v ON t(v);"
          "CREATE TABLE wr(k TEXT PRIMARY KEY, w) WITHOUT ROWID; INSERT INTO wr VALUES('a', 1), ('b', 2)");
  for (const Case& c : cases) {
    db.open(c.sql);
    EXPECT_EQ(db.rs.Seekable(), c.window) << c.sql;
    const std::int64_t count = db.rs.RecordCount();
    std::int64_t rows = 0;
    for (db.rs.First(); !db.rs.Eof(); db.rs.Next()) ++rows;
    EXPECT_EQ(count, rows) << c.sql;
  }
}

// Rows reached first, in the middle, at the end and back again, and every
// row walked in order, equal those of a plain sequential read; the walk
// holds a bounded number of rows.
TEST(TableWindow, RowsEqualASequentialRead) {
  GridDb window;
  window.exec(mixedTable(kRows));
  window.open("Select * from t");
  ASSERT_TRUE(window.rs.Seekable());
  grid::ResultSet plain(window.conn);
  plain.SetFormats(testsupport::germanFormats());
  plain.SetSQL("Select * from t where 1 = 1");
  plain.Open();
  ASSERT_FALSE(plain.Seekable());
  EXPECT_EQ(window.rs.RecordCount(), kRows);

  auto same = [&](int recNo) {
    window.rs.MoveTo(recNo);
    plain.MoveTo(recNo);
    ASSERT_EQ(window.rs.RecNo(), recNo);
    EXPECT_EQ(rowTexts(window.rs), rowTexts(plain)) << recNo;
  };
  for (int recNo : {1, kRows / 2, kRows, 1, kRows / 2 + 1, 3 * kRows / 4, kRows - 49, 2}) same(recNo);
  window.rs.Last();
  plain.Last();
  EXPECT_EQ(window.rs.RecNo(), kRows);
  EXPECT_EQ(rowTexts(window.rs), rowTexts(plain));

  window.rs.First();
  plain.First();
  int walked = 0;
  for (; !window.rs.Eof(); window.rs.Next(), plain.Next(), ++walked) {
    ASSERT_FALSE(plain.Eof());
    ASSERT_EQ(rowTexts(window.rs), rowTexts(plain)) << window.rs.RecNo();
  }
  EXPECT_EQ(walked, kRows);
  EXPECT_TRUE(plain.Eof() || (plain.Next(), plain.Eof()));
  // The plain read holds every row; the window a few thousand.
  EXPECT_LT(window.rs.RowBytesHeld() * 10, plain.RowBytesHeld());
}

// A row far down edited and posted, then Refresh: the same row, changed in
// place; a far row deleted and a row appended move the count with them.
TEST(TableWindow, EditsFarDownStayInPlaceAcrossRefresh) {
  GridDb db;
  db.exec(mixedTable(kRows));
  db.open("Select * from t");
  ASSERT_EQ(db.rs.RecordCount(), kRows);
  db.rs.MoveTo(150000);
  db.rs.Edit();
  db.rs.FieldByName("v").SetText("changed");
  db.rs.Post();
  EXPECT_EQ(db.rs.FieldByName("v").AsString(), "changed");
  db.rs.First();
  db.rs.MoveTo(150000);
  EXPECT_EQ(db.rs.FieldByName("v").AsString(), "changed");
  db.rs.Refresh();
  EXPECT_EQ(db.rs.RecNo(), 150000);
  EXPECT_EQ(db.rs.FieldByName("id").AsString(), "150000");
  EXPECT_EQ(db.rs.FieldByName("v").AsString(), "changed");
  EXPECT_EQ(db.rs.KnownRecordCount(), kRows);

  db.rs.MoveTo(120000);
  db.rs.Delete();
  EXPECT_EQ(db.rs.RecNo(), 120000);
  EXPECT_EQ(db.rs.FieldByName("id").AsString(), "120001");
  EXPECT_EQ(db.rs.RecordCount(), kRows - 1);
  db.rs.MoveTo(150000);
  EXPECT_EQ(db.rs.FieldByName("id").AsString(), "150001");

  db.rs.Append();
  EXPECT_EQ(db.rs.RecNo(), kRows);
  db.rs.FieldByName("v").SetText("appended");
  db.rs.Post();
  EXPECT_EQ(db.rs.RecordCount(), kRows);
  db.rs.First();
  db.rs.Last();
  EXPECT_EQ(db.rs.FieldByName("id").AsString(), std::to_string(kRows + 1));
  EXPECT_EQ(db.rs.FieldByName("v").AsString(), "appended");

  // A row inserted with a small key takes the table's place for it.
  db.rs.MoveTo(10);
  db.rs.Insert();
  db.rs.FieldByName("id").SetText("120000");
  db.rs.Post();
  EXPECT_EQ(db.rs.RecNo(), 120000);
  EXPECT_EQ(db.rs.FieldByName("id").AsString(), "120000");
  db.rs.MoveTo(10);
  EXPECT_EQ(db.rs.FieldByName("id").AsString(), "10");
  db.rs.Refresh();
  EXPECT_EQ(db.rs.RecNo(), 10);
  db.rs.MoveTo(120001);
  EXPECT_EQ(db.rs.FieldByName("id").AsString(), "120001");
}

// Another connection deletes and inserts rows while the window is open:
// rows read again are the engine's, no row is held twice, and the count
// follows the end met.
TEST(TableWindow, AnotherConnectionChangingRowsLeavesNoDuplicate) {
  SharedFile f("CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT);"
               "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 200000)"
               " INSERT INTO t SELECT i * 2, 'row ' || i FROM c");
  f.open("Select * from t");
  ASSERT_EQ(f.rs.RecordCount(), 200000);
  f.rs.MoveTo(100000);
  f.rs.FetchRows(99950, 100100);
  ASSERT_EQ(f.rs.FieldAt(0).AsString(), "200000");

  testsupport::RawDb other(f.path);
  // Rows go before and inside what is held, and come in between (odd ids).
  other.exec("DELETE FROM t WHERE id BETWEEN 100000 AND 100400 OR id BETWEEN 200100 AND 200300;"
             "INSERT INTO t SELECT id + 1, 'new' FROM t WHERE id BETWEEN 150000 AND 150200 OR id > 399000;"
             "DELETE FROM t WHERE id > 399990");

  for (auto [first, last] : {std::pair{99900, 100300}, std::pair{49900, 50100}, std::pair{74900, 75200},
                             std::pair{100000, 100600}, std::pair{199000, 200000}}) {
    f.rs.FetchRows(first, last);
    const std::vector<long long> ids = f.idsAtHand(std::max(0, first - 500), last + 500);
    for (std::size_t i = 1; i < ids.size(); ++i) ASSERT_LT(ids[i - 1], ids[i]) << first;
  }
  // Rows read after the change exist in the table.
  f.rs.FetchRows(74900, 75200);
  for (long long id : f.idsAtHand(74900, 75200))
    EXPECT_EQ(other.scalar("SELECT count(*) FROM t WHERE id = " + std::to_string(id)), "1") << id;

  f.rs.Last();
  EXPECT_EQ(f.rs.FieldAt(0).AsString(), other.scalar("SELECT max(id) FROM t"));
  const std::vector<long long> held = f.idsAtHand(0, f.rs.RecNo() - 1);
  EXPECT_EQ(std::set<long long>(held.begin(), held.end()).size(), held.size());
  f.rs.Refresh();
  EXPECT_EQ(f.rs.RecordCount(), std::stoll(other.scalar("SELECT count(*) FROM t")));
}

// Rows of 380 bytes fill a leaf page ten at a time, so every sampled
// position (each 1000th) is the first row of a leaf. Every rowset reached
// through the index (read from the end backwards, so that none follows a
// held one) and every position found for a row identifier (a new row
// posted between two) equal what a sequential read gives.
TEST(TableWindow, SamplesOnLeafBoundariesLeadToTheirRows) {
  constexpr int kBlobRows = 20000;
  GridDb db;
  db.exec("CREATE TABLE t(id INTEGER PRIMARY KEY, b BLOB);"
          "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " +
          std::to_string(kBlobRows) + ") INSERT INTO t SELECT i * 2, zeroblob(380) FROM c");
  grid::ResultSet plain(db.conn);
  plain.SetSQL("Select id from t where 1 = 1");
  plain.Open();
  std::vector<std::string> ids;
  for (plain.First(); !plain.Eof(); plain.Next()) ids.push_back(plain.FieldAt(0).AsString());
  ASSERT_EQ(ids.size(), static_cast<std::size_t>(kBlobRows));

  db.open("Select * from t");
  ASSERT_EQ(db.rs.RecordCount(), kBlobRows);
  int mismatches = 0;
  for (int last = kBlobRows - 1; last >= 0; last -= grid::ResultSet::RowsetSize) {
    const int first = std::max(0, last - grid::ResultSet::RowsetSize + 1);
    db.rs.FetchRows(first, last);
    for (int row = first; row <= last; ++row)
      if (!db.rs.RowAtHand(row) || db.rs.AsStringAt(row, 0) != ids[static_cast<std::size_t>(row)]) ++mismatches;
  }
  EXPECT_EQ(mismatches, 0);

  // A new row with an odd identifier goes right after the row before it.
  for (int after : {kBlobRows - 1, 15000, 1000, 999, 1}) {
    SCOPED_TRACE(after);
    const long long id = 2LL * after + 1;
    db.rs.MoveTo(1);
    db.rs.Insert();
    db.rs.FieldByName("id").SetText(std::to_string(id));
    db.rs.Post();
    EXPECT_EQ(db.rs.RecNo(), after + 1);
    EXPECT_EQ(db.rs.FieldAt(0).AsString(), std::to_string(id));
  }
}

// Refresh far down after another connection deleted rows before the
// current one: the table is counted anew, the current row is found where
// it stands now, and rows beyond it are reached at their new places.
TEST(TableWindow, RefreshAfterAnotherConnectionDeletedRowsCountsAgain) {
  SharedFile f("CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT);"
               "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 20000)"
               " INSERT INTO t SELECT i, 'row ' || i FROM c");
  f.open("Select * from t");
  f.rs.MoveTo(10000);
  ASSERT_EQ(f.rs.RecordCount(), 20000);
  ASSERT_EQ(f.rs.FieldAt(0).AsString(), "10000");
  testsupport::RawDb(f.path).exec("DELETE FROM t WHERE id BETWEEN 5001 AND 5100");
  f.rs.Refresh();
  EXPECT_EQ(f.rs.RecordCount(), 19900);
  EXPECT_EQ(f.rs.RecNo(), 9900);
  EXPECT_EQ(f.rs.FieldAt(0).AsString(), "10000");
  f.rs.MoveTo(15000);
  EXPECT_EQ(f.rs.FieldAt(0).AsString(), "15100");
  f.rs.Last();
  EXPECT_EQ(f.rs.RecNo(), 19900);
  EXPECT_EQ(f.rs.FieldAt(0).AsString(), "20000");
}

// The index is built by walking the table's pages unless the schema changed
// under the connection; then a statement counts, with the same outcome.
TEST(TableWindow, IndexIsRightAfterAnotherConnectionChangedTheSchema) {
  for (const char* journal : {"DELETE", "WAL"}) {
    SharedFile f(std::string("PRAGMA journal_mode = ") + journal +
                 "; CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT);"
                 "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 5000)"
                 " INSERT INTO t SELECT i * 3, 'row ' || i FROM c");
    for (const char* change : {"", "CREATE TABLE z(x); INSERT INTO t VALUES(1, 'one')"}) {
      SCOPED_TRACE(std::string(journal) + " " + change);
      f.open("Select * from t");
      testsupport::RawDb(f.path).exec(change);
      const std::int64_t rows = std::stoll(testsupport::RawDb(f.path).scalar("SELECT count(*) FROM t"));
      EXPECT_EQ(f.rs.RecordCount(), rows);
      for (int recNo : {4321, 1001, static_cast<int>(rows)}) {
        f.rs.MoveTo(recNo);
        EXPECT_EQ(f.rs.FieldAt(0).AsString(),
                  testsupport::RawDb(f.path).scalar("SELECT id FROM t ORDER BY id LIMIT 1 OFFSET " +
                                                    std::to_string(recNo - 1)))
            << recNo;
      }
    }
  }
}

}  // namespace
