/*
 * Checks the schema command's listing for a table with a default, a generated column, a partial
 * two-column index, a composite foreign key and a trigger, for a WITHOUT ROWID table with a key of
 * two columns, and for a view whose name and column hold tabs. It then reads a table of an
 * encrypted file through --password and checks the errors for an unknown name and for wrong
 * arguments.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/CliRun.h"
#include "support/KeyedDb.h"
#include "support/RawDb.h"
#include "support/TempDir.h"

using testsupport::RawDb;
using testsupport::TempDir;

namespace {

constexpr auto run = &testsupport::runCli;

constexpr const char kSchema[] =
    "CREATE TABLE p(a INTEGER, b TEXT COLLATE NOCASE, PRIMARY KEY(a, b)) WITHOUT ROWID;"
    "CREATE TABLE c(id INTEGER PRIMARY KEY, pa INT NOT NULL DEFAULT 5, pb TEXT, g AS (pa + 1),"
    " FOREIGN KEY(pa, pb) REFERENCES p(a, b));"
    "CREATE INDEX c_pb ON c(pb, pa) WHERE pb > '';"
    "CREATE TRIGGER c_t AFTER DELETE ON c BEGIN SELECT 1; END;"
    "CREATE VIEW \"a\tview\" AS SELECT pa AS \"x\ty\" FROM c;";

}  // namespace

// One tab-separated line per column, index, foreign key and trigger, values
// escaped as query escapes cells, then the CREATE text as stored.
TEST(CliSchemaCommand, PrintsColumnsIndexesKeysTriggersAndTheCreateText) {
  TempDir dir;
  const std::string db = dir.file("s.db");
  RawDb(db).exec(kSchema);

  auto c = run({db, "schema", "c"});
  EXPECT_EQ(c.rc, 0) << c.err;
  // A column line holds name, declared type, place in the primary key (0 if none), null or
  // notnull, default and collation, with generated added for g, which declares no type.
  EXPECT_EQ(c.out,
            "column\tid\tINTEGER\t1\tnull\t\t\n"
            "column\tpa\tINT\t0\tnotnull\t5\t\n"
            "column\tpb\tTEXT\t0\tnull\t\t\n"
            "column\tg\t\t0\tnull\t\t\tgenerated\n"
            "index\tc_pb\tnonunique\tpartial\tpb,pa\n"
            "foreign\tpa,pb\tp\ta,b\n"
            "trigger\tc_t\n"
            "CREATE TABLE c(id INTEGER PRIMARY KEY, pa INT NOT NULL DEFAULT 5, pb TEXT, g AS (pa + 1), FOREIGN "
            "KEY(pa, pb) REFERENCES p(a, b))\n");

  // In the WITHOUT ROWID table both key columns are notnull and numbered 1 and 2, and the engine's
  // own index for the key is listed.
  EXPECT_EQ(run({db, "schema", "p"}).out,
            "column\ta\tINTEGER\t1\tnotnull\t\t\n"
            "column\tb\tTEXT\t2\tnotnull\t\tNOCASE\n"
            "index\tsqlite_autoindex_p_1\tunique\tfull\ta,b\n"
            "CREATE TABLE p(a INTEGER, b TEXT COLLATE NOCASE, PRIMARY KEY(a, b)) WITHOUT ROWID\n");

  // The view's name is passed with its quotes and tab; its column takes the type of pa.
  EXPECT_EQ(run({db, "schema", "\"a\tview\""}).out,
            "column\tx\\ty\tINT\t0\tnull\t\t\n"
            "CREATE VIEW \"a\tview\" AS SELECT pa AS \"x\ty\" FROM c\n");
}

TEST(CliSchemaCommand, EncryptedFilesUnknownNamesAndUsage) {
  TempDir dir;
  const std::string db = dir.file("k.db");
  {
    // The encrypted file is made through a keyed connection that closes at the end of the block,
    // before the command opens the file.
    dbaccess::DatabaseConnection keyed;
    testsupport::setUp(keyed, db, {"Password=pw"});
    testsupport::exec(keyed, "CREATE TABLE t(a TEXT NOT NULL)");
  }
  EXPECT_EQ(run({"--password", "pw", db, "schema", "t"}).out,
            "column\ta\tTEXT\t0\tnotnull\t\t\nCREATE TABLE t(a TEXT NOT NULL)\n");
  // The file does not begin with the engine's plain header, so what is on disk is encrypted.
  EXPECT_NE(testsupport::fileBytes(db).rfind("SQLite format 3", 0), 0u);

  auto missing = run({"--password", "pw", db, "schema", "nothing"});
  EXPECT_EQ(missing.rc, 1);
  EXPECT_EQ(missing.err, "EDALException: [DAL][Phys][SQLite]-2100. Table or view 'nothing' not found\n");
  // Exit code 2 for no table name and for two of them.
  EXPECT_EQ(run({db, "schema"}).rc, 2);
  EXPECT_EQ(run({db, "schema", "t", "u"}).rc, 2);
}
