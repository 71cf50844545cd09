// RecordCount right after Open is the number of rows the statement yields,
// counted by the engine where the statement allows it and by fetching
// where it does not.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "grid/CountStatement.h"
#include "support/GridFixture.h"

using testsupport::GridDb;

// After Open, a statement the engine can count has fetched at most one rowset. Any other statement
// has fetched every row, so FetchedCount equals the count. Last then leaves RecNo equal to the
// count, which also covers the random filter, whose row total is not fixed and is therefore marked
// -1.
TEST(RecordCount, EqualsTheRowsTheStatementYields) {
  struct Case {
    std::string sql;
    std::int64_t rows;
    bool countedByEngine;  // false: every row had to be fetched
  } cases[] = {
      {"Select * from t", 120, true},
      {"SELECT * FROM t ORDER BY v", 120, true},
      {"SELECT * FROM t ORDER BY id DESC LIMIT 70", 70, false},
      {"SELECT * FROM t ORDER BY id LIMIT 10 OFFSET 115", 5, false},
      {"SELECT id FROM t UNION SELECT id + 100 FROM t ORDER BY 1", 220, true},
      {"SELECT id FROM t UNION SELECT id FROM t", 120, true},
      {"WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 90) SELECT * FROM c", 90, true},
      {"SELECT (SELECT count(*) FROM t AS u WHERE u.id < t.id ORDER BY 1) AS n FROM t ORDER BY n", 120, true},
      {"SELECT id, row_number() OVER (ORDER BY v) FROM t", 120, true},
      {"SELECT * FROM (SELECT * FROM t ORDER BY id LIMIT 60) ORDER BY id", 60, true},
      {"SELECT * FROM t WHERE v <> 'ORDER BY' -- ORDER BY\r\n;", 120, true},
      {"PRAGMA table_info(t)", 2, false},
      {"DELETE FROM t WHERE id > 100; SELECT * FROM t", 100, false},
      {"SELECT * FROM t; SELECT 1", 120, false},
      {"VALUES (1), (2), (3)", 3, false},
      {"SELECT * FROM t WHERE abs(random() % 2) = 0", -1, false},
      {"SELECT * FROM t WHERE v > date('now')", 120, false},
      {"SELECT * FROM t WHERE id < 2", 1, false},  // the first rowset held all rows
  };
  for (const Case& c : cases) {
    GridDb db;
    db.numbers(120);
    db.open(c.sql);
    const std::int64_t count = db.rs.RecordCount();
    // With count 120 and an engine count, the expected fetch is min(120, RowsetSize). A count
    // taken by fetching expects all of its rows.
    const std::int64_t fetched = c.countedByEngine ? std::min<std::int64_t>(count, grid::ResultSet::RowsetSize) : count;
    EXPECT_EQ(db.rs.FetchedCount(), fetched) << c.sql;
    db.rs.Last();
    EXPECT_EQ(count, db.rs.RecNo()) << c.sql;
    if (c.rows >= 0) {
      EXPECT_EQ(count, c.rows) << c.sql;
    }
  }
}

// The statement is wrapped as SELECT COUNT(*) FROM (\r\n…\r\n) A. A top-level trailing ORDER BY
// and semicolon are dropped, but the space before them is kept. An ORDER BY inside parentheses, a
// CTE or a quoted text is left alone.
TEST(RecordCount, TheCountingStatement) {
  struct Case {
    const char* sql;
    std::optional<std::string> count;
  } cases[] = {
      {"Select * from t", "SELECT COUNT(*) FROM (\r\nSelect * from t\r\n) A"},
      {"SELECT a FROM t ORDER BY a DESC;", "SELECT COUNT(*) FROM (\r\nSELECT a FROM t \r\n) A"},
      {"SELECT a FROM (SELECT a FROM t ORDER BY a) x ORDER BY 1",
       "SELECT COUNT(*) FROM (\r\nSELECT a FROM (SELECT a FROM t ORDER BY a) x \r\n) A"},
      {"WITH c AS (SELECT 1 AS x ORDER BY 1) SELECT x FROM c", "SELECT COUNT(*) FROM (\r\nWITH c AS (SELECT 1 AS x ORDER BY 1) SELECT x FROM c\r\n) A"},
      {"SELECT 'ORDER BY x' AS \"order\"", "SELECT COUNT(*) FROM (\r\nSELECT 'ORDER BY x' AS \"order\"\r\n) A"},
      {"SELECT a FROM t LIMIT 5", std::nullopt},
      {"SELECT a FROM t ORDER BY a LIMIT 5", std::nullopt},
      {"VALUES(1)", std::nullopt},
      {"PRAGMA table_info(t)", std::nullopt},
      {"EXPLAIN SELECT 1", std::nullopt},
      {"WITH c AS (SELECT 1) DELETE FROM t RETURNING a", std::nullopt},
      {"SELECT randomblob(4) FROM t", std::nullopt},
      {"SELECT * FROM t WHERE d < CURRENT_TIMESTAMP", std::nullopt},
      {"SELECT * FROM t WHERE d < datetime(' NOW ', '-1 day')", std::nullopt},
      {"SELECT changes()", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(grid::CountStatement(c.sql), c.count) << c.sql;
}
