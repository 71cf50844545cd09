// The long-work helper: the progress dialog only after the delay, cancel
// through the engine's interrupt on the worker and between slices, errors
// raised on the window's thread, the event loop running meanwhile.
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include <QTimer>

#include <gtest/gtest.h>

#include "ScriptedDialogs.h"
#include "app/LongWork.h"
#include "dbaccess/DatabaseConnection.h"
#include "support/RawDb.h"

namespace {

using apptest::DialogCall;
using apptest::ProgressUpdate;
using dbaccess::WorkControl;

// A statement that runs until it is interrupted.
constexpr const char kEndless[] =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT count(*) FROM c";

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class LongWork : public ::testing::Test {
protected:
  apptest::ScriptedDialogs dialogs;
};

TEST_F(LongWork, ShortWorkShowsNoDialogAndKeepsEventsRunning) {
  bool timerRan = false;
  QTimer::singleShot(5, [&] { timerRan = true; });
  const app::WorkOutcome outcome = app::runOnWorker(dialogs, nullptr, "w", [](WorkControl& c) {
    c.report(1, 2);
    sleepMs(100);
  });
  EXPECT_EQ(outcome, app::WorkOutcome::Finished);
  EXPECT_TRUE(timerRan);
  EXPECT_TRUE(dialogs.callsOf(DialogCall::Progress).empty());
}

TEST_F(LongWork, WorkerErrorIsRaisedOnTheCallingThread) {
  EXPECT_THROW(app::runOnWorker(dialogs, nullptr, "w",
                                [](WorkControl&) { throw std::runtime_error("disk full"); }),
               std::runtime_error);
  EXPECT_TRUE(dialogs.callsOf(DialogCall::Progress).empty());
}

TEST_F(LongWork, CancelInTheDialogInterruptsTheWorkersEngine) {
  dialogs.cancelProgressWhen([](const ProgressUpdate&) { return true; });
  int rc = SQLITE_OK;
  const app::WorkOutcome outcome = app::runOnWorker(dialogs, nullptr, "优化数据库碎片", [&](WorkControl& c) {
    testsupport::RawDb db(":memory:");
    dbaccess::AttachedWork attached(&c, db.get());
    c.report(3, 10);
    rc = sqlite3_exec(db.get(), kEndless, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throw std::runtime_error("interrupted");
  });
  EXPECT_EQ(outcome, app::WorkOutcome::Cancelled);
  EXPECT_EQ(rc, SQLITE_INTERRUPT);
  const auto shown = dialogs.callsOf(DialogCall::Progress);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "优化数据库碎片");
  ASSERT_FALSE(dialogs.progressUpdates.empty());
  EXPECT_EQ(dialogs.progressUpdates[0].done, 3);
  EXPECT_EQ(dialogs.progressUpdates[0].total, 10);
  EXPECT_GE(dialogs.progressUpdates[0].elapsedMs, app::kProgressDelayMs);
  EXPECT_FALSE(dialogs.progressShown);  // closed when the work ended
}

TEST_F(LongWork, SlicesRunToTheEndOrStopAtCancel) {
  int slices = 0;
  EXPECT_EQ(app::runInSlices(dialogs, nullptr, "s",
                             [&](WorkControl& c) {
                               c.report(++slices, 5);
                               return slices < 5;
                             }),
            app::WorkOutcome::Finished);
  EXPECT_EQ(slices, 5);
  EXPECT_TRUE(dialogs.callsOf(DialogCall::Progress).empty());

  // Slices of 20 ms, cancelled at the first update the dialog gets.
  dialogs.cancelProgressWhen([](const ProgressUpdate& u) { return u.done > 0; });
  slices = 0;
  std::int64_t doneAtCancel = -1;
  EXPECT_EQ(app::runInSlices(dialogs, nullptr, "s",
                             [&](WorkControl& c) {
                               if (dialogs.progressCancels > 0 && doneAtCancel < 0) doneAtCancel = slices;
                               sleepMs(20);
                               c.report(++slices, 1000);
                               return true;
                             }),
            app::WorkOutcome::Cancelled);
  EXPECT_EQ(dialogs.progressCancels, 1);
  EXPECT_EQ(doneAtCancel, -1) << "no slice runs after the cancel";
  EXPECT_EQ(dialogs.progressUpdates.back().total, 1000);
}

TEST_F(LongWork, SliceErrorIsRaisedAtOnce) {
  int slices = 0;
  EXPECT_THROW(app::runInSlices(dialogs, nullptr, "s",
                                [&](WorkControl&) -> bool {
                                  if (++slices == 2) throw std::runtime_error("bad row");
                                  return true;
                                }),
               std::runtime_error);
  EXPECT_EQ(slices, 2);
}

// One engine step that cannot be sliced (an endless statement standing for
// a long sort) on a connection of this thread: the event loop gets its
// turns from inside the step, the dialog shows, and its cancel interrupts
// the step. Without a cancel, the work's own error is raised.
TEST_F(LongWork, InsideAnEngineStepEventsRunAndCancelInterrupts) {
  app::SetProgressDelayMs(0);
  dbaccess::DatabaseConnection conn;
  conn.params().Add("DriverID=SQLite");
  conn.params().Add("Database=:memory:");
  conn.Open();
  bool timerRan = false;
  QTimer::singleShot(0, [&] { timerRan = true; });
  dialogs.cancelProgressWhen([&](const ProgressUpdate&) { return timerRan; });
  const app::WorkOutcome outcome =
      app::runInEngineStep(dialogs, nullptr, "正在排序记录", conn, [&] { conn.runOnce(kEndless); });
  app::SetProgressDelayMs(app::kProgressDelayMs);
  EXPECT_EQ(outcome, app::WorkOutcome::Cancelled);
  EXPECT_TRUE(timerRan);
  const auto shown = dialogs.callsOf(DialogCall::Progress);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "正在排序记录");
  EXPECT_EQ(dialogs.progressCancels, 1);
  EXPECT_FALSE(dialogs.progressShown);
  // The connection works on, its progress handler gone.
  EXPECT_NO_THROW(conn.runOnce("SELECT 1"));
  EXPECT_THROW(app::runInEngineStep(dialogs, nullptr, "s", conn, [&] { conn.runOnce("SELECT * FROM missing"); }),
               std::exception);
}

}  // namespace
