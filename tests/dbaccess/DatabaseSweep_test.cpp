/*
 * Tests DatabaseSweep, which is given a driver link, a database path and an optional password, and
 * compacts that file when Sweep is called. The sweep helper builds a new DatabaseSweep for each
 * call against one shared SQLiteDriverLink, so no state carries from one sweep to the next.
 * Results are judged from outside, through RawDb or a DatabaseConnection: file size, free page
 * count, integrity check and a summary of the stored rows.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dbaccess/DalError.h"
#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/DatabaseSweep.h"
#include "support/ErrorOf.h"
#include "support/RawDb.h"
#include "support/Scalar.h"
#include "support/TempDir.h"

using dbaccess::DalError;
using dbaccess::DatabaseSweep;
using testsupport::errorOf;
using testsupport::RawDb;
using testsupport::TempDir;

namespace {

const dbaccess::SQLiteDriverLink kLink;

// The password is set even when empty, which is how the plain-file tests sweep without a key.
void sweep(const std::string& path, const std::string& password = {}) {
  DatabaseSweep s;
  s.SetDriverLink(&kLink);
  s.SetDatabase(path);
  s.SetPassword(password);
  s.Sweep();
}
}  // namespace

// Of 400 rows holding 1000-byte blobs, all but every fourth are deleted (a % 4 <> 0), which leaves
// free pages. The first sweep must shrink the file and keep the content summary; the second finds
// nothing to reclaim, so the size stays the same.
TEST(DatabaseSweep, CompactsAFileWithFreePagesTwiceInARow) {
  TempDir dir;
  const std::string path = dir.file("s.db");
  const std::string content = "SELECT count(*) || ':' || sum(length(b)) || ':' || sum(a) FROM t";
  std::string before;
  {
    RawDb db(path);
    db.exec("CREATE TABLE t(a INTEGER PRIMARY KEY, b); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
            "FROM n WHERE i < 400) INSERT INTO t SELECT i, randomblob(1000) FROM n; DELETE FROM t WHERE a % 4 <> 0;");
    // ASSERT, because without free pages the size checks below would prove nothing.
    ASSERT_NE(db.scalar("PRAGMA freelist_count"), "0");
    before = db.scalar(content);
  }
  auto size = std::filesystem::file_size(path);
  for (int round = 0; round < 2; ++round) {
    sweep(path);
    const auto after = std::filesystem::file_size(path);
    RawDb db(path);
    EXPECT_EQ(db.scalar("PRAGMA freelist_count"), "0");
    EXPECT_EQ(db.scalar("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(db.scalar(content), before);
    if (round == 0) {
      EXPECT_LT(after, size);
    } else {
      EXPECT_EQ(after, size);
    }
    size = after;
  }
}

// other keeps a write transaction open on the file, so the sweep fails with the engine's locked
// message.
TEST(DatabaseSweep, FileHeldByAnotherConnectionFailsAtOnce) {
  TempDir dir;
  const std::string path = dir.file("h.db");
  RawDb other(path);
  other.exec("CREATE TABLE t(a); BEGIN; INSERT INTO t VALUES(1);");
  EXPECT_EQ(errorOf([&] { sweep(path); }).message(), "[DAL][Phys][SQLite] ERROR: database is locked");
}

// The password "a;b=c" holds the separators of a connection string. A sweep with "a;b", the part
// before the '=', is refused with the cipher's invalid-password message, so only the full text
// opens the file. After the right sweep the file is smaller, still reads with the password and
// fails without one, so the key was kept.
TEST(DatabaseSweep, KeyedFileKeepsItsKeyAndThePasswordIsTakenWhole) {
  TempDir dir;
  const std::string path = dir.file("k.db");
  const std::string password = "a;b=c";
  auto connect = [&](dbaccess::DatabaseConnection& c, const std::string& pw) {
    c.params().Add("DriverID=SQLite");
    c.params().Add("Database=" + path);
    if (!pw.empty()) c.params().Add("Password=" + pw);
  };
  {
    dbaccess::DatabaseConnection c;
    connect(c, password);
    // A 200000-byte zeroblob that is then deleted leaves free pages for the sweep to reclaim.
    c.ExecSQL("CREATE TABLE t(a); INSERT INTO t VALUES(zeroblob(200000)); INSERT INTO t VALUES('kept');");
    c.ExecSQL("DELETE FROM t WHERE a <> 'kept'");
  }
  const auto before = std::filesystem::file_size(path);
  EXPECT_EQ(errorOf([&] { sweep(path, "a;b"); }).message(),
            "[DAL][Phys][SQLite] ERROR: Cipher: Invalid password is specified or DB is corrupted");
  sweep(path, password);
  EXPECT_LT(std::filesystem::file_size(path), before);

  {
    dbaccess::DatabaseConnection keyed;
    connect(keyed, password);
    EXPECT_EQ(testsupport::scalarOf(keyed.handle(), "SELECT group_concat(a) FROM t"), "kept");
  }
  dbaccess::DatabaseConnection plain;
  connect(plain, "");
  EXPECT_EQ(errorOf([&] { plain.Open(); }).message(),
            "[DAL][Phys][SQLite] ERROR: file is encrypted or is not a database");
}

TEST(DatabaseSweep, EdgeCases) {
  TempDir dir;
  // An empty path sweeps a private in-memory database, which must not throw; a missing path is
  // created.
  EXPECT_NO_THROW(sweep(""));  // a private in-memory database

  const std::string fresh = dir.file("new.db");
  sweep(fresh);
  EXPECT_TRUE(std::filesystem::exists(fresh));

  const std::string text = dir.write("x.db", "no database here, only text\n");
  EXPECT_EQ(errorOf([&] { sweep(text); }).message(), "[DAL][Phys][SQLite] ERROR: file is encrypted or is not a database");

  DatabaseSweep noLink;
  noLink.SetDatabase(fresh);
  // Without SetDriverLink, Sweep fails with the -340 driver message; only that part of the text is
  // searched for.
  EXPECT_NE(errorOf([&] { noLink.Sweep(); }).message().find("-340. Driver ID is not defined"), std::string::npos);
}
