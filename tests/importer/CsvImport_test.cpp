/*
 * Tests CsvImport end to end against a temporary SQLite database. Each test feeds a CSV text
 * through the fixture's import helper, which writes it to a file, runs the import to completion
 * and records the detected encoding; the test then inspects the result through typed or dump.
 * typed renders every row with each value's storage class and quoted value, so an integer 7 is
 * told apart from the text '7'. dump renders the schema and all rows of every table, so comparing
 * it before and after shows that a failed or cancelled import changed nothing. The last test
 * drives the same import through the command-line tool on a keyed database.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbaccess/DalError.h"
#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/WorkControl.h"
#include "importer/CsvImport.h"
#include "importer/ImportError.h"
#include "support/CliRun.h"
#include "support/ErrorOf.h"
#include "support/KeyedDb.h"
#include "support/TempDir.h"

using importer::CsvImport;
using importer::ImportRequest;
using Lines = std::vector<std::string>;

namespace {

// "中文" in GB18030.
const std::string kGbChinese = "\xD6\xD0\xCE\xC4";

class CsvImportTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Each test gets a fresh database file in its own temporary directory; table t mixes an
    // INTEGER PRIMARY KEY, TEXT, REAL, an INT with a default, an untyped column and NUMERIC, so
    // the tests can see how each declared type takes the imported texts.
    path = dir.file("d.db");
    testsupport::setUp(conn, path);
    testsupport::exec(conn, "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, price REAL, qty INT DEFAULT 7, "
                            "note, code NUMERIC)");
  }
  // Imports csv into table; returns the rows imported.
  std::int64_t import(const std::string& csv, const std::string& table, bool create = false, char separator = 0) {
    // Every call writes to the same file name, replacing the previous text, so successive imports
    // in one test read only their own input; a separator of 0 leaves the choice to detection.
    ImportRequest request{dir.write("in.csv", csv), table, create, separator};
    CsvImport run(conn, request);
    run.Run();
    // Kept in the fixture so a test can check the encoding that the most recent import detected.
    encoding = run.Encoding();
    return run.RowsImported();
  }
  // Every row of table with each value's storage class.
  Lines typed(const std::string& table) {
    std::string columns;
    for (const std::string& row : testsupport::rows(conn, "SELECT name FROM pragma_table_info('" + table + "')"))
      columns += (columns.empty() ? "" : " || '|' || ") + std::string("typeof(\"") + row + "\") || ':' || quote(\"" +
                 row + "\")";
    // Ordered by rowid, so the expected lists follow the order in which the rows were inserted.
    return testsupport::rows(conn, "SELECT " + columns + " FROM \"" + table + "\" ORDER BY rowid");
  }
  // The whole database as text: schema and rows of every table.
  std::string dump() {
    std::string out;
    // Schema lines come first, so a table or index left by a failed import changes the text even
    // when it holds no rows.
    for (const std::string& line : testsupport::rows(conn, "SELECT type || ' ' || name || ' ' || sql FROM sqlite_schema"))
      out += line + "\n";
    for (const std::string& table : testsupport::rows(conn, "SELECT name FROM sqlite_schema WHERE type = 'table'"))
      for (const std::string& line : typed(table)) out += table + ": " + line + "\n";
    return out;
  }

  // Members are destroyed in reverse order, so the connection is closed before the temporary
  // directory goes.
  testsupport::TempDir dir;
  std::string path;
  dbaccess::DatabaseConnection conn;
  importer::TextEncoding encoding{};
};

}  // namespace

// Titles pick the columns (letter case ignored, any order); columns without
// a title take their defaults; an empty field is NULL, "" an empty text;
// numbers go into numeric columns as numbers, texts stay texts.
TEST_F(CsvImportTest, IntoAnExistingTableByTitles) {
  // Traced against t: id counts 1 to 4 as the row id; qty has no title and takes DEFAULT 7;
  // NUMERIC code turns 007 into 7 and 1e3 into 1000, and the 20-digit number, too large for 64
  // bits, into a real; untyped note keeps 12 as text; REAL price keeps n/a as text.
  EXPECT_EQ(import("NAME,Price,note,code\r\n"
                   "apple,1.5,12,007\r\n"
                   "\"pear, green\",2,\"\",1e3\r\n"
                   ",,,\r\n"
                   "\"say \"\"hi\"\"\",n/a,x,12345678901234567890\r\n",
                   "t"),
            4);
  EXPECT_EQ(encoding, importer::TextEncoding::Utf8);
  EXPECT_EQ(typed("t"), (Lines{"integer:1|text:'apple'|real:1.5|integer:7|text:'12'|integer:7",
                               "integer:2|text:'pear, green'|real:2.0|integer:7|text:''|integer:1000",
                               "integer:3|null:NULL|null:NULL|integer:7|null:NULL|null:NULL",
                               "integer:4|text:'say \"hi\"'|text:'n/a'|integer:7|text:'x'|real:1.23456789012345671677e+19"}));
}

// A new table's columns get the type their values share.
TEST_F(CsvImportTest, IntoANewTableWithInferredTypes) {
  // Traced per column: integers only give INTEGER; integers with a real give REAL;
  // 9007199254740993 with 0.5 gives NUMERIC, and the large value stays an exact integer; a letter
  // or 007 gives TEXT; an all-empty column also gives TEXT. The quoted table name is stored
  // without its quotes.
  EXPECT_EQ(import("i,r,n,t,empty,mixed\r\n"
                   "1,1.5,9007199254740993,a,,1\r\n"
                   "-2,3,0.5,007,,x\r\n"
                   ",,,,,\r\n",
                   "\"新 表\"", true),
            3);
  EXPECT_EQ(testsupport::scalar(conn, "SELECT sql FROM sqlite_schema WHERE name = '新 表'"),
            "CREATE TABLE \"新 表\"(\"i\" INTEGER, \"r\" REAL, \"n\" NUMERIC, \"t\" TEXT, \"empty\" TEXT, \"mixed\" TEXT)");
  EXPECT_EQ(typed("新 表"),
            (Lines{"integer:1|real:1.5|integer:9007199254740993|text:'a'|null:NULL|text:'1'",
                   "integer:-2|real:3.0|real:0.5|text:'007'|null:NULL|text:'x'",
                   "null:NULL|null:NULL|null:NULL|null:NULL|null:NULL|null:NULL"}));
}

// Comma, semicolon or tab, found from the records or given; GB18030 when
// the bytes are not UTF-8; a byte-order mark is dropped; blank lines
// between records are skipped.
TEST_F(CsvImportTest, SeparatorsEncodingsAndBlankLines) {
  testsupport::exec(conn, "CREATE TABLE s(a TEXT, b TEXT)");
  // Semicolon wins because it splits every record into two fields, while the comma appears only in
  // 1,5; the blank line between records is skipped, so 2 rows go in.
  EXPECT_EQ(import("a;b\r\n1,5;x\r\n\r\n2;y\r\n", "s"), 2);
  // The byte-order mark is dropped before the titles, tab is detected, and the quoted z; keeps its
  // semicolon.
  EXPECT_EQ(import("\xEF\xBB\xBF" "a\tb\n3\t\"z;\"\n", "s"), 1);
  // An explicit separator skips detection, which would choose only among comma, semicolon and tab.
  EXPECT_EQ(import("a|b\r\n4|w\r\n", "s", false, '|'), 1);
  EXPECT_EQ(encoding, importer::TextEncoding::Utf8);
  // The quoted second field spans a line end, which stays inside the text as CR LF.
  EXPECT_EQ(import("a,b\r\n" + kGbChinese + ",\"" + kGbChinese + "\r\n" + kGbChinese + "\"\r\n", "s"), 1);
  EXPECT_EQ(encoding, importer::TextEncoding::Gb18030);
  EXPECT_EQ(typed("s"), (Lines{"text:'1,5'|text:'x'", "text:'2'|text:'y'", "text:'3'|text:'z;'", "text:'4'|text:'w'",
                               "text:'中文'|text:'中文\r\n中文'"}));
  // In a one-column file an empty line is a NULL.
  testsupport::exec(conn, "CREATE TABLE one(v)");
  // The titles are followed by 1, an empty line and a quoted empty field, giving 3 rows: the empty
  // line becomes NULL and the quoted empty field becomes ''.
  EXPECT_EQ(import("v\r\n1\r\n\r\n\"\"\r\n", "one"), 3);
  EXPECT_EQ(typed("one"), (Lines{"text:'1'", "null:NULL", "text:''"}));
}

// Any fault leaves the database exactly as it was, rows before the fault
// and a new table included, and names the line.
TEST_F(CsvImportTest, AFaultLeavesTheDatabaseUnchangedAndNamesTheLine) {
  // The unique index makes the last fault a constraint error raised only after x and y went in, so
  // the dump check also covers rows inserted before a fault.
  testsupport::exec(conn, "INSERT INTO t(name) VALUES('kept'); CREATE UNIQUE INDEX tu ON t(name)");
  const std::string before = dump();
  struct Fault {
    const char* name;
    std::string csv;
    bool create;
    std::string message;
  };
  const std::vector<Fault> faults = {
      {"more fields than titles", "name,note\r\na,1\r\nb,2,3\r\n", false,
       "[DAL][Import]-2204. Line 3: 3 fields, more than the 2 column titles"},
      {"fewer fields", "name,note\r\na,1\r\n\"b\r\nc\"\r\n", true,
       "[DAL][Import]-2204. Line 3: 1 field, fewer than the 2 column titles"},
      {"unclosed quote", "name,note\r\na,1\r\nb,\"2\r\nc,3\r\n", false,
       "[DAL][Import]-2202. Line 3: a quoted field is not closed before the end of the file"},
      {"unclosed quote, new table", "name,note\r\na,1\r\nb,\"2\r\n", true,
       "[DAL][Import]-2202. Line 3: a quoted field is not closed before the end of the file"},
      {"neither UTF-8 nor GB18030", "name,note\r\na,1\r\n\r\nb," + kGbChinese + "\xFF\xFE\r\n", false,
       "[DAL][Import]-2201. Line 4: bytes that are neither UTF-8 nor GB18030"},
      {"marked UTF-8 but not", "\xEF\xBB\xBF" "name\r\na\r\n" + kGbChinese + "\r\n", false,
       "[DAL][Import]-2201. Line 3: bytes that are not UTF-8, in a file that begins with the UTF-8 byte-order mark"},
      {"text after a quote", "name,note\r\n\"a\"b,1\r\n", false,
       "[DAL][Import]-2203. Line 2: text follows the closing quote of a field"},
      {"unknown title", "name,colour\r\na,1\r\n", false,
       "[DAL][Import]-2205. Line 1: the column title \"colour\" matches no column of the table t"},
      {"title twice", "name,Name\r\na,1\r\n", false, "[DAL][Import]-2206. Line 1: the column title \"Name\" appears twice"},
      {"no titles", "", false, "[DAL][Import]-2207. The file holds no column titles"},
      {"new table exists", "a\r\n1\r\n", true, "[DAL][Import]-2209. Table or view 't' already exists"},
      {"a constraint of the table", "name\r\nx\r\ny\r\nkept\r\n", false,
       "[DAL][Phys][SQLite] ERROR: UNIQUE constraint failed: t.name"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    try {
      import(f.csv, f.create && std::string(f.name) != "new table exists" ? "fresh" : "t", f.create);
      ADD_FAILURE() << "no error";
    } catch (const dbaccess::DalError& e) {
      EXPECT_EQ(e.message(), f.message);
    }
    // Checked after every case, so no fault may leave a new table, an index or a row behind.
    EXPECT_EQ(dump(), before);
  }
  // A missing target table is reported by the SQLite layer, not the import layer.
  const auto missing = testsupport::errorOf([&] { import("a\r\n1\r\n", "nothing"); });
  EXPECT_EQ(missing.message(), "[DAL][Phys][SQLite]-2100. Table or view 'nothing' not found");
}

// A cancel between slices undoes everything; inside a transaction the user
// opened, the import is one part of it, kept or rolled back with it.
TEST_F(CsvImportTest, CancelUndoesAndAnOpenTransactionHoldsTheImport) {
  std::string csv = "name\r\n";
  // 5000 records, so the import cannot finish in a single slice.
  for (int i = 0; i < 5000; ++i) csv += "n" + std::to_string(i) + "\r\n";
  const std::string before = dump();
  for (const bool create : {true, false}) {
    // Slices of no time stop after every few hundred records.
    CsvImport run(conn, {dir.write("big.csv", csv), create ? "fresh" : "t", create, 0});
    while (run.RowsImported() == 0) ASSERT_TRUE(run.Step(std::chrono::milliseconds(0)));
    EXPECT_GT(run.Done(), 0);
    EXPECT_LE(run.Done(), run.Total());
  }
  // Each run object went out of scope unfinished; this dump shows that its rows, and in the create
  // pass its new table, were undone.
  EXPECT_EQ(dump(), before);
  {
    CsvImport run(conn, {dir.write("big.csv", csv), "t", false, 0});
    dbaccess::WorkControl control;
    // Cancelled before Run is called, so Run throws WorkCancelled and the database must match the
    // earlier dump.
    control.cancel();
    EXPECT_THROW(run.Run(&control), dbaccess::WorkCancelled);
  }
  EXPECT_EQ(dump(), before);

  // Inside a transaction the user opened, the import joins it rather than committing: all 5000
  // rows are visible in it, and the ROLLBACK removes them.
  testsupport::exec(conn, "BEGIN");
  EXPECT_EQ(import(csv, "t"), 5000);
  EXPECT_EQ(testsupport::scalar(conn, "SELECT count(*) FROM t"), "5000");
  testsupport::exec(conn, "ROLLBACK");
  EXPECT_EQ(dump(), before);
}

// The rows go in under the connection's key: the file stays encrypted.
TEST_F(CsvImportTest, EncryptedFilesStayEncryptedThroughTheCli) {
  const std::string db = dir.file("k.db");
  {
    dbaccess::DatabaseConnection keyed;
    // The key is given as a connection option here; the CLI receives the same key through
    // --password.
    testsupport::setUp(keyed, db, {"Password=secret"});
    testsupport::exec(keyed, "CREATE TABLE k(a TEXT, b INTEGER)");
  }
  const std::string csv = dir.write("k.csv", "a,b\r\n" + kGbChinese + ",1\r\nplain,2\r\n");
  const auto r = testsupport::runCli({"--password", "secret", db, "import", csv, "k"});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "2\n");
  // The row count goes to standard output and the detected encoding to standard error.
  EXPECT_EQ(r.err, "encoding: GB18030\n");
  const std::string bytes = testsupport::fileBytes(db);
  // An unencrypted SQLite file starts with this header string; the keyed file must not, and the
  // imported plain text must not appear anywhere in its bytes.
  EXPECT_NE(bytes.rfind("SQLite format 3", 0), 0u);
  EXPECT_EQ(bytes.find("plain"), std::string::npos);
  const auto q = testsupport::runCli({"--password", "secret", db, "query", "SELECT a, typeof(b) FROM k"});
  EXPECT_EQ(q.out, "a\ttypeof(b)\n中文\tinteger\nplain\tinteger\n共2\n");

  // --create, --separator and the usage errors.
  const std::string semi = dir.write("s.csv", "x;y\r\n1;2\r\n");
  // --separator with a comma overrides detection, so x;y stays a single column title of the new
  // table n.
  EXPECT_EQ(testsupport::runCli({"--password", "secret", db, "import", semi, "n", "--create", "--separator", ","}).out,
            "1\n");
  EXPECT_EQ(testsupport::runCli({"--password", "secret", db, "query", "SELECT * FROM n"}).out, "x;y\n1;2\n共1\n");
  // A missing table argument, or a separator longer than one character, is a usage error with exit
  // code 2.
  EXPECT_EQ(testsupport::runCli({db, "import", semi}).rc, 2);
  EXPECT_EQ(testsupport::runCli({db, "import", semi, "n", "--separator", "ab"}).rc, 2);
  const auto bad = testsupport::runCli({"--password", "secret", db, "import", semi, "k"});
  // An import fault gives exit code 1, and the error's message is printed on standard error.
  EXPECT_EQ(bad.rc, 1);
  EXPECT_EQ(bad.err, "EDALException: [DAL][Import]-2205. Line 1: the column title \"x\" matches no column of the table k\n");
}
