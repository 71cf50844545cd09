// DBGrid1 bound to the result set through DataSource1: initial column
// widths, alignment, rows fetched as the grid scrolls, a fetch error while
// scrolling, and the grid emptied when another file is opened.
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>

#include "WindowFixture.h"
#include "grid/ResultSetModel.h"

namespace {

class ResultGrid : public apptest::WindowFixture {
protected:
  void SetUp() override {
    WindowFixture::SetUp();
    openFile(plainDb("g.db",
                     "CREATE TABLE w(n INTEGER, short VARCHAR(3), a_rather_long_title VARCHAR(2),"
                     " memo TEXT, open VARCHAR, r REAL, d DATE);"
                     "INSERT INTO w VALUES(1, 'abc', 'x', 'text', 'open', 2.5, '2015-12-01');"
                     "CREATE TABLE many(id INTEGER PRIMARY KEY);"
                     "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 120)"
                     " INSERT INTO many SELECT i FROM c;"));
  }
  int rows() const { return form->DBGrid1->model()->rowCount(); }
  int fetched() const { return form->resultSet().FetchedCount(); }
  // Drags the scroll bar to its end once the grid has laid out its rows,
  // and lets the grid fetch the rows it then shows.
  void scrollToEnd() {
    QCoreApplication::processEvents();
    QScrollBar* bar = form->DBGrid1->verticalScrollBar();
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
  }
};

TEST_F(ResultGrid, ColumnWidthsAndAlignmentFollowTheFields) {
  clickTable("w");
  ASSERT_EQ(form->DBGrid1->model(), form->DataSource1);
  const QFontMetrics cells = form->DBGrid1->fontMetrics();
  const QFontMetrics titles = form->DBGrid1->horizontalHeader()->fontMetrics();
  struct Column {
    QString title;
    int chars;  // display width in characters
    Qt::Alignment horizontal;
  } columns[] = {
      {"n", 10, Qt::AlignRight},
      {"short", 3, Qt::AlignLeft},
      {"a_rather_long_title", 2, Qt::AlignLeft},  // the title is wider
      {"memo", 10, Qt::AlignLeft},                // as wide as "(WIDEMEMO)"
      {"open", 40, Qt::AlignLeft},                // 32,767 characters, capped
      {"r", 10, Qt::AlignRight},
      {"d", 10, Qt::AlignLeft},
  };
  ASSERT_EQ(form->DataSource1->columnCount(), static_cast<int>(std::size(columns)));
  for (int c = 0; c < static_cast<int>(std::size(columns)); ++c) {
    const Column& col = columns[c];
    EXPECT_EQ(gridTitles()[c], col.title);
    EXPECT_EQ(form->DBGrid1->columnWidth(c),
              grid::ResultSetModel::InitialColumnWidth(col.chars, cells.horizontalAdvance(u'0'),
                                                       titles.horizontalAdvance(col.title)))
        << col.title.toStdString();
    const auto alignment = form->DataSource1->index(0, c).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
    EXPECT_EQ(alignment & Qt::AlignHorizontal_Mask, col.horizontal) << col.title.toStdString();
  }
  EXPECT_GT(form->DBGrid1->columnWidth(2), 2 * cells.horizontalAdvance(u'0') + 4);
}

// Counted at once, the grid has every row; it reads the rows it shows (a
// table by a seek, a query by fetching up to them).
TEST_F(ResultGrid, FetchesTheRowsTheGridScrollsTo) {
  clickTable("many");
  EXPECT_EQ(form->statusText(), "共120");
  EXPECT_EQ(rows(), 120);
  EXPECT_FALSE(form->resultSet().RowAtHand(119));
  scrollToEnd();
  EXPECT_TRUE(form->resultSet().RowAtHand(119));
  EXPECT_EQ(rows(), 120);
  EXPECT_EQ(gridColumn0().last(), "120");

  execSql("SELECT id, id * 2 FROM many");
  EXPECT_EQ(form->statusText(), "共120");
  EXPECT_EQ(fetched(), 50);
  scrollToEnd();
  EXPECT_EQ(fetched(), 120);
  EXPECT_EQ(rows(), 120);
  EXPECT_EQ(gridColumn0().last(), "120");
  EXPECT_TRUE(messages().empty());
}

TEST_F(ResultGrid, AFetchErrorWhileScrollingGoesToTheDefaultDisplay) {
  execSql("SELECT id, CASE WHEN id = 70 THEN abs(-9223372036854775807 - 1) ELSE id END AS v FROM many");
  ASSERT_EQ(form->statusText(), "共120");
  ASSERT_EQ(fetched(), 50);
  scrollToEnd();
  QCoreApplication::processEvents();  // the box waits for the view to finish
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].text, "[DAL][Phys][SQLite] ERROR: integer overflow.");
  EXPECT_EQ(messages()[0].icon, app::MsgIcon::Error);
  // The rows before the failing one stay and are then all the grid has,
  // and the grid goes on working.
  EXPECT_EQ(fetched(), 69);
  EXPECT_EQ(rows(), 69);
  form->N3->trigger();
  EXPECT_EQ(form->resultSet().RecNo(), 69);
  EXPECT_EQ(messages().size(), 1u);
}

TEST_F(ResultGrid, OpeningAFileEmptiesTheGrid) {
  clickTable("many");
  ASSERT_EQ(rows(), 120);
  openFile(dir.file("g.db"));
  EXPECT_EQ(form->DBGrid1->model(), form->DataSource1);
  EXPECT_EQ(rows(), 0);
  EXPECT_EQ(form->DBGrid1->model()->columnCount(), 0);
  EXPECT_FALSE(form->resultSet().Active());
}

}  // namespace
