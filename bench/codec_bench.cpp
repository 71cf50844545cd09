// The codec's cost, side by side in one run:
//  1. the same workload on a plain file and on an encrypted file of each
//     algorithm (4096-byte pages): 200,000 rows inserted in one
//     transaction, a full scan, count(*), 10,000 point lookups by key;
//     times and the ratio to plain;
//  2. re-keying files of 10 MB and 100 MB: a new password in the same
//     algorithm, a change of algorithm (which rebuilds the file), next to a
//     VACUUM of the same file, plain and encrypted.
// Usage: codec_bench [FOLDER]   (files are made there and removed; default /tmp)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/EngineError.h"

using dbaccess::DatabaseConnection;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

void exec(sqlite3* db, const char* sql) {
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throw dbaccess::engineError(db, rc, sql);
}

struct Stmt {
  Stmt(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    st.reset(raw);
    if (rc != SQLITE_OK) throw dbaccess::engineError(db, rc, sql);
  }
  dbaccess::StmtHandle st;
};

void open(DatabaseConnection& c, const std::string& path, const std::vector<std::string>& lines) {
  c.params().Clear();
  c.params().Add("DriverID=SQLite");
  c.params().Add("Database=" + path);
  for (const auto& l : lines) c.params().Add(l);
  c.Open();
}

void removeDb(const std::string& path) {
  for (const char* s : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(path + s);
}

// Fills table t with n rows of about rowBytes bytes each, in one transaction.
void fill(sqlite3* db, int n, int rowBytes) {
  exec(db, "CREATE TABLE t(id INTEGER PRIMARY KEY, k INTEGER, txt TEXT)");
  exec(db, "BEGIN");
  Stmt ins(db, "INSERT INTO t(id, k, txt) VALUES (?, ?, ?)");
  std::string text(static_cast<std::size_t>(rowBytes), 'x');
  for (int i = 1; i <= n; ++i) {
    for (std::size_t j = 0; j < 8 && j < text.size(); ++j) text[j] = static_cast<char>('a' + (i >> (3 * j)) % 26);
    sqlite3_bind_int(ins.st.get(), 1, i);
    sqlite3_bind_int(ins.st.get(), 2, i * 7 % 1000);
    sqlite3_bind_text(ins.st.get(), 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    if (sqlite3_step(ins.st.get()) != SQLITE_DONE) throw dbaccess::engineError(db, sqlite3_errcode(db));
    sqlite3_reset(ins.st.get());
  }
  exec(db, "COMMIT");
}

struct Times {
  double insert, scan, count, lookups;
};

Times workload(const std::string& path, const std::string& password) {
  removeDb(path);
  DatabaseConnection c;
  open(c, path, password.empty() ? std::vector<std::string>{} : std::vector<std::string>{"Password=" + password});
  sqlite3* db = c.handle();
  Times t{};
  auto start = Clock::now();
  fill(db, 200000, 60);
  t.insert = seconds(start);
  // Each read starts from a cold page cache (every page read is decrypted);
  // the files stay in the operating system's cache.
  auto reopen = [&] {
    c.Close();
    open(c, path, password.empty() ? std::vector<std::string>{} : std::vector<std::string>{"Password=" + password});
    db = c.handle();
  };
  reopen();

  start = Clock::now();
  {
    Stmt scan(db, "SELECT id, k, txt FROM t");
    long long sum = 0;
    while (sqlite3_step(scan.st.get()) == SQLITE_ROW) sum += sqlite3_column_bytes(scan.st.get(), 2);
    if (sum == 0) std::puts("empty scan");
  }
  t.scan = seconds(start);

  reopen();
  start = Clock::now();
  {
    Stmt count(db, "SELECT count(*) FROM t");
    sqlite3_step(count.st.get());
  }
  t.count = seconds(start);

  reopen();
  start = Clock::now();
  {
    Stmt look(db, "SELECT txt FROM t WHERE id = ?");
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> id(1, 200000);
    for (int i = 0; i < 10000; ++i) {
      sqlite3_bind_int(look.st.get(), 1, id(rng));
      sqlite3_step(look.st.get());
      sqlite3_reset(look.st.get());
    }
  }
  t.lookups = seconds(start);
  c.Close();
  removeDb(path);
  return t;
}

// A file of about mb megabytes under password (empty: plain).
void makeFile(const std::string& path, int mb, const std::string& password) {
  removeDb(path);
  DatabaseConnection c;
  open(c, path, password.empty() ? std::vector<std::string>{} : std::vector<std::string>{"Password=" + password});
  fill(c.handle(), mb * 1024 * 1024 / 140, 100);
}

double timeOpen(const std::string& path, const std::vector<std::string>& lines, const char* sql) {
  auto start = Clock::now();
  DatabaseConnection c;
  open(c, path, lines);
  if (sql) exec(c.handle(), sql);
  c.Close();
  return seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "/tmp";
  const std::string path = folder + "/mb-codec-bench.db";
  try {
    std::printf("workload: 200,000 rows inserted in one transaction, full scan, count(*),\n"
                "10,000 point lookups by key; 4096-byte pages; seconds (ratio to plain)\n\n");
    std::printf("%-12s %16s %16s %16s %16s\n", "file", "insert", "scan", "count(*)", "lookups");
    const Times plain = workload(path, "");
    auto row = [&](const char* name, const Times& t) {
      std::printf("%-12s %8.3f (%4.2fx) %8.3f (%4.2fx) %8.3f (%4.2fx) %8.3f (%4.2fx)\n", name, t.insert,
                  t.insert / plain.insert, t.scan, t.scan / plain.scan, t.count, t.count / plain.count,
                  t.lookups, t.lookups / plain.lookups);
    };
    row("plain", plain);
    for (const char* algo : {"aes-128", "aes-192", "aes-256", "aes-ctr-128", "aes-ctr-192", "aes-ctr-256",
                             "aes-ecb-128", "aes-ecb-192", "aes-ecb-256"}) {
      row(algo, workload(path, std::string(algo) + ":bench"));
    }

    std::printf("\nre-key, seconds: a new password in aes-256; aes-256 to aes-ctr-128 (rebuild);\n"
                "VACUUM of the same content, plain and under aes-256\n\n");
    std::printf("%-8s %14s %14s %14s %14s\n", "size", "same algo", "other algo", "VACUUM plain", "VACUUM aes-256");
    for (int mb : {10, 100}) {
      makeFile(path, mb, "");
      const double vacuumPlain = timeOpen(path, {}, "VACUUM");
      makeFile(path, mb, "one");
      const double same = timeOpen(path, {"Password=one", "NewPassword=two"}, nullptr);
      const double other = timeOpen(path, {"Password=two", "NewPassword=aes-ctr-128:three"}, nullptr);
      makeFile(path, mb, "one");
      const double vacuumEnc = timeOpen(path, {"Password=one"}, "VACUUM");
      std::printf("%-8s %14.3f %14.3f %14.3f %14.3f\n", (std::to_string(mb) + " MB").c_str(), same, other,
                  vacuumPlain, vacuumEnc);
      removeDb(path);
    }
  } catch (const dbaccess::DalError& e) {
    std::fprintf(stderr, "%s: %s\n", e.kindName().c_str(), e.message().c_str());
    removeDb(path);
    return 1;
  }
  return 0;
}
