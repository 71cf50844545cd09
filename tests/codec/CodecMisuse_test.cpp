// Keys and re-keys given at moments the program itself does not use, which
// must fail cleanly or work, never leave a file that no password opens.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "dbaccess/DalError.h"
#include "engine/Engine.h"
#include "support/FaultVfs.h"
#include "support/KeyedDb.h"
#include "support/KilledChild.h"
#include "support/TempDir.h"

using dbaccess::DalError;
using dbaccess::DatabaseConnection;
using namespace testsupport;

namespace {

const char* kContent = "SELECT group_concat(v, ',') FROM (SELECT v FROM t ORDER BY rowid)";

std::string contentWith(const std::string& path, const std::vector<std::string>& lines) {
  try {
    DatabaseConnection c;
    setUp(c, path, lines);
    if (scalar(c, "PRAGMA integrity_check") != "ok") return "corrupt";
    return scalar(c, kContent);
  } catch (const DalError& e) {
    return e.message();
  }
}

void make(const std::string& path, const std::vector<std::string>& lines) {
  DatabaseConnection c;
  setUp(c, path, lines);
  exec(c, "CREATE TABLE t(v TEXT); INSERT INTO t VALUES ('a'), ('b');");
}

}  // namespace

TEST(CodecMisuse, KeyOnAPlainFileAlreadyInUseIsRefused) {
  TempDir dir;
  const std::string path = dir.file("p.db");
  make(path, {});
  DatabaseConnection plain, keyed;  // the second shares the first one's pages
  setUp(plain, path);
  EXPECT_EQ(scalar(plain, kContent), "a,b");
  setUp(keyed, path, {"Password=aes-ctr-256:typo"});
  EXPECT_THROW(exec(keyed, "INSERT INTO t VALUES ('c')"), DalError);
  exec(plain, "INSERT INTO t VALUES ('d')");
  plain.Close();
  EXPECT_EQ(contentWith(path, {}), "a,b,d");
}

TEST(CodecMisuse, RekeyInsideATransactionIsRefusedAndChangesNothing) {
  for (const char* newKey : {"new", "aes-ecb-128:new"}) {  // same reserve, and another
    TempDir dir;
    const std::string path = dir.file("t.db");
    make(path, {"Password=old"});
    DatabaseConnection c;
    setUp(c, path, {"Password=old"});
    exec(c, "BEGIN; INSERT INTO t VALUES ('uncommitted');");
    EXPECT_NE(sqlite3_rekey(c.handle(), newKey, static_cast<int>(std::strlen(newKey))), SQLITE_OK);
    EXPECT_STREQ(sqlite3_errmsg(c.handle()), "Cipher: cannot change the DB password within a transaction");
    exec(c, "INSERT INTO t VALUES ('more'); ROLLBACK;");
    EXPECT_EQ(scalar(c, kContent), "a,b");
    c.Close();
    EXPECT_EQ(contentWith(path, {"Password=old"}), "a,b") << newKey;
  }
}

TEST(CodecMisuse, FailedRekeyWithJournalInMemoryKeepsTheOldPassword) {
  for (const char* mode : {"Memory", "Off"}) {
    TempDir dir;
    const std::string path = dir.file("m.db");
    make(path, {"Password=old"});
    {
      DatabaseConnection c;
      setUp(c, path, {"Password=old"});
      exec(c, "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM s WHERE i<3000)"
              " INSERT INTO t SELECT hex(randomblob(30)) FROM s; DELETE FROM t WHERE rowid > 2;");
    }
    for (long at : {3L, 20L}) {
      FaultVfs vfs;
      vfs.arm(FaultVfs::Mode::FailOnce, at);
      DatabaseConnection c;
      setUp(c, path, {"Password=old", "NewPassword=new", std::string("JournalMode=") + mode, "CacheSize=5"});
      EXPECT_THROW(c.Open(), DalError) << mode << " " << at;
    }
    EXPECT_EQ(contentWith(path, {"Password=old"}), "a,b") << mode;
    // and without a failure the re-key works in that mode
    {
      DatabaseConnection c;
      setUp(c, path, {"Password=old", "NewPassword=aes-ctr-128:new", std::string("JournalMode=") + mode});
      c.Open();
    }
    EXPECT_EQ(contentWith(path, {"Password=aes-ctr-128:new"}), "a,b") << mode;
  }
}

// A plain WAL file given a key, the process killed before any checkpoint:
// the salted page 1 is only in the WAL, and the new password must open it.
TEST(CodecMisuse, PlainWalFileKeyedThenKilledOpensWithTheNewPassword) {
  MB_SKIP_WITHOUT_KILLED_CHILD();
  for (std::string key : {"secret", "aes-ctr-192:secret", "aes-ecb-256:secret"}) {
    TempDir dir;
    const std::string path = dir.file("w.db");
    make(path, {"JournalMode=WAL"});
    const ChildEnd end = RunInChild([&]() -> long {
      DatabaseConnection c;
      setUp(c, path, {"JournalMode=WAL", "NewPassword=" + key, "SQLiteAdvanced=wal_autocheckpoint=0"});
      c.Open();
      KillThisProcess();
    });
    ASSERT_TRUE(end.killed) << key;
    ASSERT_TRUE(std::filesystem::exists(path + "-wal"));
    EXPECT_EQ(contentWith(path, {"Password=" + key, "JournalMode=WAL"}), "a,b") << key;
    EXPECT_EQ(contentWith(path, {"Password=" + key}), "a,b") << key;  // and after leaving WAL mode
  }
}
