// A result read only forward gives the same rows, texts and count as one
// the grid browses, and holds no more than a rowset of them however many
// it goes through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/GridFixture.h"

using testsupport::GridDb;

namespace {

// Every row's AsString texts, moving with Next from First; the count read
// after the last row, and the most row memory held on the way.
struct Walk {
  std::vector<std::string> rows;
  std::int64_t count = 0;
  std::size_t mostHeld = 0;
};

Walk walk(grid::ResultSet& rs, bool countFirst) {
  Walk w;
  rs.First();
  if (countFirst) w.count = rs.RecordCount();
  const std::vector<grid::Field> fields = rs.Fields();
  for (; !rs.Eof(); rs.Next()) {
    std::string line;
    for (const grid::Field& f : fields) line += f.AsString() + "|";
    w.rows.push_back(line);
    w.mostHeld = std::max(w.mostHeld, rs.RowBytesHeld());
  }
  const std::int64_t after = rs.RecordCount();
  if (!countFirst) w.count = after;
  EXPECT_EQ(after, w.count);
  return w;
}

}  // namespace

TEST(ForwardOnly, SameRowsAndCountInBoundedMemory) {
  struct Case {
    const char* sql;
    bool countFirst;
    bool countedByReading;  // the engine cannot count it: rows kept from the count on
  } cases[] = {
      {"Select * from t", false, false},               // a window when browsed
      {"SELECT * FROM t WHERE id > 0", false, false},  // read in order
      {"SELECT * FROM t WHERE id > 0", true, false},   // counted by the engine first
      {"SELECT * FROM t ORDER BY v DESC", true, false},
      {"SELECT * FROM t ORDER BY id LIMIT 1500", true, true},
      {"UPDATE t SET v = v WHERE id < 0; SELECT * FROM t", false, false},  // a batch
      {"UPDATE t SET v = v WHERE id < 0; SELECT * FROM t", true, true},
  };
  constexpr int kRows = 40000;
  for (const Case& c : cases) {
    GridDb browsed;
    browsed.numbers(kRows);
    browsed.exec("UPDATE t SET v = 'text of row ' || id || ' ' || hex(randomblob(16))");
    browsed.open(c.sql);
    const Walk expected = walk(browsed.rs, c.countFirst);

    grid::ResultSet forward(browsed.conn);
    forward.SetFormats(browsed.rs.Formats());
    forward.SetForwardOnly(true);
    forward.SetSQL(c.sql);
    forward.Open();
    const Walk got = walk(forward, c.countFirst);
    EXPECT_EQ(got.rows, expected.rows) << c.sql;
    EXPECT_EQ(got.count, expected.count) << c.sql;
    EXPECT_GT(got.count, 1000) << c.sql;
    // One rowset in one block of the row store, whatever the rows (some
    // 3 MB when every row is kept).
    if (!c.countedByReading) {
      EXPECT_LE(got.mostHeld, std::size_t{1} << 21) << c.sql;
    }
  }
}

// Rows behind are no longer at hand; the current row stays readable.
TEST(ForwardOnly, RowsBehindAreDropped) {
  GridDb db;
  db.numbers(200);
  grid::ResultSet rs(db.conn);
  rs.SetForwardOnly(true);
  rs.SetSQL("SELECT * FROM t");
  rs.Open();
  EXPECT_TRUE(rs.RowAtHand(0));
  rs.MoveTo(120);
  EXPECT_FALSE(rs.RowAtHand(0));
  EXPECT_EQ(rs.FieldByName("id").AsString(), "120");
  EXPECT_EQ(rs.DisplayTextAt(119, 0), "120");
  rs.Next();
  EXPECT_EQ(rs.FieldByName("id").AsString(), "121");
  EXPECT_FALSE(rs.Seekable());
}
