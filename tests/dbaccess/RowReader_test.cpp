// The reader of a command's current statement: column descriptions with
// their table origins, and values copied out of the row at hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbaccess/DalError.h"
#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/RowReader.h"
#include "dbaccess/SqlCommand.h"

using dbaccess::DatabaseConnection;
using dbaccess::RowReader;
using dbaccess::SqlCommand;
using dbaccess::StorageClass;

namespace {

// Builds an in-memory t with two rows, the second with a NULL blob, and runs every statement
// through one SqlCommand. run returns whether Execute left a row at hand.
struct Fixture {
  DatabaseConnection conn;
  SqlCommand cmd{conn};
  Fixture() {
    conn.params().Add("DriverID=SQLite");
    conn.params().Add("Database=");
    conn.ExecSQL("CREATE TABLE t(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, data BLOB);"
                 "INSERT INTO t(name, data) VALUES('first', x'00ff'), ('second', NULL)");
  }
  bool run(const std::string& sql) {
    cmd.SetText(sql);
    EXPECT_TRUE(cmd.Prepare());
    return cmd.Execute();
  }
};

}  // namespace

TEST(RowReader, DescribesColumnsWithTheirOrigins) {
  Fixture f;
  ASSERT_TRUE(f.run("SELECT id, name AS label, 1 + 1 FROM t"));
  const RowReader r = f.cmd.Reader();
  ASSERT_EQ(r.ColumnCount(), 3);

  // The alias maps back through the engine's column metadata to main.t.name and its declared type.
  const dbaccess::ColumnSource label = r.Column(1);
  EXPECT_EQ(label.name, "label");
  EXPECT_EQ(label.declaredType, "TEXT");
  EXPECT_EQ(label.originDatabase, "main");
  EXPECT_EQ(label.originTable, "t");
  EXPECT_EQ(label.originColumn, "name");
  // TableFacts looks the origin column up in its table to read NOT NULL, primary key and
  // AUTOINCREMENT.
  EXPECT_TRUE(r.TableFacts(label).notNull);
  EXPECT_FALSE(r.TableFacts(label).inPrimaryKey);

  const dbaccess::TableColumnFacts id = r.TableFacts(r.Column(0));
  EXPECT_TRUE(id.inPrimaryKey);
  EXPECT_TRUE(id.autoIncrement);

  // An expression column has no origin and no declared type, so both are empty strings.
  const dbaccess::ColumnSource sum = r.Column(2);
  EXPECT_EQ(sum.declaredType, "");
  EXPECT_EQ(sum.originTable, "");
  EXPECT_EQ(r.Sql(), "SELECT id, name AS label, 1 + 1 FROM t");
}

TEST(RowReader, ValuesStayWhenTheStatementMovesOn) {
  Fixture f;
  ASSERT_TRUE(f.run("SELECT id, name, data, 2.5 FROM t ORDER BY id"));
  const RowReader r = f.cmd.Reader();
  EXPECT_EQ(r.Type(0), StorageClass::Integer);
  EXPECT_EQ(r.Type(2), StorageClass::Binary);
  EXPECT_EQ(r.Type(3), StorageClass::Float);
  // These values are copies taken while the first row is current.
  const std::int64_t id = r.Int64(0);
  const std::string name = r.Text(1);
  const std::vector<unsigned char> data = r.Bytes(2);
  EXPECT_EQ(r.Double(3), 2.5);

  // After Fetch the reader shows the second row, whose NULL blob reads as no bytes. The copies
  // taken before stay intact even once Unprepare removes the statement.
  ASSERT_TRUE(f.cmd.Fetch());
  EXPECT_EQ(r.Type(2), StorageClass::Null);
  EXPECT_TRUE(r.Bytes(2).empty());
  f.cmd.Unprepare();  // the statement is gone; what was read stays
  EXPECT_EQ(id, 1);
  EXPECT_EQ(name, "first");
  EXPECT_EQ(data, (std::vector<unsigned char>{0x00, 0xff}));
}

TEST(RowReader, ForeignTableLookUpRaisesTheEngineError) {
  Fixture f;
  ASSERT_TRUE(f.run("SELECT name FROM t"));
  dbaccess::ColumnSource gone = f.cmd.Reader().Column(0);
  gone.originTable = "nowhere";
  // Only the origin table was changed, so the look-up fails in the engine and surfaces as
  // DalError.
  EXPECT_THROW(f.cmd.Reader().TableFacts(gone), dbaccess::DalError);
}

TEST(RowReader, OfNoStatementHasNoColumns) {
  // A reader over no statement answers with zero columns and empty text.
  EXPECT_EQ(RowReader(nullptr).ColumnCount(), 0);
  EXPECT_EQ(RowReader(nullptr).Sql(), "");
}
