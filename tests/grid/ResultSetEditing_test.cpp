// Editing the result set: states, posting on moves, placeholders, the
// row-count rule with its rollback, read-only fields and the conversion of
// typed text.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>

#include "grid/ResultSetModel.h"
#include "support/ErrorOf.h"
#include "support/GridFixture.h"
#include "support/Scalar.h"

using grid::DataSetState;
using testsupport::errorOf;
using testsupport::GridDb;

namespace {

// Reads through the connection's own handle rather than the result set, so each check sees what
// the table really holds after a post, cancel or rollback.
std::string scalar(GridDb& db, const std::string& sql) { return testsupport::scalarOf(db.conn.handle(), sql); }

}  // namespace

// Insert and Append add a pending row that the model shows as an extra row carrying a placeholder
// key. A pending row nobody touched is dropped on a move, while one with a typed value is posted
// and read back.
TEST(ResultSetEditing, InsertCancelAndPostFollowTheStatesAndTheModel) {
  GridDb db;
  // AUTOINCREMENT gives the posted row id 3 after the two seeded rows, which is the value the
  // model shows later instead of the placeholder.
  db.exec("CREATE TABLE t(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL);"
          "INSERT INTO t(name) VALUES('a'), ('b')");
  db.open("Select * from t");
  grid::ResultSetModel model(db.rs);
  QAbstractItemModelTester tester(&model);

  db.rs.Next();
  // Insert puts the new row at the current position: after Next that is row 2, so 'b' moves down
  // and the model grows to 3 rows.
  db.rs.Insert();  // before row 2
  EXPECT_EQ(db.rs.State(), DataSetState::dsInsert);
  EXPECT_EQ(db.rs.RecNo(), 2);
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_EQ(db.rs.FieldAt(0).AsString(), "-1");  // the placeholder
  EXPECT_EQ(model.headerData(1, Qt::Vertical).toString(), grid::ResultSetModel::kInsertingRowIndicator);
  // Cancel removes the pending row and the cursor stays at number 2, which is 'b' again.
  db.rs.Cancel();
  EXPECT_EQ(model.rowCount(), 2);
  EXPECT_EQ(db.rs.RecNo(), 2);
  EXPECT_EQ(db.rs.FieldAt(1).AsString(), "b");

  db.rs.Append();
  // Placeholders count down while the result stays open, so this second pending row gets -2 and
  // never reuses -1.
  EXPECT_EQ(db.rs.FieldAt(0).AsString(), "-2");  // counting down while the result is open
  EXPECT_EQ(db.rs.RecNo(), 3);
  db.rs.First();  // untouched: dropped without a statement
  EXPECT_EQ(model.rowCount(), 2);
  EXPECT_TRUE(db.rs.LastStatements().empty());

  db.rs.Append();
  db.rs.FieldByName("name").SetText("c");
  // A value was set this time, so the same move that dropped the untouched row now posts it and
  // returns to dsBrowse.
  db.rs.First();  // a move posts
  EXPECT_EQ(db.rs.State(), DataSetState::dsBrowse);
  // Row index 2 is the third row, showing id 3 as the table assigned it, not the placeholder -2.
  EXPECT_EQ(model.data(model.index(2, 0)).toString(), "3");  // read back
  EXPECT_EQ(scalar(db, "SELECT name FROM t WHERE id = 3"), "c");
  EXPECT_EQ(db.rs.RecordCount(), 3);
}

TEST(ResultSetEditing, EditedRowWithoutChangeSendsNothing) {
  GridDb db;
  db.numbers(2);
  db.open("Select * from t");
  // After Cancel, the field shows its original value again.
  db.rs.Edit();
  db.rs.FieldByName("v").SetText("changed");
  db.rs.Cancel();  // the first Esc of the grid
  EXPECT_EQ(db.rs.FieldByName("v").AsString(), "row 1");
  db.rs.Edit();
  db.rs.FieldByName("v").SetText("row 1");  // the same value
  // The move posts, but the one typed value equals the original, so no UPDATE is built:
  // LastStatements stays empty and the state goes back to dsBrowse.
  db.rs.Next();
  EXPECT_TRUE(db.rs.LastStatements().empty());
  EXPECT_EQ(db.rs.State(), DataSetState::dsBrowse);
}

TEST(ResultSetEditing, RequiredFieldStopsThePostAndKeepsTheRow) {
  GridDb db;
  db.exec("CREATE TABLE COMPANY(ID INT PRIMARY KEY NOT NULL, AGE INT NOT NULL, NAME TEXT NOT NULL)");
  db.open("Select * from COMPANY");
  // Records the index passed to FieldNeedsValue; -1 means it was never called.
  struct Focus : grid::ResultSetObserver {
    int field = -1;
    void FieldNeedsValue(int f) override { field = f; }
  } focus;
  db.rs.AddObserver(&focus);
  db.rs.Append();
  db.rs.FieldByName("ID").SetText("1");
  db.rs.FieldByName("AGE").SetText("20");
  // NAME is NOT NULL and was left empty, so Post refuses before anything reaches the table.
  const auto e = errorOf([&] { db.rs.Post(); });
  EXPECT_EQ(e.message(), "Field 'NAME' must have a value");
  // NAME is zero-based column 2 of ID, AGE, NAME.
  EXPECT_EQ(focus.field, 2);
  EXPECT_EQ(db.rs.State(), DataSetState::dsInsert);
  EXPECT_EQ(db.rs.FieldByName("AGE").AsString(), "20");
  EXPECT_EQ(scalar(db, "SELECT count(*) FROM COMPANY"), "0");
  // focus is declared after db and so is destroyed first; it is removed from the result set before
  // that.
  db.rs.RemoveObserver(&focus);
}

// An update or delete must touch exactly one row. Any other count raises code 400 with both
// counts, the change is undone, and the row keeps its state and typed values.
TEST(ResultSetEditing, RowCountOtherThanOneIsReportedAndUndone) {
  GridDb db;
  db.exec("CREATE TABLE k(id INTEGER PRIMARY KEY, v TEXT); CREATE TABLE twin(p TEXT);"
          "INSERT INTO twin VALUES('same'), ('same')");
  // A posted row is read back from the table: its id shows, and a later
  // edit finds it. Gone meanwhile, the row is found by no update.
  db.open("Select * from k");
  db.rs.Append();
  db.rs.FieldByName("v").SetText("new");
  db.rs.Post();
  // The posted row was read back, so the id the table assigned is visible and the next Edit can
  // find the row by it.
  EXPECT_EQ(db.rs.FieldByName("id").AsString(), "1");
  db.rs.Edit();
  db.rs.FieldByName("v").SetText("again");
  db.rs.Post();
  EXPECT_EQ(scalar(db, "SELECT v FROM k WHERE id = 1"), "again");
  // The row is deleted behind the result set's back, so the next update matches 0 rows.
  db.exec("DELETE FROM k");
  db.rs.Edit();
  db.rs.FieldByName("v").SetText("third");
  const auto zero = errorOf([&] { db.rs.Post(); });
  EXPECT_EQ(zero.message(),
            "[DAL][DApt]-400. Update command updated [0] instead of [1] record. Possible reasons: update table does "
            "not have PK or row identifier, record has been changed/deleted by another user");
  EXPECT_EQ(zero.code(), 400);
  // The edit stays open with the typed value kept, so the user can change it or cancel.
  EXPECT_EQ(db.rs.State(), DataSetState::dsEdit);
  EXPECT_EQ(db.rs.FieldByName("v").AsString(), "third");
  db.rs.Cancel();

  // twin has no key and two equal rows, so a WHERE on the old value matches both: 2 instead of 1.
  // The table still reads "same,same", which shows that the update was undone.
  db.open("Select * from twin");
  db.rs.Edit();
  db.rs.FieldByName("p").SetText("other");
  EXPECT_EQ(errorOf([&] { db.rs.Post(); }).code(), 400);
  EXPECT_EQ(scalar(db, "SELECT group_concat(p) FROM twin"), "same,same");
  db.rs.Cancel();
  // Delete matches both rows in the same way. The table keeps 2 rows and so does the result set,
  // and no transaction is left open afterwards.
  EXPECT_EQ(errorOf([&] { db.rs.Delete(); }).code(), 400);
  EXPECT_EQ(scalar(db, "SELECT count(*) FROM twin"), "2");
  EXPECT_EQ(db.rs.RecordCount(), 2);
  EXPECT_FALSE(db.conn.InTransaction());
}

// Row 2 is deleted outside the result set. Delete then reports 0 instead of 1 and keeps the row in
// place with its id 2.
TEST(ResultSetEditing, DeleteOfARowGoneMeanwhileKeepsIt) {
  GridDb db;
  db.numbers(3);
  db.open("Select * from t");
  db.rs.MoveTo(2);
  db.exec("DELETE FROM t WHERE id = 2");
  const auto e = errorOf([&] { db.rs.Delete(); });
  EXPECT_NE(e.message().find("Delete command deleted [0] instead of [1] record."), std::string::npos);
  EXPECT_EQ(db.rs.RecNo(), 2);
  EXPECT_EQ(db.rs.FieldAt(0).AsString(), "2");
  db.rs.MoveTo(3);
  // Deleting the last row, number 3, moves the cursor to the new last row, number 2. Only id 1 is
  // left in the table.
  db.rs.Delete();
  EXPECT_EQ(db.rs.RecNo(), 2);  // the new last row
  EXPECT_EQ(scalar(db, "SELECT group_concat(id) FROM t"), "1");
}

// A keyless table's column named like the row identifier and declared
// INTEGER stands for it: that column alone tells the rows apart, so rows
// sharing its value are refused together, never one of them by its other
// columns.
TEST(ResultSetEditing, AColumnNamedLikeTheRowIdentifierIsTheKeyOfAKeylessTable) {
  GridDb db;
  // Rows (1,'a'), (1,'b') and (2,'a'): oid alone tells them apart, so the first two share a key.
  db.exec("CREATE TABLE o(oid INTEGER, v TEXT); INSERT INTO o VALUES(1, 'a'), (1, 'b'), (2, 'a')");
  db.open("SELECT * FROM o");
  db.rs.MoveTo(2);
  // Row 2 is (1,'b'). WHERE oid = 1 matches both oid-1 rows, so the delete reports 2 instead of 1
  // and removes neither.
  EXPECT_NE(errorOf([&] { db.rs.Delete(); }).message().find("Delete command deleted [2] instead of [1] record."),
            std::string::npos);
  db.rs.MoveTo(3);
  db.rs.Delete();
  // Row 3 is the only row with oid 2. The statement keys on oid alone, with CRLF between clauses
  // and an OLD_ prefixed parameter.
  EXPECT_EQ(db.rs.LastStatements().at(0).text, "DELETE FROM o\r\nWHERE oid = :OLD_oid");
  EXPECT_EQ(scalar(db, "SELECT group_concat(oid || v) FROM o"), "1a,1b");
}

TEST(ResultSetEditing, OnlyBaseColumnsAreWritten) {
  GridDb db;
  db.exec("CREATE TABLE a(id INTEGER PRIMARY KEY, x TEXT); CREATE TABLE b(id INTEGER PRIMARY KEY, a_id INT, y TEXT);"
          "INSERT INTO a VALUES(1, 'ax'); INSERT INTO b VALUES(1, 1, 'by')");
  // Only columns of a, the first FROM source, are writable. y comes from the joined table and n is
  // computed.
  db.open("SELECT a.id, x, y, count(*) AS n FROM a JOIN b ON b.a_id = a.id GROUP BY a.id");
  db.rs.Edit();
  for (const char* name : {"y", "n"})
    EXPECT_EQ(errorOf([&] { db.rs.FieldByName(name).SetText("1"); }).message(),
              std::string("Field '") + name + "' cannot be modified");
  db.rs.FieldByName("x").SetText("new");
  db.rs.Post();
  // The UPDATE sets only the changed column x and finds the row by a's key id.
  EXPECT_EQ(db.rs.LastStatements().at(0).text, "UPDATE a\r\nSET x = :NEW_x\r\nWHERE id = :OLD_id");
  EXPECT_EQ(scalar(db, "SELECT x || y FROM a JOIN b"), "newby");
}

TEST(ResultSetEditing, TypedTextConvertsToTheFieldKind) {
  GridDb db;  // German formats: "," and dd.MM.yyyy HH:mm:ss
  db.exec("CREATE TABLE k(i INT, s SMALLINT, f DOUBLE, d DECIMAL(10,2), b BOOLEAN, dt DATE, tm TIME,"
          " ts DATETIME, t VARCHAR(10), m BLOB); INSERT INTO k DEFAULT VALUES");
  // Selecting rowid as DAL__rowid gives updates a row identifier for this keyless table.
  db.open("SELECT rowid AS DAL__rowid, * FROM k");
  // The cases show a leading '+' accepted, an out-of-range SMALLINT rejected, an empty INT stored
  // as NULL, decimal comma required with '.' rejected, DECIMAL taking no exponent, booleans
  // matched without regard to case, German dates stored as ISO, and a BLOB that refuses any text.
  struct Case {
    const char* field;
    const char* text;
    const char* error;   // empty: accepted
    const char* stored;  // what the table holds then
  } cases[] = {
      {"i", "+42", "", "42"},
      {"i", "4.5", "'4.5' is not a valid integer value for field 'i'", ""},
      {"s", "40000", "'40000' is not a valid integer value for field 's'", ""},
      {"i", "", "", ""},
      {"f", "1,5E3", "", "1500.0"},
      {"f", "1.5", "'1.5' is not a valid floating point value for field 'f'", ""},
      {"d", "12,345", "", "12.345"},
      {"d", "1e2", "'1e2' is not a valid floating point value for field 'd'", ""},
      {"b", "tR", "", "1"},
      {"b", "f", "", "0"},
      {"b", "yes", "'yes' is not a valid boolean value for field 'b'", ""},
      {"dt", "01.12.2015", "", "2015-12-01"},
      {"dt", "31.02.2015", "'31.02.2015' is not a valid date", ""},
      {"tm", "13:05:09", "", "13:05:09.000"},
      {"tm", "25:00:00", "'25:00:00' is not a valid time", ""},
      {"ts", "01.12.2015 13:05:09", "", "2015-12-01 13:05:09.000"},
      {"ts", "soon", "'soon' is not a valid date and time", ""},
      {"t", "", "", ""},
      {"m", "x", "Field 'm' cannot be modified", ""},
  };
  // All cases edit the single row of k, so each accepted value stays there for the later cases. A
  // rejected case cancels, so its edit never lingers.
  for (const Case& c : cases) {
    db.rs.Edit();
    // quote() tells NULL from an empty text, which the plain SELECT shows the same way as "".
    const std::string sql = std::string("SELECT quote(") + c.field + ") FROM k";
    if (*c.error) {
      EXPECT_EQ(errorOf([&] { db.rs.FieldByName(c.field).SetText(c.text); }).message(), c.error) << c.text;
      db.rs.Cancel();
      continue;
    }
    db.rs.FieldByName(c.field).SetText(c.text);
    db.rs.Post();
    std::string stored = scalar(db, std::string("SELECT ") + c.field + " FROM k");
    EXPECT_EQ(stored, c.stored) << c.field << " " << c.text;
    // An empty text typed into VARCHAR stays an empty string.
    if (std::string(c.field) == "t") {
      EXPECT_EQ(scalar(db, sql), "''");  // an empty text, not NULL
    }
    // An empty text typed into INT becomes NULL.
    if (std::string(c.field) == "i" && !*c.text) {
      EXPECT_EQ(scalar(db, sql), "NULL");
    }
  }
}
