// Attached files and VACUUM INTO under the codec: whatever a keyed
// connection copies out of its file lands encrypted, unless KEY '' asks for
// a plain file; keys are checked at ATTACH and never show up anywhere.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "dbaccess/DalError.h"
#include "dbaccess/InfoReport.h"
#include "support/ErrorOf.h"
#include "support/KeyedDb.h"
#include "support/RecordingVfs.h"
#include "support/TempDir.h"

using dbaccess::DalError;
using dbaccess::DatabaseConnection;
using namespace testsupport;

namespace {

constexpr const char* kMarker = "MARKER-ROW-TEXT";
constexpr const char* kContent = "SELECT group_concat(v, ',') FROM (SELECT v FROM t ORDER BY id)";
const std::string kMagic("SQLite format 3\0", 16);

// The content of table t of the file opened with the lines, or the error's message.
std::string contentOf(const std::string& path, const std::vector<std::string>& lines) {
  DatabaseConnection c;
  setUp(c, path, lines);
  try {
    return scalar(c, kContent);
  } catch (const DalError& e) {
    return e.message();
  }
}

std::string head(const std::string& path) { return fileBytes(path).substr(0, 16); }
int reserveOf(const std::string& path) { return static_cast<unsigned char>(fileBytes(path)[20]); }

// Runs "ATTACH ?1 AS name KEY ?2" with the key bound as text.
void attachBound(DatabaseConnection& c, const std::string& path, const std::string& name,
                 const std::string& key) {
  sqlite3* db = c.handle();
  const std::string sql = "ATTACH ?1 AS " + name + " KEY ?2";
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr);
  dbaccess::StmtHandle st(raw);
  if (rc == SQLITE_OK) {
    sqlite3_bind_text(st.get(), 1, path.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st.get(), 2, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    rc = sqlite3_step(st.get());
  }
  if (rc != SQLITE_DONE) throw dbaccess::engineError(db, rc, sql);
}

struct Mode {
  const char* name;
  std::string mainKey;   // the main file's password, algorithm prefix included
  std::string otherKey;  // another password and algorithm for a KEY clause
  int mainReserve, otherReserve;
  bool otherAuthenticated;  // a wrong key for the other file is detected by its tag
  std::string journal;      // the main file's journal mode
};

const Mode kModes[] = {
    {"authenticated main", "aes-256:main-pw", "aes-ctr-192:other-pw", 32, 16, false, "Delete"},
    {"counter main", "aes-ctr-128:main-pw", "aes-ecb-256:other-pw", 16, 0, false, "WAL"},
    {"block main", "aes-ecb-192:main-pw", "aes-128:other-pw", 0, 32, true, "Delete"},
};

}  // namespace

TEST(CodecAttach, AttachedFilesAndVacuumIntoStayEncrypted) {
  for (const Mode& m : kModes) {
    SCOPED_TRACE(m.name);
    RecordingVfs disk({kMarker, "main-pw", "other-pw", "wrong-pw"});
    TempDir dir;
    const std::string mainDb = dir.file("main.db"), plainDb = dir.file("plain-source.db");
    const std::string prefix = m.otherKey.substr(0, m.otherKey.find(':') + 1);
    const std::string wrongKey = prefix + "wrong-pw";
    std::vector<std::string> messages;  // every error text the cases produced

    std::string expected;
    for (const std::string& path : {mainDb, plainDb}) {
      DatabaseConnection c;
      setUp(c, path, path == mainDb ? std::vector<std::string>{"Password=" + m.mainKey, "JournalMode=" + m.journal}
                                    : std::vector<std::string>{});
      exec(c, "CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT);"
              "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM s WHERE i<300)"
              " INSERT INTO t(v) SELECT '" + std::string(kMarker) + "-' || i FROM s;");
      expected = scalar(c, kContent);
    }
    const std::string mainSalt = head(mainDb);
    ASSERT_NE(mainSalt, kMagic);

    DatabaseConnection c;
    setUp(c, mainDb, {"Password=" + m.mainKey, "JournalMode=" + m.journal});
    ASSERT_TRUE(scalar(c, kContent) == expected);

    // Without KEY: a new file takes the main key, with its own salt.
    exec(c, "ATTACH '" + dir.file("new.db") + "' AS a; CREATE TABLE a.t AS SELECT * FROM main.t; DETACH a;");
    EXPECT_NE(head(dir.file("new.db")), kMagic);
    EXPECT_NE(head(dir.file("new.db")), mainSalt);
    EXPECT_EQ(reserveOf(dir.file("new.db")), m.mainReserve);
    EXPECT_TRUE(contentOf(dir.file("new.db"), {"Password=" + m.mainKey}) == expected);
    EXPECT_NE(contentOf(dir.file("new.db"), {}).find("file is encrypted"), std::string::npos);

    // KEY of another password and algorithm, given as a concatenation.
    const std::string otherDb = dir.file("other.db");
    exec(c, "ATTACH '" + otherDb + "' AS b KEY '" + prefix + "' || 'other-pw';"
            "CREATE TABLE b.t AS SELECT * FROM main.t; DETACH b;");
    EXPECT_EQ(reserveOf(otherDb), m.otherReserve);
    EXPECT_TRUE(contentOf(otherDb, {"Password=" + m.otherKey}) == expected);
    EXPECT_FALSE(contentOf(otherDb, {"Password=" + m.mainKey}) == expected);

    // The existing encrypted file with its KEY (a bound parameter), and with a wrong one.
    attachBound(c, otherDb, "c", m.otherKey);
    EXPECT_TRUE(scalar(c, "SELECT group_concat(v, ',') FROM (SELECT v FROM c.t ORDER BY id)") == expected);
    exec(c, "DETACH c");
    const std::string otherBytes = fileBytes(otherDb);
    DalError wrong = errorOf([&] {
      attachBound(c, otherDb, "d", wrongKey);
      scalar(c, "SELECT count(*) FROM d.t");
    });
    messages.push_back(wrong.message());
    if (m.otherAuthenticated) {
      EXPECT_EQ(wrong.message(),
                "[DAL][Phys][SQLite] ERROR: Cipher: Invalid password is specified or DB is corrupted");
      EXPECT_EQ(wrong.code(), 1603);
    } else {  // no tag to tell: the engine finds page 1 unreadable
      EXPECT_EQ(wrong.code(), 1600);
    }
    if (scalar(c, "SELECT count(*) FROM pragma_database_list WHERE name='d'") == "1") exec(c, "DETACH d");
    EXPECT_TRUE(fileBytes(otherDb) == otherBytes);

    // A plain file, with the main key and with a KEY: not encrypted.
    for (const std::string& key : {std::string(), " KEY '" + m.otherKey + "'"}) {
      DalError plain = errorOf([&] { exec(c, "ATTACH '" + plainDb + "' AS e" + key); });
      messages.push_back(plain.message());
      EXPECT_EQ(plain.message(), "[DAL][Phys][SQLite] ERROR: Cipher: DB is not encrypted") << key;
      EXPECT_EQ(plain.code(), 1604) << key;
    }
    EXPECT_TRUE(scalar(c, kContent) == expected);  // the connection works on

    // KEY '' asks for a plain file.
    const std::string plainCopy = dir.file("plain-copy.db");
    exec(c, "ATTACH '" + plainCopy + "' AS f KEY ''; CREATE TABLE f.t AS SELECT * FROM main.t; DETACH f;");
    EXPECT_EQ(head(plainCopy), kMagic);
    EXPECT_TRUE(contentOf(plainCopy, {}) == expected);

    // An in-memory database takes no codec, with or without KEY.
    for (const std::string& key : {std::string(), " KEY '" + m.otherKey + "'"}) {
      exec(c, "ATTACH ':memory:' AS mem" + key + "; CREATE TABLE mem.t AS SELECT * FROM main.t;");
      EXPECT_EQ(scalar(c, "SELECT count(*) FROM mem.t"), "300") << key;
      exec(c, "DETACH mem");
    }

    // VACUUM INTO: a copy under the main key with a salt of its own; a
    // plain VACUUM keeps key and salt.
    const std::string copy = dir.file("copy.db");
    exec(c, "VACUUM INTO '" + copy + "'");
    EXPECT_NE(head(copy), kMagic);
    EXPECT_NE(head(copy), mainSalt);
    EXPECT_EQ(reserveOf(copy), m.mainReserve);
    EXPECT_TRUE(contentOf(copy, {"Password=" + m.mainKey}) == expected);
    exec(c, "VACUUM");
    EXPECT_EQ(head(mainDb), mainSalt);
    EXPECT_TRUE(scalar(c, kContent) == expected);

    // A second key for a file whose keyed pages this process already shares.
    {
      DatabaseConnection holder;
      setUp(holder, otherDb, {"Password=" + m.otherKey});
      ASSERT_TRUE(scalar(holder, kContent) == expected);
      DalError second = errorOf([&] { exec(c, "ATTACH '" + otherDb + "' AS g KEY '" + wrongKey + "'"); });
      messages.push_back(second.message());
      EXPECT_EQ(second.message(), "[DAL][Phys][SQLite] ERROR: Cipher: Invalid password is specified");
      EXPECT_EQ(second.code(), 1603);
    }

    // No key in any error text, the connection report or the database list.
    attachBound(c, otherDb, "h", m.otherKey);
    std::vector<std::string> report;
    dbaccess::GetInfoReport(c, report, dbaccess::kAllReportItems);
    for (const auto& line : rows(c, "SELECT * FROM pragma_database_list")) report.push_back(line);
    exec(c, "DETACH h");
    report.insert(report.end(), messages.begin(), messages.end());
    for (const std::string& line : report)
      for (const char* secret : {"main-pw", "other-pw", "wrong-pw"})
        EXPECT_EQ(line.find(secret), std::string::npos) << line;
    c.Close();

    // Everything the engine wrote: the marker only in the deliberately
    // plain files, the keys nowhere.
    for (const auto& hit : disk.hits()) {
      const bool plainFile = hit.file.find("plain-") != std::string::npos;
      EXPECT_TRUE(hit.needle == kMarker && plainFile) << hit.needle << " in " << hit.file;
    }
    bool sawJournal = false, sawWal = false;
    for (const std::string& f : disk.written()) {
      sawJournal |= f.find("-journal") != std::string::npos;
      sawWal |= f.find("-wal") != std::string::npos;
    }
    EXPECT_TRUE(sawJournal);
    EXPECT_EQ(sawWal, m.journal == "WAL");
  }
}

TEST(CodecAttach, DamagedPageOfAnAttachedFileIsReportedAsTheCodecsError) {
  TempDir dir;
  const std::string other = dir.file("other.db"), mainDb = dir.file("main.db");
  {
    DatabaseConnection c;
    setUp(c, other, {"Password=aes-256:other-key"});
    exec(c, "CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT);"
            "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM s WHERE i<400)"
            " INSERT INTO t(v) SELECT hex(randomblob(30)) FROM s;");
  }
  std::string bytes = fileBytes(other);
  ASSERT_GT(bytes.size(), 3u * 4096);
  bytes[bytes.size() - 2000] ^= 0x01;  // inside the last page
  std::ofstream(other, std::ios::binary | std::ios::trunc) << bytes;

  DatabaseConnection c;
  setUp(c, mainDb, {"Password=aes-ctr-128:main-key"});
  exec(c, "CREATE TABLE m(a); ATTACH '" + other + "' AS o KEY 'aes-256:other-key';");
  DalError e = errorOf([&] { rows(c, "SELECT v FROM o.t"); });
  EXPECT_EQ(e.message(), "[DAL][Phys][SQLite] ERROR: Cipher: Invalid password is specified or DB is corrupted");
  EXPECT_EQ(e.code(), 1603);
}

// VACUUM INTO copies one schema; the copy takes that schema's key
// (algorithm and password) with a salt of its own, under a plain main file
// as under a keyed one. A plain file gives a plain copy; a schema held in
// memory has no key of its own and takes the main one.
TEST(CodecAttach, VacuumIntoOfAnAttachedSchemaTakesThatSchemasKey) {
  for (const std::string& mainKey : {std::string(), std::string("aes-ctr-192:main-pw")}) {
    SCOPED_TRACE(mainKey.empty() ? "plain main" : "keyed main");
    TempDir dir;
    const std::string secret = dir.file("sec.db"), plain = dir.file("plain-x.db");
    const std::string xKey = "aes-256:SecretX";
    for (const auto& [path, key] : {std::pair{secret, xKey}, std::pair{plain, std::string()}}) {
      DatabaseConnection c;
      setUp(c, path, key.empty() ? std::vector<std::string>{} : std::vector<std::string>{"Password=" + key});
      exec(c, "CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT);"
              "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM s WHERE i<200)"
              " INSERT INTO t(v) SELECT '" + std::string(kMarker) + "-' || i FROM s;");
    }
    const std::string expected = contentOf(secret, {"Password=" + xKey});
    ASSERT_NE(expected.find(kMarker), std::string::npos);

    DatabaseConnection c;
    setUp(c, dir.file("main.db"),
          mainKey.empty() ? std::vector<std::string>{} : std::vector<std::string>{"Password=" + mainKey});
    exec(c, "CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT); INSERT INTO t(v) VALUES('main row');");
    attachBound(c, secret, "x", xKey);
    attachBound(c, plain, "p", "");
    exec(c, "ATTACH ':memory:' AS mem; CREATE TABLE mem.t(id INTEGER PRIMARY KEY, v TEXT);"
            "INSERT INTO mem.t SELECT * FROM x.t;");

    const std::string outX = dir.file("out-x.db"), outP = dir.file("plain-out-p.db"), outM = dir.file("out-m.db");
    exec(c, "VACUUM x INTO '" + outX + "'; VACUUM p INTO '" + outP + "'; VACUUM mem INTO '" + outM + "';");
    c.Close();

    // x's copy: x's key and algorithm, a salt of its own, no row text.
    EXPECT_NE(head(outX), kMagic);
    EXPECT_NE(head(outX), head(secret));
    EXPECT_EQ(reserveOf(outX), 32);
    EXPECT_EQ(fileBytes(outX).find(kMarker), std::string::npos);
    EXPECT_TRUE(contentOf(outX, {"Password=" + xKey}) == expected);
    EXPECT_FALSE(contentOf(outX, {}) == expected);
    if (!mainKey.empty()) {
      EXPECT_FALSE(contentOf(outX, {"Password=" + mainKey}) == expected);
    }
    // The plain file's copy is plain.
    EXPECT_EQ(head(outP), kMagic);
    EXPECT_TRUE(contentOf(outP, {}) == expected);
    // The in-memory schema's copy: the main key when there is one.
    if (mainKey.empty()) {
      EXPECT_EQ(head(outM), kMagic);
    } else {
      EXPECT_NE(head(outM), kMagic);
      EXPECT_EQ(fileBytes(outM).find(kMarker), std::string::npos);
      EXPECT_TRUE(contentOf(outM, {"Password=" + mainKey}) == expected);
    }
  }
}

// A key that does not read an attached file fails the ATTACH with the cause:
// the codec's error where it can tell (an authenticated key, or a key of
// another algorithm than the file's, whose reserve its header does not
// hold), else the engine's finding that page 1 is no b-tree page; never
// "unable to open database". Nothing changes on disk and the connection
// works on.
TEST(CodecAttach, AKeyThatCannotReadTheFileSaysWhy) {
  TempDir dir;
  const std::string invalid = "[DAL][Phys][SQLite] ERROR: Cipher: Invalid password is specified or DB is corrupted";
  const std::string malformed = "[DAL][Phys][SQLite] ERROR: database disk image is malformed";
  const std::pair<const char*, std::string> files[] = {
      {"x256.db", "aes-256:right"}, {"xctr.db", "aes-ctr-128:right"}, {"xecb.db", "aes-ecb-128:right"}};
  for (const auto& [name, key] : files) {
    DatabaseConnection c;
    setUp(c, dir.file(name), {"Password=" + key});
    exec(c, "CREATE TABLE t(v); INSERT INTO t VALUES('" + std::string(kMarker) + "');");
  }
  struct Case {
    const char* file;
    const char* key;
    const std::string& message;
    int code;
  } cases[] = {
      {"x256.db", "aes-ctr-128:wrong", invalid, 1603}, {"x256.db", "aes-ecb-256:right", invalid, 1603},
      {"x256.db", "aes-256:wrong", invalid, 1603},     {"xctr.db", "aes-256:wrong", invalid, 1603},
      {"xctr.db", "aes-ecb-128:right", invalid, 1603}, {"xctr.db", "aes-ctr-128:wrong", malformed, 1600},
      {"xctr.db", "aes-ctr-256:right", malformed, 1600}, {"xecb.db", "aes-ecb-128:wrong", malformed, 1600},
      {"xecb.db", "aes-ctr-128:right", invalid, 1603}, {"xecb.db", "aes-128:right", invalid, 1603},
  };
  for (const std::string& mainKey : {std::string(), std::string("aes-192:main-pw")}) {
    DatabaseConnection c;
    setUp(c, dir.file(mainKey.empty() ? "plain-main.db" : "keyed-main.db"),
          mainKey.empty() ? std::vector<std::string>{} : std::vector<std::string>{"Password=" + mainKey});
    exec(c, "CREATE TABLE IF NOT EXISTS m(v)");
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(k.file) + " KEY " + k.key + (mainKey.empty() ? " plain main" : " keyed main"));
      const std::string bytes = fileBytes(dir.file(k.file));
      DalError e = errorOf([&] { attachBound(c, dir.file(k.file), "x", k.key); });
      EXPECT_EQ(e.message(), k.message);
      EXPECT_EQ(e.code(), k.code);
      EXPECT_EQ(scalar(c, "SELECT count(*) FROM pragma_database_list WHERE name='x'"), "0");
      EXPECT_TRUE(fileBytes(dir.file(k.file)) == bytes);
      EXPECT_EQ(scalar(c, "SELECT count(*) FROM m"), "0");
    }
  }
}
