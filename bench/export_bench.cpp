// The spreadsheet export against the size of the result, in one run:
// ExportDBGrid of "Select * from t" for a table of 10 fields
//   t(id INTEGER PRIMARY KEY, name TEXT, price REAL, code TEXT, note TEXT,
//     qty INTEGER, city TEXT, ratio REAL, flag TEXT, empty TEXT)
// (numbers, texts, Chinese texts, "00123"-like codes, NULLs), for
// 60,000 rows into .xls and .xlsx and 1,000,000 rows into .xlsx:
//   - fill: the cells set one by one through the automation members
//     (title row and every data row, fetching the rows as it goes);
//   - save: "saveas", writing the file;
//   - cells/s over both;
//   - held: the heap's growth from before the export to the end of the fill
//     (the workbook's cells and the result set's fetched rows, of which
//     rows: the fetched rows), and the process's peak resident size.
// Usage: export_bench [FOLDER]   (default /tmp; the files are removed)
#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "dbaccess/DalError.h"
#include "dbaccess/DatabaseConnection.h"
#include "export/ExportDBGrid.h"
#include "grid/ResultSet.h"

using Clock = std::chrono::steady_clock;

namespace {

constexpr double kMB = 1024.0 * 1024.0;

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double heapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd);
}

double peakResidentMB() {
  struct rusage u {};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Answers the file, times the fill, and measures the heap at its end.
class BenchHost final : public exporter::ExportHost {
public:
  BenchHost(std::string file, grid::ResultSet& rs) : m_file(std::move(file)), m_rs(rs) {}

  std::optional<std::string> ChooseFile(const std::string&) override {
    m_start = Clock::now();
    m_heapBefore = heapInUse();
    return m_file;
  }
  void ShowMessage(const std::string& text, const std::string&) override { std::printf("message: %s\n", text.c_str()); }
  bool WriteRows(std::int64_t total, const std::function<bool(std::int64_t&)>& writeRows) override {
    const bool done = ExportHost::WriteRows(total, writeRows);
    fill = seconds(m_start);
    held = heapInUse() - m_heapBefore;
    rowsHeld = static_cast<double>(m_rs.RowBytesHeld());
    m_saveStart = Clock::now();
    return done;
  }
  void Exported(std::int64_t) override { save = seconds(m_saveStart); }

  double fill = 0, save = 0, held = 0, rowsHeld = 0;

private:
  std::string m_file;
  grid::ResultSet& m_rs;
  Clock::time_point m_start, m_saveStart;
  double m_heapBefore = 0;
};

void build(dbaccess::DatabaseConnection& conn, long n) {
  conn.ExecSQL("CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, price REAL, code TEXT, note TEXT, qty INTEGER, "
               "city TEXT, ratio REAL, flag TEXT, empty TEXT)");
  conn.ExecSQL("BEGIN");
  conn.ExecSQL("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " + std::to_string(n) +
               ") INSERT INTO t SELECT i, 'name ' || i, i * 0.25, printf('%05d', i % 100000), "
               "'a somewhat longer note for row ' || i, i % 97, '城市' || (i % 500), i / 7.0, "
               "CASE WHEN i % 2 THEN 'TRUE' ELSE 'FALSE' END, NULL FROM c");
  conn.ExecSQL("COMMIT");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "/tmp";
  const std::string db = folder + "/export_bench.db";
  std::printf("ExportDBGrid of Select * from t (10 fields); fill: cells set one by one; save: saveas;\n"
              "held: heap growth at the end of the fill (rows: the result set's fetched rows); peak: peak RSS\n\n");
  std::printf("%9s %6s %8s %8s %8s %11s %9s %8s %8s %9s\n", "rows", "format", "fill s", "save s", "total s",
              "cells/s", "held MB", "rows MB", "peak MB", "file MB");
  try {
    struct Case {
      long rows;
      const char* extension;
    };
    for (const Case& c : {Case{60'000, ".xls"}, Case{60'000, ".xlsx"}, Case{1'000'000, ".xlsx"}}) {
      std::filesystem::remove(db);
      dbaccess::DatabaseConnection conn;
      conn.params().Add("DriverID=SQLite");
      conn.params().Add("Database=" + db);
      build(conn, c.rows);
      const std::string file = folder + "/export_bench" + c.extension;
      {
        grid::ResultSet rs(conn);
        rs.SetSQL("Select * from t");
        rs.Open();
        BenchHost host(file, rs);
        exporter::ExportDBGrid(rs, "bench", host);
        const double total = host.fill + host.save;
        const double cells = static_cast<double>(c.rows + 1) * 10;
        std::printf("%9ld %6s %8.2f %8.2f %8.2f %11.0f %9.1f %8.1f %8.1f %9.1f\n", c.rows, c.extension, host.fill,
                    host.save, total, cells / total, host.held / kMB, host.rowsHeld / kMB, peakResidentMB(),
                    static_cast<double>(std::filesystem::file_size(file)) / kMB);
        std::fflush(stdout);
      }
      std::filesystem::remove(file);
      conn.Close();
    }
  } catch (const dbaccess::DalError& e) {
    std::printf("%s: %s\n", e.kindName().c_str(), e.message().c_str());
    std::filesystem::remove(db);
    return 1;
  }
  std::filesystem::remove(db);
  return 0;
}
