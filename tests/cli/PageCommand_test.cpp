// marrowbase-cli page: a table sorted and filtered as the grid shows it,
// against the engine's own ORDER BY and WHERE of the same rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CliRun.h"
#include "support/RawDb.h"
#include "support/TempDir.h"

using testsupport::RawDb;
using testsupport::TempDir;

namespace {

constexpr auto run = &testsupport::runCli;

// Texts in two collations with case variants, ties, NULLs, a column of
// mixed types, reals, LIKE's wildcards and quotes in the data; qty and name
// have indexes, code and price none.
void makeTable(const std::string& db) {
  // Sixty rows come from a recursive count, their values cycling with i modulo 7, 5, 11, 13 and 6,
  // and six literal rows follow, 66 in all; row 14, for example, has a NULL name (14 % 7 = 0) and
  // qty 2 (14 % 6).
  RawDb(db).exec(
      "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT COLLATE NOCASE, code TEXT, qty INTEGER, price REAL, misc);"
      "CREATE INDEX t_qty ON t(qty); CREATE INDEX t_name ON t(name);"
      "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 60) "
      "INSERT INTO t SELECT i, CASE i % 7 WHEN 0 THEN NULL WHEN 1 THEN 'abc' WHEN 2 THEN 'ABC' WHEN 3 THEN 'Abd' "
      "  WHEN 4 THEN 'zeta' || i WHEN 5 THEN 'b' ELSE 'B' END,"
      " CASE i % 5 WHEN 0 THEN 'a' WHEN 1 THEN 'B' WHEN 2 THEN 'b' WHEN 3 THEN NULL ELSE 'c' || (i % 3) END,"
      " CASE WHEN i % 11 = 0 THEN NULL ELSE i % 6 END, CASE WHEN i % 13 = 0 THEN NULL ELSE (i % 9) * 0.75 - 2 END,"
      " CASE i % 6 WHEN 0 THEN i WHEN 1 THEN i * 0.5 WHEN 2 THEN 'x' || i WHEN 3 THEN x'00ff' WHEN 4 THEN NULL"
      "  ELSE '10' END FROM c;"
      "INSERT INTO t VALUES(61, '50% off', '50%', 5, 1.25, 'a_b'), (62, '500 off', '5000', 5, 1.25, 'axb'),"
      " (63, 'it''s', 'say \"hi\"', 2, -0.5, 'back\\slash'), (64, 'its', 'a_b', 7, 99.5, 'it''s'),"
      " (65, '5', '10', 10, 10, 10), (66, '-3', '9', -3, 2.5e3, -3)");
}

// The page output is compared with the stdout of query on the same database, so both sides share
// the header, the escaping and the count line.
std::string query(const std::string& db, const std::string& sql) {
  return run({db, "query", sql}).out;
}

// Each case pairs page options with the tail of SELECT * FROM t that must give exactly the same
// output.
struct Case {
  std::vector<std::string> args;  // after "page t"
  std::string where;              // the engine's own rows, in order
};

TEST(CliPage, SortedAndFilteredRowsAreTheEnginesOwn) {
  TempDir dir;
  const std::string db = dir.file("p.db");
  makeTable(db);
  // Sorting on a column breaks ties by id in the same direction, and column names match regardless
  // of case (QTY). A bare filter value is a substring test: LIKE '%v%' in these cases, instr where
  // the value holds %, _, a backslash or quotes. A leading =, <>, >, >=, < or <= compares, with a
  // number or a text as the value reads; NULL and NOT NULL, in any case and spacing, test for
  // null; several filters join with AND; a value that no row holds gives no rows.
  const Case cases[] = {
      {{}, "ORDER BY id"},
      {{"--order", "name"}, "ORDER BY name, id"},
      {{"--order", "name", "--desc"}, "ORDER BY name DESC, id DESC"},
      {{"--order", "code"}, "ORDER BY code, id"},
      {{"--order", "code", "--desc"}, "ORDER BY code DESC, id DESC"},
      {{"--order", "qty"}, "ORDER BY qty, id"},
      {{"--order", "QTY", "--desc"}, "ORDER BY qty DESC, id DESC"},
      {{"--order", "price"}, "ORDER BY price, id"},
      {{"--order", "price", "--desc"}, "ORDER BY price DESC, id DESC"},
      {{"--order", "misc"}, "ORDER BY misc, id"},
      {{"--order", "misc", "--desc"}, "ORDER BY misc DESC, id DESC"},
      {{"--order", "id", "--desc"}, "ORDER BY id DESC"},
      {{"--filter", "name=ab"}, "WHERE name LIKE '%ab%' ORDER BY id"},
      {{"--filter", "code=50%"}, "WHERE instr(code, '50%') > 0 ORDER BY id"},
      {{"--filter", "code=a_b"}, "WHERE instr(code, 'a_b') > 0 ORDER BY id"},
      {{"--filter", "misc=\\"}, "WHERE instr(misc, '\\') > 0 ORDER BY id"},
      {{"--filter", "name=it's"}, "WHERE instr(name, 'it''s') > 0 ORDER BY id"},
      {{"--filter", "code=\"hi\""}, "WHERE instr(code, '\"hi\"') > 0 ORDER BY id"},
      {{"--filter", "qty=5"}, "WHERE qty LIKE '%5%' ORDER BY id"},
      {{"--filter", "name==abc"}, "WHERE name = 'abc' ORDER BY id"},
      {{"--filter", "code==b"}, "WHERE code = 'b' ORDER BY id"},
      {{"--filter", "code=<>b"}, "WHERE code <> 'b' ORDER BY id"},
      {{"--filter", "code=>b"}, "WHERE code > 'b' ORDER BY id"},
      {{"--filter", "qty=>=4"}, "WHERE qty >= 4 ORDER BY id"},
      {{"--filter", "qty=<= 2"}, "WHERE qty <= 2 ORDER BY id"},
      {{"--filter", "qty=<2"}, "WHERE qty < 2 ORDER BY id"},
      {{"--filter", "qty==10"}, "WHERE qty = 10 ORDER BY id"},
      {{"--filter", "qty=>x"}, "WHERE qty > 'x' ORDER BY id"},
      {{"--filter", "price=>1.25"}, "WHERE price > 1.25 ORDER BY id"},
      {{"--filter", "price=<=-0.5"}, "WHERE price <= -0.5 ORDER BY id"},
      {{"--filter", "name=5"}, "WHERE name LIKE '%5%' ORDER BY id"},
      {{"--filter", "name=>5"}, "WHERE name > '5' ORDER BY id"},
      {{"--filter", "name=NULL"}, "WHERE name IS NULL ORDER BY id"},
      {{"--filter", "misc= not  null "}, "WHERE misc IS NOT NULL ORDER BY id"},
      {{"--filter", "price=null"}, "WHERE price IS NULL ORDER BY id"},
      {{"--order", "price", "--desc", "--filter", "name=b", "--filter", "qty=>1"},
       "WHERE name LIKE '%b%' AND qty > 1 ORDER BY price DESC, id DESC"},
      {{"--filter", "code=NOT NULL", "--order", "name", "--filter", "misc=1"},
       "WHERE code IS NOT NULL AND misc LIKE '%1%' ORDER BY name, id"},
      {{"--filter", "name=nothing like it"}, "WHERE 0"},
  };
  // A count of 1000 exceeds the 66 rows, so each case is one page holding the whole view.
  for (const Case& c : cases) {
    std::vector<std::string> args = {db, "page", "t"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"--count", "1000"});
    const auto page = run(args);
    std::string shown;
    // Collects the arguments after db, page and t, --count 1000 included, for the failure message.
    for (std::size_t i = 3; i < args.size(); ++i) shown += args[i] + " ";
    EXPECT_EQ(page.rc, 0) << shown << page.err;
    EXPECT_EQ(page.out, query(db, "SELECT * FROM t " + c.where)) << shown;
  }
}

// Rows from N, K of them, and the count of the whole view.
TEST(CliPage, PrintsKRowsFromRowN) {
  TempDir dir;
  const std::string db = dir.file("n.db");
  makeTable(db);
  // The expected view: rows with qty of at least 2, price descending and id breaking ties, as the
  // page calls below ask for.
  const std::string all = query(db, "SELECT * FROM t WHERE qty >= 2 ORDER BY price DESC, id DESC");
  std::vector<std::string> lines;
  // Splits the output into lines that keep their line feed, so they can be joined back into an
  // expected output; lines[0] is the header and the last one is the count line.
  for (std::size_t at = 0, nl; (nl = all.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(all.substr(at, nl - at + 1));
  const std::string header = lines.front(), count = lines.back();
  // More than 12 lines ensures that rows 5 to 7 exist before the count line.
  ASSERT_GT(lines.size(), 12u);
  // rows leaves out the header and the count; since row numbers start at 1, row r is lines[r].
  const std::size_t rows = lines.size() - 2;
  auto page = [&](const std::string& row, const std::string& k) {
    return run({db, "page", "t", "--filter", "qty=>=2", "--order", "price", "--desc", "--row", row, "--count", k})
        .out;
  };
  EXPECT_EQ(page("5", "3"), header + lines[5] + lines[6] + lines[7] + count);
  // From the last row, a count of 10 yields that one row.
  EXPECT_EQ(page(std::to_string(rows), "10"), header + lines[rows] + count);
  // A start past the end gives only the header and the count; the count line is the whole view's,
  // not the page's.
  EXPECT_EQ(page(std::to_string(rows + 1), "10"), header + count);
  // 50 rows by default.
  const auto defaults = run({db, "page", "t"}).out;
  // 52 line feeds: the header, 50 rows and the count line.
  EXPECT_EQ(std::count(defaults.begin(), defaults.end(), '\n'), 52);
  EXPECT_EQ(defaults.substr(defaults.size() - 6), "\u5171" "66\n");
}

// Other tables are read through a sub-select: a view (expressions
// included), a table without row identifiers.
TEST(CliPage, ViewsAndTablesWithoutRowidsAreSortedAndFiltered) {
  TempDir dir;
  const std::string db = dir.file("v.db");
  makeTable(db);
  RawDb(db).exec("CREATE VIEW v AS SELECT id, name, qty * 2 AS twice, id * 7 % 67 AS spread FROM t;"
                 "CREATE TABLE w(k TEXT PRIMARY KEY, n INTEGER) WITHOUT ROWID;"
                 "INSERT INTO w SELECT 'k' || (id * 7 % 67), qty FROM t");
  // These expectations have no id tie-break: spread, id * 7 % 67, differs for every id from 1 to
  // 66 because 67 is prime, and k is the key of w, so each order given is total. The third case,
  // with no order, is matched against the engine's own order of the view.
  const Case views[] = {
      {{"--order", "spread"}, "v ORDER BY spread"},
      {{"--order", "spread", "--desc", "--filter", "twice=>=4"}, "v WHERE twice >= 4 ORDER BY spread DESC"},
      {{"--filter", "name=AB", "--filter", "twice=NULL"}, "v WHERE name LIKE '%ab%' AND twice IS NULL"},
      {{"--order", "k", "--desc"}, "w ORDER BY k DESC"},
      {{"--filter", "n==3"}, "w WHERE n = 3"},
  };
  for (const Case& c : views) {
    // The table is the first character of where, which works because v and w are one letter each.
    const std::string table = c.where.substr(0, 1);
    std::vector<std::string> args = {db, "page", table};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"--count", "1000"});
    const auto page = run(args);
    EXPECT_EQ(page.rc, 0) << c.where << page.err;
    EXPECT_EQ(page.out, query(db, "SELECT * FROM " + c.where)) << c.where;
  }
}

TEST(CliPage, UsageAndUnknownColumns) {
  TempDir dir;
  const std::string db = dir.file("u.db");
  makeTable(db);
  // Exit code 2 marks usage errors: no table, a row of 0 as rows count from 1, a count that is no
  // number, --desc without --order, a filter without =, and one column filtered twice.
  EXPECT_EQ(run({db, "page"}).rc, 2);
  EXPECT_EQ(run({db, "page", "t", "--row", "0"}).rc, 2);
  EXPECT_EQ(run({db, "page", "t", "--count", "x"}).rc, 2);
  EXPECT_EQ(run({db, "page", "t", "--desc"}).rc, 2);
  EXPECT_EQ(run({db, "page", "t", "--filter", "qty"}).rc, 2);
  EXPECT_EQ(run({db, "page", "t", "--filter", "qty=1", "--filter", "qty=2"}).rc, 2);
  // An unknown order column fails with code 1 and the field error below; an unknown table also
  // gives 1.
  const auto unknown = run({db, "page", "t", "--order", "nope"});
  EXPECT_EQ(unknown.rc, 1);
  EXPECT_EQ(unknown.err, "EDataSetError: Query1: Field 'nope' not found\n");
  EXPECT_EQ(run({db, "page", "missing"}).rc, 1);
  // Nothing of a filter reaches the statement's text.
  EXPECT_EQ(run({db, "page", "t", "--filter", "name=x'); DROP TABLE t; --"}).rc, 0);
  // The table still holds its 66 rows, so the text after the quote was taken as a value only.
  EXPECT_EQ(RawDb(db).scalar("SELECT count(*) FROM t"), "66");
}

}  // namespace
