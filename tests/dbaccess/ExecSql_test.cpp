/*
 * Runs DatabaseConnection::ExecSQL against SQLite, mostly on in-memory databases and a few times
 * on temporary files. Each test checks the count ExecSQL returns, the DalError it raises, and the
 * rows left in table t. connectTo only adds connection parameters, so every test's first ExecSQL
 * is what opens the connection. A batch that fails partway keeps what its earlier statements
 * wrote. That is why the rows are compared even when an error is expected.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbaccess/DalError.h"
#include "dbaccess/DatabaseConnection.h"
#include "support/ErrorOf.h"
#include "support/RawDb.h"
#include "support/Scalar.h"
#include "support/TempDir.h"

using dbaccess::DalError;
using dbaccess::DatabaseConnection;
using dbaccess::ParamType;
using dbaccess::ParamValue;
using testsupport::errorOf;
using testsupport::scalarOf;
using testsupport::TempDir;

namespace {

// Adding the parameters opens nothing. An empty path gives a new in-memory database, so each case
// in the table starts from its own empty t.
void connectTo(DatabaseConnection& c, const std::string& path) {
  c.params().Add("DriverID=SQLite");
  c.params().Add("Database=" + path);
}

// The rows of t, NULL written as "N".
std::string rowsOf(DatabaseConnection& c, const std::string& table = "t") {
  // group_concat over an empty t gives SQL NULL, which the cases expect to read as "". With no
  // ORDER BY the order is the engine's scan order, and the expected strings list the rows in
  // insertion order.
  return scalarOf(c.handle(), "SELECT group_concat(coalesce(a, 'N'), ',') FROM " + table);
}

// Both messages are compared whole, so any change to the code, the bracketed prefix or the hint
// breaks the tests that use them.
const std::string k310 =
    "[DAL][Phys][SQLite]-310. Cannot execute command returning result sets. Hint: use Open method for "
    "SELECT-like commands";
const std::string k335 =
    "[DAL][Phys][SQLite]-335. Parameter [v] data type is unknown. Hint: specify Param.DataType or assign "
    "Param value before Prepare/Execute call";

}  // namespace

TEST(ExecSQL, RunsCommandsAndBatches) {
  struct Case {
    std::string setup;  // run first, on a table t(a)
    std::string sql;
    std::string error;  // expected message, empty for none
    int result;         // expected count when there is no error
    std::string rows;   // t afterwards
  } cases[] = {
      {"", "INSERT INTO t VALUES(1); INSERT INTO t VALUES(2)", "", 1, "1,2"},
      {"", "SELECT * FROM t; INSERT INTO t VALUES(9)", k310, 0, ""},
      {"", "-- first\r\nWITH x AS (SELECT 1) SELECT * FROM x", k310, 0, ""},
      {"", "INSERT INTO t VALUES(1); SELECT * FROM t; INSERT INTO t VALUES(2)", "", 1, "1"},
      {"", "PRAGMA table_info(t)", "", 0, ""},
      {"INSERT INTO t VALUES(1)", "pragma table_info(t); INSERT INTO t VALUES(2)", "", 1, "1"},
      {"", "INSERT INTO t VALUES(:v)", k335, 0, ""},
      {"", "", "[DAL][Phys][SQLite]-306. Command text must not be empty", 0, ""},
      {"", "  \r\n-- only comments\r\n/* here */  ", "", 0, ""},
      {"", "INSERT INTO t VALUES(1); INSERT INTO t VALUES(2) } ; INSERT INTO t VALUES(3)",
       "[DAL][Phys][SQLite] ERROR: unrecognized token: \"}\"", 0, "1"},
      {"", "INSERT INTO t VALUES('Tom&Jerry'); INSERT INTO t VALUES(6 & 3)", "", 1, "Tom&Jerry,2"},
      {"", "INSERT INTO t VALUES('12:30')", "", 1, "12:30"},
      {"", "INSERT INTO t VALUES(@x); INSERT INTO t VALUES($y); INSERT INTO t VALUES(?1)", "", 1, "N,N,N"},
      {"INSERT INTO t VALUES(1); INSERT INTO t VALUES(2)", "UPDATE t SET a = a + 1; CREATE TABLE u(x)", "", 2,
       "2,3"},
      {"INSERT INTO t VALUES(1)", "CREATE TABLE u(x); INSERT INTO u VALUES(7); INSERT INTO t SELECT x FROM u", "",
       1, "1,7"},
      {"", "INSERT INTO t VALUES(1); INSERT INTO nosuch VALUES(2); INSERT INTO t VALUES(3)",
       "[DAL][Phys][SQLite] ERROR: no such table: nosuch", 0, "1"},
      {"", "INSERT INTO t VALUES({fn nosuch(1)})",
       "[DAL][Phys]-327. Escape function [nosuch] is not supported", 0, ""},
  };
  // The expected count follows the last statement that changed rows: two INSERTs give 1, and an
  // UPDATE of two rows followed by CREATE TABLE gives 2. A row-returning statement raises 310 only
  // when it comes first. Later in a batch it ends the batch quietly, so the statements after it
  // never run. The markers @x, $y and ?1 bind NULL, while :v without a value raises 335.
  for (const Case& c : cases) {
    DatabaseConnection conn;
    connectTo(conn, "");
    conn.ExecSQL("CREATE TABLE t(a)");
    if (!c.setup.empty()) conn.ExecSQL(c.setup);
    if (c.error.empty()) {
      EXPECT_EQ(conn.ExecSQL(c.sql), c.result) << c.sql;
    } else {
      // Comparing the whole message checks the numeric code and the engine prefix together.
      EXPECT_EQ(errorOf([&] { conn.ExecSQL(c.sql); }).message(), c.error) << c.sql;
    }
    // This is checked on failure too, so the "}" and nosuch cases prove that the first INSERT
    // stays applied ("1").
    EXPECT_EQ(rowsOf(conn), c.rows) << c.sql;
  }
}

TEST(ExecSQL, SyntaxErrorOffsetIsInTheWholeText) {
  DatabaseConnection conn;
  connectTo(conn, "");
  conn.ExecSQL("CREATE TABLE t(a)");
  // The error is in the second statement, after a two-byte character and a
  // line break that reaches the engine as CR LF.
  const std::string text = "INSERT INTO t VALUES('\xC3\xA9');\nINSERT INTO t VALUE(2)";
  DalError e = errorOf([&] { conn.ExecSQL(text); });
  EXPECT_EQ(e.message(), "[DAL][Phys][SQLite] ERROR: near \"VALUE\": syntax error");
  // The offset is 1-based in the caller's whole text, not in the failing statement, and the lone
  // \n counts as one byte. "INSERT INTO t VALUES('" is 22 bytes, plus 2 for the character, plus
  // "');" and "\n", so the second statement starts at 28. VALUE then sits at 0-based 42, and 43 is
  // expected.
  EXPECT_EQ(e.commandTextOffset(), static_cast<int>(text.find("VALUE(2)")) + 1);
  // The first statement's row is kept although the second failed.
  EXPECT_EQ(rowsOf(conn), "\xC3\xA9");
}

TEST(ExecSQL, ValuesGoToParametersInOrderOfFirstAppearance) {
  DatabaseConnection conn;
  connectTo(conn, "");
  conn.ExecSQL("CREATE TABLE p(x, y, z)");
  // :b and :B match without case and count as one parameter, so two values cover three markers: 2
  // goes to :b and :B, and "x" goes to :a, giving "2|x|2".
  EXPECT_EQ(conn.ExecSQL("INSERT INTO p VALUES(:b, :a, :B)", {ParamValue{std::int64_t{2}}, ParamValue{"x"}}), 1);
  EXPECT_EQ(scalarOf(conn.handle(), "SELECT x || '|' || y || '|' || z FROM p"), "2|x|2");

  // Positional markers take the values in their order.
  conn.ExecSQL("DELETE FROM p");
  // true is stored as the integer 1.
  conn.ExecSQL("INSERT INTO p VALUES(?, ?, ?)", {ParamValue{std::int64_t{7}}, ParamValue{"y"}, ParamValue{true}});
  EXPECT_EQ(scalarOf(conn.handle(), "SELECT x || '|' || y || '|' || z FROM p"), "7|y|1");

  // A type given converts a text value; NULL without a type has none (335).
  conn.ExecSQL("DELETE FROM p");
  // Types pair with values by position. The text "12" under ptInteger is stored as an integer, and
  // the unset value under ptString binds NULL.
  conn.ExecSQL("INSERT INTO p VALUES(:v, :w, 0)", {ParamValue{"12"}, ParamValue{}},
               {ParamType::ptInteger, ParamType::ptString});
  EXPECT_EQ(scalarOf(conn.handle(), "SELECT typeof(x) || typeof(y) FROM p"), "integernull");
  // With no type given, an unset ParamValue leaves the parameter's type unknown.
  EXPECT_EQ(errorOf([&] { conn.ExecSQL("INSERT INTO p VALUES(:v, 0, 0)", {ParamValue{}}); }).message(), k335);

  // A later call without values starts from unset parameters again.
  EXPECT_EQ(errorOf([&] { conn.ExecSQL("INSERT INTO p VALUES(:v, :w, 0)"); }).code(), 335);
  // Two values for one distinct parameter throw std::invalid_argument rather than a DalError.
  EXPECT_THROW(conn.ExecSQL("INSERT INTO p VALUES(:v, 0, 0)", {ParamValue{1.5}, ParamValue{2.5}}),
               std::invalid_argument);
}

TEST(ExecSQL, IgnoreFlagSwallowsOnlyMissingObjects) {
  DatabaseConnection conn;
  connectTo(conn, "");
  // With the ignore flag, a missing object yields a result of 0 instead of an error.
  EXPECT_EQ(conn.ExecSQL("DROP TABLE nosuch", true), 0);
  DalError e = errorOf([&] { conn.ExecSQL("DROP TABLE nosuch", false); });
  // The error class and the object name come from the same failure when it is raised.
  EXPECT_EQ(e.errorClass(), dbaccess::ErrorClass::ekObjNotExists);
  EXPECT_EQ(e.objectName(), "nosuch");
  conn.ExecSQL("CREATE TABLE u(a UNIQUE); INSERT INTO u VALUES(1)");
  // A unique-key violation is still raised with the flag set, so the flag covers only missing
  // objects.
  EXPECT_EQ(errorOf([&] { conn.ExecSQL("INSERT INTO u VALUES(1)", true); }).errorClass(),
            dbaccess::ErrorClass::ekUKViolated);
}

TEST(ExecSQL, OpensOnDemandAndReleasesTheFileOnClose) {
  TempDir dir;
  const std::string path = dir.file("e.db");
  DatabaseConnection conn;
  connectTo(conn, path);
  conn.ExecSQL("CREATE TABLE t(a)");
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(conn.ExecSQL("INSERT INTO t VALUES(1)"), 1);  // the same text, prepared once
    // The other handle's write on the next lines is expected to succeed right after Close, and the
    // next ExecSQL reopens the file.
    conn.Close();
    // The connection's statements are gone with its handle: the file is free.
    testsupport::RawDb other(path);
    other.exec("INSERT INTO t VALUES(2)");
  }
  // Each round adds 1 through conn and then 2 through the other handle, giving 1,2,1,2.
  EXPECT_EQ(rowsOf(conn), "1,2,1,2");
}

TEST(ExecSQL, LockedFileFailsAtOnce) {
  TempDir dir;
  const std::string path = dir.file("l.db");
  testsupport::RawDb other(path);
  // The open EXCLUSIVE transaction holds the write lock for as long as other lives, which is the
  // whole test.
  other.exec("CREATE TABLE t(a); BEGIN EXCLUSIVE; INSERT INTO t VALUES(1);");
  DatabaseConnection conn;
  connectTo(conn, path);
  // The test expects the failure to come at once rather than after waiting for the lock, and maps
  // it to ekRecordLocked.
  DalError e = errorOf([&] { conn.ExecSQL("INSERT INTO t VALUES(2)"); });
  EXPECT_EQ(e.message(), "[DAL][Phys][SQLite] ERROR: database is locked");
  EXPECT_EQ(e.errorClass(), dbaccess::ErrorClass::ekRecordLocked);
}
