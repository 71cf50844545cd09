#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dbaccess/CodecStatus.h"
#include "support/KeyedDb.h"
#include "support/RecordingVfs.h"
#include "support/TempDir.h"

using dbaccess::DatabaseConnection;
using namespace testsupport;

namespace {

// Distinctive text searched for in raw bytes; a hit inside a keyed file means plaintext reached
// disk.
const std::string kMarker = "MARKER-7f3a9c-plaintext-never-on-disk";

// Writes a table with rows holding the marker; returns the expected rows.
void fill(DatabaseConnection& c, int n = 300) {
  // Both txt and the index ix carry the marker, so table and index pages alike must be encrypted;
  // the 100 random bytes per row push n rows over several pages.
  exec(c, "CREATE TABLE t(id INTEGER PRIMARY KEY, txt TEXT, blob BLOB);"
          "CREATE INDEX ix ON t(txt);"
          "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM s WHERE i<" + std::to_string(n) +
          ") INSERT INTO t SELECT i, '" + kMarker + "-' || i, randomblob(100) FROM s;");
}

// One case: the Password line, the reserve expected at header byte 20, and the name encryptionMode
// should report.
struct Algo {
  std::string password;
  int reserve;
  std::string mode;
};

}  // namespace

TEST(CodecFile, KeyedFileLayoutAndReadBack) {
  // A password with no prefix gets aes-256, and AES-CTR-128 reporting aes-ctr-128 shows the prefix
  // is read case-insensitively.
  const Algo algos[] = {
      {"secret", 32, "aes-256"},
      {"aes-128:secret", 32, "aes-128"},
      {"AES-CTR-128:secret", 16, "aes-ctr-128"},
      {"aes-ctr-256:secret", 16, "aes-ctr-256"},
      {"aes-ecb-192:secret", 0, "aes-ecb-192"},
  };
  for (const auto& a : algos) {
    for (const char* journal : {"Delete", "WAL"}) {
      SCOPED_TRACE(a.password + " " + journal);
      TempDir dir;
      const std::string path = dir.file("k.db"), plainPath = dir.file("p.db");
      {
        DatabaseConnection c, plain;
        setUp(c, path, {"Password=" + a.password, std::string("JournalMode=") + journal});
        setUp(plain, plainPath, {std::string("JournalMode=") + journal});
        fill(c);
        fill(plain);
        EXPECT_EQ(dbaccess::encryptionMode(c.handle()), a.mode);
        EXPECT_EQ(dbaccess::encryptionMode(plain.handle()), "<unencrypted>");
      }
      const std::string bytes = fileBytes(path), plainBytes = fileBytes(plainPath);
      ASSERT_GT(bytes.size(), 4096u);
      // The first 16 bytes no longer hold the SQLite magic string; the salt test below shows they
      // hold a per-file salt.
      EXPECT_NE(bytes.substr(0, 16), std::string("SQLite format 3\0", 16));
      EXPECT_EQ(static_cast<unsigned char>(bytes[20]), a.reserve);
      // bytes 16-95 as a plain file has them: page size, versions, fractions
      EXPECT_EQ(bytes.substr(16, 4), plainBytes.substr(16, 4));
      // Bytes 21 to 23 must keep the fixed payload fractions 64, 32 and 32 that the file format
      // requires.
      EXPECT_EQ(bytes.substr(21, 3), std::string("\x40\x20\x20", 3));
      // Bytes 28 to 31 hold the page count big-endian; times 4096 it must equal the file size, for
      // example 40 pages for 163840 bytes.
      const unsigned pages = (unsigned char)bytes[28] << 24 | (unsigned char)bytes[29] << 16 |
                             (unsigned char)bytes[30] << 8 | (unsigned char)bytes[31];
      EXPECT_EQ(pages * 4096u, bytes.size());
      EXPECT_EQ(bytes.find("MARKER-7f3a9c"), std::string::npos);
      EXPECT_NE(plainBytes.find("MARKER-7f3a9c"), std::string::npos);

      DatabaseConnection again, plainAgain;
      setUp(again, path, {"Password=" + a.password});
      setUp(plainAgain, plainPath);
      const std::string q = "SELECT id, txt FROM t ORDER BY id";
      // The keyed reopen must return exactly the plain twin's rows.
      EXPECT_EQ(rows(again, q), rows(plainAgain, q));
      EXPECT_EQ(scalar(again, "PRAGMA integrity_check"), "ok");
    }
  }
}

TEST(CodecFile, SaltIsRandomPerFileAndKeptAcrossWrites) {
  TempDir dir;
  std::string salts[2];
  for (int i = 0; i < 2; ++i) {
    DatabaseConnection c;
    setUp(c, dir.file("s" + std::to_string(i) + ".db"), {"Password=same"});
    fill(c, 5);
    c.Close();
    salts[i] = fileBytes(dir.file("s" + std::to_string(i) + ".db")).substr(0, 16);
  }
  // Same password, different files: differing first 16 bytes show the salt does not come from the
  // password.
  EXPECT_NE(salts[0], salts[1]);
  DatabaseConnection c;
  setUp(c, dir.file("s0.db"), {"Password=same"});
  exec(c, "INSERT INTO t(txt) VALUES ('more'); VACUUM;");
  c.Close();
  // VACUUM rewrites every page but keeps the salt, and the reopen counts 5 + 1 = 6 rows.
  EXPECT_EQ(fileBytes(dir.file("s0.db")).substr(0, 16), salts[0]);
  setUp(c, dir.file("s0.db"), {"Password=same"});
  EXPECT_EQ(scalar(c, "SELECT count(*) FROM t"), "6");
}

TEST(CodecFile, PragmasNeitherKeyNorChangePageSize) {
  TempDir dir;
  const std::string path = dir.file("k.db");
  DatabaseConnection c;
  setUp(c, path, {"Password=pw"});
  fill(c, 20);
  exec(c, "PRAGMA key='other'; PRAGMA rekey='other'; PRAGMA hexkey='00'; PRAGMA hexrekey='00';"
          "PRAGMA page_size=8192; VACUUM;");
  EXPECT_EQ(scalar(c, "PRAGMA page_size"), "4096");
  c.Close();
  setUp(c, path, {"Password=pw"});
  EXPECT_EQ(scalar(c, "SELECT count(*) FROM t"), "20");
  EXPECT_EQ(scalar(c, "PRAGMA integrity_check"), "ok");
}

TEST(CodecFile, TempStoreOnFileKeepsNoPlaintext) {
  TempDir dir;
  // Below the shim: every byte the engine writes to any file, its unnamed
  // temporary files (deleted as soon as they are opened) included.
  RecordingVfs disk({"MARKER-7f3a9c"});
  DatabaseConnection c;
  setUp(c, dir.file("k.db"), {"Password=pw"});
  fill(c, 2000);
  // Caches of 2 and 5 pages force the DESC sort and the temp table to spill into a temporary file.
  exec(c, "PRAGMA temp_store=FILE; PRAGMA temp.cache_size=2; PRAGMA cache_size=5;"
          "CREATE TEMP TABLE tt AS SELECT txt FROM t ORDER BY txt DESC;");
  EXPECT_EQ(scalar(c, "SELECT count(*) FROM tt"), "2000");
  // Exactly one unnamed temporary file was written, so the spill did happen and was recorded.
  EXPECT_EQ(disk.written().count("<temporary>"), 1u);
  // Any recorded marker hit fails the test, naming the file it reached.
  for (const RecordingVfs::Hit& hit : disk.hits()) ADD_FAILURE() << "plain text reached " << hit.file;
}
