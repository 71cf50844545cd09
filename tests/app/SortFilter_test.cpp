// Sorting by a click on a column title and narrowing by the filter row:
// the cycle of a title's clicks, the filter row over a large table with the
// count following, rows changed on a sorted view, and a new statement
// forgetting the view.
#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include "WindowFixture.h"
#include "app/FilterRow.h"

namespace {

class SortFilter : public apptest::WindowFixture {
protected:
  void SetUp() override {
    WindowFixture::SetUp();
    openFile(plainDb("s.db",
                     "CREATE TABLE people(id INTEGER PRIMARY KEY, name TEXT COLLATE NOCASE, age INT);"
                     "INSERT INTO people VALUES(1, 'cy', 41), (2, 'Ann', 30), (3, 'bob', NULL), (4, 'ann', 30),"
                     " (5, 'Dee', 25);"
                     "CREATE TABLE other(x);"));
    clickTable("people");
    ASSERT_EQ(form->statusText(), "共5");
  }

  void clickTitle(int column) {
    QHeaderView* titles = form->DBGrid1->horizontalHeader();
    const int x = titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2;
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, QPoint(x, titles->height() / 2));
    QCoreApplication::processEvents();  // the sort follows the header's own handling of the click
  }
  // The title's indicator: 'A', 'D' or '-' when none shows on that column.
  char indicator(int column) const {
    const QHeaderView* titles = form->DBGrid1->horizontalHeader();
    if (!titles->isSortIndicatorShown() || titles->sortIndicatorSection() != column) return '-';
    return titles->sortIndicatorOrder() == Qt::AscendingOrder ? 'A' : 'D';
  }
  // Types text into a column's filter field; the filters apply after the
  // (test's zero) pause.
  void typeFilter(int column, const QString& text) {
    QLineEdit* field = form->FilterRow1->field(column);
    ASSERT_NE(field, nullptr);
    field->selectAll();
    if (text.isEmpty()) QTest::keyClick(field, Qt::Key_Delete);
    else QTest::keyClicks(field, text);
  }
  // The status panel once the filters applied (or after five seconds).
  QString statusAfterFilter(const QString& expected) {
    (void)QTest::qWaitFor([&] { return form->statusText() == expected; }, 5000);
    return form->statusText();
  }
  // The first rows the grid shows.
  std::vector<QStringList> firstRows(std::size_t n = 10) const {
    const QAbstractItemModel* model = form->DBGrid1->model();
    std::vector<QStringList> out;
    for (int r = 0; r < model->rowCount() && out.size() < n; ++r) {
      QStringList row;
      for (int c = 0; c < model->columnCount(); ++c) row << model->index(r, c).data().toString();
      out.push_back(row);
    }
    return out;
  }
  void showFilterRow() {
    form->FilterRow1->setPauseMs(0);
    form->ShowFilterRow->trigger();
    ASSERT_TRUE(form->FilterRow1->isVisible());
  }
};

// Ascending, descending (equal names keep their row identifiers' order, both
// ways), then the statement's own order, which is the table's window again.
TEST_F(SortFilter, TitleClicksCycleAscendingDescendingAndOwnOrder) {
  clickTitle(1);
  EXPECT_EQ(gridColumn0(), (QStringList{"2", "4", "3", "1", "5"}));
  EXPECT_EQ(indicator(1), 'A');
  EXPECT_EQ(form->statusText(), "共5");
  clickTitle(1);
  EXPECT_EQ(gridColumn0(), (QStringList{"5", "1", "3", "4", "2"}));
  EXPECT_EQ(indicator(1), 'D');
  clickTitle(1);
  EXPECT_EQ(gridColumn0(), (QStringList{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(indicator(1), '-');
  EXPECT_EQ(form->resultSet().SQL(), "Select * from people");
  EXPECT_TRUE(form->resultSet().Seekable());
  // Another column starts ascending; NULLs first as the engine orders them.
  clickTitle(1);
  clickTitle(2);
  EXPECT_EQ(gridColumn0(), (QStringList{"3", "5", "2", "4", "1"}));
  EXPECT_EQ(indicator(2), 'A');
  EXPECT_EQ(indicator(1), '-');
  EXPECT_TRUE(messages().empty());
}

// A query of the SQL box is sorted as a sub-select, expressions included.
TEST_F(SortFilter, AQueryIsSortedAsASubSelect) {
  execSql("SELECT name, age * 2 + id AS twice FROM people WHERE id > 1");
  clickTitle(1);
  clickTitle(1);
  EXPECT_EQ(gridColumn0(), (QStringList{"ann", "Ann", "Dee", "bob"}));
  EXPECT_EQ(gridTitles(), (QStringList{"name", "twice"}));
  EXPECT_EQ(form->statusText(), "共4");
}

// Edits and deletes on a sorted view reach the row shown, whatever its
// position; a new statement forgets the sort and the filters.
TEST_F(SortFilter, RowsChangedOnASortedViewAreTheRowsShown) {
  clickTitle(2);
  clickTitle(2);  // age descending: 1 (41), 4 (30), 2 (30), 5 (25), 3 (NULL)
  ASSERT_EQ(gridColumn0(), (QStringList{"1", "4", "2", "5", "3"}));
  grid::ResultSet& rs = form->resultSet();
  rs.MoveTo(3);
  rs.Edit();
  rs.FieldByName("age").SetText("31");
  rs.Post();
  EXPECT_EQ(scalar("SELECT group_concat(id || ':' || ifnull(age, '-'), ' ') FROM people"),
            "1:41 2:31 3:- 4:30 5:25");
  clickCell(1, 0);
  ASSERT_EQ(rs.RecNo(), 2);
  form->N4->trigger();  // "删除选中信息": the row shown second, id 4
  EXPECT_EQ(scalar("SELECT group_concat(id, ' ') FROM people"), "1 2 3 5");
  EXPECT_EQ(form->statusText(), "共4");
  EXPECT_EQ(indicator(2), 'D');

  showFilterRow();
  typeFilter(1, "n");
  EXPECT_EQ(statusAfterFilter(QStringLiteral("共1")), QStringLiteral("共1"));
  clickTable("other");
  EXPECT_EQ(indicator(2), '-');
  EXPECT_EQ(form->FilterRow1->text(1), "");
  EXPECT_TRUE(messages().empty());
}

// The filter row narrows a table of 1,000,000 rows and the count follows;
// clearing every filter brings back the table's window.
TEST_F(SortFilter, FilterRowNarrowsALargeTableAndTheCountFollows) {
  form->connection().runOnce("CREATE TABLE big(id INTEGER PRIMARY KEY, code TEXT, n INTEGER)");
  form->connection().runOnce(
      "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 1000000)"
      " INSERT INTO big SELECT i, 'c' || (i % 1000), i % 97 FROM c");
  form->N19->trigger();
  clickTable("big");
  ASSERT_EQ(form->statusText(), "共1000000");
  showFilterRow();
  ASSERT_EQ(form->FilterRow1->fieldCount(), 3);
  typeFilter(1, "c12");  // c12, c120 .. c129: 11 of every 1000
  EXPECT_EQ(statusAfterFilter(QStringLiteral("共11000")), QStringLiteral("共11000"));
  typeFilter(2, ">=90");
  const QString both =
      QStringLiteral("共") + QString::fromStdString(scalar("SELECT count(*) FROM big WHERE code LIKE '%c12%' AND n >= 90"));
  EXPECT_EQ(statusAfterFilter(both), both);
  EXPECT_EQ(gridRows().front().value(1).left(3), "c12");
  typeFilter(1, "");
  typeFilter(2, "");
  EXPECT_EQ(statusAfterFilter(QStringLiteral("共1000000")), QStringLiteral("共1000000"));
  EXPECT_TRUE(form->resultSet().Seekable());
  // Hiding the row drops its filters.
  typeFilter(2, "=5");
  const QString fives = QStringLiteral("共") + QString::fromStdString(scalar("SELECT count(*) FROM big WHERE n = 5"));
  EXPECT_EQ(statusAfterFilter(fives), fives);
  form->ShowFilterRow->trigger();
  EXPECT_FALSE(form->FilterRow1->isVisible());
  EXPECT_EQ(form->statusText(), "共1000000");
  EXPECT_TRUE(messages().empty());
}

// A sort or filter that takes long shows the progress dialog from inside
// the engine's sort, and a cancel there leaves the grid as it was: the same
// rows, the same current row, the indicator and the filter texts of before.
// Decided by the dialog: the delay is 0, and a sort of 200,000 rows gives
// the engine's progress handler many looks.
TEST_F(SortFilter, CancelOfALongSortOrFilterLeavesTheGridAsItWas) {
  form->connection().runOnce("CREATE TABLE big(id INTEGER PRIMARY KEY, code TEXT, n INTEGER)");
  form->connection().runOnce(
      "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 200000)"
      " INSERT INTO big SELECT i, 'c' || (i * 7919 % 200000), i % 97 FROM c");
  form->N19->trigger();
  clickTable("big");
  ASSERT_EQ(form->statusText(), "共200000");
  clickTitle(2);  // n ascending: 97 0s first
  ASSERT_EQ(indicator(2), 'A');
  clickCell(3, 1);
  const std::vector<QStringList> sorted = firstRows();
  ASSERT_EQ(sorted.front().value(2), "0");
  ASSERT_EQ(form->resultSet().RecNo(), 4);

  app::SetProgressDelayMs(0);
  dialogs.cancelProgressWhen([this](const apptest::ProgressUpdate&) {
    const auto shown = dialogs.callsOf(apptest::DialogCall::Progress);
    return dialogs.progressCancels == 0 && shown.back().caption == QStringLiteral("正在排序记录");
  });
  clickTitle(1);  // code ascending, cancelled inside the engine's sort
  ASSERT_EQ(dialogs.progressCancels, 1);
  EXPECT_EQ(firstRows(), sorted);
  EXPECT_EQ(indicator(2), 'A');
  EXPECT_EQ(indicator(1), '-');
  EXPECT_EQ(form->resultSet().RecNo(), 4);
  EXPECT_EQ(form->statusText(), "共200000");
  EXPECT_FALSE(dialogs.progressShown);

  showFilterRow();
  typeFilter(0, ">=1000");
  EXPECT_EQ(statusAfterFilter(QStringLiteral("共199001")), QStringLiteral("共199001"));
  const std::vector<QStringList> filtered = firstRows();
  dialogs.progressCancels = 0;
  dialogs.cancelProgressWhen([this](const apptest::ProgressUpdate&) {
    const auto shown = dialogs.callsOf(apptest::DialogCall::Progress);
    return dialogs.progressCancels == 0 && shown.back().caption == QStringLiteral("正在筛选记录");
  });
  typeFilter(1, "c7");
  (void)QTest::qWaitFor([&] { return dialogs.progressCancels == 1 && !dialogs.progressShown; }, 5000);
  QCoreApplication::processEvents();
  ASSERT_EQ(dialogs.progressCancels, 1);
  EXPECT_EQ(form->FilterRow1->text(1), "");
  EXPECT_EQ(form->FilterRow1->text(0), ">=1000");
  EXPECT_EQ(firstRows(), filtered);
  EXPECT_EQ(indicator(2), 'A');
  EXPECT_EQ(form->statusText(), "共199001");

  // Not cancelled, the same sort runs to its end.
  dialogs.cancelProgressWhen(nullptr);
  clickTitle(1);
  EXPECT_EQ(indicator(1), 'A');
  EXPECT_EQ(firstRows().front().value(1),
            QString::fromStdString(scalar("SELECT min(code) FROM big WHERE id >= 1000")));
  EXPECT_TRUE(messages().empty());
}

}  // namespace
