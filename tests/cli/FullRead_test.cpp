// A read through every row sees one state of the file: while another
// connection moves rows to the table's end (UPDATE t SET id = id + 2000000
// WHERE id = ?, one commit each, in a loop), query and export of a
// 200,000-row table in WAL mode give each row exactly once, and the count
// they print is the number of rows they gave.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/CliRun.h"
#include "support/RawDb.h"
#include "support/RowMover.h"
#include "support/TempDir.h"

using testsupport::RawDb;
using testsupport::RowMover;
using testsupport::TempDir;

namespace {

constexpr int kRows = 200000;

// The second field of each line after the header (the row's tag), and the
// lines.
std::vector<std::string> tagsOf(const std::string& text, char separator, std::string* last) {
  std::istringstream in(text);
  std::string line;
  std::vector<std::string> tags;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto at = line.find(separator);
    if (at == std::string::npos) {
      if (last) *last = line;
      continue;
    }
    tags.push_back(line.substr(at + 1));
  }
  return tags;
}

void expectEachRowOnce(const std::vector<std::string>& tags) {
  const std::set<std::string> distinct(tags.begin(), tags.end());
  EXPECT_EQ(tags.size(), static_cast<std::size_t>(kRows));
  EXPECT_EQ(distinct.size(), tags.size()) << "rows given twice";
}

}  // namespace

TEST(CliFullRead, QueryAndExportGiveEachRowOnceWhileAnotherConnectionMovesRows) {
  TempDir dir;
  const std::string db = dir.file("s.db");
  RawDb(db).exec("PRAGMA journal_mode=WAL; CREATE TABLE t(id INTEGER PRIMARY KEY, tag TEXT);"
                 "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " +
                 std::to_string(kRows) + ") INSERT INTO t SELECT i, 'r' || i FROM c");
  const std::vector<std::string> options{"--param", "JournalMode=WAL", "--param", "LockingMode=Normal", db};

  {
    SCOPED_TRACE("query");
    RowMover mover(db, kRows);
    const int before = mover.moved();
    std::vector<std::string> args = options;
    args.insert(args.end(), {"query", "SELECT * FROM t"});
    const auto r = testsupport::runCli(args);
    const int during = mover.moved() - before;
    mover.stop();
    ASSERT_EQ(r.rc, 0) << r.err;
    ASSERT_FALSE(mover.failed());
    EXPECT_GT(during, 0) << "no row moved while the query read";
    std::string count;
    expectEachRowOnce(tagsOf(r.out, '\t', &count));
    EXPECT_EQ(count, "\u5171" + std::to_string(kRows));
  }
  {
    SCOPED_TRACE("export");
    RowMover mover(db, kRows);
    const int before = mover.moved();
    std::vector<std::string> args = options;
    args.insert(args.end(), {"export", "SELECT * FROM t", dir.file("t.csv")});
    const auto r = testsupport::runCli(args);
    const int during = mover.moved() - before;
    mover.stop();
    ASSERT_EQ(r.rc, 0) << r.err;
    ASSERT_FALSE(mover.failed());
    EXPECT_GT(during, 0) << "no row moved while the export read";
    EXPECT_EQ(r.out, std::to_string(kRows) + "\n");
    std::ifstream csv(dir.file("t.csv"), std::ios::binary);
    std::stringstream text;
    text << csv.rdbuf();
    expectEachRowOnce(tagsOf(text.str(), ',', nullptr));
  }
}
