/*
 * Lists tables and fields through DatabaseConnection on a file that a RawDb builds in SetUp; the
 * connection only gets parameters there. The schema mixes a keyword, spaces, non-ASCII names and a
 * user table containing sqlite_. It also has a view, an index and the engine tables made by
 * AUTOINCREMENT and ANALYZE. The helpers tables and fields seed their list with "stale", so each
 * check also proves that the list is replaced. The tests cover ordering, quoting, the scope and
 * kind filters, the field cache, and failures that leave the list unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dbaccess/DalError.h"
#include "dbaccess/DatabaseConnection.h"
#include "support/RawDb.h"
#include "support/TempDir.h"

using namespace dbaccess;
using testsupport::RawDb;
using testsupport::TempDir;
using Names = std::vector<std::string>;

namespace {

class SchemaListing : public ::testing::Test {
protected:
  void SetUp() override {
    path = dir.file("s.db");
    RawDb raw(path);
    // AUTOINCREMENT with one insert creates sqlite_sequence, and ANALYZE creates the stat tables
    // that the system listing expects.
    raw.exec(
        "CREATE TABLE zeta(a);"
        "CREATE TABLE MyTable(Name TEXT, \"a b\" INT, \"order\" INT, \"中\" INT);"
        "CREATE TABLE \"order\"(x);"
        "CREATE TABLE \"中文表\"(\"列\" INTEGER);"
        "CREATE TABLE \"with space\"(x);"
        "CREATE TABLE my_sqlite_log(x);"
        "CREATE TABLE alpha(id INTEGER PRIMARY KEY AUTOINCREMENT);"
        "INSERT INTO alpha DEFAULT VALUES; ANALYZE;"
        "CREATE VIEW beta AS SELECT 1;"
        "CREATE INDEX ix ON zeta(a);");
    conn.params().Add("DriverID=SQLite");
    conn.params().Add("Database=" + path);
  }
  Names tables(ObjectScopes scopes, TableKinds kinds) {
    Names n{"stale"};
    // Catalog, schema and pattern are left empty.
    conn.GetTableNames("", "", "", n, scopes, kinds, true);
    return n;
  }
  Names fields(const std::string& table) {
    Names n{"stale"};
    conn.GetFieldNames("", "", table, "", n);
    return n;
  }
  TempDir dir;
  std::string path;
  DatabaseConnection conn;
};

}  // namespace

TEST_F(SchemaListing, TablesInUpperCaseOrderWithQuoting) {
  // Names sort by upper case (ALPHA, BETA, MYTABLE, ORDER, WITH SPACE, ZETA) with the non-ASCII
  // name last. The index never appears, and my_sqlite_log is left out of osMy.
  EXPECT_EQ(tables(osMy, tkSynonym | tkTable | tkView),
            (Names{"alpha", "beta", "MyTable", "\"order\"", "\"with space\"", "zeta", "\"中文表\""}));
  EXPECT_EQ(tables(osMy, tkTable),
            (Names{"alpha", "MyTable", "\"order\"", "\"with space\"", "zeta", "\"中文表\""}));
  // A scope of 0 lists every scope.
  EXPECT_EQ(tables(0, tkView), (Names{"beta"}));
  EXPECT_EQ(tables(osSystem, tkTable),
            (Names{"sqlite_master", "sqlite_sequence", "sqlite_stat1", "sqlite_stat4"}));
  // Asking for the synonym kind alone gives an empty list.
  EXPECT_EQ(tables(osMy, tkSynonym), Names{});
}

TEST_F(SchemaListing, EmptyScopeListsEveryScope) {
  Names all = tables(0, tkTable);
  EXPECT_NE(std::find(all.begin(), all.end(), "my_sqlite_log"), all.end());
  EXPECT_NE(std::find(all.begin(), all.end(), "sqlite_sequence"), all.end());
  Names mine = tables(osMy, tkTable);
  EXPECT_EQ(std::find(mine.begin(), mine.end(), "my_sqlite_log"), mine.end());
}

TEST_F(SchemaListing, TempViewsListedTempTablesNot) {
  sqlite3_exec(conn.handle(), "CREATE TEMP VIEW beta AS SELECT 2; CREATE TEMP TABLE tt(x);",
               nullptr, nullptr, nullptr);
  // A temp view reusing a main name is listed a second time. A temp table appears only under
  // tkTempTable.
  EXPECT_EQ(tables(0, tkView), (Names{"beta", "beta"}));
  Names standard = tables(osMy, tkSynonym | tkTable | tkView);
  EXPECT_EQ(std::count(standard.begin(), standard.end(), "beta"), 2);
  EXPECT_EQ(std::find(standard.begin(), standard.end(), "tt"), standard.end());
  EXPECT_EQ(tables(osMy, tkTempTable), (Names{"tt"}));
}

TEST_F(SchemaListing, EmptyDatabaseListsNothing) {
  DatabaseConnection empty;
  // SetConnectionString takes ";"-separated pairs in place of params().Add.
  empty.SetConnectionString("DriverID=SQLite; Database=" + dir.file("empty.db"));
  Names n{"stale"};
  empty.GetTableNames("", "", "", n, osMy, tkSynonym | tkTable | tkView, true);
  EXPECT_EQ(n, Names{});
}

TEST_F(SchemaListing, FieldsInDeclarationOrderWithQuoting) {
  EXPECT_EQ(fields("MyTable"), (Names{"Name", "\"a b\"", "\"order\"", "\"中\""}));
  // The table name matches without case and may be passed quoted. A missing table gives an empty
  // list, not an error.
  EXPECT_EQ(fields("mytable"), (Names{"Name", "\"a b\"", "\"order\"", "\"中\""}));
  EXPECT_EQ(fields("\"中文表\""), (Names{"\"列\""}));
  EXPECT_EQ(fields("\"order\""), (Names{"x"}));
  EXPECT_EQ(fields("nosuchtable"), Names{});
}

TEST_F(SchemaListing, FieldCacheStaysStaleUntilReopen) {
  EXPECT_EQ(fields("zeta"), (Names{"a"}));
  sqlite3_exec(conn.handle(), "ALTER TABLE zeta ADD COLUMN b", nullptr, nullptr, nullptr);
  // A column added straight on the handle is not seen, because fields come from a cache, matched
  // without case, until the connection is reopened.
  EXPECT_EQ(fields("ZETA"), (Names{"a"}));
  conn.Close();
  EXPECT_EQ(fields("zeta"), (Names{"a", "b"}));
}

TEST_F(SchemaListing, FailedListingLeavesTheListAsItWas) {
  DatabaseConnection bad;
  bad.SetConnectionString("DriverID=SQLite; Database=" + dir.write("t.db", "not a database at all, text"));
  Names n{"kept"};
  EXPECT_THROW(bad.GetTableNames("", "", "", n, osMy, tkTable, true), DalError);
  // The list is written only after a listing succeeds.
  EXPECT_EQ(n, Names{"kept"});
}
