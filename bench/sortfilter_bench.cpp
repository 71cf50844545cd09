// marrowbase-cli page against Debian's sqlite3 on the same file, in one run,
// for tables of 1,000,000, 10,000,000 and 100,000,000 rows of
//   t(id INTEGER PRIMARY KEY, name TEXT, code TEXT)   with an index on name
// (code has none). For each table, in ms:
//   - page t --order code --row N: a sort without an index, N the middle
//     and the last row; beside it sqlite3's
//     "SELECT * FROM t ORDER BY code, id LIMIT 50 OFFSET N-1";
//   - page t --order name --row N: a sort over the index, likewise;
//   - page t --filter code=12: the filter and its count; beside it sqlite3's
//     "SELECT count(*) FROM t WHERE code LIKE '%12%'";
//   - peak: the page command's peak resident memory.
// Each page runs as a child of this process (cli::runCli after fork), on
// the file in the system's cache; sqlite3 runs as its own process (its
// start-up, about 2 ms, included); the page command is forked, with no
// start-up of its own. Each table is built once (by sqlite3) as
// FOLDER/sortfilter_bench-N.db and kept for later runs.
// Usage: sortfilter_bench [FOLDER] [MAXROWS]   (default /tmp, 10000000)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/Cli.h"

using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// marrowbase-cli in a child process of this one (forked, so that the
// child's peak resident memory is the command's): the time it took and the
// peak in MB.
struct Run {
  double ms = 0;
  double peakMB = 0;
};
Run runPage(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"marrowbase-cli"};
  argv.insert(argv.end(), args.begin(), args.end());
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    std::ostringstream out, err;
    const int rc = cli::runCli(argv, out, err);
    if (rc != 0) std::fprintf(stderr, "%s", err.str().c_str());
    std::_Exit(rc);
  }
  int status = 0;
  struct rusage usage {};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("marrowbase-cli page failed");
  return Run{seconds(start) * 1e3, static_cast<double>(usage.ru_maxrss) / 1024.0};
}

// Debian's sqlite3 on the file; ms.
double peer(const std::string& path, const std::string& sql) {
  const std::string command = "sqlite3 '" + path + "' \"" + sql + "\" > /dev/null";
  const auto start = Clock::now();
  if (std::system(command.c_str()) != 0) throw std::runtime_error("sqlite3 failed: " + sql);
  return seconds(start) * 1e3;
}

void build(const std::string& path, long n) {
  if (std::filesystem::exists(path)) {
    std::ostringstream out, err;
    cli::runCli({"marrowbase-cli", path, "query", "SELECT rows FROM bench_meta"}, out, err);
    if (out.str() == "rows\n" + std::to_string(n) + "\n\u5171" "1\n") return;
  }
  for (const char* s : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(path + s);
  const std::string sql =
      "BEGIN; CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, code TEXT);"
      "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " +
      std::to_string(n) +
      ") INSERT INTO t SELECT i, 'name ' || ((i * 7919) % " + std::to_string(n) +
      "), 'c' || ((i * 104729) % 1000003) FROM c;"
      "CREATE INDEX t_name ON t(name); CREATE TABLE bench_meta(rows); INSERT INTO bench_meta VALUES(" +
      std::to_string(n) + "); COMMIT;";
  if (std::system(("sqlite3 '" + path + "' \"" + sql + "\"").c_str()) != 0) throw std::runtime_error("build");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "/tmp";
  const long maxRows = argc > 2 ? std::atol(argv[2]) : 10'000'000L;
  std::printf("t(id INTEGER PRIMARY KEY, name TEXT indexed, code TEXT); times in ms, peak: resident memory of the page command in MB\n\n");
  std::printf("%10s | %9s %9s %9s %7s | %9s %9s %9s %7s | %9s %9s\n", "rows", "code mid", "code end",
              "sqlite3", "peak", "name mid", "name end", "sqlite3", "peak", "filter", "sqlite3");
  try {
    for (long n : {1'000'000L, 10'000'000L, 100'000'000L}) {
      if (n > maxRows) break;
      const std::string path = folder + "/sortfilter_bench-" + std::to_string(n) + ".db";
      build(path, n);
      peer(path, "SELECT count(*) FROM t");  // into the system's cache
      const std::string mid = std::to_string(n / 2), end = std::to_string(n);
      auto page = [&](const std::string& column, const std::string& row) {
        return runPage({path, "page", "t", "--order", column, "--row", row});
      };
      const Run codeMid = page("code", mid), codeEnd = page("code", end);
      const double codeSqlite =
          peer(path, "SELECT * FROM t ORDER BY code, id LIMIT 50 OFFSET " + std::to_string(n / 2 - 1));
      const Run nameMid = page("name", mid), nameEnd = page("name", end);
      const double nameSqlite =
          peer(path, "SELECT * FROM t ORDER BY name, id LIMIT 50 OFFSET " + std::to_string(n / 2 - 1));
      const Run filter = runPage({path, "page", "t", "--filter", "code=12"});
      const double filterSqlite = peer(path, "SELECT count(*) FROM t WHERE code LIKE '%12%'");
      std::printf("%10ld | %9.0f %9.0f %9.0f %7.1f | %9.0f %9.0f %9.0f %7.1f | %9.0f %9.0f\n", n, codeMid.ms,
                  codeEnd.ms, codeSqlite, std::max(codeMid.peakMB, codeEnd.peakMB), nameMid.ms, nameEnd.ms,
                  nameSqlite, std::max(nameMid.peakMB, nameEnd.peakMB), filter.ms, filterSqlite);
      std::fflush(stdout);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sortfilter_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
