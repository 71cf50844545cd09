#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dbaccess/DalError.h"
#include "dbaccess/DatabaseConnection.h"
#include "support/ErrorOf.h"
#include "support/RawDb.h"
#include "support/TempDir.h"
#include "support/TestPlatform.h"

using dbaccess::DalError;
using dbaccess::DatabaseConnection;
using testsupport::errorOf;
using testsupport::RawDb;
using testsupport::TempDir;

namespace {

std::string pragma(DatabaseConnection& c, const std::string& name) {
  sqlite3_stmt* raw = nullptr;
  sqlite3_prepare_v2(c.handle(), ("PRAGMA " + name).c_str(), -1, &raw, nullptr);
  dbaccess::StmtHandle st(raw);
  if (sqlite3_step(st.get()) != SQLITE_ROW) return {};
  return reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
}

}  // namespace

// Each case opens its own new file, so a setting that persists in a database, such as encoding or
// WAL mode, cannot carry into the next case; the rows with an empty extra check the defaults.
TEST(DatabaseConnection, OpenSequenceSetsItsPragmas) {
  TempDir dir;
  struct Case {
    std::string extra;
    std::string pragma;
    std::string value;
  } cases[] = {
      {"", "cache_size", "10000"},
      {"", "locking_mode", "exclusive"},
      {"", "synchronous", "0"},
      {"", "journal_mode", "delete"},
      {"", "foreign_keys", "1"},
      {"CacheSize=500", "cache_size", "500"},
      {"CacheSize=", "cache_size", "10000"},  // present without a value: default
      {"LockingMode=Normal", "locking_mode", "normal"},
      {"Synchronous=Full", "synchronous", "2"},
      {"JournalMode=WAL", "journal_mode", "wal"},
      {"ForeignKeys=Off", "foreign_keys", "0"},
      {"OpenMode=CreateUTF16", "encoding", "UTF-16le"},
      {"OpenMode=CreateUTF8", "encoding", "UTF-8"},
      {"SQLiteAdvanced=auto_vacuum = 1; user_version = 7", "user_version", "7"},
  };
  // n gives each case a distinct file name: p0.db, p1.db and so on.
  int n = 0;
  for (const auto& c : cases) {
    DatabaseConnection conn;
    conn.params().Add("DriverID=SQLite");
    conn.params().Add("Database=" + dir.file("p" + std::to_string(n++) + ".db"));
    // Lines go in through Add, not through the connection string parser, so a value that holds
    // ';', as the SQLiteAdvanced row does, stays whole; user_version 7 shows that the second
    // assignment in it ran.
    if (!c.extra.empty()) conn.params().Add(c.extra);
    conn.Open();
    EXPECT_EQ(pragma(conn, c.pragma), c.value) << c.extra;
  }
}

// The file is made UTF-16 before the connection sees it, and the encoding still reads UTF-16le
// afterwards, so CreateUTF8 does not convert a database that already exists.
TEST(DatabaseConnection, CreateUTF8LeavesAnExistingEncoding) {
  TempDir dir;
  const std::string path = dir.file("u16.db");
  {
    RawDb raw(path);
    raw.exec("PRAGMA encoding='UTF-16'; CREATE TABLE t(a);");
  }
  DatabaseConnection conn;
  conn.SetConnectionString("DriverID=SQLite; OpenMode=CreateUTF8; Database=" + path);
  EXPECT_EQ(pragma(conn, "encoding"), "UTF-16le");
}

TEST(DatabaseConnection, OpenModesAndPaths) {
  TempDir dir;
  {
    DatabaseConnection conn;  // a missing path is created
    conn.SetConnectionString("DriverID=SQLite; Database=" + dir.file("new.db"));
    conn.Open();
    EXPECT_TRUE(conn.Connected());
    EXPECT_TRUE(std::filesystem::exists(dir.file("new.db")));
  }
  // Neither ReadWrite nor ReadOnly creates a missing file: Open throws with the engine's text, and
  // the connection stays closed.
  for (const char* mode : {"ReadWrite", "ReadOnly"}) {
    DatabaseConnection conn;
    conn.SetConnectionString(std::string("DriverID=SQLite; OpenMode=") + mode +
                             "; Database=" + dir.file("missing.db"));
    auto e = errorOf([&] { conn.Open(); });
    EXPECT_EQ(e.message(), "[DAL][Phys][SQLite] ERROR: unable to open database file") << mode;
    EXPECT_FALSE(conn.Connected());
  }
  {
    DatabaseConnection conn;  // empty Database: a private in-memory database
    conn.SetConnectionString("DriverID=SQLite; Database=");
    conn.Open();
    EXPECT_EQ(pragma(conn, "database_list").size(), 1u);
    // SQLite reports an empty file name for the main database when it is in memory or temporary.
    EXPECT_STREQ(sqlite3_db_filename(conn.rawHandle(), "main"), "");
  }
  {
    // The variable is set before Open, and the line goes in through Add, so both the $(NAME)
    // expansion and the ';' reach the file name, which ends up as env;x.db in the directory.
    testsupport::SetEnvironment("MB_TEST_DIR", dir.path().string().c_str());
    DatabaseConnection conn;  // $(NAME) from the environment
    conn.params().Add("DriverID=SQLite");
    conn.params().Add("Database=$(MB_TEST_DIR)/env;x.db");
    conn.Open();
    EXPECT_TRUE(std::filesystem::exists(dir.file("env;x.db")));
  }
}

TEST(DatabaseConnection, ErrorsCarryKindMessageAndCode) {
  TempDir dir;
  const std::string text = dir.write("text.db", "this is plainly a text file, not a database\n");
  {
    DatabaseConnection conn;
    // With no DriverID line, Open fails before reaching the engine, with kind EDALException and
    // code 340.
    conn.params().Add("Database=" + dir.file("x.db"));
    auto e = errorOf([&] { conn.Open(); });
    EXPECT_EQ(e.kindName(), "EDALException");
    EXPECT_EQ(e.code(), 340);
    EXPECT_EQ(e.message(),
              "[DAL][Comp][Clnt]-340. Driver ID is not defined. Set Connection.DriverName or add "
              "DriverID to your connection definition");
  }
  {
    DatabaseConnection conn;
    // The text file opens but the engine rejects it, and the message uses the wording for an
    // encrypted file or one that is not a database.
    conn.SetConnectionString("DriverID=SQLite; Database=" + text);
    auto e = errorOf([&] { conn.Open(); });
    EXPECT_EQ(e.kindName(), "ESQLiteNativeException");
    EXPECT_EQ(e.code(), 1600);
    EXPECT_EQ(e.message(), "[DAL][Phys][SQLite] ERROR: file is encrypted or is not a database");
    EXPECT_FALSE(conn.Connected());
  }
  {
    const std::string path = dir.file("locked.db");
    RawDb other(path);
    // other keeps an exclusive transaction open, so the table listing fails with the engine's
    // locked message, which is classed as ekRecordLocked.
    other.exec("CREATE TABLE t(a); BEGIN EXCLUSIVE; INSERT INTO t VALUES (1);");
    DatabaseConnection conn;
    conn.SetConnectionString("DriverID=SQLite; Database=" + path);
    std::vector<std::string> names;
    auto e = errorOf([&] { conn.GetTableNames("", "", "", names, dbaccess::osMy, dbaccess::tkTable); });
    EXPECT_EQ(e.message(), "[DAL][Phys][SQLite] ERROR: database is locked");
    EXPECT_EQ(e.errorClass(), dbaccess::ErrorClass::ekRecordLocked);
  }
}

// Any parameter change closes an open connection, even setting the same connection string again,
// and each listener runs while the handle is still open.
TEST(DatabaseConnection, ParameterChangesCloseAndBoundObjectsCloseFirst) {
  TempDir dir;
  DatabaseConnection conn;
  const std::string cs = "DriverID=SQLite; Database=" + dir.file("a.db");
  conn.SetConnectionString(cs);
  int closed = 0;
  // The returned token is what removeCloseListener takes; once it is removed, opening and closing
  // through SetConnected leaves the count at 2.
  int token = conn.addCloseListener([&] {
    EXPECT_NE(conn.rawHandle(), nullptr);  // the handle is still open for them
    ++closed;
  });
  conn.Open();
  conn.SetConnectionString(cs);  // the same text still closes
  EXPECT_FALSE(conn.Connected());
  EXPECT_EQ(closed, 1);
  conn.Open();
  conn.params().Add("CacheSize=5");
  EXPECT_FALSE(conn.Connected());
  EXPECT_EQ(closed, 2);
  conn.removeCloseListener(token);
  conn.SetConnected(true);
  conn.SetConnected(false);
  EXPECT_EQ(closed, 2);
  // The three lines are DriverID and Database from the string, plus CacheSize=5.
  EXPECT_EQ(conn.params().Count(), 3u);  // lines stay after closing
}

// The NewPassword line is removed both after a successful open and after one that throws; the
// failing connection has no DriverID, so it throws before the file is touched, and no Password
// line is left either.
TEST(DatabaseConnection, NoNewPasswordLineIsLeftAfterAnyOpen) {
  TempDir dir;
  DatabaseConnection ok;
  ok.SetConnectionString("DriverID=SQLite; Database=" + dir.file("a.db"));
  ok.params().Add("NewPassword=");
  ok.Open();
  EXPECT_FALSE(ok.params().Present("NewPassword"));

  DatabaseConnection failing;
  failing.SetConnectionString("Database=" + dir.file("a.db"));
  failing.params().Add("NewPassword=x");
  EXPECT_THROW(failing.Open(), DalError);
  EXPECT_FALSE(failing.params().Present("NewPassword"));
  EXPECT_FALSE(failing.params().Present("Password"));
}

// SetConnectionString parses, so the ';' cuts the path and the rest, "b.db", becomes the value;
// Add keeps the whole line, and Open creates a file named a;b.db.
TEST(DatabaseConnection, PathWithSemicolonStaysWholeThroughAdd) {
  TempDir dir;
  const std::string path = dir.file("a;b.db");
  DatabaseConnection cut;
  cut.SetConnectionString("DriverID=SQLite; Database=" + path);
  EXPECT_EQ(cut.params().Value("Database"), "b.db");

  DatabaseConnection whole;
  whole.params().Add("DriverID=SQLite");
  whole.params().Add("Database=" + path);
  whole.Open();
  EXPECT_TRUE(std::filesystem::exists(path));
}
