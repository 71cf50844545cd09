// Result columns described from real statements: kinds, names, facts from
// the table definitions, and the update table with its base, key and
// read-only columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/ResultSet.h"
#include "grid/UpdateTable.h"
#include "support/GridFixture.h"

using grid::ColumnInfo;
using K = grid::ColumnKind;
using testsupport::GridDb;

namespace {

// Walks Columns(), which include hidden columns, so its list is one entry per selected column;
// fieldNames below walks Fields(), which leave hidden columns out.
std::vector<std::string> kinds(const grid::ResultSet& rs) {
  std::vector<std::string> out;
  for (const ColumnInfo& c : rs.Columns()) out.emplace_back(grid::KindName(c.kind));
  return out;
}

std::vector<std::string> fieldNames(const grid::ResultSet& rs) {
  std::vector<std::string> out;
  for (const grid::Field& f : rs.Fields()) out.push_back(f.FieldName());
  return out;
}

}  // namespace

// A declared TEXT column becomes dtWideMemo, whose DisplayText is the "(WIDEMEMO)" marker while
// AsString gives the value. FieldByName finds "NAME" for the column name, so lookup ignores case.
// The price and date texts follow the fixture's formats: a comma decimal separator and dd.MM.yyyy.
// Column positions count from 1, so the fourth column has position 4.
TEST(ColumnInfo, KindsOfATypicalTable) {
  GridDb db;
  db.exec("CREATE TABLE p(id INTEGER PRIMARY KEY, name TEXT, price DECIMAL(10,2), born DATE);"
          "INSERT INTO p VALUES(1, 'Ann', 12.5, '2015-12-01')");
  db.open("SELECT * FROM p");
  EXPECT_EQ(kinds(db.rs), (std::vector<std::string>{"dtInt32", "dtWideMemo", "dtBCD", "dtDate"}));
  const ColumnInfo& id = db.rs.Columns()[0];
  EXPECT_TRUE(id.inPrimaryKey);
  EXPECT_EQ(id.declaredType, "INTEGER");
  EXPECT_EQ(id.originDatabase, "main");
  EXPECT_EQ(id.originTable, "p");
  EXPECT_EQ(id.originColumn, "id");
  EXPECT_EQ(db.rs.Columns()[3].position, 4);
  EXPECT_EQ(db.rs.FieldByName("NAME").DisplayText(), "(WIDEMEMO)");
  EXPECT_EQ(db.rs.FieldByName("name").AsString(), "Ann");
  EXPECT_EQ(db.rs.FieldByName("price").AsString(), "12,5");
  EXPECT_EQ(db.rs.FieldByName("born").DisplayText(), "01.12.2015");
}

// ID is declared INT, not INTEGER, so it is a primary key but not autoincrement. An INTEGER
// PRIMARY KEY AUTOINCREMENT column is autoIncrement, yet neither rowId nor required.
TEST(ColumnInfo, FactsFromTheTableDefinition) {
  GridDb db;
  db.exec("CREATE TABLE company(ID INT PRIMARY KEY NOT NULL, AGE INT NOT NULL, NAME TEXT NOT NULL, NOTE TEXT);"
          "CREATE TABLE a(id INTEGER PRIMARY KEY AUTOINCREMENT, x)");
  db.open("SELECT * FROM company");
  const auto& c = db.rs.Columns();
  EXPECT_EQ(c[0].kind, K::dtInt32);
  EXPECT_TRUE(c[0].inPrimaryKey && c[0].inKey && c[0].required && !c[0].allowsNull && !c[0].autoIncrement);
  EXPECT_TRUE(c[1].required && !c[1].inKey);
  EXPECT_TRUE(c[3].allowsNull && !c[3].required && c[3].longData);

  db.open("SELECT * FROM a");
  EXPECT_TRUE(db.rs.Columns()[0].autoIncrement);
  EXPECT_FALSE(db.rs.Columns()[0].rowId);
  EXPECT_FALSE(db.rs.Columns()[0].required);
}

// A selected rowid is a writable key column. count(*) has no origin, gets the declared type INT64,
// and is read-only.
TEST(ColumnInfo, RowIdCountAndExpressions) {
  GridDb db;
  db.exec("CREATE TABLE t(a TEXT, b INT); INSERT INTO t VALUES('x', 1)");
  db.open("SELECT rowid, * FROM t");
  const ColumnInfo& rowid = db.rs.Columns()[0];
  EXPECT_EQ(rowid.name, "rowid");
  EXPECT_EQ(rowid.kind, K::dtInt64);
  EXPECT_TRUE(rowid.rowId && rowid.autoIncrement && rowid.allowsNull && rowid.inKey && !rowid.readOnly);

  db.open("SELECT count(*) FROM t");
  ASSERT_EQ(db.rs.FieldCount(), 1);
  EXPECT_EQ(db.rs.Columns()[0].name, "count(*)");
  EXPECT_EQ(db.rs.Columns()[0].declaredType, "INT64");
  EXPECT_EQ(db.rs.Columns()[0].kind, K::dtInt64);
  EXPECT_TRUE(db.rs.Columns()[0].readOnly);
  EXPECT_FALSE(db.rs.Columns()[0].HasOrigin());

  // Without a declared type the first row's storage class decides.
  db.open("SELECT 1.5 AS r, 'x' AS s, x'00' AS b, NULL AS n, b + 0 AS i FROM t");
  // NULL in the first row gives dtWideString with no declared type. A text literal gets
  // NVARCHAR(32767) with size 32767.
  EXPECT_EQ(kinds(db.rs), (std::vector<std::string>{"dtDouble", "dtWideString", "dtBlob", "dtWideString", "dtInt64"}));
  EXPECT_EQ(db.rs.Columns()[1].declaredType, "NVARCHAR(32767)");
  EXPECT_EQ(db.rs.Columns()[1].size, 32767);
  EXPECT_EQ(db.rs.Columns()[3].declaredType, "");

  db.open("SELECT 1 AS i FROM t WHERE 0");  // no first row
  // With no first row to inspect, an expression column falls back to dtWideString.
  EXPECT_EQ(db.rs.Columns()[0].kind, K::dtWideString);
}

// A "::TYPE" suffix on an alias sets the declared type and is cut from the name. So " 2015-12-01",
// stored as text with a leading space, still makes a dtDate column. The DAL__ prefix, matched in
// any case, hides the column and is cut from its name. A hidden rowid stays a writable key.
TEST(ColumnInfo, NameRulesAndUniqueFieldNames) {
  GridDb db;
  db.exec("CREATE TABLE t(a TEXT, b INT); INSERT INTO t VALUES(' 2015-12-01', 7)");
  db.open("SELECT a AS \"d::DATE\", b AS DAL__hidden, rowid AS dal__ROWID, 1 AS a, 2 AS A, 3 AS a_1, 4 AS a FROM t");
  const auto& c = db.rs.Columns();
  EXPECT_EQ(c[0].name, "d");
  EXPECT_EQ(c[0].declaredType, "DATE");
  EXPECT_EQ(c[0].kind, K::dtDate);
  EXPECT_EQ(c[1].name, "hidden");
  EXPECT_TRUE(c[1].hidden && c[1].readOnly);
  EXPECT_EQ(c[2].name, "ROWID");
  EXPECT_TRUE(c[2].hidden && c[2].rowId && !c[2].readOnly && c[2].inKey);
  // Hidden columns are no fields, and take no field name.
  EXPECT_EQ(fieldNames(db.rs), (std::vector<std::string>{"d", "a", "A_1", "a_1_1", "a_2"}));
  EXPECT_FALSE(db.rs.FindField("hidden"));
  EXPECT_FALSE(db.rs.FindField("ROWID"));
  EXPECT_EQ(db.rs.FieldByName("a_2").DisplayLabel(), "a_2");
  // "A_2" finds a_2, whose value is 4, so suffixed names are looked up without regard to case as
  // well.
  EXPECT_EQ(db.rs.FieldByName("A_2").AsString(), "4");
}

// For each statement the update table is the name as written in the statement (main.a stays
// qualified). Each column is summed up as letters. In a join, columns of the other table are
// read-only. A FROM subquery is traced to its table. A table without an INTEGER key has no key
// unless rowid is selected. "FROM" inside a string names no table. A CTE name is taken even though
// no such table exists, and its column is then read-only.
TEST(ColumnInfo, UpdateTableBaseKeyAndReadOnlyColumns) {
  GridDb db;
  db.exec("CREATE TABLE a(id INTEGER PRIMARY KEY, x TEXT); CREATE TABLE b(id INTEGER PRIMARY KEY, a_id INT, y TEXT);"
          "CREATE TABLE n(p TEXT, q TEXT); CREATE TABLE o(oid INTEGER, v TEXT); CREATE VIEW v AS SELECT id, x, id * 2 AS twice FROM a");
  struct Case {
    std::string sql;
    std::string updateTable;
    std::string baseKeyReadOnly;  // per column: B base, K key, R read-only, '-' none
  } cases[] = {
      {"SELECT a.id, x, y, b.id FROM a JOIN b ON b.a_id = a.id", "a", "BK B R R"},
      {"Select * from [b]", "b", "BK B B"},
      {"SELECT * FROM (SELECT x, id FROM a) WHERE 1", "a", "B BK"},
      {"SELECT x, length(x) FROM main.a", "main.a", "B R"},
      {"SELECT * FROM n", "n", "B B"},
      {"SELECT rowid, * FROM n", "n", "BK B B"},
      {"SELECT * FROM o", "o", "BK B"},  // a column named like the row identifier, declared INTEGER
      {"Select * from v", "v", "BK B BR"},  // a view: its columns count as base
      {"SELECT 'FROM x', 1", "", "R R"},
      {"WITH c AS (SELECT * FROM b) SELECT y FROM c", "c", "R"},  // no table of that name
  };
  for (const Case& c : cases) {
    db.open(c.sql);
    EXPECT_EQ(db.rs.UpdateTable(), c.updateTable) << c.sql;
    std::string facts;
    for (const ColumnInfo& col : db.rs.Columns()) {
      if (!facts.empty()) facts += ' ';
      // Letters always go in the order B, K, R; a column with none of them shows "-".
      std::string f = std::string(col.baseColumn ? "B" : "") + (col.inKey ? "K" : "") + (col.readOnly ? "R" : "");
      facts += f.empty() ? "-" : f;
    }
    EXPECT_EQ(facts, c.baseKeyReadOnly) << c.sql;
  }
}

