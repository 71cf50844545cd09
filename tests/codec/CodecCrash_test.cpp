// A transaction cut off by SIGKILL leaves a hot journal. Opening the file
// with a wrong password must leave file and journal as they are; the right
// password then rolls the transaction back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dbaccess/DalError.h"
#include "support/KeyedDb.h"
#include "support/KilledChild.h"
#include "support/TempDir.h"

using dbaccess::DalError;
using dbaccess::DatabaseConnection;
using namespace testsupport;

namespace {

const char* kContent = "SELECT count(*), sum(length(v)), sum(id) FROM t";

// A child process that opens path, changes many rows in one transaction
// (with a small cache, so that changed pages reach the file) and is killed
// before it commits.
void killedTransaction(const std::string& path, const std::string& password) {
  const ChildEnd end = RunInChild([&]() -> long {
    DatabaseConnection c;
    setUp(c, path, {"Password=" + password, "CacheSize=20"});
    exec(c, "BEGIN; UPDATE t SET v = hex(randomblob(60)); DELETE FROM t WHERE id % 3 = 0;"
            "INSERT INTO t(v) SELECT v || v FROM t;");
    KillThisProcess();  // before the connection could roll back
  });
  ASSERT_TRUE(end.killed) << "the child ended by itself: " << end.result;
}

}  // namespace

TEST(CodecCrash, HotJournalSurvivesWrongPasswordsAndRollsBackWithTheRightOne) {
  MB_SKIP_WITHOUT_KILLED_CHILD();
  for (std::string password : {"right", "aes-ctr-256:right", "aes-ecb-128:right"}) {
    SCOPED_TRACE(password);
    TempDir dir;
    const std::string path = dir.file("c.db"), journal = path + "-journal";
    std::string before;
    {
      DatabaseConnection c;
      setUp(c, path, {"Password=" + password});
      exec(c, "CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT); WITH RECURSIVE s(i) AS (SELECT 1 "
              "UNION ALL SELECT i+1 FROM s WHERE i<3000) INSERT INTO t(v) SELECT hex(randomblob(50)) FROM s;");
      before = scalar(c, kContent);
    }
    killedTransaction(path, password);
    ASSERT_TRUE(std::filesystem::exists(journal));
    const std::string db0 = fileBytes(path), j0 = fileBytes(journal);
    ASSERT_GT(j0.size(), 0u);

    for (std::string wrong : {"wrong", "aes-ctr-256:wrong", "aes-ecb-128:wrong", "aes-128:wrong"}) {
      DatabaseConnection c;
      setUp(c, path, {"Password=" + wrong});
      EXPECT_THROW(rows(c, kContent), DalError) << wrong;
      c.Close();
      EXPECT_TRUE(fileBytes(path) == db0) << wrong;
      EXPECT_TRUE(fileBytes(journal) == j0) << wrong;
    }

    DatabaseConnection c;
    setUp(c, path, {"Password=" + password});
    EXPECT_EQ(scalar(c, kContent), before);
    EXPECT_EQ(scalar(c, "PRAGMA integrity_check"), "ok");
  }
}

// The same in WAL mode: committed transactions still in the WAL survive
// openers with a wrong password (recovery and checkpoints move frames as
// stored), and the right password sees them; the uncommitted one is gone.
TEST(CodecCrash, WalFramesSurviveWrongPasswords) {
  MB_SKIP_WITHOUT_KILLED_CHILD();
  for (std::string password : {"right", "aes-ctr-128:right", "aes-ecb-256:right"}) {
    SCOPED_TRACE(password);
    TempDir dir;
    const std::string path = dir.file("w.db");
    const std::vector<std::string> lines = {"Password=" + password, "JournalMode=WAL",
                                            "SQLiteAdvanced=wal_autocheckpoint=0"};
    std::string committed;
    const ChildEnd end = RunInChild([&]() -> long {
      DatabaseConnection c;
      setUp(c, path, lines);
      exec(c, "CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT); WITH RECURSIVE s(i) AS (SELECT 1 "
              "UNION ALL SELECT i+1 FROM s WHERE i<2000) INSERT INTO t(v) SELECT hex(randomblob(40)) FROM s;"
              "UPDATE t SET v = 'committed-' || id WHERE id % 2 = 0;"
              "BEGIN; DELETE FROM t WHERE id > 10;");
      KillThisProcess();
    });
    ASSERT_TRUE(end.killed);
    ASSERT_TRUE(std::filesystem::exists(path + "-wal"));

    for (std::string wrong : {"wrong", "aes-ctr-128:wrong", "aes-ecb-256:wrong"}) {
      DatabaseConnection c;
      setUp(c, path, {"Password=" + wrong, "JournalMode=WAL"});
      EXPECT_THROW(rows(c, kContent), DalError) << wrong;
    }
    DatabaseConnection c;
    setUp(c, path, lines);
    EXPECT_EQ(scalar(c, "SELECT count(*), sum(v LIKE 'committed-%') FROM t"), "2000\t1000");
    EXPECT_EQ(scalar(c, "PRAGMA integrity_check"), "ok");
  }
}
