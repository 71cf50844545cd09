// WorkControl: a cancel interrupts the attached connection's statement, also
// one that starts after the cancel; progress is passed to the observer.
// Cancelling a re-key or a sweep of a file of over 200 MB part way leaves the
// file byte for byte as it was, for one algorithm of each mode.
#include <algorithm>
#include <chrono>
#include <string>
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

namespace {

// Waits (on this thread) until the work waits at the point past which it
// cannot be undone.
void awaitFinishingRequest(const WorkControl& control) {
  while (!control.finishingRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The sweep and the re-key ask before their commit: a cancel up to the
// acknowledgement is honoured (the file as it was), one after it refused
// (the work finishes).
TEST(WorkControl, ACancelIsHonouredUpToTheCommitAndRefusedAfterIt) {
  struct Case {
    const char* name;
    bool rekey;
    const char* newPassword;  // another algorithm rebuilds the file
  } cases[] = {{"sweep", false, ""}, {"re-key", true, "aes-256:new"}, {"rebuild", true, "aes-ecb-128:new"}};
  for (const Case& c : cases) {
    for (const bool late : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (late ? ", late" : ", early"));
      testsupport::TempDir dir;
      const std::string path = dir.file("w.db");
      {
        dbaccess::DatabaseConnection conn;
        testsupport::setUp(conn, path, {"Password=aes-256:old"});
        testsupport::exec(conn, "CREATE TABLE big(v);"
                                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<2000)"
                                " INSERT INTO big SELECT randomblob(500) FROM n; DELETE FROM big WHERE rowid % 2 = 0");
      }
      const std::string before = testsupport::fileBytes(path);
      WorkControl control;
      control.requireFinishingAck();
      bool failed = false;
      std::thread worker([&] {
        try {
          if (c.rekey) {
            dbaccess::DatabaseConnection conn;
            testsupport::setUp(conn, path, {"Password=aes-256:old", std::string("NewPassword=") + c.newPassword});
            conn.setWorkControl(&control);
            conn.Open();
            conn.Close();
          } else {
            static const dbaccess::SQLiteDriverLink link;
            dbaccess::DatabaseSweep service;
            service.SetDriverLink(&link);
            service.SetDatabase(path);
            service.SetPassword("aes-256:old");
            service.Sweep(control);
          }
        } catch (...) {
          failed = true;
        }
      });
      awaitFinishingRequest(control);
      if (late) control.acknowledgeFinishing();
      const bool taken = control.cancel();
      worker.join();
      EXPECT_EQ(taken, !late);
      EXPECT_EQ(failed, !late);
      EXPECT_EQ(control.finishing(), late);
      if (late) EXPECT_NE(testsupport::fileBytes(path), before);
      else EXPECT_EQ(testsupport::fileBytes(path), before);

      dbaccess::DatabaseConnection conn;
      testsupport::setUp(conn, path, {std::string("Password=") + (late && c.rekey ? c.newPassword : "aes-256:old")});
      EXPECT_EQ(testsupport::scalar(conn, "SELECT count(*) FROM big"), "1000");
      EXPECT_EQ(testsupport::scalar(conn, "PRAGMA integrity_check"), "ok");
    }
  }
}

// Without an acknowledgement required, the point is passed at once; a
// cancel before it stops the work there.
TEST(WorkControl, FinishingWithoutAcknowledgement) {
  WorkControl free;
  EXPECT_TRUE(free.enterFinishing());
  EXPECT_TRUE(free.finishing());
  EXPECT_FALSE(free.cancel());
  EXPECT_FALSE(free.cancelled());

  WorkControl stopped;
  EXPECT_TRUE(stopped.cancel());
  EXPECT_FALSE(stopped.enterFinishing());
  EXPECT_FALSE(stopped.finishing());
}

}  // namespace
