/*
 * Checks engineError, which turns an SQLite result code and message into a DalError that carries a
 * kind name, code, error class, object name, message and command text offset. The table maps
 * result codes and message texts to classes and to the object named in the text. The other tests
 * cover the not-a-database wording, texts that already carry a [DAL] tag, a codec text and code
 * that replace the engine's, and finding where a syntax error sits in the SQL.
 */
#include <gtest/gtest.h>

#include "dbaccess/EngineError.h"
#include "engine/Engine.h"

using dbaccess::ErrorClass;

// The object name is taken from the text as it stands: the locked-table row keeps the blank after
// the colon, giving " t", and a bare SQLITE_CONSTRAINT whose text says "is not unique" still maps
// to ekUKViolated.
TEST(EngineError, ClassFromResultCodeAndText) {
  struct Case {
    int rc;
    const char* text;
    ErrorClass cls;
    const char* object;
  } cases[] = {
      {SQLITE_ERROR, "no such table: Foo", ErrorClass::ekObjNotExists, "Foo"},
      {SQLITE_ERROR, "near \"x\": syntax error", ErrorClass::ekOther, ""},
      {SQLITE_ABORT, "abort", ErrorClass::ekCmdAborted, ""},
      {SQLITE_INTERRUPT, "interrupted", ErrorClass::ekCmdAborted, ""},
      {SQLITE_BUSY, "database is locked", ErrorClass::ekRecordLocked, ""},
      {SQLITE_LOCKED_SHAREDCACHE, "database table is locked: t", ErrorClass::ekRecordLocked, " t"},
      {SQLITE_CONSTRAINT_NOTNULL, "t.a may not be null", ErrorClass::ekOther, "t.a"},
      {SQLITE_CONSTRAINT_FOREIGNKEY, "FOREIGN KEY constraint failed", ErrorClass::ekFKViolated, ""},
      {SQLITE_CONSTRAINT_UNIQUE, "UNIQUE constraint failed: t.a", ErrorClass::ekUKViolated, "t.a"},
      {SQLITE_CONSTRAINT, "column a is not unique", ErrorClass::ekUKViolated, "column a"},
      {SQLITE_CONSTRAINT, "PRIMARY KEY must be unique", ErrorClass::ekUKViolated, ""},
      {SQLITE_CONSTRAINT_CHECK, "CHECK constraint failed: c", ErrorClass::ekOther, ""},
  };
  for (const auto& c : cases) {
    auto e = dbaccess::engineError(c.rc, c.text);
    EXPECT_EQ(e.errorClass(), c.cls) << c.text;
    EXPECT_EQ(e.objectName(), c.object) << c.text;
    EXPECT_EQ(e.kindName(), "ESQLiteNativeException");
    EXPECT_EQ(e.code(), 1600);
    // Each case gets the same prefix, with the engine text appended unchanged.
    EXPECT_EQ(e.message(), std::string("[DAL][Phys][SQLite] ERROR: ") + c.text);
  }
}

TEST(EngineError, NotADatabaseKeepsTheWordingTheWindowLooksFor) {
  auto e = dbaccess::engineError(SQLITE_NOTADB, "file is not a database");
  EXPECT_EQ(e.message(), "[DAL][Phys][SQLite] ERROR: file is encrypted or is not a database");
}

TEST(EngineError, TextWithDalTagIsUsedAlone) {
  auto e = dbaccess::engineError(SQLITE_ERROR, "[DAL][Phys]-335. Parameter [X] not found");
  EXPECT_EQ(e.message(), "[DAL][Phys]-335. Parameter [X] not found");
}

// The codec's text and code both replace the engine's, and the class becomes ekUserPwdInvalid even
// though the engine code is an I/O one.
TEST(EngineError, CodecTextReplacesTheEngineText) {
  auto e = dbaccess::engineError(SQLITE_IOERR_DATA, "disk I/O error",
                                 {"Cipher: DB is not encrypted", 1604});
  EXPECT_EQ(e.message(), "[DAL][Phys][SQLite] ERROR: Cipher: DB is not encrypted");
  EXPECT_EQ(e.code(), 1604);
  EXPECT_EQ(e.errorClass(), ErrorClass::ekUserPwdInvalid);
}

TEST(EngineError, SyntaxErrorRecordsTheTokenOffset) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  const std::string sql = "SELECT 1 FROM t WHERE ORDER";
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
  auto e = dbaccess::engineError(db, rc, sql);
  // The engine reports where the failing token starts: "ORDER" begins at index 22 of "SELECT 1
  // FROM t WHERE ORDER".
  EXPECT_EQ(e.commandTextOffset(), 22);
  sqlite3_close(db);
  // without an engine offset, the quoted token is searched in the text
  auto e2 = dbaccess::engineError(SQLITE_ERROR, "near \"WHERE\": syntax error", {}, sql);
  // The quoted token WHERE is found in the SQL text, at index 16.
  EXPECT_EQ(e2.commandTextOffset(), 16);
}
