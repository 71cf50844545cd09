// The grid's table model over the result set, checked by Qt's model tester
// through opening, fetching, moving, refreshing and closing.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <string>
#include <vector>

#include "grid/ResultSetModel.h"
#include "support/GridFixture.h"

using grid::ResultSetModel;
using testsupport::GridDb;

namespace {

// Counts the model tester's complaints (it reports them as warnings).
struct TesterWarnings {
  static inline std::vector<std::string> seen;
  QtMessageHandler previous;
  TesterWarnings() : previous(qInstallMessageHandler(handler)) { seen.clear(); }
  ~TesterWarnings() { qInstallMessageHandler(previous); }
  static void handler(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && type != QtInfoMsg) seen.push_back(text.toStdString());
  }
};

struct ModelDb : GridDb {
  TesterWarnings warnings;
  ResultSetModel model{rs};
  QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Warning};
};

}  // namespace

// The model tester itself fetches a rowset each time it runs its checks, so
// counts are looked at without it.
TEST(ResultSetModel, ShowsFetchedRowsAndVisibleFields) {
  GridDb db;
  ResultSetModel model(db.rs);
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.columnCount(), 0);
  db.exec("CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, price DECIMAL(10,2), note VARCHAR(20))");
  db.exec("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 120) "
          "INSERT INTO t SELECT i, 'n' || i, i * 1.25, NULL FROM c");
  db.open("SELECT rowid AS DAL__ROWID, * FROM t");

  EXPECT_EQ(model.rowCount(), 50);
  ASSERT_EQ(model.columnCount(), 4);  // the hidden column has none
  EXPECT_EQ(db.rs.FieldCount(), 4);  // nor a field
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "id");
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "name");
  EXPECT_EQ(model.data(model.index(0, 1)).toString(), "n1");  // a long text's beginning
  EXPECT_EQ(model.data(model.index(1, 2)).toString(), "2,5");
  EXPECT_EQ(model.data(model.index(0, 3)).toString(), "");

  EXPECT_TRUE(model.canFetchMore({}));
  model.fetchMore({});
  EXPECT_EQ(model.rowCount(), 100);
  db.rs.Last();  // the result set fetches on its own: the rows appear
  EXPECT_EQ(model.rowCount(), 120);
  EXPECT_FALSE(model.canFetchMore({}));
  EXPECT_EQ(model.currentRow(), 119);
  db.rs.Refresh();
  EXPECT_EQ(model.currentRow(), 119);
  EXPECT_EQ(model.rowCount(), 120);
  db.conn.Close();
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.columnCount(), 0);
}

TEST(ResultSetModel, PassesTheModelTesterThroughEveryChange) {
  ModelDb db;
  db.numbers(180);
  db.open("SELECT * FROM t");
  db.model.fetchMore({});
  db.rs.MoveTo(170);
  db.rs.Refresh();
  db.rs.RecordCount();
  db.rs.SetSQL("PRAGMA table_info(t)");
  db.rs.Open();
  db.rs.Close();
  db.open("SELECT * FROM t WHERE 0");
  db.conn.Close();
  EXPECT_EQ(TesterWarnings::seen, std::vector<std::string>{});
}

// Once counted, every row is a model row (a view's scroll bar spans them
// all); rows not fetched show nothing until the result set fetches them,
// and the count settles to the rows there are when the last is fetched.
TEST(ResultSetModel, SpansEveryRowOnceTheCountIsKnown) {
  ModelDb db;
  db.numbers(180);
  db.open("SELECT * FROM t");
  QSignalSpy changed(&db.model, &QAbstractItemModel::dataChanged);
  const int fetched = db.rs.FetchedCount();
  EXPECT_EQ(db.model.rowCount(), fetched);
  EXPECT_EQ(db.rs.RecordCount(), 180);
  EXPECT_EQ(db.model.rowCount(), 180);
  EXPECT_FALSE(db.model.canFetchMore({}));
  EXPECT_EQ(db.rs.FetchedCount(), fetched);  // counting fetched nothing
  EXPECT_FALSE(db.model.isFetched(120));
  EXPECT_EQ(db.model.data(db.model.index(120, 0)), QVariant());
  EXPECT_EQ(db.model.flags(db.model.index(120, 1)) & Qt::ItemIsEditable, Qt::NoItemFlags);

  db.rs.MoveTo(121);
  EXPECT_TRUE(db.model.isFetched(120));
  EXPECT_EQ(db.model.data(db.model.index(120, 0)).toString(), "121");
  EXPECT_EQ(db.model.rowCount(), 180);
  EXPECT_FALSE(changed.isEmpty());

  // Rows gone since the count: the model shrinks to the rows there are.
  db.exec("DELETE FROM t WHERE id > 150");
  db.rs.Last();
  EXPECT_EQ(db.model.rowCount(), 150);
  EXPECT_EQ(db.model.currentRow(), 149);
  EXPECT_EQ(TesterWarnings::seen, std::vector<std::string>{});
}

// A window over a table: rows read far away, a new row moving to the place
// the table gives it, rows gone at the end and a row deleted, all told to
// the model consistently.
TEST(ResultSetModel, FollowsAWindowOverATable) {
  ModelDb db;
  db.numbers(20000);
  db.exec("DELETE FROM t WHERE id = 15000");
  db.open("SELECT * FROM t");
  ASSERT_TRUE(db.rs.Seekable());
  EXPECT_EQ(db.rs.RecordCount(), 19999);
  EXPECT_EQ(db.model.rowCount(), 19999);
  db.rs.FetchRows(12000, 12040);
  EXPECT_EQ(db.model.data(db.model.index(12000, 0)).toString(), "12001");
  EXPECT_FALSE(db.model.isFetched(6000));

  db.rs.MoveTo(3);
  db.rs.Insert();
  EXPECT_EQ(db.model.rowCount(), 20000);
  EXPECT_EQ(db.model.currentRow(), 2);
  db.rs.FieldByName("id").SetText("15000");
  db.rs.Post();
  EXPECT_EQ(db.model.rowCount(), 20000);
  EXPECT_EQ(db.model.currentRow(), 14999);
  EXPECT_EQ(db.model.data(db.model.index(14999, 0)).toString(), "15000");
  EXPECT_EQ(db.model.data(db.model.index(2, 0)).toString(), "3");

  db.exec("DELETE FROM t WHERE id > 19000");
  db.rs.Last();
  EXPECT_EQ(db.model.rowCount(), 19000);
  EXPECT_EQ(db.model.currentRow(), 18999);
  db.rs.Delete();
  EXPECT_EQ(db.model.rowCount(), 18999);
  EXPECT_EQ(db.model.data(db.model.index(18998, 0)).toString(), "18999");
  EXPECT_EQ(TesterWarnings::seen, std::vector<std::string>{});
}

TEST(ResultSetModel, RowIndicatorAlignmentAndWidths) {
  ModelDb db;
  db.exec("CREATE TABLE t(id INTEGER, d DATE, s VARCHAR(40), m MONEY, x DECIMAL(12,3)); "
          "INSERT INTO t VALUES(1, '2015-12-01', 'a', 1, 1), (2, NULL, NULL, NULL, NULL)");
  db.open("SELECT * FROM t");
  QSignalSpy moved(&db.model, &ResultSetModel::currentRowChanged);
  EXPECT_EQ(db.model.headerData(0, Qt::Vertical).toString(), ResultSetModel::kCurrentRowIndicator);
  EXPECT_EQ(db.model.headerData(1, Qt::Vertical).toString(), "");
  db.model.setCurrentRow(1);
  EXPECT_EQ(db.rs.RecNo(), 2);
  EXPECT_EQ(db.model.headerData(1, Qt::Vertical).toString(), ResultSetModel::kCurrentRowIndicator);
  EXPECT_EQ(db.model.headerData(0, Qt::Vertical).toString(), "");
  db.rs.First();
  ASSERT_EQ(moved.count(), 2);
  EXPECT_EQ(moved.at(1).at(0).toInt(), 0);

  const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter, left = Qt::AlignLeft | Qt::AlignVCenter;
  const Qt::Alignment expected[] = {right, left, left, right, right};
  const int widths[] = {10, 10, 40, 10, 13};
  for (int c = 0; c < 5; ++c) {
    EXPECT_EQ(db.model.data(db.model.index(0, c), Qt::TextAlignmentRole).value<Qt::Alignment>(), expected[c]) << c;
    EXPECT_EQ(db.model.headerData(c, Qt::Horizontal, ResultSetModel::DisplayWidthRole).toInt(), widths[c]) << c;
  }
  EXPECT_EQ(ResultSetModel::InitialColumnWidth(10, 7, 20), 74);
  EXPECT_EQ(ResultSetModel::InitialColumnWidth(2, 7, 80), 84);
  EXPECT_EQ(TesterWarnings::seen, std::vector<std::string>{});
}

TEST(ResultSetModel, EmptiesWhenTheResultSetGoesFirst) {
  dbaccess::DatabaseConnection conn;
  conn.params().Add("DriverID=SQLite");
  conn.params().Add("Database=");
  ResultSetModel* model = nullptr;
  {
    grid::ResultSet rs(conn);
    model = new ResultSetModel(rs);
    rs.SetSQL("SELECT 1 AS a");
    rs.Open();
    EXPECT_EQ(model->rowCount(), 1);
  }
  EXPECT_EQ(model->resultSet(), nullptr);
  EXPECT_EQ(model->rowCount(), 0);
  EXPECT_EQ(model->columnCount(), 0);
  EXPECT_FALSE(model->canFetchMore({}));
  delete model;
}
