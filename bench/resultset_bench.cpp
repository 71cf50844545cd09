// The result set against the size of the table, in one run, for tables of
// 10,000, 1,000,000, 10,000,000 and 100,000,000 rows of
//   t(id INTEGER PRIMARY KEY, name TEXT, price DECIMAL(10,2), born DATE)
// opened as "Select * from t", as the table click opens a table (a window
// over the table):
//   - open: Open until the first 50 rows are available (the connection is
//     open already, as it is after the table list was read);
//   - count: a plain "SELECT COUNT(*) FROM t", for comparison (the second
//     of two, with the file in the system's cache);
//   - index: RecordCount, which builds the position index and counts;
//   - last: Last after the index; middle: MoveTo(n / 2); first: MoveTo(1);
//   - held after first / middle / last: the growth of the process heap since
//     before Open (rows, index and the engine's page cache; the page cache
//     is full already from the COUNT(*)); heap: the whole process heap in
//     use at the end;
//   - walk: Next through the first 1,000,000 rows (or all), as the window
//     and as a sequential read of the same rows ("... where 1 = 1");
//   - text: Next through the same rows reading every field's AsString, as
//     the window and read in order ("... WHERE id > 0"), beside the
//     engine's own step and read of the same columns' texts through the C
//     API (sqlite3_step, sqlite3_column_text), in the same run.
// Each table is built once, in one transaction by a recursive CTE, as
// FOLDER/resultset_bench-N.db, and kept for later runs (the "build" column
// says how long it took, or "kept").
// Usage: resultset_bench [FOLDER] [MAXROWS]   (default /tmp, 100000000)
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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
constexpr long kWalkRows = 1'000'000;

void exec(sqlite3* db, const std::string& sql) {
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throw dbaccess::engineError(db, rc, sql);
}

long long scalar(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  long long v = -1;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    v = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return v;
}

void connect(dbaccess::DatabaseConnection& conn, const std::string& path) {
  conn.params().Add("DriverID=SQLite");
  conn.params().Add("Database=" + path);
  conn.Open();
}

// Builds the table of n rows unless the file holds it already; returns the
// seconds it took, or a negative number when it was kept.
double build(const std::string& path, long n) {
  {
    dbaccess::DatabaseConnection conn;
    connect(conn, path);
    if (scalar(conn.handle(), "SELECT rows FROM bench_meta") == n) return -1;
  }
  for (const char* s : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(path + s);
  dbaccess::DatabaseConnection conn;
  connect(conn, path);
  const auto start = Clock::now();
  sqlite3* db = conn.handle();
  exec(db, "BEGIN");
  exec(db, "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, price DECIMAL(10,2), born DATE)");
  exec(db, "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " + std::to_string(n) +
               ") INSERT INTO t SELECT i, 'name ' || i, i * 0.25, date(2440588 + i % 20000) FROM c");
  exec(db, "CREATE TABLE bench_meta(rows); INSERT INTO bench_meta VALUES(" + std::to_string(n) + ")");
  exec(db, "COMMIT");
  return seconds(start);
}

// Next through up to kWalkRows rows of sql; rows per second.
double walk(dbaccess::DatabaseConnection& conn, const std::string& sql, long n) {
  grid::ResultSet rs(conn);
  rs.SetSQL(sql);
  const auto start = Clock::now();
  rs.Open();
  long rows = 0;
  for (; !rs.Eof() && rows < std::min(n, kWalkRows); rs.Next()) ++rows;
  return static_cast<double>(rows) / seconds(start);
}

// Next through up to kWalkRows rows of sql reading every field's
// AsString; rows per second.
double walkText(dbaccess::DatabaseConnection& conn, const std::string& sql, long n) {
  grid::ResultSet rs(conn);
  rs.SetSQL(sql);
  const auto start = Clock::now();
  rs.Open();
  const std::vector<grid::Field> fields = rs.Fields();
  long rows = 0;
  std::size_t bytes = 0;
  for (; !rs.Eof() && rows < std::min(n, kWalkRows); rs.Next()) {
    for (const grid::Field& f : fields) bytes += f.AsString().size();
    ++rows;
  }
  const double s = seconds(start);
  if (bytes == 0) throw std::runtime_error("no text read");
  return static_cast<double>(rows) / s;
}

// The engine's own step and read of the same rows: every column's text
// through the C API; rows per second.
double walkEngine(sqlite3* db, const std::string& sql, long n) {
  sqlite3_stmt* st = nullptr;
  const auto start = Clock::now();
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) throw dbaccess::engineError(db, SQLITE_ERROR, sql);
  const int columns = sqlite3_column_count(st);
  long rows = 0;
  std::size_t bytes = 0;
  while (rows < std::min(n, kWalkRows) && sqlite3_step(st) == SQLITE_ROW) {
    for (int c = 0; c < columns; ++c) {
      if (sqlite3_column_text(st, c)) bytes += static_cast<std::size_t>(sqlite3_column_bytes(st, c));
    }
    ++rows;
  }
  sqlite3_finalize(st);
  const double s = seconds(start);
  if (bytes == 0) throw std::runtime_error("no text read");
  return static_cast<double>(rows) / s;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "/tmp";
  const long maxRows = argc > 2 ? std::atol(argv[2]) : 100'000'000L;
  std::printf("Select * from t(id INTEGER PRIMARY KEY, name TEXT, price DECIMAL(10,2), born DATE)\n"
              "times in ms (build in s); held: heap growth in MB after visiting the first, middle, last rows;\n"
              "walk: Next through the first %ld rows, rows/s as a window | as a sequential read;\n"
              "text: the same reading every field's AsString, rows/s as a window | read in order (WHERE id > 0) |\n"
              "the engine's step and sqlite3_column_text of every column (SELECT * FROM t)\n\n",
              kWalkRows);
  std::printf("%10s %8s %8s %9s %9s %7s %8s %7s %8s %8s %8s %7s %11s %11s %11s %11s %11s\n", "rows", "build s",
              "open", "count", "index", "last", "middle", "first", "held 1", "held mid", "held end", "heap",
              "walk win", "walk seq", "text win", "text seq", "text engine");
  try {
    for (long n : {10'000L, 1'000'000L, 10'000'000L, 100'000'000L}) {
      if (n > maxRows) break;
      const std::string path = folder + "/resultset_bench-" + std::to_string(n) + ".db";
      const double built = build(path, n);
      dbaccess::DatabaseConnection conn;
      connect(conn, path);

      // The second of two counts: the file is then in the system's cache,
      // as it is for the index build after it.
      scalar(conn.handle(), "SELECT COUNT(*) FROM t");
      auto start = Clock::now();
      const long long counted = scalar(conn.handle(), "SELECT COUNT(*) FROM t");
      const double count = seconds(start);
      if (counted != n) throw std::runtime_error("COUNT(*) " + std::to_string(counted));

      const double heapBefore = heapInUse();
      grid::ResultSet rs(conn);
      start = Clock::now();
      rs.SetSQL("Select * from t");
      rs.Open();
      const double open = seconds(start);
      if (!rs.Seekable() || !rs.RowAtHand(grid::ResultSet::RowsetSize - 1))
        throw std::runtime_error("first rowset missing");
      const double heldFirst = heapInUse() - heapBefore;

      start = Clock::now();
      const std::int64_t total = rs.RecordCount();
      const double index = seconds(start);
      if (total != n) throw std::runtime_error("RecordCount " + std::to_string(total));

      start = Clock::now();
      rs.Last();
      const double last = seconds(start);
      if (rs.RecNo() != n || rs.FieldByName("id").AsString() != std::to_string(n))
        throw std::runtime_error("Last on row " + std::to_string(rs.RecNo()));
      const double heldLast = heapInUse() - heapBefore;

      start = Clock::now();
      rs.MoveTo(static_cast<int>(n / 2));
      const double middle = seconds(start);
      if (rs.FieldByName("id").AsString() != std::to_string(n / 2)) throw std::runtime_error("middle row");
      const double heldMiddle = heapInUse() - heapBefore;

      start = Clock::now();
      rs.MoveTo(1);
      const double first = seconds(start);
      if (rs.FieldByName("id").AsString() != "1") throw std::runtime_error("first row");
      const double heap = heapInUse();
      rs.Close();

      // The better of two walks each, taken in turns.
      double walkWindow = 0;
      double walkSequential = 0;
      for (int round = 0; round < 2; ++round) {
        walkWindow = std::max(walkWindow, walk(conn, "Select * from t", n));
        walkSequential = std::max(walkSequential, walk(conn, "Select * from t where 1 = 1", n));
      }
      double textWindow = 0;
      double textInOrder = 0;
      double textEngine = 0;
      for (int round = 0; round < 2; ++round) {
        textWindow = std::max(textWindow, walkText(conn, "SELECT * FROM t", n));
        textInOrder = std::max(textInOrder, walkText(conn, "SELECT * FROM t WHERE id > 0", n));
        textEngine = std::max(textEngine, walkEngine(conn.handle(), "SELECT * FROM t", n));
      }

      char buildText[16];
      if (built < 0) std::snprintf(buildText, sizeof buildText, "kept");
      else std::snprintf(buildText, sizeof buildText, "%.1f", built);
      std::printf("%10ld %8s %8.2f %9.1f %9.1f %7.2f %8.2f %7.2f %8.1f %8.1f %8.1f %7.1f %11.0f %11.0f %11.0f %11.0f "
                  "%11.0f\n",
                  n, buildText, open * 1e3, count * 1e3, index * 1e3, last * 1e3, middle * 1e3, first * 1e3,
                  heldFirst / kMB, heldMiddle / kMB, heldLast / kMB, heap / kMB, walkWindow, walkSequential, textWindow,
                  textInOrder, textEngine);
      std::fflush(stdout);
    }
  } catch (const dbaccess::DalError& e) {
    std::fprintf(stderr, "%s: %s\n", e.kindName().c_str(), e.message().c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "resultset_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
