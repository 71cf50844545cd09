// A read through every row sees one state of the file: while another
// connection moves rows to the table's end (UPDATE t SET id = id + 2000000
// WHERE id = ?, one commit each, in a loop), query and export of a
// 200,000-row table in WAL mode give each row exactly once, and the count
// they print is the number of rows they gave.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/CliRun.h"
#include "support/RawDb.h"
#include "support/TempDir.h"

using testsupport::RawDb;
using testsupport::TempDir;

namespace {

constexpr int kRows = 200000;

// Moves rows 1, 2, 3, ... to the end of the table, one commit each, until
// stopped.
class RowMover {
public:
  explicit RowMover(const std::string& path) : m_thread([this, path] { run(path); }) {
    while (m_moved.load() < 100 && !m_failed.load()) std::this_thread::yield();
  }
  ~RowMover() { stop(); }
  int moved() const noexcept { return m_moved.load(); }
  void stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
  }
  bool failed() const noexcept { return m_failed.load(); }

private:
  void run(const std::string& path) {
    RawDb db(path);
    sqlite3_busy_timeout(db.get(), 5000);
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(db.get(), "UPDATE t SET id = id + 2000000 WHERE id = ?", -1, &raw, nullptr);
    dbaccess::StmtHandle st(raw);
    for (int id = 1; !m_stop.load() && id <= kRows; ++id) {
      sqlite3_bind_int(st.get(), 1, id);
      if (sqlite3_step(st.get()) != SQLITE_DONE) m_failed = true;
      sqlite3_reset(st.get());
      ++m_moved;
    }
  }

  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_failed{false};
  std::atomic<int> m_moved{0};
  std::thread m_thread;
};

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
    RowMover mover(db);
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
    RowMover mover(db);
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
