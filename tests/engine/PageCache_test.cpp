// The page cache (engine/page_cache_engine.c) against a simple model: random
// inserts, updates, deletes, transactions committed and rolled back,
// savepoints, cache size changes, memory released, checkpoints, a second
// connection's writes, close and reopen; every file checked row for row
// against a map and by integrity_check. Page sizes 512-65536, rollback and
// WAL journals, plain and encrypted files, a temporary table, small caches.
// The seed is fixed (MB_PAGECACHE_SEED chooses another) and printed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "engine/Engine.h"
#include "support/TempDir.h"

namespace {

constexpr unsigned kSeed = 40417;
constexpr int kRounds = 20;
constexpr int kOperations = 220;  // per round

// The seed comes from MB_PAGECACHE_SEED when it is set and not empty, else kSeed; strtoul reads it
// as decimal, so text with no leading digits gives 0.
unsigned seed() {
  const char* s = std::getenv("MB_PAGECACHE_SEED");
  return s && *s ? static_cast<unsigned>(std::strtoul(s, nullptr, 10)) : kSeed;
}

struct CloseDb {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, CloseDb>;
struct FinalizeStmt {
  void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, FinalizeStmt>;

using Rows = std::map<std::int64_t, std::string>;

// One file's settings for a round.
struct FileSetup {
  int pageSize;
  std::string journal;  // "delete" or "wal"
  std::string key;      // empty: plain
  int cacheSize;
};

// Runs one round on one file: random operations are applied both to the database and to maps that
// model its two tables, then the file is checked against the maps before and after a reopen.
class Round {
public:
  Round(unsigned s, const FileSetup& setup, const std::string& path)
      : m_rng(s), m_setup(setup), m_path(path) {}

  void run() {
    m_db = open(true);
    // The page size is set before the first table is made, while the file is still empty, since
    // SQLite ignores a new page size afterwards outside a VACUUM.
    exec("PRAGMA page_size=" + std::to_string(m_setup.pageSize) + "; PRAGMA journal_mode=" + m_setup.journal +
         "; CREATE TABLE t(id INTEGER PRIMARY KEY, v BLOB); CREATE INDEX tv ON t(v);"
         "CREATE TEMP TABLE tt(id INTEGER PRIMARY KEY, v BLOB); CREATE INDEX temp.ttv ON tt(v);");
    // ASSERT in a helper only returns from that helper, so the loop stops itself once a fatal
    // failure is recorded.
    for (int op = 0; op < kOperations && !::testing::Test::HasFatalFailure(); ++op) step(op);
    check();
    ASSERT_EQ(scalar("PRAGMA integrity_check"), "ok");
    // Checking again through a fresh connection and cache shows the rows came from the file and
    // not only from the old cache.
    reopen();
    check();
    ASSERT_EQ(scalar("PRAGMA integrity_check"), "ok");
  }

private:
  // A new connection: a new cache; the temporary table starts empty.
  void reopen() {
    // The old connection closes before the new one opens, so nothing of its cache survives.
    m_db.reset();
    m_db = open(false);
    m_temp.clear();
    // Temporary tables belong to a connection, so tt and its index must be made again, and the
    // model's map was emptied to match.
    exec("CREATE TEMP TABLE tt(id INTEGER PRIMARY KEY, v BLOB); CREATE INDEX temp.ttv ON tt(v);");
  }

  Db open(bool create) {
    sqlite3* raw = nullptr;
    // Only the first open may create the file; a private cache keeps each connection's pages to
    // itself.
    int rc = sqlite3_open_v2(m_path.c_str(), &raw,
                             SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_PRIVATECACHE,
                             nullptr);
    // SQLite hands back a handle even when opening fails, and it must still be closed, hence the
    // wrapper before the check.
    Db db(raw);
    EXPECT_EQ(rc, SQLITE_OK);
    if (!m_setup.key.empty()) {
      EXPECT_EQ(sqlite3_key(db.get(), m_setup.key.data(), static_cast<int>(m_setup.key.size())), SQLITE_OK);
    }
    // No flush to the disk: the test is about the cache, not about power cuts.
    sqlite3_exec(db.get(), ("PRAGMA synchronous=OFF; PRAGMA cache_size=" + std::to_string(m_setup.cacheSize)).c_str(),
                 nullptr, nullptr, nullptr);
    return db;
  }

  void exec(const std::string& sql, sqlite3* db = nullptr) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db ? db : m_db.get(), sql.c_str(), nullptr, nullptr, &msg);
    std::string text = msg ? msg : "";
    sqlite3_free(msg);
    // The message is copied and freed before the assertion, which returns on failure and would
    // otherwise leak it.
    ASSERT_EQ(rc, SQLITE_OK) << sql << ": " << text;
  }

  std::string scalar(const std::string& sql) {
    sqlite3_stmt* raw = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(m_db.get(), sql.c_str(), -1, &raw, nullptr), SQLITE_OK) << sql;
    Stmt st(raw);
    if (!st || sqlite3_step(st.get()) != SQLITE_ROW) return {};
    const unsigned char* t = sqlite3_column_text(st.get(), 0);
    return t ? reinterpret_cast<const char*>(t) : "";
  }

  // Runs sql with ?1 = id and ?2 = value (when given) on db.
  void put(sqlite3* db, const std::string& sql, std::int64_t id, const std::string* value) {
    sqlite3_stmt* raw = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr), SQLITE_OK) << sql;
    Stmt st(raw);
    sqlite3_bind_int64(st.get(), 1, id);
    if (value) sqlite3_bind_blob(st.get(), 2, value->data(), static_cast<int>(value->size()), SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(st.get()), SQLITE_DONE) << sql << ": " << sqlite3_errmsg(db);
  }

  // A value: mostly small, sometimes spilling over several overflow pages.
  std::string value() {
    // One value in ten runs from half a page to three pages, e.g. 512 to 3072 bytes at a 1024-byte
    // page; the rest are 0 to 200 bytes.
    const int n = pick(0, 9) == 0 ? pick(m_setup.pageSize / 2, 3 * m_setup.pageSize) : pick(0, 200);
    std::string v(static_cast<std::size_t>(n), '\0');
    // Any byte may appear, NUL included, so values are stored and compared as blobs.
    for (auto& c : v) c = static_cast<char>(pick(0, 255));
    return v;
  }

  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

  Rows& table(bool temp) { return temp ? m_temp : m_rows; }

  void write(bool temp) {
    Rows& rows = table(temp);
    const std::string name = temp ? "tt" : "t";
    const int what = pick(0, 9);
    // Half the writes insert or replace, and so does any write to an empty model table, since an
    // update needs an existing row; ids stay in 1-5000 so replacements happen.
    if (what < 5 || rows.empty()) {
      const std::int64_t id = pick(1, 5000);
      const std::string v = value();
      put(m_db.get(), "INSERT OR REPLACE INTO " + name + " VALUES(?1, ?2)", id, &v);
      rows[id] = v;
    } else if (what < 8) {
      auto it = rows.lower_bound(pick(1, 5000));
      // This finds the first row at or after a random id, wrapping round: with rows {10, 400}, a
      // pick of 900 updates row 10.
      if (it == rows.end()) it = rows.begin();
      const std::string v = value();
      put(m_db.get(), "UPDATE " + name + " SET v = ?2 WHERE id = ?1", it->first, &v);
      it->second = v;
    } else {
      const std::int64_t from = pick(1, 5000), to = from + pick(0, 300);
      sqlite3_stmt* raw = nullptr;
      const std::string sql = "DELETE FROM " + name + " WHERE id BETWEEN ?1 AND ?2";
      ASSERT_EQ(sqlite3_prepare_v2(m_db.get(), sql.c_str(), -1, &raw, nullptr), SQLITE_OK);
      Stmt st(raw);
      sqlite3_bind_int64(st.get(), 1, from);
      sqlite3_bind_int64(st.get(), 2, to);
      ASSERT_EQ(sqlite3_step(st.get()), SQLITE_DONE) << sqlite3_errmsg(m_db.get());
      // BETWEEN includes both ends, matched by lower_bound(from) and upper_bound(to); an empty
      // range erases nothing.
      rows.erase(rows.lower_bound(from), rows.upper_bound(to));
    }
  }

  // Several writes in one transaction, committed or rolled back; with a
  // savepoint rolled back inside now and then.
  void transaction() {
    // Copies of both models are kept and restored if the transaction rolls back; the temporary
    // table is rolled back with it.
    const Rows before = m_rows, beforeTemp = m_temp;
    exec("BEGIN");
    const int n = pick(1, 30);
    for (int i = 0; i < n; ++i) {
      // There is at most one savepoint per transaction, at the middle write, one time in three;
      // with n = 7 it comes before the write with i = 3.
      if (i == n / 2 && pick(0, 2) == 0) {
        const Rows mid = m_rows, midTemp = m_temp;
        exec("SAVEPOINT s");
        for (int j = pick(1, 10); j > 0; --j) write(pick(0, 3) == 0);
        // ROLLBACK TO keeps the savepoint open, so RELEASE ends it; the outer transaction goes on.
        exec("ROLLBACK TO s; RELEASE s");
        m_rows = mid;
        m_temp = midTemp;
      }
      write(pick(0, 3) == 0);
    }
    if (pick(0, 2) == 0) {
      exec("ROLLBACK");
      m_rows = before;
      m_temp = beforeTemp;
    } else {
      exec("COMMIT");
    }
  }

  // Another connection writes: this one's cache must be thrown away.
  void otherWrites() {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(m_path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_PRIVATECACHE, nullptr),
              SQLITE_OK);
    Db other(raw);
    if (!m_setup.key.empty()) {
      ASSERT_EQ(sqlite3_key(raw, m_setup.key.data(), static_cast<int>(m_setup.key.size())), SQLITE_OK);
    }
    sqlite3_busy_timeout(raw, 2000);
    sqlite3_exec(raw, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    for (int i = pick(1, 5); i > 0; --i) {
      const std::int64_t id = pick(1, 5000);
      const std::string v = value();
      put(raw, "INSERT OR REPLACE INTO t VALUES(?1, ?2)", id, &v);
      // Each insert commits on its own; only t is written, since tt belongs to the main
      // connection.
      m_rows[id] = v;
    }
  }

  void step(int op) {
    // Out of 100 picks: 45 writes, 20 transactions, 7 cache size changes, 4 memory releases, 4
    // other-connection writes, 3 checkpoints, 2 reopens, 5 bulk loads and 10 checks.
    const int what = pick(0, 99);
    SCOPED_TRACE("operation " + std::to_string(op) + " kind " + std::to_string(what));
    if (what < 45) {
      write(pick(0, 3) == 0);
    } else if (what < 65) {
      transaction();
    } else if (what < 72) {
      // One change in four sets 100 to 3000 pages, the rest 1 to 60, so the cache swings between
      // large and small.
      const int n = pick(0, 3) == 0 ? pick(100, 3000) : pick(1, 60);
      exec("PRAGMA cache_size=" + std::to_string(n));
    } else if (what < 76) {
      sqlite3_db_release_memory(m_db.get());
    } else if (what < 80) {
      otherWrites();
    } else if (what < 83) {
      if (m_setup.journal == "wal") exec("PRAGMA wal_checkpoint(TRUNCATE)");
    } else if (what < 85) {
      reopen();
    } else if (what < 90) {
      bulk(pick(0, 3) == 0);
    } else {
      check();
    }
  }

  // Many small rows in one transaction: enough pages to fill a large cache.
  void bulk(bool temp) {
    exec("BEGIN");
    const std::string sql = std::string("INSERT OR REPLACE INTO ") + (temp ? "tt" : "t") + " VALUES(?1, ?2)";
    for (int i = pick(200, 1500); i > 0; --i) {
      const std::int64_t id = pick(1, 20000);
      std::string v(static_cast<std::size_t>(pick(0, 100)), '\0');
      for (auto& c : v) c = static_cast<char>(pick(0, 255));
      put(m_db.get(), sql, id, &v);
      table(temp)[id] = v;
    }
    exec("COMMIT");
  }

  // Both tables read back in key order and through their value index.
  void check() {
    for (const bool temp : {false, true}) {
      const Rows& rows = table(temp);
      const std::string name = temp ? "tt" : "t";
      sqlite3_stmt* raw = nullptr;
      ASSERT_EQ(sqlite3_prepare_v2(m_db.get(), ("SELECT id, v FROM " + name + " ORDER BY id").c_str(), -1, &raw,
                                   nullptr),
                SQLITE_OK);
      Stmt st(raw);
      auto it = rows.begin();
      int rc;
      while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        ASSERT_NE(it, rows.end()) << name << ": a row the model does not hold";
        ASSERT_EQ(sqlite3_column_int64(st.get(), 0), it->first) << name;
        const auto* b = static_cast<const char*>(sqlite3_column_blob(st.get(), 1));
        // sqlite3_column_blob gives null for an empty blob, hence the fallback; the byte count is
        // read after the blob, as SQLite advises.
        const std::string v(b ? b : "", static_cast<std::size_t>(sqlite3_column_bytes(st.get(), 1)));
        ASSERT_EQ(v, it->second) << name << " row " << it->first;
        ++it;
      }
      ASSERT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(m_db.get());
      ASSERT_EQ(it, rows.end()) << name << ": rows missing";
      // Every stored value is a bound blob, never NULL, so counting through the value index must
      // give every row, which checks the index against the table.
      ASSERT_EQ(scalar("SELECT count(*) FROM " + name + " INDEXED BY " + (temp ? "ttv" : "tv") +
                       " WHERE v IS NOT NULL"),
                std::to_string(rows.size()));
    }
  }

  std::mt19937 m_rng;
  FileSetup m_setup;
  std::string m_path;
  Db m_db;
  Rows m_rows, m_temp;
};

}  // namespace

TEST(PageCache, RandomWorkKeepsEveryRowAsTheModelHasIt) {
  const unsigned s = seed();
  std::cout << "page cache seed " << s << " (MB_PAGECACHE_SEED)\n";
  std::mt19937 rng(s);
  const char* keys[] = {"", "pc-secret", "aes-ctr-128:pc-secret", "aes-ecb-256:pc-secret"};
  for (int round = 0; round < kRounds; ++round) {
    FileSetup setup;
    // This is 512 shifted by 0 to 7, giving page sizes 512 to 65536; e.g. a shift of 3 gives 4096.
    setup.pageSize = 512 << std::uniform_int_distribution<int>(0, 7)(rng);
    setup.journal = round % 2 ? "wal" : "delete";
    setup.key = keys[std::uniform_int_distribution<int>(0, 3)(rng)];
    // One setup in five gets 500 to 2000 pages, the rest 3 to 60.
    setup.cacheSize = std::uniform_int_distribution<int>(0, 4)(rng) == 0
                          ? std::uniform_int_distribution<int>(500, 2000)(rng)
                          : std::uniform_int_distribution<int>(3, 60)(rng);
    // The round has its own seed, so its many picks leave the outer generator, and the setups of
    // later rounds, unchanged.
    const unsigned roundSeed = rng();
    SCOPED_TRACE("seed " + std::to_string(s) + " (MB_PAGECACHE_SEED), round " + std::to_string(round) +
                 ": page size " + std::to_string(setup.pageSize) + ", " + setup.journal + ", " +
                 (setup.key.empty() ? "plain" : setup.key.substr(0, setup.key.find(':'))) + ", cache " +
                 std::to_string(setup.cacheSize));
    testsupport::TempDir dir;
    Round(roundSeed, setup, dir.file("pc.db")).run();
    // A fatal failure only ended run(), so the later rounds are skipped here.
    if (::testing::Test::HasFatalFailure()) return;
  }
}
