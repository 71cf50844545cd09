// A grid over more rows than its model gives the view (a windowed model,
// ResultSetModel.h; here a window of 1,000 rows over 200,000): the scroll
// bar spans every row, and the thumb, PgDn, the arrows, Ctrl+Home/End,
// "转到最后一行", a click and an edit reach the rows they reach in a grid
// given every row, each showing the values a plain read gives, while the
// view keeps only the window's rows.
#include <string>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "WindowFixture.h"
#include "grid/ResultSetModel.h"

namespace {

constexpr int kRows = 200000;
constexpr int kWindow = 1000;

class GridWindow : public apptest::WindowFixture {
protected:
  void SetUp() override {
    WindowFixture::SetUp();
    grid::ResultSetModel::SetRowWindow(kWindow);
    path = dir.file("w.db");
    testsupport::RawDb(path).exec(
        "PRAGMA journal_mode = OFF; CREATE TABLE w(id INTEGER PRIMARY KEY, v TEXT);"
        "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " +
        std::to_string(kRows) + ") INSERT INTO w SELECT i, 'v' || i FROM c;");
    openFile(path);
    clickTable("w");
    ASSERT_EQ(form->statusText(), QStringLiteral("共") + QString::number(kRows));
    QApplication::processEvents();
    grid()->setFocus();
  }
  void TearDown() override {
    WindowFixture::TearDown();
    grid::ResultSetModel::SetRowWindow(grid::ResultSetModel::DefaultRowWindow);
  }

  app::DataGrid* grid() const { return form->DBGrid1; }
  int recNo() const { return form->resultSet().RecNo(); }
  std::string current() const { return form->resultSet().FieldAt(0).AsString(); }
  // The id a shown result row displays (empty when it is not shown).
  std::string shownId(int row) const {
    const int at = form->DataSource1->modelRow(row);
    return at < 0 ? std::string() : form->DataSource1->index(at, 0).data().toString().toStdString();
  }
  void expectShownRowsRight() {
    QApplication::processEvents();
    const int top = grid()->firstShownRow();
    const int bottom = grid()->lastShownRow();
    ASSERT_GE(top, 0);
    ASSERT_GE(bottom, top);
    for (int row : {top, bottom}) EXPECT_EQ(shownId(row), std::to_string(row + 1)) << row;
  }
  void expectGridOnCurrentRow() {
    EXPECT_EQ(grid()->resultRowOf(grid()->currentIndex()), recNo() - 1);
    EXPECT_EQ(current(), std::to_string(recNo()));
    EXPECT_GE(recNo() - 1, grid()->firstShownRow());
    EXPECT_LE(recNo() - 1, grid()->lastShownRow());
  }
  void dragThumbTo(int position) {
    QScrollBar* bar = grid()->verticalScrollBar();
    bar->setSliderDown(true);
    bar->setSliderPosition(position);
    bar->setSliderDown(false);
    QApplication::processEvents();
  }

  std::string path;
};

TEST_F(GridWindow, TheViewKeepsTheWindowAndTheScrollBarSpansEveryRow) {
  EXPECT_EQ(form->DataSource1->rowCount(), kWindow);
  EXPECT_EQ(grid()->verticalHeader()->count(), kWindow);
  EXPECT_EQ(form->DataSource1->totalRows(), kRows);
  QScrollBar* bar = grid()->verticalScrollBar();
  EXPECT_GT(bar->maximum(), kRows - 100);
  EXPECT_LT(bar->maximum(), kRows);

  dragThumbTo(bar->maximum() / 2);
  const int top = grid()->firstShownRow();
  EXPECT_EQ(top, bar->maximum() / 2);
  expectShownRowsRight();
  EXPECT_FALSE(form->resultSet().RowAtHand(top / 2));

  dragThumbTo(bar->maximum());
  EXPECT_EQ(grid()->lastShownRow(), kRows - 1);
  expectShownRowsRight();
  EXPECT_TRUE(messages().empty());
}

TEST_F(GridWindow, KeysReachTheRowsAsInAFullGrid) {
  QTest::keyClick(grid(), Qt::Key_Down);
  EXPECT_EQ(recNo(), 2);
  expectGridOnCurrentRow();

  QTest::keyClick(grid(), Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(recNo(), kRows);
  expectGridOnCurrentRow();
  EXPECT_EQ(grid()->lastShownRow(), kRows - 1);
  expectShownRowsRight();

  QTest::keyClick(grid(), Qt::Key_Up);
  EXPECT_EQ(recNo(), kRows - 1);
  expectGridOnCurrentRow();

  QTest::keyClick(grid(), Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(recNo(), 1);
  expectGridOnCurrentRow();
  EXPECT_EQ(grid()->firstShownRow(), 0);

  // Page after page out of the first window and on.
  int before = recNo();
  for (int i = 0; i < 2 * kWindow / 10; ++i) QTest::keyClick(grid(), Qt::Key_PageDown);
  EXPECT_GT(recNo(), kWindow);
  expectGridOnCurrentRow();
  expectShownRowsRight();
  before = recNo();
  QTest::keyClick(grid(), Qt::Key_PageUp);
  EXPECT_LT(recNo(), before);
  expectGridOnCurrentRow();

  // The thumb far away, then a click on a row shown there.
  dragThumbTo(150000);
  const int top = grid()->firstShownRow();
  ASSERT_EQ(top, 150000);
  const QModelIndex cell = grid()->model()->index(form->DataSource1->modelRow(top + 2), 1);
  QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(cell).center());
  EXPECT_EQ(recNo(), top + 3);
  expectGridOnCurrentRow();

  form->N3->trigger();  // "转到最后一行"
  EXPECT_EQ(recNo(), kRows);
  expectGridOnCurrentRow();
  EXPECT_EQ(grid()->lastShownRow(), kRows - 1);
  EXPECT_TRUE(messages().empty());
}

// A cell typed into far from the first window is written to its own row.
TEST_F(GridWindow, AnEditFarAwayWritesItsOwnRow) {
  dragThumbTo(123456);
  const int row = grid()->firstShownRow() + 1;
  const QModelIndex cell = grid()->model()->index(form->DataSource1->modelRow(row), 1);
  QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(cell).center());
  ASSERT_EQ(recNo(), row + 1);
  QTest::keyClicks(grid(), "x");
  ASSERT_NE(grid()->cellEditor(), nullptr);
  QTest::keyClick(grid()->cellEditor(), Qt::Key_Return);
  QTest::keyClick(grid(), Qt::Key_Down);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(recNo(), row + 2);
  EXPECT_EQ(scalar("SELECT group_concat(id) FROM w WHERE v = 'x'"), std::to_string(row + 1));
  EXPECT_EQ(shownId(row), std::to_string(row + 1));
  EXPECT_EQ(form->DataSource1->index(form->DataSource1->modelRow(row), 1).data().toString(), "x");
}

}  // namespace
