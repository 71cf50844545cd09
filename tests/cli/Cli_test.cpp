/*
 * Runs the command-line tool through testsupport::runCli on temporary database files and compares
 * its exit code and its exact stdout and stderr text. In these tests an exit code of 0 is success,
 * 1 is a failure reported as a single exception line on stderr, and 2 is a usage error. The files
 * are built beforehand with RawDb, so each expected listing follows from a schema fixed in the
 * test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/Cli.h"
#include "support/CliRun.h"
#include "support/KeyedDb.h"
#include "support/RawDb.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/TestPlatform.h"

using testsupport::TempDir;

namespace {

// Each call is a separate run of the tool that returns its rc, out and err, which keeps the cases
// below to one line each.
constexpr auto run = &testsupport::runCli;

}  // namespace

TEST(Cli, OpenTablesAndFields) {
  TempDir dir;
  const std::string db = dir.file("c;1.db");  // ";" in the path stays whole
  // The tables are created as b and then a, and the view last, so the listing "a\nb\nv" shows that
  // names come out sorted rather than in creation order.
  testsupport::RawDb(db).exec("CREATE TABLE b(x, \"y z\"); CREATE TABLE a(q); CREATE VIEW v AS SELECT 1;");

  EXPECT_EQ(run({db, "open"}).rc, 0);
  auto t = run({db, "tables"});
  EXPECT_EQ(t.rc, 0);
  // With no options the listing holds the user's tables and views, but not sqlite_master.
  EXPECT_EQ(t.out, "a\nb\nv\n");
  // The options filter independently: the view kind with scope none leaves only v, and the system
  // scope with the table kind leaves only sqlite_master.
  EXPECT_EQ(run({db, "tables", "--kinds", "view", "--scope", "none"}).out, "v\n");
  EXPECT_EQ(run({db, "tables", "--scope", "system", "--kinds", "table"}).out, "sqlite_master\n");
  // A field name that needs quoting is printed with its quotes, while x stays bare.
  EXPECT_EQ(run({db, "fields", "b"}).out, "x\n\"y z\"\n");
}

TEST(Cli, ErrorsAndUsage) {
  TempDir dir;
  // A file of plain text cannot be opened as a database, so the engine's message goes to stderr
  // and nothing is printed on stdout.
  const std::string text = dir.write("t.db", "plain text, no database here\n");
  auto e = run({text, "tables"});
  EXPECT_EQ(e.rc, 1);
  EXPECT_EQ(e.err, "ESQLiteNativeException: [DAL][Phys][SQLite] ERROR: file is encrypted or is not a database\n");
  EXPECT_EQ(e.out, "");

  // With OpenMode=ReadOnly a missing file is not created, so open fails with rc 1 instead of
  // making an empty database.
  auto missing = run({"--param", "OpenMode=ReadOnly", dir.file("none.db"), "open"});
  EXPECT_EQ(missing.rc, 1);
  EXPECT_EQ(missing.err, "ESQLiteNativeException: [DAL][Phys][SQLite] ERROR: unable to open database file\n");

  // These lists are, in order: no arguments, no command, an unknown command, an unknown option,
  // fields without a table, and an unknown scope value.
  for (std::vector<std::string> bad : {std::vector<std::string>{},
                                       {"x.db"},
                                       {"x.db", "nosuchcommand"},
                                       {"--bogus", "x.db", "open"},
                                       {"x.db", "fields"},
                                       {"x.db", "tables", "--scope", "everything"}}) {
    auto u = run(bad);
    EXPECT_EQ(u.rc, 2);
    EXPECT_NE(u.err.find("usage: marrowbase-cli"), std::string::npos);
  }
}

// A variable named by --password-env or --new-password-env that is not set
// is an error naming it, before anything is opened: taken as empty, a typo
// in --new-password-env would remove the file's encryption. A variable set
// to the empty text (where the environment can hold one) is an empty
// password, as --new-password "" is.
TEST(Cli, UnsetPasswordVariableIsAnErrorAndChangesNothing) {
  TempDir dir;
  const std::string db = dir.file("f.db");
  // First makes an encrypted file, then records its bytes, so that each failing run below can be
  // shown to leave the file unchanged.
  ASSERT_EQ(run({"--new-password", "secret", db, "exec", "CREATE TABLE t(x)"}).rc, 0);
  const std::string before = testsupport::fileBytes(db);
  // The variable is made unset so that every run below refers to a name that has no value.
  testsupport::ScopedEnv typo("MB_NEWPW_TYPO", std::nullopt);

  for (std::vector<std::string> args : {std::vector<std::string>{"--password", "secret", "--new-password-env",
                                                                 "MB_NEWPW_TYPO", db, "open"},
                                        {"--password-env", "MB_NEWPW_TYPO", "--new-password", "", db, "open"},
                                        {"--password-env", "MB_NEWPW_TYPO", db, "tables"}}) {
    auto r = run(args);
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.err, "Exception: the environment variable MB_NEWPW_TYPO is not set\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(testsupport::fileBytes(db), before);
  }
  // The old password still opens the file, which shows that none of the failed runs changed its
  // key.
  EXPECT_EQ(run({"--password", "secret", db, "tables"}).out, "t\n");

  if (!testsupport::kEnvironmentHoldsEmptyValues) return;
  testsupport::ScopedEnv empty("MB_NEWPW_EMPTY", "");
  EXPECT_EQ(run({"--password", "secret", "--new-password-env", "MB_NEWPW_EMPTY", db, "open"}).rc, 0);
  // An empty new password removes the encryption, so the file starts again with the plain SQLite
  // header.
  EXPECT_EQ(testsupport::fileBytes(db).rfind("SQLite format 3", 0), 0u);
}
