// marrowbase-cli edit and delete change the row the result shows and
// nothing else: rows told apart by what the engine stored (never a trimmed,
// rounded or cut display value), tables named as the engine reads them, and
// only columns of the update table's own instance written. Each case names
// the whole table afterwards, so that a change of another row shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CliRun.h"
#include "support/RawDb.h"
#include "support/TempDir.h"

using testsupport::RawDb;
using testsupport::TempDir;

TEST(CliWrongRow, EditAndDeleteChangeTheRowShownAndNothingElse) {
  struct Case {
    const char* what;
    const char* setup;
    std::vector<std::string> args;
    int rc;
    const char* check;  // the whole table afterwards, as one text
    const char* holds;
  };
  constexpr const char* kRows = "SELECT group_concat(quote(k) || '=' || v, ';') FROM (SELECT * FROM t ORDER BY rowid)";
  const Case cases[] = {
      {"a key with a trailing blank", "CREATE TABLE t(k TEXT PRIMARY KEY, v); INSERT INTO t VALUES('k ','first'),('k','second')",
       {"edit", "SELECT * FROM t", "1", "v=CHANGED"}, 0, kRows, "'k '=CHANGED;'k'=second"},
      {"a key with a trailing tab",
       "CREATE TABLE t(k TEXT PRIMARY KEY, v); INSERT INTO t VALUES('x' || char(9),'first'),('x','second')",
       {"delete", "SELECT * FROM t", "1"}, 0, kRows, "'x'=second"},
      {"a real under an integer kind", "CREATE TABLE t(k INT, v TEXT); INSERT INTO t VALUES(1.5,'a'),(1,'a')",
       {"edit", "SELECT * FROM t", "1", "v=b"}, 0, kRows, "1.5=b;1=a"},
      {"a date with a time", "CREATE TABLE t(k DATE, v TEXT); INSERT INTO t VALUES('2015-12-01 10:30','a'),('2015-12-01','a')",
       {"delete", "SELECT * FROM t", "1"}, 0, kRows, "'2015-12-01'=a"},
      {"a table whose name looks quoted",
       "CREATE TABLE \"[t]\"(id INTEGER PRIMARY KEY, v); CREATE TABLE t(id INTEGER PRIMARY KEY, v);"
       "INSERT INTO \"[t]\" VALUES(1, 'bracketed'); INSERT INTO t VALUES(1, 'plain')",
       {"edit", "SELECT * FROM \"[t]\"", "1", "v=CHANGED"}, 0,
       "SELECT (SELECT v FROM \"[t]\") || ';' || (SELECT v FROM t)", "CHANGED;plain"},
      {"the other instance of a self-join",
       "CREATE TABLE t(id INTEGER PRIMARY KEY, v); INSERT INTO t VALUES(1, 'a'), (2, 'b'), (3, 'c')",
       {"edit", "SELECT a.id, a.v, b.v FROM t a JOIN t b ON b.id = a.id + 1", "1", "v_1=X"}, 1,
       "SELECT group_concat(id || v, ';') FROM t", "1a;2b;3c"},
      {"another table of a join",
       "CREATE TABLE t(id INTEGER PRIMARY KEY, v); CREATE TABLE u(id INTEGER PRIMARY KEY, v);"
       "INSERT INTO t VALUES(1, 'tv'); INSERT INTO u VALUES(1, 'uv')",
       {"edit", "SELECT u.v, u.id, t.id FROM t JOIN u ON u.id = t.id", "1", "v=X"}, 1,
       "SELECT (SELECT v FROM t) || ';' || (SELECT v FROM u)", "tv;uv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string db = dir.file("w.db");
    RawDb(db).exec(c.setup);
    std::vector<std::string> args{db};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = testsupport::runCli(args);
    EXPECT_EQ(r.rc, c.rc) << r.out << r.err;
    EXPECT_EQ(RawDb(db).scalar(c.check), c.holds) << r.out << r.err;
  }
}
