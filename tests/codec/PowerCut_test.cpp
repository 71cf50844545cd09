// Whole-file rewrites (a re-key, a change of reserve, the sweep) cut off by
// a power cut at any point leave a file that the old or the new password
// opens with its content whole. Without the durable mode some cut loses the
// file: the test sees the fault it guards against.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "dbaccess/DalError.h"
#include "dbaccess/DatabaseSweep.h"
#include "support/KeyedDb.h"
#include "support/PowerCutVfs.h"
#include "support/TempDir.h"

using dbaccess::DalError;
using dbaccess::DatabaseConnection;
using namespace testsupport;

namespace {

const char* kContent = "SELECT id, v FROM t ORDER BY id";

std::vector<std::string> keyLines(const std::string& password) {
  return password.empty() ? std::vector<std::string>{} : std::vector<std::string>{"Password=" + password};
}

struct Rewrite {
  const char* what;
  std::string from, to;  // passwords ("" plain); the sweep keeps `from`
  bool sweep = false;
};

const Rewrite kRewrites[] = {
    {"another password, block mode", "aes-128:old", "aes-128:new"},
    {"another password, counter mode", "aes-ctr-192:old", "aes-ctr-192:new"},
    {"another password, codebook mode", "aes-ecb-256:old", "aes-ecb-256:new"},
    {"plain to encrypted", "", "aes-256:new"},
    {"encrypted to plain", "aes-256:old", ""},
    {"change of reserve", "aes-ctr-128:old", "aes-256:new"},
    {"sweep of a plain file", "", "", true},
    {"sweep of an encrypted file", "aes-ctr-256:s", "aes-ctr-256:s", true},
};

class PowerCut : public ::testing::Test {
protected:
  void prepare(const Rewrite& r) {
    path = dir.file("p.db");
    std::filesystem::remove(path);
    DatabaseConnection c;
    setUp(c, path, keyLines(r.from));
    original = fillTable(c, 400, 24, 3);
    c.Close();
    image = fileBytes(path);
  }
  void restore() { restoreFile(path, image); }
  // The rewrite through the program's own paths, at the connection's
  // default synchronous setting (off).
  void run(const Rewrite& r) {
    if (r.sweep) {
      dbaccess::DatabaseSweep sweep;
      dbaccess::SQLiteDriverLink link;
      sweep.SetDriverLink(&link);
      sweep.SetDatabase(path);
      sweep.SetPassword(r.from);
      sweep.Sweep();
      return;
    }
    DatabaseConnection c;
    auto lines = keyLines(r.from);
    lines.push_back("NewPassword=" + r.to);
    setUp(c, path, lines);
    c.Open();
  }
  // Runs the rewrite with the power cut at event k (0: none); returns the
  // number of events of a whole run.
  long runCut(const Rewrite& r, long k, PowerCutVfs::Loss loss) {
    PowerCutVfs vfs;
    vfs.arm(k, loss, static_cast<unsigned>(k));
    try {
      run(r);
    } catch (const DalError&) {
    }
    return vfs.events();
  }
  // The password that opens the file after the cut with its content whole,
  // or "none".
  // The new one is tried first: before the commit it must fail without
  // touching the journal that the old one needs.
  std::string survivor(const Rewrite& r) {
    PowerCutVfs quiet;  // the power stays on; syncs cost no time
    for (const std::string& pw : {r.to, r.from}) {
      try {
        DatabaseConnection c;
        setUp(c, path, keyLines(pw));
        if (rows(c, kContent) == original && scalar(c, "PRAGMA integrity_check") == "ok") return pw;
      } catch (const DalError&) {
      }
    }
    return "none";
  }
  // Cuts at points spread over the run (the first writes, the middle, the
  // last ones with the journal's end), keeping none, some or some and a torn
  // one of the pending writes in turn. Returns the cuts that lost the file.
  std::vector<long> cutEverywhere(const Rewrite& r, int* points) {
    restore();
    const long total = runCut(r, 0, PowerCutVfs::Loss::DropAll);
    EXPECT_EQ(survivor(r), r.to);
    EXPECT_GE(total, 30);
    std::vector<long> at;
    for (long k = 1; k <= 6; ++k) at.push_back(k);
    for (long i = 1; i <= 24; ++i) at.push_back(6 + (total - 12) * i / 25);
    for (long k = total - 5; k <= total; ++k) at.push_back(k);
    std::vector<long> lost;
    for (std::size_t i = 0; i < at.size(); ++i) {
      restore();
      runCut(r, at[i], static_cast<PowerCutVfs::Loss>(i % 3));
      if (survivor(r) == "none") lost.push_back(at[i]);
    }
    *points = static_cast<int>(at.size());
    return lost;
  }

  TempDir dir;
  std::string path, image;
  std::vector<std::string> original;
};

}  // namespace

TEST_F(PowerCut, EveryCutLeavesTheOldOrTheNewFile) {
  for (const Rewrite& r : kRewrites) {
    SCOPED_TRACE(r.what);
    prepare(r);
    int points = 0;
    EXPECT_EQ(cutEverywhere(r, &points), std::vector<long>{}) << "cuts that lost the file";
    EXPECT_GE(points, 30);
  }
}

TEST_F(PowerCut, WithoutTheDurableModeSomeCutLosesTheFile) {
  CodecSetDurableRewrites(0);
  int lost = 0, points = 0;
  // one re-key, one rebuild for another reserve, one sweep (each loses
  // about a fifth of its cuts without the durable mode)
  for (const Rewrite& r : {kRewrites[1], kRewrites[5], kRewrites[7]}) {
    prepare(r);
    int n = 0;
    lost += static_cast<int>(cutEverywhere(r, &n).size());
    points += n;
  }
  CodecSetDurableRewrites(1);
  std::cout << "without the durable mode " << lost << " of " << points << " cuts lost the file\n";
  EXPECT_GT(lost, 0);
}
