#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dbaccess/DalError.h"
#include "dbaccess/DatabaseSweep.h"
#include "dbaccess/Keying.h"
#include "dbaccess/PasswordChange.h"
#include "engine/Engine.h"
#include "support/FaultVfs.h"
#include "support/KeyedDb.h"
#include "support/RawDb.h"
#include "support/TempDir.h"

using dbaccess::DalError;
using dbaccess::DatabaseConnection;
using namespace testsupport;

namespace {

const std::string kMagic("SQLite format 3\0", 16);
const char* kContent = "SELECT id, v FROM t ORDER BY id";

struct Algo {
  const char* prefix;  // "" for the default
  int reserve;
};
const Algo kAlgos[] = {{"", 32},           {"aes-128:", 32},     {"aes-192:", 32},
                       {"aes-256:", 32},   {"aes-ctr-128:", 16}, {"aes-ctr-192:", 16},
                       {"aes-ctr-256:", 16}, {"aes-ecb-128:", 0},  {"aes-ecb-192:", 0},
                       {"aes-ecb-256:", 0}};

// A plain file with rows holding a marker and some free pages.
std::vector<std::string> makePlain(const std::string& path) {
  DatabaseConnection c;
  setUp(c, path);
  exec(c, "CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT); CREATE INDEX iv ON t(v);"
          "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM s WHERE i<1500)"
          " INSERT INTO t(v) SELECT 'MARKER-rekey-' || hex(randomblob(30)) FROM s;"
          "DELETE FROM t WHERE id % 7 = 0;");
  return rows(c, kContent);
}

// Opens path with the lines and returns its content; checks its integrity.
std::vector<std::string> content(const std::string& path, const std::vector<std::string>& lines) {
  DatabaseConnection c;
  setUp(c, path, lines);
  EXPECT_EQ(scalar(c, "PRAGMA integrity_check"), "ok");
  return rows(c, kContent);
}

bool opens(const std::string& path, const std::vector<std::string>& lines) {
  try {
    content(path, lines);
    return true;
  } catch (const DalError&) {
    return false;
  }
}

void reopen(const std::string& path, const std::vector<std::string>& lines) {
  DatabaseConnection c;
  setUp(c, path, lines);
  c.Open();
}

std::string freePages(const std::string& path, const std::vector<std::string>& lines) {
  DatabaseConnection c;
  setUp(c, path, lines);
  return scalar(c, "PRAGMA freelist_count");
}

}  // namespace

TEST(Rekey, EveryAlgorithmOnAndOffAndAnotherPassword) {
  for (const Algo& a : kAlgos) {
    SCOPED_TRACE(a.prefix);
    TempDir dir;
    const std::string path = dir.file("r.db");
    const auto original = makePlain(path);
    const std::string one = std::string(a.prefix) + "one", two = std::string(a.prefix) + "two";

    // a plain file gets a key: fresh salt, the algorithm's reserve, no plaintext
    reopen(path, {"NewPassword=" + one});
    std::string bytes = fileBytes(path);
    EXPECT_NE(bytes.substr(0, 16), kMagic);
    EXPECT_EQ(static_cast<unsigned char>(bytes[20]), a.reserve);
    EXPECT_EQ(bytes.find("MARKER-rekey"), std::string::npos);
    EXPECT_FALSE(opens(path, {}));
    EXPECT_EQ(content(path, {"Password=" + one}), original);
    const std::string salt = bytes.substr(0, 16);

    // another password, same algorithm: no rebuild (free pages stay), salt kept
    const std::string freeBefore = freePages(path, {"Password=" + one});
    reopen(path, {"Password=" + one, "NewPassword=" + two});
    bytes = fileBytes(path);
    EXPECT_EQ(bytes.substr(0, 16), salt);
    EXPECT_EQ(bytes.find("MARKER-rekey"), std::string::npos);
    EXPECT_FALSE(opens(path, {"Password=" + one}));
    EXPECT_EQ(freePages(path, {"Password=" + two}), freeBefore);
    EXPECT_EQ(content(path, {"Password=" + two}), original);

    // an empty new password makes the file plain again
    reopen(path, {"Password=" + two, "NewPassword="});
    bytes = fileBytes(path);
    EXPECT_EQ(bytes.substr(0, 16), kMagic);
    EXPECT_EQ(bytes[20], 0);
    EXPECT_EQ(content(path, {}), original);
  }
}

TEST(Rekey, ChainOfAlgorithmsEndsWithTheOriginalContent) {
 for (std::string journal : {"JournalMode=Delete", "JournalMode=WAL"}) {
  SCOPED_TRACE(journal);
  TempDir dir;
  const std::string path = dir.file("c.db");
  const auto original = makePlain(path);
  const std::vector<std::pair<std::string, int>> chain = {
      {"aes-256:a", 32}, {"aes-ctr-128:b", 16}, {"aes-ecb-192:c", 0}, {"aes-128:d", 32}, {"", 0}};
  std::string current;
  for (const auto& [next, reserve] : chain) {
    SCOPED_TRACE(next);
    std::vector<std::string> lines = {journal, "NewPassword=" + next};
    if (!current.empty()) lines.insert(lines.begin(), "Password=" + current);
    reopen(path, lines);
    EXPECT_EQ(static_cast<unsigned char>(fileBytes(path)[20]), reserve);
    EXPECT_EQ(content(path, next.empty() ? std::vector<std::string>{} : std::vector<std::string>{"Password=" + next}),
              original);
    current = next;
  }
  EXPECT_EQ(fileBytes(path).substr(0, 16), kMagic);
 }
}

TEST(Rekey, ParameterRules) {
  TempDir dir;
  const std::string path = dir.file("p.db");
  const auto original = makePlain(path);
  // an empty NewPassword on a plain file: nothing happens, no error
  const std::string before = fileBytes(path);
  reopen(path, {"NewPassword="});
  EXPECT_EQ(fileBytes(path), before);
  // the Encrypt prefix applies to the new password; after the open Password
  // holds the new value and no NewPassword line is left
  DatabaseConnection c;
  setUp(c, path, {"Encrypt=aes-ctr-192", "NewPassword=  secret  "});
  c.Open();
  EXPECT_EQ(c.params().Value("Password"), "secret");
  EXPECT_FALSE(c.params().Present("NewPassword"));
  c.Close();
  EXPECT_EQ(fileBytes(path)[20], 16);
  EXPECT_EQ(content(path, {"Password=aes-ctr-192:secret"}), original);
  EXPECT_EQ(content(path, {"Password=secret", "Encrypt=aes-ctr-192"}), original);
  // a wrong current password: the re-key does not happen, the line is gone
  DatabaseConnection bad;
  setUp(bad, path, {"Password=wrong", "NewPassword=x"});
  EXPECT_THROW(bad.Open(), DalError);
  EXPECT_FALSE(bad.params().Present("NewPassword"));
  EXPECT_EQ(content(path, {"Password=aes-ctr-192:secret"}), original);
}

TEST(Rekey, PasswordChangeOnAConnection) {
  TempDir dir;
  const std::string path = dir.file("p.db");
  const auto original = makePlain(path);
  DatabaseConnection c;
  setUp(c, path);
  dbaccess::ChangePassword(c, "", "first");  // not open: a private connection
  EXPECT_FALSE(c.Connected());
  EXPECT_EQ(content(path, {"Password=first"}), original);
  setUp(c, path, {"Password=first"});
  c.Open();
  dbaccess::ChangePassword(c, "first", "aes-ecb-128:second");  // open: on its handle
  EXPECT_EQ(rows(c, kContent), original);
  EXPECT_EQ(scalar(c, "PRAGMA synchronous"), "0");  // durable only while it ran
  c.Close();
  EXPECT_EQ(content(path, {"Password=aes-ecb-128:second"}), original);
  EXPECT_THROW(dbaccess::ChangePassword(c, "wrong", "x"), DalError);
}

TEST(Rekey, VacuumAndSweepKeepKeyAndSaltInEveryMode) {
  for (const char* pw : {"v", "aes-ctr-128:v", "aes-ecb-256:v"}) {
    TempDir dir;
    const std::string path = dir.file("v.db");
    const auto original = makePlain(path);
    reopen(path, {std::string("NewPassword=") + pw});
    const std::string salt = fileBytes(path).substr(0, 16);
    DatabaseConnection c;
    setUp(c, path, {std::string("Password=") + pw});
    exec(c, "VACUUM");
    EXPECT_EQ(scalar(c, "PRAGMA freelist_count"), "0");
    exec(c, "DELETE FROM t WHERE id % 11 = 0");
    const auto kept = rows(c, kContent);
    c.Close();
    EXPECT_EQ(fileBytes(path).substr(0, 16), salt) << pw;
    // the sweep compacts it the same way
    const auto sizeBefore = fileBytes(path).size();
    dbaccess::DatabaseSweep sweep;
    dbaccess::SQLiteDriverLink link;
    sweep.SetDriverLink(&link);
    sweep.SetDatabase(path);
    sweep.SetPassword(pw);
    sweep.Sweep();
    const std::string bytes = fileBytes(path);
    EXPECT_LT(bytes.size(), sizeBefore) << pw;
    EXPECT_EQ(bytes.substr(0, 16), salt) << pw;
    EXPECT_EQ(bytes.find("MARKER-rekey"), std::string::npos) << pw;
    EXPECT_EQ(content(path, {std::string("Password=") + pw}), kept) << pw;
  }
}

namespace {

// Moves the engine's lock byte to 64 KiB for the scope, so that a small file
// reaches the page that holds it (page 17 of 4096-byte pages). Only while no
// file is open: every connection locks at that byte.
class LowLockByte {
public:
  static constexpr unsigned kOffset = 0x10000;
  LowLockByte() { m_old = static_cast<unsigned>(sqlite3_test_control(SQLITE_TESTCTRL_PENDING_BYTE, kOffset)); }
  ~LowLockByte() { sqlite3_test_control(SQLITE_TESTCTRL_PENDING_BYTE, m_old); }
  LowLockByte(const LowLockByte&) = delete;
  LowLockByte& operator=(const LowLockByte&) = delete;

private:
  unsigned m_old = 0;
};

}  // namespace

TEST(Rekey, CrossesTheLockBytePage) {
  LowLockByte low;
  TempDir dir;
  const std::string path = dir.file("l.db");
  const auto original = makePlain(path);
  ASSERT_GT(fileBytes(path).size(), LowLockByte::kOffset + 8192u);
  // plain -> same reserve (pages rewritten), -> another reserve (rebuilt),
  // -> another password of that algorithm (rewritten), -> plain (rebuilt)
  const std::vector<std::string> chain = {"aes-ecb-128:a", "b", "c", ""};
  std::string current;
  for (const std::string& next : chain) {
    SCOPED_TRACE(current + " -> " + next);
    std::vector<std::string> lines = {"NewPassword=" + next};
    if (!current.empty()) lines.insert(lines.begin(), "Password=" + current);
    reopen(path, lines);
    EXPECT_EQ(content(path, next.empty() ? std::vector<std::string>{} : std::vector<std::string>{"Password=" + next}),
              original);
    const std::string bytes = fileBytes(path);
    ASSERT_GT(bytes.size(), LowLockByte::kOffset + 4096u);
    EXPECT_EQ(bytes.substr(LowLockByte::kOffset, 4096), std::string(4096, '\0'));
    current = next;
  }
}

namespace {

// A file under the password `from` (none when empty), its image, its
// content, and the writes that a re-key to `to` makes on a connection with
// a small page cache (to the database and its journal, and to the database
// alone).
struct RekeyImage {
  std::string path;
  std::string from;
  std::string to;
  std::string image;
  std::vector<std::string> expected;
  long writes = 0;
  long databaseWrites = 0;

  std::vector<std::string> fromLines() const {
    std::vector<std::string> lines = {"CacheSize=8"};
    if (!from.empty()) lines.push_back("Password=" + from);
    return lines;
  }
};

RekeyImage rekeyImage(const std::string& path, const std::string& from, const std::string& to) {
  RekeyImage r{path, from, to, {}, makePlain(path), 0, 0};
  if (!from.empty()) reopen(path, {"NewPassword=" + from});
  r.image = fileBytes(path);
  FaultVfs vfs;
  DatabaseConnection c;
  setUp(c, path, r.fromLines());
  c.Open();
  dbaccess::ChangePassword(c, from, to);
  r.writes = vfs.writes();
  r.databaseWrites = vfs.databaseWrites();
  return r;
}

// Puts the file's image back, opens it on c and lets the re-key fail at its
// write number `at` (of the files counted).
void failRekeyAt(const RekeyImage& r, FaultVfs& vfs, DatabaseConnection& c, long at,
                 FaultVfs::Files files = FaultVfs::Files::DatabaseAndJournal) {
  std::ofstream(r.path, std::ios::binary | std::ios::trunc) << r.image;
  setUp(c, r.path, r.fromLines());
  c.Open();
  vfs.arm(FaultVfs::Mode::FailOnce, at, files);
  EXPECT_THROW(dbaccess::ChangePassword(c, r.from, r.to), DalError);
  vfs.arm(FaultVfs::Mode::Count, 0);
}

}  // namespace

TEST(Rekey, FailedRekeyLeavesTheSameConnectionWorking) {
  TempDir dir;
  const RekeyImage r = rekeyImage(dir.file("f.db"), "one", "two");
  const std::string& path = r.path;
  const auto& expected = r.expected;
  ASSERT_GT(r.writes, 20);
  for (long at : {r.writes / 4, r.writes / 2}) {
    SCOPED_TRACE(at);
    FaultVfs vfs;  // outlives the files opened under it
    DatabaseConnection c;
    failRekeyAt(r, vfs, c, at);
    // the same connection reads and writes under the old key, with its own
    // synchronous setting
    EXPECT_EQ(rows(c, kContent), expected);
    EXPECT_EQ(scalar(c, "PRAGMA synchronous"), "0");
    exec(c, "INSERT INTO t(id, v) VALUES(100000, 'after the failure')");
    EXPECT_EQ(scalar(c, "PRAGMA integrity_check"), "ok");
    {
      DatabaseConnection other;
      setUp(other, path, {"Password=one"});
      EXPECT_EQ(scalar(other, "SELECT v FROM t WHERE id = 100000"), "after the failure");
      exec(other, "INSERT INTO t(id, v) VALUES(100001, 'from another connection')");
    }
    c.Close();
    auto now = content(path, {"Password=one"});
    ASSERT_EQ(now.size(), expected.size() + 2);
    EXPECT_EQ(std::vector<std::string>(now.begin(), now.end() - 2), expected);
    EXPECT_EQ(now.back(), "100001\tfrom another connection");
  }
}

// A re-key whose write to the database file fails leaves its rollback to
// the connection's next use. When that use is the re-key call itself
// (nothing read in between), the pages put back hold images under the old
// key and must be read with it while the new key is written.
TEST(Rekey, RekeyCallAgainAtOnceAfterAFailedOne) {
  const std::pair<const char*, const char*> changes[] = {{"one", "two"}, {"", "aes-ecb-128:two"}};
  for (const auto& [from, to] : changes) {
    TempDir dir;
    const RekeyImage r = rekeyImage(dir.file("g.db"), from, to);
    ASSERT_GT(r.databaseWrites, 20);
    for (long at : {r.databaseWrites / 4, r.databaseWrites / 2}) {
      SCOPED_TRACE(r.from + " -> " + r.to + " failing at database write " + std::to_string(at));
      FaultVfs vfs;
      DatabaseConnection c;
      failRekeyAt(r, vfs, c, at, FaultVfs::Files::Database);
      EXPECT_NO_THROW(dbaccess::KeyDatabase(c.handle(), true, r.to, ""));
      EXPECT_EQ(rows(c, kContent), r.expected);
      c.Close();
      EXPECT_FALSE(opens(r.path, r.from.empty() ? std::vector<std::string>{} : std::vector<std::string>{"Password=" + r.from}));
      EXPECT_EQ(content(r.path, {"Password=" + r.to}), r.expected);
    }
  }
}

TEST(Rekey, InterruptedRekeyPutsTheSynchronousSettingBack) {
  TempDir dir;
  const std::string path = dir.file("i.db");
  std::vector<std::string> expected;
  {
    DatabaseConnection c;
    setUp(c, path, {"Password=one"});
    expected = fillTable(c, 3000, 200, 7);  // far more pages than one progress step
  }
  RawDb db(path);
  ASSERT_EQ(sqlite3_key(db.get(), "one", 3), SQLITE_OK);
  db.exec("PRAGMA synchronous = OFF");
  CodecSetRekeyProgress([](void* h, unsigned, unsigned) { sqlite3_interrupt(static_cast<sqlite3*>(h)); },
                        db.get());
  const int rc = sqlite3_rekey(db.get(), "two", 3);
  CodecSetRekeyProgress(nullptr, nullptr);
  EXPECT_EQ(rc, SQLITE_INTERRUPT);
  EXPECT_EQ(db.scalar("PRAGMA synchronous"), "0");
  EXPECT_EQ(db.scalar("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(db.scalar("SELECT count(*) FROM t"), std::to_string(expected.size()));
}

// A plain file encrypted on a full disk: the re-key fails with its own text
// and the disk's, in rollback and in WAL mode alike, and the file stays
// plain and whole. (In WAL mode page 1 written to a frame that then rolled
// back used to be read back from the file with the new key, and the
// re-key reported "DB is not encrypted".)
TEST(Rekey, PlainFileOnAFullDiskReportsTheDisk) {
  struct Case {
    const char* to;
    const char* failure;
  } cases[] = {
      {"pw", "Cipher: failed to reserve an envelope space: database or disk is full"},
      {"aes-ctr-128:pw", "Cipher: failed to reserve an envelope space: database or disk is full"},
      {"aes-ecb-128:pw", "Cipher: failed to change the DB password: database or disk is full"},
  };
  for (const Case& c : cases) {
    for (const std::string journal : {"WAL", "Delete"}) {
      SCOPED_TRACE(std::string(c.to) + " " + journal);
      TempDir dir;
      const std::string path = dir.file("p.db");
      const std::vector<std::string> lines = {"JournalMode=" + journal};
      std::vector<std::string> expected;
      {
        DatabaseConnection plain;
        setUp(plain, path, lines);
        exec(plain, "CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT);"
                    "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM s WHERE i<300)"
                    " INSERT INTO t(v) SELECT hex(randomblob(200)) FROM s;");
        expected = rows(plain, kContent);
      }
      std::vector<std::string> keyed = lines;
      keyed.push_back(std::string("NewPassword=") + c.to);
      long total = 0;
      {
        TempDir copy;  // the writes a whole re-key makes, counted on a copy
        std::filesystem::copy_file(path, copy.file("p.db"));
        FaultVfs vfs;
        reopen(copy.file("p.db"), keyed);
        total = vfs.writes();
      }
      ASSERT_GT(total, 20);
      for (long at : {total / 4, total / 2, total * 3 / 4}) {
        FaultVfs vfs;
        vfs.arm(FaultVfs::Mode::FailFrom, at);
        DatabaseConnection conn;
        setUp(conn, path, keyed);
        std::string message;
        try {
          conn.Open();
        } catch (const DalError& e) {
          message = e.message();
        }
        EXPECT_EQ(message, std::string("[DAL][Phys][SQLite] ERROR: ") + c.failure) << "from write " << at;
      }
      EXPECT_EQ(fileBytes(path).substr(0, 16), kMagic);
      EXPECT_EQ(content(path, lines), expected);
    }
  }
}
