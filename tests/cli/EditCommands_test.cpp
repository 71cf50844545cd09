// marrowbase-cli edit, insert and delete: the statements a post or delete
// sends, compared exactly, and what the table holds afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CliRun.h"
#include "support/RawDb.h"
#include "support/TempDir.h"

using testsupport::RawDb;
using testsupport::TempDir;

namespace {

// Each table serves particular cases: COMPANY has a primary key and NOT NULL columns, a has an
// AUTOINCREMENT key and a default, n has no key and holds a NULL, twin has two identical rows and
// no key, w has names long enough to wrap the statement, "my table" has names that need quoting,
// v2 is a computed view, and cv is a plain view over COMPANY.
constexpr const char* kSchema =
    "BEGIN; CREATE TABLE COMPANY(ID INT PRIMARY KEY NOT NULL, AGE INT NOT NULL, NAME TEXT NOT NULL);"
    "INSERT INTO COMPANY VALUES(3, 30, 'Paul'), (4, 25, 'Ann');"
    "CREATE TABLE a(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, v TEXT DEFAULT 'z');"
    "CREATE TABLE n(p TEXT, q INT); INSERT INTO n VALUES('x', NULL), ('y', 2);"
    "CREATE TABLE twin(p TEXT); INSERT INTO twin VALUES('same'), ('same');"
    "CREATE TABLE w(c_aaaaaaaaaa1 INT, c_aaaaaaaaaa2 INT, c_aaaaaaaaaa3 INT, c_aaaaaaaaaa4 INT, c_aaaaaaaaaa5 INT);"
    "CREATE TABLE \"my table\"(\"a b\" INT PRIMARY KEY, v INT); INSERT INTO \"my table\" VALUES(1, 1);"
    "CREATE VIEW v2 AS SELECT 1 + 1 AS two;"
    "CREATE VIEW cv AS SELECT * FROM COMPANY; COMMIT;";

// One run of the tool and its expected outcome.
struct Case {
  // Everything after the file path, starting with the command name and then the query, so args[1]
  // is the query.
  std::vector<std::string> args;
  // 0 for a successful post or delete, 1 for a failure reported on stderr.
  int rc;
  std::string out;    // all of it on success; the error line on failure
  std::string check;  // a query on the file afterwards ...
  std::string holds;  // ... and its first value
};

}  // namespace

// On success the output shows the generated SQL with its line breaks written as the text \r\n,
// then each parameter, the number of rows changed, and the row as it stands after posting.
TEST(CliEditCommands, PrintTheGeneratedStatementsExactly) {
  // Row numbers count from 1, so row 1 of COMPANY is ID 3. A table with a key is matched on the
  // key alone, while n, which has no key, is matched on every old value, and its NULL becomes "q
  // IS NULL" instead of a parameter. "q=" with nothing after it sets NULL. The repeated ID column
  // is named ID_1, and its old value becomes OLD_ID$_1. The failing cases show with their check
  // that nothing was stored.
  const Case cases[] = {
      {{"edit", "Select * from COMPANY", "1", "AGE=40"},
       0,
       "> UPDATE COMPANY\\r\\nSET AGE = :NEW_AGE\\r\\nWHERE ID = :OLD_ID\n"
       "  NEW_AGE=40\n  OLD_ID=3\nchanged: 1\nrow:\t3\t40\tPaul\n",
       "SELECT AGE FROM COMPANY WHERE ID = 3", "40"},
      {{"insert", "Select * from a", "name=x"},
       0,
       "> INSERT INTO a\\r\\n(name)\\r\\nVALUES (:NEW_name);\\r\\nSELECT id\\r\\nFROM a\\r\\n"
       "WHERE id = LAST_INSERT_AUTOGEN()\n"
       "  NEW_name=x\nchanged: 1\nrow:\t1\tx\tz\n",
       "SELECT v FROM a", "z"},
      {{"insert", "Select * from a"},
       0,
       "> INSERT INTO a\\r\\nDEFAULT VALUES;\\r\\nSELECT id\\r\\nFROM a\\r\\nWHERE id = LAST_INSERT_AUTOGEN()\n"
       "changed: 1\nrow:\t1\t\tz\n",
       "SELECT count(*) FROM a", "1"},
      {{"edit", "Select * from n", "1", "q=5"},
       0,
       "> UPDATE n\\r\\nSET q = :NEW_q\\r\\nWHERE p = :OLD_p AND q IS NULL\n"
       "  NEW_q=5\n  OLD_p=x\nchanged: 1\nrow:\tx\t5\n",
       "SELECT q FROM n WHERE p = 'x'", "5"},
      {{"edit", "Select * from n", "2", "q="},
       0,
       "> UPDATE n\\r\\nSET q = :NEW_q\\r\\nWHERE p = :OLD_p AND q = :OLD_q\n"
       "  NEW_q is null\n  OLD_p=y\n  OLD_q=2\nchanged: 1\nrow:\ty\t\n",
       "SELECT count(*) FROM n WHERE q IS NULL", "2"},
      {{"delete", "SELECT rowid AS DAL__rowid, * FROM n", "2"},
       0,
       "> DELETE FROM n\\r\\nWHERE rowid = :OLD_rowid\n  OLD_rowid=2\nchanged: 1\n",
       "SELECT group_concat(p) FROM n", "x"},
      {{"insert", "Select * from w", "c_aaaaaaaaaa1=1", "c_aaaaaaaaaa2=2", "c_aaaaaaaaaa3=3", "c_aaaaaaaaaa4=4",
        "c_aaaaaaaaaa5=5"},
       0,
       "> INSERT INTO w\\r\\n(c_aaaaaaaaaa1, c_aaaaaaaaaa2, c_aaaaaaaaaa3, c_aaaaaaaaaa4,\\r\\n  c_aaaaaaaaaa5)\\r\\n"
       "VALUES (:NEW_c_aaaaaaaaaa1, :NEW_c_aaaaaaaaaa2,\\r\\n  :NEW_c_aaaaaaaaaa3, :NEW_c_aaaaaaaaaa4, "
       ":NEW_c_aaaaaaaaaa5)\n"
       "  NEW_c_aaaaaaaaaa1=1\n  NEW_c_aaaaaaaaaa2=2\n  NEW_c_aaaaaaaaaa3=3\n  NEW_c_aaaaaaaaaa4=4\n"
       "  NEW_c_aaaaaaaaaa5=5\nchanged: 1\nrow:\t1\t2\t3\t4\t5\n",
       "SELECT c_aaaaaaaaaa5 FROM w", "5"},
      {{"edit", "Select * from \"my table\"", "1", "v=7"},
       0,
       "> UPDATE \"my table\"\\r\\nSET v = :NEW_v\\r\\nWHERE \"a b\" = :OLD_a_b\n"
       "  NEW_v=7\n  OLD_a_b=1\nchanged: 1\nrow:\t1\t7\n",
       "SELECT v FROM \"my table\"", "7"},
      {{"edit", "SELECT ID, ID, AGE FROM COMPANY", "2", "ID_1=9"},
       0,
       "> UPDATE COMPANY\\r\\nSET ID = :NEW_ID\\r\\nWHERE ID = :OLD_ID AND ID = :OLD_ID$_1\n"
       "  NEW_ID=9\n  OLD_ID=4\n  OLD_ID$_1=4\nchanged: 1\nrow:\t9\t9\t25\n",
       "SELECT group_concat(ID) FROM COMPANY", "3,9"},
      // Identical rows without key: the count is 2, and both stay as they were.
      {{"edit", "Select * from twin", "1", "p=other"},
       1,
       "EDALException: [DAL][DApt]-400. Update command updated [2] instead of [1] record. Possible reasons: "
       "update table does not have PK or row identifier, record has been changed/deleted by another user\n",
       "SELECT group_concat(p) FROM twin", "same,same"},
      {{"delete", "Select * from twin", "2"},
       1,
       "EDALException: [DAL][DApt]-400. Delete command deleted [2] instead of [1] record. Possible reasons: "
       "update table does not have PK or row identifier, record has been changed/deleted by another user\n",
       "SELECT count(*) FROM twin", "2"},
      {{"insert", "Select * from COMPANY", "ID=5", "AGE=20"},
       1,
       "EDataSetError: Field 'NAME' must have a value\n",
       "SELECT count(*) FROM COMPANY", "2"},
      {{"delete", "Select * from v2", "1"},
       1,
       "EDALException: [DAL][Phys]-329. Cannot generate update query. WHERE condition is empty\n",
       "SELECT count(*) FROM COMPANY", "2"},
      {{"insert", "SELECT 1 AS x"},
       1,
       "EDALException: [DAL][Phys]-330. Cannot generate update query. Update table undefined\n",
       "SELECT count(*) FROM COMPANY", "2"},
      {{"edit", "Select * from v2", "1", "two=3"},
       1,
       "EDataSetError: Field 'two' cannot be modified\n",
       "SELECT count(*) FROM COMPANY", "2"},
      {{"edit", "Select * from cv", "1", "AGE=41"},
       1,
       "ESQLiteNativeException: [DAL][Phys][SQLite] ERROR: cannot modify cv because it is a view\n",
       "SELECT AGE FROM COMPANY WHERE ID = 3", "30"},
      {{"edit", "Select * from COMPANY", "1", "AGE=4x"},
       1,
       "EDataSetError: '4x' is not a valid integer value for field 'AGE'\n",
       "SELECT AGE FROM COMPANY WHERE ID = 3", "30"},
  };
  for (const Case& c : cases) {
    // Each case gets its own folder and a new copy of the schema, so no case sees the changes made
    // by another.
    TempDir dir;
    const std::string db = dir.file("e.db");
    RawDb(db).exec(kSchema);
    std::vector<std::string> args{db};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = testsupport::runCli(args);
    // The query and stderr label a failure so that the failing case can be found among the many in
    // the loop.
    EXPECT_EQ(r.rc, c.rc) << c.args[1] << "\n" << r.err;
    // On success all of stdout must match; on failure only the error line on stderr is compared.
    EXPECT_EQ(c.rc == 0 ? r.out : r.err, c.out) << c.args[1];
    // Reading the file back through a separate connection confirms what was stored, or that a
    // failed command left the data as it was.
    EXPECT_EQ(RawDb(db).scalar(c.check), c.holds) << c.args[1];
  }
}

TEST(CliEditCommands, RowArgumentsAreChecked) {
  TempDir dir;
  const std::string db = dir.file("e.db");
  RawDb(db).exec(kSchema);
  // A row that is not a number, and an assignment without "=", are usage errors caught before
  // anything runs.
  EXPECT_EQ(testsupport::runCli({db, "edit", "Select * from COMPANY", "x", "AGE=1"}).rc, 2);
  EXPECT_EQ(testsupport::runCli({db, "edit", "Select * from COMPANY", "1", "AGE"}).rc, 2);
  // COMPANY has two rows, so row 3 is past the end; this is a run-time failure with rc 1 rather
  // than a usage error, and no row is deleted.
  const auto past = testsupport::runCli({db, "delete", "Select * from COMPANY", "3"});
  EXPECT_EQ(past.rc, 1);
  EXPECT_EQ(past.err, "Exception: the result has no row 3\n");
  EXPECT_EQ(RawDb(db).scalar("SELECT count(*) FROM COMPANY"), "2");
}
