// Every command acts on the file named, character for character: names
// with blanks at their ends, ";", quotes, braces, "=", a "$(HOME)" and
// Chinese characters through open, tables, sweep, the password set, change
// and removal, and export; passwords holding such characters key the file
// exactly, and no prefix of them opens it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/CliRun.h"
#include "support/ExactNames.h"
#include "support/KeyedDb.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

using testsupport::TempDir;

namespace {

constexpr auto run = &testsupport::runCli;

bool isPlain(const std::string& path) { return testsupport::fileBytes(path).rfind("SQLite format 3", 0) == 0; }

class CliExactFileName : public ::testing::TestWithParam<std::size_t> {};
class CliExactPassword : public ::testing::TestWithParam<std::size_t> {};

}  // namespace

// The parameter is the index of the file's name.
TEST_P(CliExactFileName, EveryCommandActsOnTheNamedFileAndNoOther) {
  const std::string& name = testsupport::AwkwardFileNames()[GetParam()];
  if (!testsupport::FileNameFitsPlatform(name)) GTEST_SKIP() << "no file can have this name on this platform";
  SCOPED_TRACE("file name [" + name + "]");
  TempDir dir;
  // An expanded "$(HOME)" would name a file in this folder.
  testsupport::ScopedEnv home("HOME", "home");
  const std::string db = dir.file(name);
  testsupport::MakeSweepableDatabase(db);
  const std::set<std::string> only = {name};

  auto tables = run({db, "tables"});
  EXPECT_EQ(tables.rc, 0) << tables.err;
  EXPECT_EQ(tables.out, "pad\nt\n");
  EXPECT_EQ(testsupport::FolderNames(dir.path()), only);

  ASSERT_NE(testsupport::FreePages(db), "0");
  auto sweep = run({db, "sweep"});
  EXPECT_EQ(sweep.rc, 0) << sweep.err;
  EXPECT_EQ(testsupport::FreePages(db), "0");
  EXPECT_EQ(testsupport::FolderNames(dir.path()), only);

  auto set = run({"--new-password", "first", db, "open"});
  EXPECT_EQ(set.rc, 0) << set.err;
  EXPECT_FALSE(isPlain(db));
  auto change = run({"--password", "first", "--new-password", "second", db, "open"});
  EXPECT_EQ(change.rc, 0) << change.err;
  EXPECT_EQ(run({"--password", "first", db, "tables"}).rc, 1);
  auto keyedSweep = run({"--password", "second", db, "sweep"});
  EXPECT_EQ(keyedSweep.rc, 0) << keyedSweep.err;
  EXPECT_EQ(run({"--password", "second", db, "query", "SELECT x FROM t"}).out, "x\nkept row\n共1\n");
  auto removal = run({"--password", "second", "--new-password", "", db, "open"});
  EXPECT_EQ(removal.rc, 0) << removal.err;
  EXPECT_TRUE(isPlain(db));
  EXPECT_EQ(testsupport::FolderNames(dir.path()), only);

  const std::string sheet = name + ".xlsx";
  auto exported = run({db, "export", "SELECT x FROM t", dir.file(sheet)});
  EXPECT_EQ(exported.rc, 0) << exported.err;
  EXPECT_EQ(exported.out, "1\n");
  EXPECT_EQ(testsupport::fileBytes(dir.file(sheet)).rfind("PK", 0), 0u);
  EXPECT_EQ(testsupport::FolderNames(dir.path()), (std::set<std::string>{name, sheet}));
}

// The parameter is the index of the password.
TEST_P(CliExactPassword, KeysWithEveryCharacterAndNoPrefixOpens) {
  const std::string& password = testsupport::AwkwardPasswords()[GetParam()];
  SCOPED_TRACE("password [" + password + "]");
  TempDir dir;
  const std::string db = dir.file("p.db");
  testsupport::MakeSweepableDatabase(db);
  auto set = run({"--new-password", password, db, "open"});
  ASSERT_EQ(set.rc, 0) << set.err;
  ASSERT_FALSE(isPlain(db));

  EXPECT_EQ(run({"--password", password, db, "query", "SELECT x FROM t"}).out, "x\nkept row\n共1\n");
  // Blanks at either end are not part of a password, as ever.
  EXPECT_EQ(run({"--password", " \t" + password + "  ", db, "tables"}).rc, 0);
  for (std::size_t n = 1; n < password.size(); ++n)
    EXPECT_EQ(run({"--password", password.substr(0, n), db, "tables"}).rc, 1) << "prefix of " << n << " bytes";
  // The same password reaches the sweep whole.
  auto sweep = run({"--password", password, db, "sweep"});
  EXPECT_EQ(sweep.rc, 0) << sweep.err;
  // And it comes whole from the environment, as the password and as the new
  // one (Windows keeps the environment in UTF-16).
  testsupport::ScopedEnv env("MB_EXACT_PASSWORD", password);
  auto away = run({"--password-env", "MB_EXACT_PASSWORD", "--new-password", "other", db, "open"});
  EXPECT_EQ(away.rc, 0) << away.err;
  auto back = run({"--password", "other", "--new-password-env", "MB_EXACT_PASSWORD", db, "open"});
  EXPECT_EQ(back.rc, 0) << back.err;
  EXPECT_EQ(run({"--password", password, db, "tables"}).rc, 0);
  EXPECT_EQ(testsupport::FolderNames(dir.path()), (std::set<std::string>{"p.db"}));
}

INSTANTIATE_TEST_SUITE_P(Names, CliExactFileName,
                         ::testing::Range<std::size_t>(0, testsupport::AwkwardFileNames().size()));
INSTANTIATE_TEST_SUITE_P(Passwords, CliExactPassword,
                         ::testing::Range<std::size_t>(0, testsupport::AwkwardPasswords().size()));
