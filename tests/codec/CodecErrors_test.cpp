/*
 * Checks how the codec reports failures. Each test builds a small file with makeDb, reopens it
 * through setUp with varied Password and Encrypt lines, and compares the resulting DalError's
 * message, code and class. The tests expect a bad key to surface on the first query rather than in
 * setUp. Further cases call the engine's key functions directly on an open handle, and flip single
 * bits across every page of a keyed file to show that damage anywhere gets reported.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "dbaccess/DalError.h"
#include "dbaccess/CodecStatus.h"
#include "engine/Engine.h"
#include "support/ErrorOf.h"
#include "support/KeyedDb.h"
#include "support/TempDir.h"

using dbaccess::DalError;
using dbaccess::DatabaseConnection;
using dbaccess::ErrorClass;
using namespace testsupport;

namespace {

// Returns the error raised by the first read of sqlite_master. setUp sits outside errorOf, so a
// throw while opening would escape instead of being returned.
DalError openError(const std::string& path, const std::vector<std::string>& lines) {
  DatabaseConnection c;
  setUp(c, path, lines);
  return errorOf([&] { rows(c, "SELECT count(*) FROM sqlite_master"); });
}

// Writes a one-row table t holding 'x', giving later reads a known value; the connection goes out
// of scope before anyone reopens the file.
void makeDb(const std::string& path, const std::vector<std::string>& lines) {
  DatabaseConnection c;
  setUp(c, path, lines);
  exec(c, "CREATE TABLE t(a); INSERT INTO t VALUES ('x');");
}

}  // namespace

TEST(CodecErrors, WrongPasswordPlainFileAndMissingPassword) {
  TempDir dir;
  const std::string enc = dir.file("enc.db"), plain = dir.file("plain.db");
  makeDb(enc, {"Password=right"});
  makeDb(plain, {});

  // A keyed file opened with another password yields message, code 1603 and the invalid-password
  // class together.
  auto wrong = openError(enc, {"Password=wrong"});
  EXPECT_EQ(wrong.kindName(), "ESQLiteNativeException");
  EXPECT_EQ(wrong.message(),
            "[DAL][Phys][SQLite] ERROR: Cipher: Invalid password is specified or DB is corrupted");
  EXPECT_EQ(wrong.code(), 1603);
  EXPECT_EQ(wrong.errorClass(), ErrorClass::ekUserPwdInvalid);

  // With no prefix, a counter prefix or a block prefix alike, a plain file answers any password
  // with code 1604 and never with the wrong-password report.
  for (const char* pw : {"Password=pw", "Password=aes-ctr-192:pw", "Password=aes-ecb-256:pw"}) {
    auto e = openError(plain, {pw});
    EXPECT_EQ(e.message(), "[DAL][Phys][SQLite] ERROR: Cipher: DB is not encrypted") << pw;
    EXPECT_EQ(e.code(), 1604) << pw;
  }

  // A keyed file with no password gives the engine's own message under code 1600, not a codec
  // code.
  auto none = openError(enc, {});
  EXPECT_NE(none.message().find("file is encrypted"), std::string::npos);
  EXPECT_EQ(none.code(), 1600);

  // a blank password counts as none; surrounding blanks are not part of it
  EXPECT_NE(openError(enc, {"Password=   "}).message().find("file is encrypted"), std::string::npos);
  // The padded value trims to right, which opens the file and reads back 'x'.
  DatabaseConnection padded;
  setUp(padded, enc, {"Password=  right \t"});
  EXPECT_EQ(scalar(padded, "SELECT a FROM t"), "x");
}

TEST(CodecErrors, EncryptPrefixAppliesToPasswordsWithoutColon) {
  TempDir dir;
  const std::string path = dir.file("e.db");
  makeDb(path, {"Password=pw", "Encrypt=aes-ctr-128"});
  // Byte 20 is the per-page reserve; 16 is what aes-ctr-128 gets, so Encrypt supplied the
  // algorithm for a password without a colon.
  EXPECT_EQ(fileBytes(path)[20], 16);
  DatabaseConnection same;
  setUp(same, path, {"Password=aes-ctr-128:pw"});
  EXPECT_EQ(scalar(same, "SELECT a FROM t"), "x");
  // without Encrypt the key material differs: the file does not open
  DatabaseConnection without;
  setUp(without, path, {"Password=pw"});
  EXPECT_THROW(rows(without, "SELECT a FROM t"), DalError);
  // a password with ":" is never prefixed
  makeDb(dir.file("c.db"), {"Password=aes-128:pw", "Encrypt=aes-ecb-256"});
  // 32 is the aes-128 reserve, so the password's own prefix wins over Encrypt's aes-ecb-256, whose
  // reserve would be 0.
  EXPECT_EQ(fileBytes(dir.file("c.db"))[20], 32);
}

TEST(CodecErrors, KeyCallsOnAnOpenConnection) {
  TempDir dir;
  const std::string path = dir.file("k.db");
  makeDb(path, {"Password=pw"});
  DatabaseConnection c;
  setUp(c, path, {"Password=pw"});
  sqlite3* db = c.handle();
  // Repeating the key in force returns SQLITE_OK; a different key fails without replacing it, as
  // the later read of t succeeding with pw shows.
  EXPECT_EQ(sqlite3_key(db, "pw", 2), SQLITE_OK);  // the key in force
  EXPECT_EQ(sqlite3_key(db, "other", 5), SQLITE_ERROR);
  EXPECT_EQ(dbaccess::engineError(db, SQLITE_ERROR).message(),
            "[DAL][Phys][SQLite] ERROR: Cipher: Invalid password is specified");
  // An empty key gets its own message rather than counting as a wrong key.
  EXPECT_EQ(sqlite3_key(db, "", 0), SQLITE_ERROR);
  EXPECT_STREQ(sqlite3_errmsg(db), "Cipher: Password must be not empty");
  EXPECT_EQ(sqlite3_key_v2(db, "main", "pw", 2), SQLITE_ERROR);
  EXPECT_STREQ(sqlite3_errmsg(db), "Cipher: sqlite3_key_v2 is not supported");
  EXPECT_EQ(sqlite3_rekey_v2(db, "main", "pw", 2), SQLITE_ERROR);
  EXPECT_STREQ(sqlite3_errmsg(db), "Cipher: sqlite3_rekey_v2 is not supported");
  // a page that passes clears the codec error
  EXPECT_EQ(scalar(c, "SELECT a FROM t"), "x");
  // codecFailure reports code 0 again once a page decodes, so the refused calls above leave no
  // lasting error.
  EXPECT_EQ(dbaccess::codecFailure(db).code, 0);
}

TEST(CodecErrors, FlippedByteInAnyPageIsReported) {
  TempDir dir;
  const std::string path = dir.file("f.db");
  {
    DatabaseConnection c;
    setUp(c, path, {"Password=pw"});
    exec(c, "CREATE TABLE t(a); WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM s "
            "WHERE i<400) INSERT INTO t SELECT hex(randomblob(40)) FROM s; CREATE INDEX ix ON t(a);");
  }
  const std::string good = fileBytes(path);
  // Assumes the 4096-byte page size; five or more pages make sure table and index spread over
  // several pages.
  const std::size_t pages = good.size() / 4096;
  ASSERT_GE(pages, 5u);
  for (std::size_t p = 0; p < pages; ++p) {
    // Offsets 100, 2000 and 4095 land just past page 1's 100-byte header, mid-page, and on the
    // last byte, which lies inside the page's reserved tail.
    for (std::size_t at : {std::size_t(100), std::size_t(2000), std::size_t(4095)}) {
      std::string bad = good;
      bad[p * 4096 + at] ^= 0x01;
      // Each case rewrites the whole file from the good bytes, so exactly one bit differs per run.
      std::ofstream(path, std::ios::binary | std::ios::trunc) << bad;
      DatabaseConnection c;
      setUp(c, path, {"Password=pw"});
      // Reported either as an error or in integrity_check's findings.
      bool reported = false;
      try {
        rows(c, "SELECT * FROM t");
        // A full scan that succeeds must still leave integrity_check with findings, so damage only
        // the check sees counts too.
        reported = scalar(c, "PRAGMA integrity_check") != "ok";
      } catch (const DalError&) {
        reported = true;
      }
      EXPECT_TRUE(reported) << "page " << p + 1 << " byte " << at;
    }
  }
}
