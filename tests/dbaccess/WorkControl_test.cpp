// WorkControl: a cancel interrupts the attached connection's statement, also
// one that starts after the cancel; progress is passed to the observer.
// Cancelling a re-key or a sweep of a file of over 200 MB part way leaves the
// file byte for byte as it was, for one algorithm of each mode.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/DatabaseSweep.h"
#include "dbaccess/WorkControl.h"
#include "support/KeyedDb.h"
#include "support/RawDb.h"
#include "support/TempDir.h"

namespace {

using dbaccess::WorkControl;

constexpr const char kEndless[] =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT count(*) FROM c";

TEST(WorkControl, CancelFromAnotherThreadInterruptsTheRunningStatement) {
  testsupport::RawDb db(":memory:");
  WorkControl control;
  dbaccess::AttachedWork attached(&control, db.get());
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    control.cancel();
  });
  const int rc = sqlite3_exec(db.get(), kEndless, nullptr, nullptr, nullptr);
  canceller.join();
  EXPECT_EQ(rc, SQLITE_INTERRUPT);
  EXPECT_TRUE(control.cancelled());
}

TEST(WorkControl, CancelBetweenStatementsStopsTheNextOne) {
  testsupport::RawDb db(":memory:");
  WorkControl control;
  dbaccess::AttachedWork attached(&control, db.get());
  control.cancel();
  // The engine clears its interrupt when a statement starts with none
  // running; the control still stops it at its first steps.
  EXPECT_EQ(sqlite3_exec(db.get(), kEndless, nullptr, nullptr, nullptr), SQLITE_INTERRUPT);
}

TEST(WorkControl, DetachedConnectionRunsOnAndObserverSeesProgress) {
  testsupport::RawDb db(":memory:");
  WorkControl control;
  std::vector<WorkControl::Progress> seen;
  control.setObserver([&](WorkControl::Progress p) { seen.push_back(p); });
  {
    dbaccess::AttachedWork attached(&control, db.get());
    control.report(2, 7);
  }
  control.cancel();
  EXPECT_EQ(db.scalar("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<100000)"
                      " SELECT count(*) FROM c"),
            "100000");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].done, 2);
  EXPECT_EQ(seen[0].total, 7);
  EXPECT_EQ(control.progress().total, 7);
}


// Whether the two files hold the same bytes, read in chunks.
bool sameBytes(const std::string& a, const std::string& b) {
  if (std::filesystem::file_size(a) != std::filesystem::file_size(b)) return false;
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  std::vector<char> ba(1 << 20), bb(1 << 20);
  while (fa && fb) {
    fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
    fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
    if (fa.gcount() != fb.gcount() || !std::equal(ba.begin(), ba.begin() + fa.gcount(), bb.begin()))
      return false;
  }
  return true;
}

void cancelsPartWayAndLeavesTheFile(const std::string& algorithm) {
  testsupport::TempDir dir;
  const std::string path = dir.file("big.db");
  const std::string password = algorithm + ":old";
  {
    // One row per page: 52,000 pages of 4096 bytes, about 213 MB.
    dbaccess::DatabaseConnection c;
    testsupport::setUp(c, path, {"Password=" + password});
    testsupport::exec(c, "CREATE TABLE big(v);"
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<52000)"
                         " INSERT INTO big SELECT zeroblob(3000) FROM n");
  }
  ASSERT_GE(std::filesystem::file_size(path), 200u << 20);
  const std::string before = dir.file("before.db");
  std::filesystem::copy_file(path, before);

  // The re-key, stopped at a quarter of its pages.
  WorkControl rekey;
  rekey.setObserver([&](WorkControl::Progress p) {
    if (p.total > 0 && p.done >= p.total / 4) rekey.cancel();
  });
  {
    dbaccess::DatabaseConnection c;
    testsupport::setUp(c, path, {"Password=" + password, "NewPassword=" + algorithm + ":new"});
    c.setWorkControl(&rekey);
    EXPECT_ANY_THROW(c.Open());
  }
  EXPECT_TRUE(rekey.cancelled());
  EXPECT_LT(rekey.progress().done, rekey.progress().total);
  EXPECT_TRUE(sameBytes(path, before));

  // The sweep, stopped after a few thousand engine steps.
  WorkControl sweep;
  int ticks = 0;
  sweep.setObserver([&](WorkControl::Progress) {
    if (++ticks == 8) sweep.cancel();
  });
  static const dbaccess::SQLiteDriverLink link;
  dbaccess::DatabaseSweep service;
  service.SetDriverLink(&link);
  service.SetDatabase(path);
  service.SetPassword(password);
  EXPECT_ANY_THROW(service.Sweep(sweep));
  EXPECT_TRUE(sweep.cancelled());
  EXPECT_TRUE(sameBytes(path, before));

  dbaccess::DatabaseConnection c;
  testsupport::setUp(c, path, {"Password=" + password});
  EXPECT_EQ(testsupport::scalar(c, "SELECT count(*) FROM big"), "52000");
  EXPECT_EQ(testsupport::scalar(c, "PRAGMA integrity_check"), "ok");
}

TEST(WorkControl, CancelledReKeyAndSweepOfABigFileLeaveItAsItWasAuthenticated) {
  cancelsPartWayAndLeavesTheFile("aes-128");
}
TEST(WorkControl, CancelledReKeyAndSweepOfABigFileLeaveItAsItWasCounter) {
  cancelsPartWayAndLeavesTheFile("aes-ctr-256");
}
TEST(WorkControl, CancelledReKeyAndSweepOfABigFileLeaveItAsItWasBlock) {
  cancelsPartWayAndLeavesTheFile("aes-ecb-192");
}

}  // namespace
