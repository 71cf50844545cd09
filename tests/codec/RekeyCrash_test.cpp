// A re-key cut off at any write, by SIGKILL or by a failing disk, leaves a
// file that the old password opens, or the new one once the re-key has
// committed, with its content whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dbaccess/DalError.h"
#include "support/FaultVfs.h"
#include "support/KeyedDb.h"
#include "support/KilledChild.h"
#include "support/TempDir.h"

using dbaccess::DalError;
using dbaccess::DatabaseConnection;
using namespace testsupport;

namespace {

const char* kContent = "SELECT id, v FROM t ORDER BY id";

struct Change {
  std::string from, to;
  std::string journal = "Delete";
};

class RekeyCrash : public ::testing::Test {
protected:
  // A keyed file under `from`, its bytes kept for restoring.
  void prepare(const Change& ch) {
    path = dir.file("k.db");
    std::filesystem::remove(path);
    DatabaseConnection c;
    setUp(c, path, {"Password=" + ch.from, "JournalMode=" + ch.journal});
    original = fillTable(c, 2500, 40, 5);
    c.Close();
    image = fileBytes(path);
  }
  void restore() { restoreFile(path, image); }
  // The re-key with a small cache, so changed pages reach the file before
  // the commit as well.
  void rekey(const Change& ch) {
    DatabaseConnection c;
    setUp(c, path, {"Password=" + ch.from, "NewPassword=" + ch.to, "CacheSize=8",
                    "JournalMode=" + ch.journal});
    c.Open();
  }
  // Runs the re-key in a child killed at write k (0: not killed); returns
  // the number of writes the child made when it was not killed.
  long childRekey(const Change& ch, long k) {
    return RunInChild([&]() -> long {
             FaultVfs vfs;
             vfs.arm(k > 0 ? FaultVfs::Mode::Kill : FaultVfs::Mode::Count, k);
             rekey(ch);
             return vfs.writes();
           })
        .result;
  }
  // Which password opens the file now, with its content whole. The new one
  // is tried first: before the commit it must fail without touching the
  // journal that the old one needs.
  std::string survivor(const Change& ch) {
    for (const std::string& pw : {ch.to, ch.from}) {
      try {
        DatabaseConnection c;
        setUp(c, path, {"Password=" + pw, "JournalMode=" + ch.journal});
        if (rows(c, kContent) == original && scalar(c, "PRAGMA integrity_check") == "ok") return pw;
      } catch (const DalError&) {
      }
    }
    return "none";
  }

  TempDir dir;
  std::string path, image;
  std::vector<std::string> original;
};

const Change kChanges[] = {
    {"old", "new"},                       // same algorithm: pages rewritten in place
    {"old", "aes-ctr-128:new"},           // another reserve: rebuilt, then rewritten
    {"aes-ecb-256:old", "aes-128:new"},   // from no reserve to 32 bytes
    {"aes-ctr-192:old", "aes-ecb-192:new"},
    {"old", "new", "WAL"},
    {"aes-ecb-128:old", "aes-ctr-256:new", "WAL"},
};

}  // namespace

TEST_F(RekeyCrash, KilledAtWritesSpreadOverTheWholeRun) {
  MB_SKIP_WITHOUT_KILLED_CHILD();
  for (const Change& ch : kChanges) {
    SCOPED_TRACE(ch.from + " -> " + ch.to + " " + ch.journal);
    prepare(ch);
    const long total = childRekey(ch, 0);
    ASSERT_GT(total, 10);
    EXPECT_EQ(survivor(ch), ch.to);
    std::vector<long> points;
    for (int i = 1; i <= 12; ++i) points.push_back(total * i / 13);
    for (long tail : {3, 2, 1, 0}) points.push_back(total - tail);
    int oldSeen = 0;
    for (long k : points) {
      restore();
      childRekey(ch, k);
      const std::string who = survivor(ch);
      EXPECT_NE(who, "none") << "killed at write " << k << " of " << total;
      oldSeen += who == ch.from;
    }
    EXPECT_GT(oldSeen, 0);
  }
}

TEST_F(RekeyCrash, FailingWritesReportAndKeepTheOldPassword) {
  for (const Change& ch : kChanges) {
    SCOPED_TRACE(ch.from + " -> " + ch.to + " " + ch.journal);
    prepare(ch);
    long total = 0;
    {
      FaultVfs vfs;
      rekey(ch);
      total = vfs.writes();
    }
    int failures = 0;
    for (auto mode : {FaultVfs::Mode::FailOnce, FaultVfs::Mode::FailFrom}) {
      for (long k : {total / 10, total / 2, total * 9 / 10}) {
        restore();
        std::string message;
        {
          FaultVfs vfs;
          vfs.arm(mode, k);
          try {
            rekey(ch);
          } catch (const DalError& e) {
            message = e.message();
          }
        }
        if (message.empty()) {
          // the failing write came after the commit (a WAL checkpoint)
          EXPECT_EQ(survivor(ch), ch.to) << "write " << k;
          continue;
        }
        ++failures;
        const bool reported = message.find("Cipher: failed to change the DB password") != std::string::npos ||
                              message.find("Cipher: failed to reserve an envelope space") != std::string::npos;
        EXPECT_TRUE(reported) << "write " << k << ": " << message;
        EXPECT_EQ(survivor(ch), ch.from) << "write " << k;
      }
    }
    EXPECT_GE(failures, 4);
  }
}
