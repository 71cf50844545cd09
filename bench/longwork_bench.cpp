// The long work of the window on one big file: the re-key to a new password
// in the same algorithm (every page rewritten, with progress), the sweep of
// the encrypted file, and a plain VACUUM of a plain file with the same
// content; seconds and MB/s of file size.
// Usage: longwork_bench [MB [FOLDER]]   (default 1024 MB in /tmp; the files
// are removed at the end)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dbaccess/DalError.h"
#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/DatabaseSweep.h"
#include "dbaccess/WorkControl.h"

using Clock = std::chrono::steady_clock;

namespace {

void removeDb(const std::string& path) {
  for (const char* s : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(path + s);
}

void setUp(dbaccess::DatabaseConnection& c, const std::string& path, const std::vector<std::string>& lines) {
  c.params().Clear();
  c.params().Add("DriverID=SQLite");
  c.params().Add("Database=" + path);
  for (const auto& l : lines) c.params().Add(l);
}

// About mb megabytes of rows of 3000 bytes (one per 4096-byte page).
void makeFile(const std::string& path, int mb, const std::string& password) {
  removeDb(path);
  dbaccess::DatabaseConnection c;
  setUp(c, path, password.empty() ? std::vector<std::string>{} : std::vector<std::string>{"Password=" + password});
  c.ExecSQL("CREATE TABLE big(v)");
  c.ExecSQL("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" +
            std::to_string(mb * 256) + ") INSERT INTO big SELECT randomblob(3000) FROM n");
}

template <typename Work>
void timed(const char* what, const std::string& path, Work&& work) {
  const double mb = static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
  const auto start = Clock::now();
  work();
  const double s = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%-34s %8.0f MB %9.2f s %9.1f MB/s\n", what, mb, s, mb / s);
}

}  // namespace

int main(int argc, char** argv) {
  const int mb = argc > 1 ? std::stoi(argv[1]) : 1024;
  const std::string folder = argc > 2 ? argv[2] : "/tmp";
  const std::string plain = folder + "/mb-longwork-plain.db";
  const std::string encrypted = folder + "/mb-longwork-enc.db";
  try {
    makeFile(plain, mb, "");
    timed("VACUUM, plain", plain, [&] {
      dbaccess::DatabaseConnection c;
      setUp(c, plain, {});
      c.ExecSQL("VACUUM");
    });
    removeDb(plain);

    makeFile(encrypted, mb, "aes-256:one");
    timed("re-key aes-256, new password", encrypted, [&] {
      dbaccess::WorkControl control;  // as the window runs it: with progress
      dbaccess::DatabaseConnection c;
      setUp(c, encrypted, {"Password=aes-256:one", "NewPassword=aes-256:two"});
      c.setWorkControl(&control);
      c.Open();
      c.Close();
    });
    timed("sweep (VACUUM), aes-256", encrypted, [&] {
      static const dbaccess::SQLiteDriverLink link;
      dbaccess::WorkControl control;
      dbaccess::DatabaseSweep sweep;
      sweep.SetDriverLink(&link);
      sweep.SetDatabase(encrypted);
      sweep.SetPassword("aes-256:two");
      sweep.Sweep(control);
    });
    removeDb(encrypted);
  } catch (const dbaccess::DalError& e) {
    std::fprintf(stderr, "%s: %s\n", e.kindName().c_str(), e.message().c_str());
    removeDb(plain);
    removeDb(encrypted);
    return 1;
  }
  return 0;
}
