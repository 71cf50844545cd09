// The result set against the size of the table, in one run. For tables of
// 10,000, 1,000,000 and 10,000,000 rows of
//   t(id INTEGER PRIMARY KEY, name TEXT, price DECIMAL(10,2), born DATE)
// opened as "Select * from t", as the table click opens a table:
//   - the time from Open to the first 50 rows available (the connection is
//     open already, as it is after the table list was read);
//   - the time of RecordCount right after that;
//   - the time of Last, and the memory held after it: the growth of the
//     process heap since before Open, of which the fetched rows and the
//     engine's page cache.
// Each table is built in one transaction by a recursive CTE, in FOLDER.
// Usage: resultset_bench [FOLDER]   (default /tmp; the files are removed)
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "dbaccess/DalError.h"
#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/EngineError.h"
#include "grid/ResultSet.h"

using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double heapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd);
}

constexpr double kMB = 1024.0 * 1024.0;

void removeDb(const std::string& path) {
  for (const char* s : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(path + s);
}

void exec(sqlite3* db, const std::string& sql) {
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throw dbaccess::engineError(db, rc, sql);
}

// Builds the table of n rows; returns the seconds it took.
double build(dbaccess::DatabaseConnection& conn, long n) {
  const auto start = Clock::now();
  sqlite3* db = conn.handle();
  exec(db, "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, price DECIMAL(10,2), born DATE)");
  exec(db, "BEGIN");
  exec(db, "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " + std::to_string(n) +
               ") INSERT INTO t SELECT i, 'name ' || i, i * 0.25, date(2440588 + i % 20000) FROM c");
  exec(db, "COMMIT");
  return seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "/tmp";
  const std::string path = folder + "/resultset_bench.db";
  std::printf("Select * from t(id INTEGER PRIMARY KEY, name TEXT, price DECIMAL(10,2), born DATE)\n"
              "open: Open until the first %d rows are available; count: RecordCount after it;\n"
              "last: Last (fetches every row); held: heap growth after Last (rows | engine cache)\n\n",
              grid::ResultSet::RowsetSize);
  std::printf("%10s %8s %10s %10s %8s %10s %9s %9s %9s\n", "rows", "build s", "open ms", "count ms", "last s",
              "held MB", "rows MB", "engine MB", "B/row");
  try {
    for (long n : {10'000L, 1'000'000L, 10'000'000L}) {
      removeDb(path);
      dbaccess::DatabaseConnection conn;
      conn.params().Add("DriverID=SQLite");
      conn.params().Add("Database=" + path);
      const double built = build(conn, n);
      conn.Close();
      conn.Open();

      grid::ResultSet rs(conn);
      const double heapBefore = heapInUse();
      const auto engineBefore = sqlite3_memory_used();

      auto start = Clock::now();
      rs.SetSQL("Select * from t");
      rs.Open();
      const double open = seconds(start);
      if (rs.FetchedCount() != grid::ResultSet::RowsetSize) throw std::runtime_error("first rowset missing");

      start = Clock::now();
      const std::int64_t count = rs.RecordCount();
      const double counted = seconds(start);
      if (count != n) throw std::runtime_error("RecordCount " + std::to_string(count));

      start = Clock::now();
      rs.Last();
      const double last = seconds(start);
      if (rs.FetchedCount() != n) throw std::runtime_error("Last fetched " + std::to_string(rs.FetchedCount()));

      const double held = heapInUse() - heapBefore;
      const double engine = static_cast<double>(sqlite3_memory_used() - engineBefore);
      std::printf("%10ld %8.1f %10.3f %10.3f %8.2f %10.1f %9.1f %9.1f %9.1f\n", n, built, open * 1e3, counted * 1e3,
                  last, held / kMB, static_cast<double>(rs.RowBytesHeld()) / kMB, engine / kMB,
                  held / static_cast<double>(n));
      std::fflush(stdout);
      rs.Close();
      conn.Close();
    }
  } catch (const dbaccess::DalError& e) {
    std::fprintf(stderr, "%s: %s\n", e.kindName().c_str(), e.message().c_str());
    removeDb(path);
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "resultset_bench: %s\n", e.what());
    removeDb(path);
    return 1;
  }
  removeDb(path);
  return 0;
}
