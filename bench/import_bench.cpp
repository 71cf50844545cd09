// The CSV import beside Debian's sqlite3 shell, in one run: a CSV file of
// 1,000,000 records (plus the title row) of
//   t(id INTEGER, name TEXT, price REAL, qty INTEGER, note TEXT)
// (Chinese names, texts with commas, quotes and line breaks in quotes,
// NULLs) is made once, then
//   - peer:  `sqlite3 plain.db ".import --csv --skip 1 FILE t"` into the
//            same empty table of a plain file (the shell's own transaction);
//   - ours:  CsvImport into the same table of a file encrypted with the
//            default "aes-256" (authenticated) password, through the
//            connection's open sequence, one savepoint;
//   - ours into a plain file, and ours into a new table (--create: a first
//     pass over the file infers the types), for reference.
// Each import gets a fresh file; the times are wall-clock seconds and
// include opening and closing. The rows are checked equal across all (the
// shell stores an empty field as an empty text where ours stores NULL; the
// check counts both alike).
// Usage: import_bench [FOLDER [ROWS]]   (default /tmp, 1000000; the files
// are removed)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "dbaccess/DalError.h"
#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/QuickQuery.h"
#include "importer/CsvImport.h"

using Clock = std::chrono::steady_clock;

namespace {

constexpr const char kTable[] = "CREATE TABLE t(id INTEGER, name TEXT, price REAL, qty INTEGER, note TEXT)";
constexpr const char kCheck[] =
    "SELECT count(*) || ' ' || sum(id) || ' ' || total(price) || ' ' || total(qty) || ' ' || "
    "sum(length(name)) || ' ' || sum(length(note)) || ' ' || count(nullif(note, '')) FROM t";

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

std::string quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

void makeCsv(const std::string& path, long rows) {
  std::mt19937 rng(7);
  const char* names[] = {"张三", "李四", "王五", "Smith", "O'Brien", "赵六", "García", "陈七"};
  std::ofstream out(path, std::ios::binary);
  out << "id,name,price,qty,note\r\n";
  std::string line;
  for (long i = 1; i <= rows; ++i) {
    line = std::to_string(i);
    line += ',';
    line += names[rng() % 8];
    line += std::to_string(rng() % 1000);
    line += ',';
    line += std::to_string(rng() % 100000 / 100.0).substr(0, 6);
    line += ',';
    if (rng() % 10 != 0) line += std::to_string(rng() % 500);
    line += ',';
    switch (rng() % 4) {
      case 0: line += "\"deliver to 北京, \"\"east\"\" gate\""; break;
      case 1: line += "plain note " + std::to_string(rng()); break;
      case 2: line += "\"two\r\nlines\""; break;
      default: break;  // NULL
    }
    line += "\r\n";
    out << line;
  }
}

void freshFile(const std::string& path) {
  for (const char* suffix : {"", "-journal", "-wal"}) std::filesystem::remove(path + suffix);
}

// Opens path (with password, when not empty) and returns the check line.
std::string check(const std::string& path, const std::string& password) {
  dbaccess::DatabaseConnection conn;
  conn.params().Add("DriverID=SQLite");
  conn.params().Add("Database=" + path);
  if (!password.empty()) conn.params().Add("Password=" + password);
  return dbaccess::QueryRows(conn.handle(), kCheck, {0})[0][0];
}

double ours(const std::string& csv, const std::string& path, const std::string& password, bool create) {
  freshFile(path);
  {
    dbaccess::DatabaseConnection conn;
    conn.params().Add("DriverID=SQLite");
    conn.params().Add("Database=" + path);
    if (!password.empty()) conn.params().Add("Password=" + password);
    if (!create) conn.runOnce(kTable);
  }
  const auto start = Clock::now();
  dbaccess::DatabaseConnection conn;
  conn.params().Add("DriverID=SQLite");
  conn.params().Add("Database=" + path);
  if (!password.empty()) conn.params().Add("Password=" + password);
  importer::CsvImport import(conn, {csv, "t", create, 0});
  import.Run();
  conn.Close();
  return seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "/tmp";
  const long rows = argc > 2 ? std::atol(argv[2]) : 1000000;
  const std::string csv = folder + "/import_bench.csv";
  const std::string peerDb = folder + "/import_bench_peer.db";
  const std::string plainDb = folder + "/import_bench_plain.db";
  const std::string encDb = folder + "/import_bench_enc.db";
  const std::string password = "bench-password";
  try {
    makeCsv(csv, rows);
    std::printf("CSV file: %ld records, %.1f MB\n", rows, static_cast<double>(std::filesystem::file_size(csv)) / 1e6);

    freshFile(peerDb);
    if (std::system(("sqlite3 " + quoted(peerDb) + " " + quoted(kTable)).c_str()) != 0) {
      std::printf("sqlite3 is not on PATH\n");
      return 1;
    }
    auto start = Clock::now();
    const int rc =
        std::system(("sqlite3 " + quoted(peerDb) + " " + quoted(".import --csv --skip 1 " + csv + " t")).c_str());
    const double peer = seconds(start);
    if (rc != 0) std::printf("sqlite3 .import failed (%d)\n", rc);

    const double enc = ours(csv, encDb, password, false);
    const std::string encCheck = check(encDb, password);
    const double plain = ours(csv, plainDb, "", false);
    const double created = ours(csv, encDb, password, true);

    const std::string expected = check(peerDb, "");
    const auto same = [&expected](const std::string& ours) { return ours == expected ? std::string("same") : "DIFFERENT: " + ours; };
    std::printf("\n%-44s %9s %7s  %s\n", "import of the same file", "seconds", "ratio", "rows check");
    std::printf("%-44s %9.2f %7s  %s\n", "sqlite3 .import, plain file (peer)", peer, "1.00", expected.c_str());
    std::printf("%-44s %9.2f %7.2f  %s\n", "CsvImport, encrypted file (aes-256)", enc, enc / peer,
                same(encCheck).c_str());
    std::printf("%-44s %9.2f %7.2f  %s\n", "CsvImport, plain file", plain, plain / peer,
                same(check(plainDb, "")).c_str());
    std::printf("%-44s %9.2f %7.2f  %s\n", "CsvImport --create, encrypted file", created, created / peer,
                same(check(encDb, password)).c_str());
  } catch (const dbaccess::DalError& e) {
    std::printf("%s: %s\n", e.kindName().c_str(), e.message().c_str());
    return 1;
  }
  for (const std::string& f : {csv, peerDb, plainDb, encDb}) freshFile(f);
  return 0;
}
