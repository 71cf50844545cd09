#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "dbaccess/DalError.h"
#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/NameEncoding.h"
#include "dbaccess/SchemaObjects.h"
#include "dbaccess/TableStructure.h"
#include "support/ErrorOf.h"
#include "support/RawDb.h"
#include "support/TempDir.h"

using namespace dbaccess;
using testsupport::RawDb;
using testsupport::TempDir;
using Rows = std::vector<std::vector<std::string>>;
using Names = std::vector<std::string>;

namespace {

// One definition of each kind the reader must handle: a composite key with a NOCASE column,
// AUTOINCREMENT (which adds sqlite_sequence), defaults with a doubled quote, stored and virtual
// generated columns, foreign keys both to named columns and to a primary key, partial and
// expression indexes, a quoted trigger name, WITHOUT ROWID, a view, a non-ASCII quoted table, and
// an fts5 table whose shadow tables appear in the listing.
constexpr const char kSchema[] =
    "CREATE TABLE parent(a INTEGER, b TEXT COLLATE NOCASE, c, PRIMARY KEY(a, b));"
    "CREATE TABLE other(id INTEGER PRIMARY KEY);"
    "CREATE TABLE child(id INTEGER PRIMARY KEY AUTOINCREMENT, pa INTEGER NOT NULL DEFAULT 0, pb TEXT,"
    "  note TEXT DEFAULT 'x''y', total REAL GENERATED ALWAYS AS (pa * 2) STORED, half REAL AS (pa / 2.0),"
    "  FOREIGN KEY(pa, pb) REFERENCES parent(a, b) ON DELETE CASCADE, FOREIGN KEY(note) REFERENCES other);"
    "CREATE UNIQUE INDEX child_pb ON child(pb) WHERE pb IS NOT NULL;"
    "CREATE INDEX child_expr ON child(lower(note), pa DESC);"
    "CREATE TRIGGER child_ai AFTER INSERT ON child BEGIN SELECT 1; END;"
    "CREATE TRIGGER \"child bu\" BEFORE UPDATE ON child BEGIN SELECT 1; END;"
    "CREATE TABLE w(k TEXT PRIMARY KEY, v UNIQUE) WITHOUT ROWID;"
    "CREATE VIEW v AS SELECT id, pa FROM child;"
    "CREATE TABLE \"中文 表\"(\"列 一\" INT);"
    "CREATE VIRTUAL TABLE vt USING fts5(body);";

// Every row of a statement on a second connection, NULL as "".
Rows rowsOf(RawDb& db, const std::string& sql) {
  sqlite3_stmt* raw = nullptr;
  // On a failed prepare the expectation records the failure, raw stays null, and the loop below
  // returns no rows.
  EXPECT_EQ(sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &raw, nullptr), SQLITE_OK) << sql;
  StmtHandle st(raw);
  Rows rows;
  while (st && sqlite3_step(st.get()) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int i = 0; i < sqlite3_column_count(st.get()); ++i) {
      const auto* t = sqlite3_column_text(st.get(), i);
      // NULL becomes "", so a NULL and an empty string compare equal in every check built on this.
      row.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
    }
    rows.push_back(row);
  }
  return rows;
}

std::string joined(const Names& names) {
  std::string out;
  // Joins names with commas; an empty list gives "", which matches the NULL that group_concat
  // yields when there are no referenced columns.
  for (const auto& n : names) out += (out.empty() ? "" : ",") + n;
  return out;
}

class TableStructureTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The temporary RawDb lives only to the end of its statement, so the schema is written before
    // conn is pointed at the file.
    path = dir.file("s.db");
    RawDb(path).exec(kSchema);
    conn.params().Add("DriverID=SQLite");
    conn.params().Add("Database=" + path);
  }
  TempDir dir;
  std::string path;
  DatabaseConnection conn;
};

}  // namespace

// The structure says what the PRAGMAs say, object by object: columns
// (table_xinfo), indexes (index_list) with their key columns (index_xinfo),
// foreign keys (foreign_key_list), triggers and the CREATE text (schema
// table), and the collation the engine's column metadata gives.
TEST_F(TableStructureTest, EqualsWhatThePragmasGive) {
  // A second handle on the same file, so the expected values come from the engine and not from the
  // code under test.
  RawDb raw(path);
  for (const std::string name : {"parent", "child", "w", "v", "中文 表", "vt"}) {
    SCOPED_TRACE(name);
    // The structure is asked for by encoded name; the name field must come back as the plain name.
    const TableStructure s = ReadTableStructure(conn, EncodeObjectName(name));
    const std::string q = QuoteLiteral(name);
    EXPECT_EQ(s.name, name);
    EXPECT_EQ(s.schema, "main");

    // table_xinfo also lists hidden and generated columns. Its hidden value is 1 for a hidden
    // virtual-table column, 2 for a virtual generated column and 3 for a stored one, which is what
    // the next expression rebuilds from the flags.
    const Rows cols = rowsOf(raw, "SELECT name, type, \"notnull\", dflt_value, pk, hidden FROM pragma_table_xinfo(" + q + ")");
    ASSERT_EQ(s.columns.size(), cols.size());
    for (std::size_t i = 0; i < cols.size(); ++i) {
      const StructureColumn& c = s.columns[i];
      EXPECT_EQ((Names{c.name, c.declaredType, c.notNull ? "1" : "0", c.defaultValue,
                       std::to_string(c.primaryKeyPosition),
                       c.hidden ? "1" : c.generated ? (c.stored ? "3" : "2") : "0"}),
                cols[i]);
      const char* collation = nullptr;
      // The engine reports BINARY for a column with no explicit collation, and the structure
      // stores that as "". Views are expected to carry no collation and are not asked about.
      if (s.type != "view") {
        ASSERT_EQ(sqlite3_table_column_metadata(raw.get(), "main", name.c_str(), c.name.c_str(), nullptr, &collation,
                                                nullptr, nullptr, nullptr),
                  SQLITE_OK);
        EXPECT_EQ(c.collation, std::string(collation) == "BINARY" ? "" : collation);
      } else {
        EXPECT_EQ(c.collation, "");
      }
    }

    // Compared position by position, so the structure must keep the engine's index order.
    const Rows indexes = rowsOf(raw, "SELECT name, \"unique\", origin, partial FROM pragma_index_list(" + q + ")");
    ASSERT_EQ(s.indexes.size(), indexes.size());
    for (std::size_t i = 0; i < indexes.size(); ++i) {
      const StructureIndex& x = s.indexes[i];
      EXPECT_EQ((Names{x.name, x.unique ? "1" : "0", x.origin, x.partial ? "1" : "0"}), indexes[i]);
      Names keyColumns;
      // The key filter leaves out the trailing row-locating columns, and expression keys have a
      // NULL name. Comparing with x.columns therefore requires kExpressionColumn to be
      // "<expression>".
      for (const auto& r : rowsOf(raw, "SELECT coalesce(name, '<expression>') FROM pragma_index_xinfo(" +
                                           QuoteLiteral(x.name) + ") WHERE key ORDER BY seqno"))
        keyColumns.push_back(r[0]);
      EXPECT_EQ(x.columns, keyColumns);
    }

    Names keys;
    // Rows are ordered by id and seq before grouping so that multi-column keys join in key order.
    // For child, that gives "pa,pb|parent|a,b|NO ACTION|CASCADE".
    for (const auto& r : rowsOf(raw, "SELECT group_concat(\"from\"), \"table\", group_concat(\"to\"), on_update, "
                                     "on_delete FROM (SELECT * FROM pragma_foreign_key_list(" +
                                         q + ") ORDER BY id, seq) GROUP BY id ORDER BY id"))
      keys.push_back(r[0] + "|" + r[1] + "|" + r[2] + "|" + r[3] + "|" + r[4]);
    Names ours;
    for (const StructureForeignKey& k : s.foreignKeys)
      ours.push_back(joined(k.columns) + "|" + k.table + "|" + joined(k.referencedColumns) + "|" + k.onUpdate + "|" +
                     k.onDelete);
    EXPECT_EQ(ours, keys);

    Names triggers;
    // Sorted by name, so "child bu" precedes "child_ai" because a space sorts before an
    // underscore.
    for (const auto& r : rowsOf(raw, "SELECT name FROM sqlite_schema WHERE type = 'trigger' AND tbl_name = " + q +
                                         " ORDER BY name"))
      triggers.push_back(r[0]);
    EXPECT_EQ(s.triggers, triggers);
    // The CREATE text must be the stored text exactly as kept.
    EXPECT_EQ(s.createSql, raw.scalar("SELECT sql FROM sqlite_schema WHERE name = " + q));
  }
}

// The facts each kind of definition leaves, spelled out.
TEST_F(TableStructureTest, CompositeKeysGeneratedColumnsPartialIndexesKeysAndTriggers) {
  const TableStructure parent = ReadTableStructure(conn, "parent");
  // Positions are 1-based within the primary key; 0 means the column is not part of it.
  EXPECT_EQ(parent.columns[0].primaryKeyPosition, 1);
  EXPECT_EQ(parent.columns[1].primaryKeyPosition, 2);
  EXPECT_EQ(parent.columns[1].collation, "NOCASE");
  EXPECT_EQ(parent.columns[2].primaryKeyPosition, 0);
  // A column declared with no type gives an empty type.
  EXPECT_EQ(parent.columns[2].declaredType, "");

  // The upper-case name still finds child, so lookup ignores case.
  const TableStructure child = ReadTableStructure(conn, "CHILD");
  EXPECT_EQ(child.type, "table");
  EXPECT_FALSE(child.withoutRowid);
  EXPECT_TRUE(child.columns[0].autoIncrement);
  EXPECT_TRUE(child.columns[1].notNull);
  EXPECT_EQ(child.columns[1].defaultValue, "0");
  // The default is kept as SQL text with its doubled quote, not as the value it yields.
  EXPECT_EQ(child.columns[3].defaultValue, "'x''y'");
  EXPECT_TRUE(child.columns[4].generated && child.columns[4].stored);
  EXPECT_TRUE(child.columns[5].generated && !child.columns[5].stored);
  // The INTEGER PRIMARY KEY makes no index, so only the two declared ones are listed.
  ASSERT_EQ(child.indexes.size(), 2u);
  for (const StructureIndex& x : child.indexes) {
    if (x.name == "child_pb") {
      EXPECT_TRUE(x.unique && x.partial);
      EXPECT_EQ(x.columns, Names{"pb"});
    } else {
      EXPECT_EQ(x.name, "child_expr");
      EXPECT_FALSE(x.unique || x.partial);
      EXPECT_EQ(x.columns, (Names{kExpressionColumn, "pa"}));
    }
  }
  ASSERT_EQ(child.foreignKeys.size(), 2u);
  for (const StructureForeignKey& k : child.foreignKeys) {
    if (k.table == "parent") {
      EXPECT_EQ(k.columns, (Names{"pa", "pb"}));
      EXPECT_EQ(k.referencedColumns, (Names{"a", "b"}));
      EXPECT_EQ(k.onDelete, "CASCADE");
    } else {
      EXPECT_EQ(k.columns, Names{"note"});
      // Empty columns with a table still set are how a key to a primary key shows.
      EXPECT_TRUE(k.referencedColumns.empty());  // the parent's primary key
    }
  }
  EXPECT_EQ(child.triggers, (Names{"child bu", "child_ai"}));

  const TableStructure w = ReadTableStructure(conn, "w");
  EXPECT_TRUE(w.withoutRowid);
  ASSERT_EQ(w.indexes.size(), 2u);
  // The order between the two is not checked, only that one comes from the primary key and one
  // from UNIQUE.
  Names origins{w.indexes[0].origin, w.indexes[1].origin};
  std::sort(origins.begin(), origins.end());
  EXPECT_EQ(origins, (Names{"pk", "u"}));

  const TableStructure view = ReadTableStructure(conn, "v");
  EXPECT_EQ(view.type, "view");
  EXPECT_EQ(view.columns.size(), 2u);
  // Stored without the semicolon that ended it in kSchema.
  EXPECT_EQ(view.createSql, "CREATE VIEW v AS SELECT id, pa FROM child");

  const TableStructure vt = ReadTableStructure(conn, "vt");
  EXPECT_EQ(vt.type, "virtual");
  bool anyHidden = false;
  // fts5 declares hidden columns of its own, so at least one is expected.
  for (const auto& c : vt.columns) anyHidden = anyHidden || c.hidden;
  EXPECT_TRUE(anyHidden);
}

// An unqualified name finds what the engine would: a temporary table before
// a main one; a catalog picks its database; an attached database is
// searched too; a name no database holds is a clear error.
TEST_F(TableStructureTest, NamesResolveAsTheEngineResolvesThem) {
  // A temp child now has the same name as main.child, and unqualified lookup must prefer it.
  conn.runOnce("CREATE TEMP TABLE child(t1, t2)");
  RawDb(dir.file("x.db")).exec("CREATE TABLE elsewhere(e TEXT NOT NULL)");
  conn.runOnce("ATTACH " + QuoteLiteral(dir.file("x.db")) + " AS x");

  // Two columns here against six for main.child show which table was read.
  EXPECT_EQ(ReadTableStructure(conn, "child").schema, "temp");
  EXPECT_EQ(ReadTableStructure(conn, "child").columns.size(), 2u);
  EXPECT_EQ(ReadTableStructure(conn, "main.child").columns.size(), 6u);
  // elsewhere exists only in the attached database, so an unqualified search must reach it.
  const TableStructure elsewhere = ReadTableStructure(conn, "elsewhere");
  EXPECT_EQ(elsewhere.schema, "x");
  EXPECT_TRUE(elsewhere.columns[0].notNull);
  EXPECT_EQ(elsewhere.createSql, "CREATE TABLE elsewhere(e TEXT NOT NULL)");

  // x holds no child, and a qualified name does not fall back to other databases even though main
  // and temp have one.
  const auto error = testsupport::errorOf([&] { ReadTableStructure(conn, "x.child"); });
  EXPECT_EQ(error.kindName(), "EDALException");
  // The message names the object as it was asked for.
  EXPECT_EQ(error.message(), "[DAL][Phys][SQLite]-2100. Table or view 'x.child' not found");
}

TEST_F(TableStructureTest, ObjectsOfEveryDatabaseAndSteppedCounts) {
  // Of the three rows, two have a > 1, so the temp view counts 2.
  RawDb(path).exec("INSERT INTO parent VALUES(1,'a',0),(2,'b',0),(3,'c',0)");
  conn.runOnce("CREATE TEMP VIEW tv AS SELECT * FROM parent WHERE a > 1");
  Names listed;
  // Objects are listed with main before temp; within a database, tables come before views, indexes
  // and triggers, each sorted by name. The non-ASCII name sorts after w by byte value.
  for (const SchemaObject& o : ListSchemaObjects(conn)) listed.push_back(o.schema + "." + o.type + "." + o.name);
  const Names expected{"main.table.child",         "main.table.other",
                       "main.table.parent",        "main.table.sqlite_sequence",
                       "main.table.vt",            "main.table.vt_config",
                       "main.table.vt_content",    "main.table.vt_data",
                       "main.table.vt_docsize",    "main.table.vt_idx",
                       "main.table.w",             "main.table.中文 表",
                       "main.view.v",              "main.index.child_expr",
                       "main.index.child_pb",      "main.index.sqlite_autoindex_parent_1",
                       "main.index.sqlite_autoindex_w_2", "main.trigger.child bu",
                       "main.trigger.child_ai",    "temp.view.tv"};
  EXPECT_EQ(listed, expected);

  // Each Advance(1) counts one row and returns false while rows remain. For parent it gives false
  // three times, then true, so steps equals the row count; the empty table gives true at once.
  for (const auto& [schema, name, rows] : std::vector<std::tuple<std::string, std::string, std::int64_t>>{
           {"main", "parent", 3}, {"temp", "tv", 2}, {"main", "other", 0}}) {
    SteppedRowCount count(conn, schema, name);
    std::int64_t steps = 0;
    while (!count.Advance(1)) ++steps;
    EXPECT_EQ(count.Counted(), rows) << name;
    EXPECT_EQ(steps, rows) << name;
  }
  // The constructor itself throws for a missing table, as a native engine error rather than the
  // EDALException a failed structure read gives.
  EXPECT_EQ(testsupport::errorOf([&] { SteppedRowCount(conn, "main", "nothing"); }).kindName(),
            "ESQLiteNativeException");
}
