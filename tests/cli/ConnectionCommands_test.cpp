/*
 * Checks the exec, report and sweep commands of the tool on fresh files. It compares what each
 * command prints and the exit code it returns, and then reads the file's state back through RawDb.
 * Exit code 2 marks a command given the wrong number of arguments.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/Cli.h"
#include "support/CliRun.h"
#include "support/RawDb.h"
#include "support/TempDir.h"

using testsupport::RawDb;
using testsupport::TempDir;

namespace {

constexpr auto run = &testsupport::runCli;

}  // namespace

TEST(CliConnectionCommands, ExecPrintsTheAffectedRowCount) {
  TempDir dir;
  const std::string db = dir.file("e.db");
  EXPECT_EQ(run({db, "exec", "CREATE TABLE t(a)"}).out, "0\n");
  // Two statements print 1 rather than 2, so the count printed is that of the last statement only,
  // not a sum.
  EXPECT_EQ(run({db, "exec", "INSERT INTO t VALUES(1); INSERT INTO t VALUES(2)"}).out, "1\n");
  // The update touches both rows, so 2 is printed; the values 1 and 2 become 2 and 3.
  EXPECT_EQ(run({db, "exec", "UPDATE t SET a = a + 1"}).out, "2\n");
  EXPECT_EQ(RawDb(db).scalar("SELECT group_concat(a) FROM t"), "2,3");

  // A statement that returns rows is refused with rc 1; exec only runs statements that change the
  // file.
  auto sel = run({db, "exec", "SELECT * FROM t"});
  EXPECT_EQ(sel.rc, 1);
  EXPECT_EQ(sel.err,
            "EDALException: [DAL][Phys][SQLite]-310. Cannot execute command returning result sets. Hint: use "
            "Open method for SELECT-like commands\n");
  EXPECT_EQ(run({db, "exec"}).rc, 2);
}

TEST(CliConnectionCommands, ReportPrintsEveryEntryAndNoPassword) {
  TempDir dir;
  const std::string db = dir.file("r.db");
  RawDb(db).exec("CREATE TABLE t(a)");
  // Values given through --param appear in the report, but the password hint is printed as
  // asterisks.
  auto r = run({"--param", "OpenMode=CreateUTF8", "--param", "NewPasswordHint=hunter2", db, "report"});
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out.find("hunter2"), std::string::npos);
  EXPECT_NE(r.out.find("\nNewPasswordHint=*****\n"), std::string::npos);
  EXPECT_NE(r.out.find("\nCache size = 10000\n"), std::string::npos);
  // The compile options are one entry that holds its own line breaks.
  EXPECT_NE(r.out.find("\r\n  "), std::string::npos);
  // Report takes no further arguments, so an extra one is a usage error.
  EXPECT_EQ(run({db, "report", "extra"}).rc, 2);
}

TEST(CliConnectionCommands, SweepCompactsOrReportsTheLock) {
  TempDir dir;
  const std::string db = dir.file("s.db");
  // Writing a large blob and then deleting it leaves free pages behind, so the sweep has something
  // to compact, and a freelist_count of 0 afterwards proves that it ran.
  RawDb(db).exec("CREATE TABLE t(a); INSERT INTO t VALUES(zeroblob(100000)); DELETE FROM t;");
  auto ok = run({db, "sweep"});
  EXPECT_EQ(ok.rc, 0);
  EXPECT_EQ(ok.out, "");
  EXPECT_EQ(RawDb(db).scalar("PRAGMA freelist_count"), "0");

  RawDb holder(db);
  // The second connection keeps a write transaction open, so the sweep cannot get its lock and
  // reports the engine's error with rc 1.
  holder.exec("BEGIN; INSERT INTO t VALUES(1);");
  auto locked = run({db, "sweep"});
  EXPECT_EQ(locked.rc, 1);
  EXPECT_EQ(locked.err, "ESQLiteNativeException: [DAL][Phys][SQLite] ERROR: database is locked\n");
}
