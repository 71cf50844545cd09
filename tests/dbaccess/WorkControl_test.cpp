// WorkControl: a cancel interrupts the attached connection's statement, also
// one that starts after the cancel; progress is passed to the observer.
#include <thread>

#include <gtest/gtest.h>

#include "dbaccess/WorkControl.h"
#include "support/RawDb.h"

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

}  // namespace
