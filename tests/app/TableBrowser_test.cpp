// The table list: RefreshTableList through its popup entry and the hidden
// button, and a click on a table (field list, search box, CurrentTable,
// Edit1, the grid and the row count), with their error handling; the grid's
// cell click and popup (moves, delete the clicked row) and
// "删除当前所有记录".
#include <functional>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include "WindowFixture.h"
#include "app/ErrorDisplay.h"
#include "grid/ResultSetModel.h"

namespace {

class TableBrowser : public apptest::WindowFixture {
protected:
  void SetUp() override {
    WindowFixture::SetUp();
    openFile(plainDb("t.db",
                     "CREATE TABLE people(id INTEGER, \"full name\" TEXT, age INT);"
                     "INSERT INTO people VALUES(1, 'Ann', 30), (2, 'Bob', NULL), (3, 'Cy', 41);"
                     "CREATE TABLE \"my table\"(k);"));
    ASSERT_EQ(items(form->ListBox_TableNames), (QStringList{"\"my table\"", "people"}));
  }
};

TEST_F(TableBrowser, ClickShowsFieldsAndFillsEdit1) {
  form->ComboBox_SearchType->setEditText("typed before");
  clickTable(1);

  const QStringList fields{"id", "\"full name\"", "age"};
  EXPECT_EQ(items(form->ListBox_FieldNames), fields);
  QStringList offered;
  for (int i = 0; i < form->ComboBox_SearchType->count(); ++i)
    offered << form->ComboBox_SearchType->itemText(i);
  EXPECT_EQ(offered, fields);
  EXPECT_EQ(form->ComboBox_SearchType->currentText(), "");
  EXPECT_EQ(form->CurrentTable, "people");
  EXPECT_EQ(form->Edit1->text(), "SELECT * FROM [people]");
  EXPECT_TRUE(messages().empty());

  // The rows, through "Select * from " and the name as listed.
  EXPECT_EQ(form->resultSet().SQL(), "Select * from people");
  EXPECT_EQ(form->statusText(), "共3");
  EXPECT_EQ(gridTitles(), (QStringList{"id", "full name", "age"}));
  EXPECT_EQ(gridRows(), (std::vector<QStringList>{{"1", "Ann", "30"}, {"2", "Bob", ""}, {"3", "Cy", "41"}}));
}

// A name the listing has quoted is put into Edit1 as listed: in brackets
// it would name a table whose name holds the quotes. The ready statement
// runs.
TEST_F(TableBrowser, QuotedNameStandsInTheReadyStatementAsListed) {
  form->connection().runOnce("CREATE TABLE \"客户信息\"(id INTEGER, name TEXT)");
  form->connection().runOnce("INSERT INTO \"客户信息\" VALUES(1, 'x'), (2, 'y')");
  form->N19->trigger();
  struct Case {
    QString table;
    QString ready;
    QStringList column0;
  } cases[] = {
      {"\"my table\"", "SELECT * FROM \"my table\"", {}},
      {"\"客户信息\"", "SELECT * FROM \"客户信息\"", {"1", "2"}},
      {"people", "SELECT * FROM [people]", {"1", "2", "3"}},
  };
  for (const Case& c : cases) {
    clickTable(c.table);
    EXPECT_EQ(form->CurrentTable, c.table);
    EXPECT_EQ(form->Edit1->text(), c.ready);
    // The statement run uses the name as listed, without the brackets.
    EXPECT_EQ(form->resultSet().SQL(), "Select * from " + c.table.toStdString());

    form->resultSet().Close();
    QTest::mouseDClick(form->Edit1, Qt::LeftButton);
    form->Button8->click();
    EXPECT_TRUE(form->resultSet().Active()) << c.ready.toStdString();
    EXPECT_EQ(gridColumn0(), c.column0);
    EXPECT_EQ(form->statusText(), "共" + QString::number(c.column0.size()));
  }
  EXPECT_TRUE(messages().empty());
}

TEST_F(TableBrowser, ObjectThatCannotBeSelectedFromKeepsGridAndStatus) {
  form->connection().runOnce("CREATE TABLE base(x)");
  form->connection().runOnce("CREATE VIEW broken AS SELECT x FROM base");
  form->N19->trigger();
  clickTable("broken");  // its fields are listed while it works
  clickTable("people");
  form->connection().runOnce("DROP TABLE base");

  clickTable("broken");
  EXPECT_EQ(items(form->ListBox_FieldNames), QStringList{"x"});
  EXPECT_EQ(form->CurrentTable, "broken");
  EXPECT_EQ(form->Edit1->text(), "SELECT * FROM [broken]");
  EXPECT_EQ(form->statusText(), "共3");
  EXPECT_EQ(gridColumn0(), (QStringList{"1", "2", "3"}));
  EXPECT_TRUE(messages().empty());
}

TEST_F(TableBrowser, ClickWithoutSelectionOrDatabaseIsSilent) {
  form->ListBox_TableNames->setCurrentRow(-1);
  form->ListBox_TableNamesClick();
  EXPECT_TRUE(form->CurrentTable.isEmpty());

  // A table that is gone: the guard passes over the listing's error.
  form->connection().SetConnectionString("DriverID=SQLite; Database=" +
                                         dbaccess::QuoteConnectionValue(dir.file("none/x.db")));
  clickTable(1);
  EXPECT_TRUE(form->CurrentTable.isEmpty());
  EXPECT_EQ(form->ListBox_FieldNames->count(), 0);
  EXPECT_TRUE(messages().empty());
}

TEST_F(TableBrowser, RefreshByPopupAndHiddenButtonListsNewTablesAndEmptiesFields) {
  clickTable(1);
  form->connection().runOnce("CREATE TABLE added(x)");
  form->N19->trigger();
  EXPECT_EQ(items(form->ListBox_TableNames), (QStringList{"added", "\"my table\"", "people"}));
  EXPECT_EQ(form->ListBox_FieldNames->count(), 0);
  // Neither the search box nor CurrentTable changes.
  EXPECT_EQ(form->ComboBox_SearchType->count(), 3);
  EXPECT_EQ(form->CurrentTable, "people");

  form->connection().runOnce("CREATE VIEW later AS SELECT 1");
  form->Button_RefreshTableNames->click();
  EXPECT_EQ(items(form->ListBox_TableNames),
            (QStringList{"added", "later", "\"my table\"", "people"}));
  EXPECT_TRUE(messages().empty());
}

TEST_F(TableBrowser, RefreshWithoutUsableConnectionShowsTheDefaultErrorDisplay) {
  clickTable(1);
  form->connection().SetConnectionString("DriverID=SQLite; Database=" +
                                         dbaccess::QuoteConnectionValue(dir.file("none/x.db")));
  form->N19->trigger();

  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].caption, app::ApplicationTitle());
  EXPECT_EQ(messages()[0].icon, app::MsgIcon::Error);
  EXPECT_EQ(messages()[0].buttons, app::MsgButtons::Ok);
  EXPECT_TRUE(messages()[0].text.startsWith("[DAL]")) << messages()[0].text.toStdString();
  EXPECT_EQ(items(form->ListBox_TableNames), (QStringList{"\"my table\"", "people"}));
  EXPECT_EQ(form->ListBox_FieldNames->count(), 3);
}

// The grid's row commands on a table of five numbered rows.
class GridRows : public apptest::WindowFixture {
protected:
  void SetUp() override {
    WindowFixture::SetUp();
    openFile(plainDb("rows.db",
                     "CREATE TABLE items(id INTEGER PRIMARY KEY, name TEXT);"
                     "INSERT INTO items VALUES(1, 'a'), (2, 'b'), (3, 'c'), (4, 'd'), (5, 'e');"
                     "CREATE TABLE codes(code TEXT, n INT);"
                     "INSERT INTO codes VALUES('abc', 1), ('3000000000', 2);"
                     "CREATE TABLE odd(\"k OR 1=1 --\" INTEGER, v TEXT);"
                     "INSERT INTO odd VALUES(1, 'x'), (2, 'y'), (3, 'z');"));
    clickTable("items");
    ASSERT_EQ(form->statusText(), "共5");
  }
  QString indicatorAt(int row) const {
    return form->DBGrid1->model()->headerData(row, Qt::Vertical).toString();
  }
  const QString kClosed = "Query1: Cannot perform this operation on a closed dataset.";
};

TEST_F(GridRows, CellClickAndRowCommandsMoveTheCurrentRow) {
  clickCell(2, 1);
  EXPECT_EQ(form->resultSet().RecNo(), 3);
  EXPECT_EQ(indicatorAt(2), grid::ResultSetModel::kCurrentRowIndicator);
  EXPECT_EQ(indicatorAt(0), "");

  struct Move {
    QAction* app::TForm1::*entry;
    int recNo;
  } moves[] = {
      {&app::TForm1::N1, 1}, {&app::TForm1::N2, 2}, {&app::TForm1::N3, 5}, {&app::TForm1::N2, 5},
  };
  for (const Move& m : moves) {
    (form.get()->*m.entry)->trigger();
    EXPECT_EQ(form->resultSet().RecNo(), m.recNo);
    EXPECT_EQ(form->DBGrid1->currentIndex().row(), m.recNo - 1);
    EXPECT_EQ(indicatorAt(m.recNo - 1), grid::ResultSetModel::kCurrentRowIndicator);
  }
  EXPECT_TRUE(form->resultSet().Eof());  // "next" on the last row stays there

  QTest::keyClick(form->DBGrid1, Qt::Key_Up);
  EXPECT_EQ(form->resultSet().RecNo(), 4);
  EXPECT_TRUE(messages().empty());
}

// A cell click reads and converts nothing: a first column of text, of
// numbers beyond 32 bits, a result without the listed first column and an
// empty field list raise no error.
TEST_F(GridRows, CellClickRaisesNoError) {
  const std::function<void()> before[] = {
      [&] { clickTable("codes"); },
      [&] { execSql("SELECT 7 AS other"); },
      [&] { form->N19->trigger(); },
  };
  for (const auto& b : before) {
    clickTable("items");
    b();
    for (int row = 0; row < form->DBGrid1->model()->rowCount(); ++row) clickCell(row, 0);
  }
  EXPECT_TRUE(messages().empty());
}

TEST_F(GridRows, MovesOnAClosedResultSetShowTheError) {
  execSql("CREATE TABLE later(x)");  // a command: the result set is closed
  ASSERT_FALSE(form->resultSet().Active());
  for (QAction* entry : {form->N1, form->N2, form->N3}) {
    dialogs.calls.clear();
    entry->trigger();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, kClosed);
  }
}

// "删除选中信息" deletes exactly the grid's current row, identified by its
// key (else every column), refreshes and shows the new count; no
// confirmation.
TEST_F(GridRows, DeleteSelectedRowDeletesExactlyTheCurrentRow) {
  clickCell(2, 0);
  form->N4->trigger();
  EXPECT_EQ(gridColumn0(), (QStringList{"1", "2", "4", "5"}));
  EXPECT_EQ(scalar("SELECT group_concat(id) FROM items"), "1,2,4,5");
  EXPECT_EQ(form->statusText(), "共4");
  EXPECT_EQ(form->resultSet().LastStatements()[0].text, "DELETE FROM items\r\nWHERE id = :OLD_id");

  // A row clicked in another table before is not what goes.
  clickCell(0, 0);
  clickTable("odd");
  clickCell(1, 1);
  form->N4->trigger();
  EXPECT_EQ(gridColumn0(), (QStringList{"1", "3"}));
  EXPECT_EQ(scalar("SELECT group_concat(id) FROM items"), "1,2,4,5");

  // A right-click moves the current row: the row it highlighted goes.
  clickTable("items");
  clickCell(0, 0);
  QTableView* grid = form->DBGrid1;
  QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, grid->visualRect(grid->model()->index(3, 1)).center());
  ASSERT_EQ(form->resultSet().RecNo(), 4);
  form->N4->trigger();
  EXPECT_EQ(scalar("SELECT group_concat(id) FROM items"), "1,2,4");
  EXPECT_EQ(form->statusText(), "共3");
  EXPECT_TRUE(messages().empty());
}

TEST_F(GridRows, DeleteSelectedRowOfATableWithRepeatedValues) {
  for (const char* sql : {"CREATE TABLE rep(k INT, v TEXT)", "INSERT INTO rep VALUES(1, 'a'), (1, 'b'), (1, 'c')",
                          "CREATE TABLE twin(k INT, v TEXT)", "INSERT INTO twin VALUES(1, 'a'), (1, 'a')"})
    form->connection().runOnce(sql);
  form->N19->trigger();

  // The first column repeats: the row is told apart by all its columns.
  clickTable("rep");
  clickCell(1, 0);
  form->N4->trigger();
  EXPECT_EQ(scalar("SELECT group_concat(v) FROM rep"), "a,c");
  EXPECT_EQ(form->statusText(), "共2");
  EXPECT_TRUE(messages().empty());

  // Two identical rows: the DELETE would take both; it is undone and
  // reported, and the grid is not refreshed.
  clickTable("twin");
  clickCell(1, 0);
  form->N4->trigger();
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].text,
            "[DAL][DApt]-400. Delete command deleted [2] instead of [1] record. Possible reasons: update table "
            "does not have PK or row identifier, record has been changed/deleted by another user.");
  EXPECT_EQ(scalar("SELECT count(*) FROM twin"), "2");
  EXPECT_EQ(form->DBGrid1->model()->rowCount(), 2);
  EXPECT_EQ(form->statusText(), "共2");
}

TEST_F(GridRows, DeleteSelectedRowErrors) {
  // The delete fails: the result set is not refreshed.
  clickCell(1, 0);
  form->connection().runOnce("DROP TABLE items");
  form->N4->trigger();
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_TRUE(messages()[0].text.contains("no such table: items")) << messages()[0].text.toStdString();
  EXPECT_EQ(gridColumn0(), (QStringList{"1", "2", "3", "4", "5"}));

  // A closed result set has no current row: nothing is deleted.
  clickTable("odd");
  clickCell(0, 0);
  form->resultSet().Close();
  dialogs.calls.clear();
  form->N4->trigger();
  EXPECT_EQ(scalar("SELECT count(*) FROM odd"), "3");
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].text, kClosed);

  // Neither after opening the file again.
  clickTable("odd");
  clickCell(0, 0);
  openFile(dir.file("rows.db"));
  dialogs.calls.clear();
  form->N4->trigger();
  EXPECT_EQ(scalar("SELECT count(*) FROM odd"), "3");
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].text, kClosed);
}

TEST_F(GridRows, DeleteAllAsksFirst) {
  struct Case {
    app::MsgResult answer;
    std::string rowsLeft;
    int gridRows;
  } cases[] = {{app::MsgResult::Cancel, "5", 5}, {app::MsgResult::Ok, "0", 0}};
  for (const Case& c : cases) {
    dialogs.calls.clear();
    dialogs.answerMessage(c.answer);
    form->N18->trigger();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].caption, "信息提示");
    EXPECT_EQ(messages()[0].text, "你确定要删除所有数据吗？");
    EXPECT_EQ(messages()[0].icon, app::MsgIcon::Question);
    EXPECT_EQ(messages()[0].buttons, app::MsgButtons::OkCancel);
    EXPECT_EQ(scalar("SELECT count(*) FROM items"), c.rowsLeft);
    EXPECT_EQ(form->DBGrid1->model()->rowCount(), c.gridRows);
    EXPECT_EQ(form->statusText(), "共" + QString::number(c.gridRows));
  }
  EXPECT_TRUE(form->resultSet().Active());
  EXPECT_EQ(scalar("SELECT count(*) FROM codes"), "2");
}

TEST_F(GridRows, DeleteAllWithoutATableDoesNothing) {
  form.reset();
  form = std::make_unique<app::TForm1>(dialogs);
  dialogs.calls.clear();
  form->N18->trigger();
  EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(GridRows, DeleteAllAfterOpeningAnotherFileUsesTheTableLastClicked) {
  openFile(plainDb("other.db", "CREATE TABLE items(id INTEGER); INSERT INTO items VALUES(7), (8);"));
  dialogs.calls.clear();
  form->N18->trigger();
  EXPECT_EQ(scalar("SELECT count(*) FROM items"), "0");
  // The new file's open closed the result set: its refresh fails.
  ASSERT_EQ(messages().size(), 2u);
  EXPECT_EQ(messages()[1].text, kClosed);
}

// A window on a file with one table of numbered rows, made in one
// statement without a journal.
class LargeTable : public apptest::WindowFixture {
protected:
  void openLargeTable(const std::string& table, int rows) {
    const std::string path = dir.file(table + ".db");
    testsupport::RawDb(path).exec(
        "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; CREATE TABLE " + table +
        "(id INTEGER PRIMARY KEY); WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " +
        std::to_string(rows) + ") INSERT INTO " + table + " SELECT i FROM c;");
    openFile(path);
  }
  // Clicks the table, whose rows are counted, and lets the grid lay them out.
  void showCountedTable(const std::string& table, int rows) {
    openLargeTable(table, rows);
    clickTable(QString::fromStdString(table));
    ASSERT_EQ(form->statusText(), QStringLiteral("共") + QString::number(rows));
    QApplication::processEvents();
  }
  // A drag of the scroll bar's thumb to position, and the grid's fetching.
  void dragThumbTo(int position) {
    QScrollBar* bar = form->DBGrid1->verticalScrollBar();
    bar->setSliderDown(true);
    bar->setSliderPosition(position);
    bar->setSliderDown(false);
    QApplication::processEvents();
  }
};

// The status panel grows with its text: a count cut at a fixed edge would
// be a wrong count.
TEST_F(LargeTable, StatusShowsTheWholeCountOfTwoMillionRows) {
  openLargeTable("big", 2000000);
  clickTable("big");
  ASSERT_EQ(form->statusText(), "共2000000");
  QApplication::processEvents();
  const QLabel* panel = form->StatusPanel;
  EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(panel->text()));
  EXPECT_GE(panel->width(), 50);
}

// "转到最后一行" fetches in slices: a short fetch shows nothing, a long one
// the progress dialog with the rows fetched of the total; a cancel stops
// there, keeps the rows fetched and stands on the last of them.
TEST_F(LargeTable, LastRowShowsProgressAndCancelKeepsTheRowsFetched) {
  openLargeTable("many", 1000000);

  // A few hundred rows: fetched at once, no dialog.
  execSql("SELECT id FROM many WHERE id <= 300");
  form->N3->trigger();
  EXPECT_EQ(form->resultSet().RecNo(), 300);
  EXPECT_TRUE(dialogs.callsOf(apptest::DialogCall::Progress).empty());

  execSql("SELECT id, id * 2 FROM many");
  ASSERT_EQ(form->statusText(), "共1000000");
  dialogs.calls.clear();  // counting the rows shows its own progress when slow
  dialogs.progressUpdates.clear();
  app::SetProgressDelayMs(0);  // the dialog at the first report, however fast the machine
  dialogs.cancelProgressWhen([](const apptest::ProgressUpdate& u) { return u.done > 0; });
  form->N3->trigger();

  const auto progress = dialogs.callsOf(apptest::DialogCall::Progress);
  ASSERT_EQ(progress.size(), 1u);
  EXPECT_EQ(progress[0].caption, "正在读取记录");
  EXPECT_EQ(dialogs.progressCancels, 1);
  ASSERT_FALSE(dialogs.progressUpdates.empty());
  EXPECT_EQ(dialogs.progressUpdates.back().total, 1000000);
  // The grid stands on the last row fetched when the cancel came; scrolled
  // to the end, it may have read one more rowset as it always does.
  const int fetched = form->resultSet().FetchedCount();
  const int recNo = form->resultSet().RecNo();
  EXPECT_LT(fetched, 1000000);
  EXPECT_GT(recNo, grid::ResultSet::RowsetSize);
  EXPECT_LE(fetched - recNo, grid::ResultSet::RowsetSize);
  EXPECT_GE(fetched, recNo);
  EXPECT_EQ(form->DBGrid1->currentIndex().row(), recNo - 1);
  EXPECT_EQ(form->DBGrid1->model()->rowCount(), 1000000);  // the scroll bar still spans every row
  EXPECT_EQ(form->resultSet().FieldAt(0).AsString(), std::to_string(recNo));
  QApplication::processEvents();  // the grid shows rows that are there: no second fetch
  EXPECT_EQ(dialogs.callsOf(apptest::DialogCall::Progress).size(), 1u);
  EXPECT_FALSE(dialogs.progressShown);
  EXPECT_TRUE(messages().empty());
}

// The scroll bar spans every row once the count is known: dragging the thumb
// to the middle shows the rows there, PgDn and Ctrl+End reach rows not
// fetched, each showing the values a plain read gives.
TEST_F(LargeTable, ScrollBarReachesEveryRow) {
  showCountedTable("rows", 200000);
  QTableView* grid = form->DBGrid1;
  ASSERT_EQ(grid->model()->rowCount(), 200000);
  QScrollBar* bar = grid->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 190000);

  auto shown = [&](int row) { return grid->model()->index(row, 0).data().toString().toStdString(); };
  auto lastShown = [&] { return grid->rowAt(grid->viewport()->height() - 1); };
  dragThumbTo(bar->maximum() / 2);
  const int top = grid->rowAt(0);
  ASSERT_GT(top, 90000);
  for (int row : {top, lastShown()}) EXPECT_EQ(shown(row), std::to_string(row + 1));
  // The rows shown were read by a seek, not those before them.
  const grid::ResultSet& rs = form->resultSet();
  EXPECT_TRUE(rs.RowAtHand(top) && rs.RowAtHand(lastShown()));
  for (int row : {grid::ResultSet::RowsetSize, top / 2, top - 2 * grid::ResultSet::RowsetSize})
    EXPECT_FALSE(rs.RowAtHand(row)) << row;

  grid->setFocus();
  grid->setCurrentIndex(grid->model()->index(top, 0));
  QTest::keyClick(grid, Qt::Key_PageDown);
  const int row = grid->currentIndex().row();
  EXPECT_GT(row, top);
  EXPECT_EQ(form->resultSet().RecNo(), row + 1);
  EXPECT_EQ(form->resultSet().FieldAt(0).AsString(), std::to_string(row + 1));

  QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(form->resultSet().RecNo(), 200000);
  EXPECT_EQ(form->resultSet().FieldAt(0).AsString(), "200000");
  EXPECT_EQ(grid->currentIndex().row(), 199999);
  QApplication::processEvents();
  EXPECT_EQ(shown(lastShown()), std::to_string(lastShown() + 1));

  QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(form->resultSet().RecNo(), 1);
  EXPECT_TRUE(messages().empty());
}

TEST_F(LargeTable, DraggingTheThumbToTheEndShowsTheLastRow) {
  showCountedTable("tail", 200000);
  dragThumbTo(form->DBGrid1->verticalScrollBar()->maximum());
  QTableView* grid = form->DBGrid1;
  EXPECT_EQ(grid->rowAt(grid->viewport()->height() - 1), 199999);
  EXPECT_EQ(grid->model()->index(199999, 0).data().toString(), "200000");
  EXPECT_FALSE(form->resultSet().RowAtHand(100000));
  EXPECT_TRUE(messages().empty());
}

// A table is a window over its rows: the click counts them and builds the
// position index ("正在统计记录", with progress past the delay; a cancel
// leaves the panel without a count and the grid on the rows read in order);
// then "转到最后一行" and a drag anywhere read only the rows shown.
TEST_F(LargeTable, ATableIsCountedOnceThenSeeksWithoutProgress) {
  openLargeTable("seek", 1000000);
  // The dialog at the first report, and the count in steps of one batch of
  // leaf pages (about 2,000 leaves here, 256 a batch): the cancel comes while
  // counting, however fast the machine counts.
  app::SetProgressDelayMs(0);
  grid::ResultSet::SetIndexStepMs(0);
  dialogs.cancelProgressWhen([](const apptest::ProgressUpdate& u) { return u.done > 0; });
  clickTable("seek");
  const auto progress = dialogs.callsOf(apptest::DialogCall::Progress);
  ASSERT_EQ(progress.size(), 1u);
  EXPECT_EQ(progress[0].caption, "正在统计记录");
  EXPECT_EQ(dialogs.progressCancels, 1);
  EXPECT_EQ(form->statusText(), "");
  const grid::ResultSet& rs = form->resultSet();
  EXPECT_EQ(form->DBGrid1->model()->rowCount(), rs.FetchedCount());
  EXPECT_EQ(rs.RecNo(), 1);

  dialogs.cancelProgressWhen({});
  form->N3->trigger();
  EXPECT_EQ(rs.RecNo(), 1000000);
  EXPECT_EQ(rs.FieldAt(0).AsString(), "1000000");
  EXPECT_EQ(form->DBGrid1->model()->rowCount(), 1000000);
  EXPECT_EQ(form->DBGrid1->currentIndex().row(), 999999);
  EXPECT_FALSE(rs.RowAtHand(500000));

  const std::size_t shownDialogs = dialogs.callsOf(apptest::DialogCall::Progress).size();
  dragThumbTo(form->DBGrid1->verticalScrollBar()->maximum() / 2);
  QTableView* grid = form->DBGrid1;
  const int top = grid->rowAt(0);
  const int bottom = grid->rowAt(grid->viewport()->height() - 1);
  ASSERT_GT(top, 400000);
  for (int row : {top, bottom}) EXPECT_EQ(grid->model()->index(row, 0).data().toString().toStdString(), std::to_string(row + 1));
  EXPECT_EQ(dialogs.callsOf(apptest::DialogCall::Progress).size(), shownDialogs);
  EXPECT_TRUE(messages().empty());
}

// A drag far into a large query (not a table, which seeks) fetches under
// the progress dialog; a cancel keeps the rows fetched and the grid shows
// the last of them.
TEST_F(LargeTable, FarDragShowsProgressAndCancelShowsTheLastRowFetched) {
  openLargeTable("far", 1000000);
  execSql("SELECT id, id * 2 FROM far");
  ASSERT_EQ(form->statusText(), "共1000000");
  QApplication::processEvents();
  dialogs.calls.clear();  // counting the rows shows its own progress when slow
  dialogs.progressUpdates.clear();
  app::SetProgressDelayMs(0);
  dialogs.cancelProgressWhen([](const apptest::ProgressUpdate& u) { return u.done > 0; });
  dragThumbTo(form->DBGrid1->verticalScrollBar()->maximum());
  QApplication::processEvents();

  ASSERT_EQ(dialogs.callsOf(apptest::DialogCall::Progress).size(), 1u);
  EXPECT_EQ(dialogs.progressCancels, 1);
  EXPECT_EQ(dialogs.progressUpdates.back().total, 1000000);
  // The grid shows the last rows fetched (a row cut at its bottom edge was
  // fetched too, with its rowset), and nothing that is not there.
  QTableView* grid = form->DBGrid1;
  const int bottom = grid->rowAt(grid->viewport()->height() - 1);
  const int fetched = form->resultSet().FetchedCount();
  EXPECT_LT(fetched, 1000000);
  EXPECT_LT(bottom, fetched);
  EXPECT_LE(fetched - bottom, 2 * grid::ResultSet::RowsetSize);
  EXPECT_EQ(grid->model()->index(bottom, 0).data().toString().toStdString(), std::to_string(bottom + 1));
  EXPECT_FALSE(dialogs.progressShown);
  EXPECT_TRUE(messages().empty());
}

}  // namespace
