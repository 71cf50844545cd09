// The SQL editor's templates, "↓" and the double click in Edit1, and
// "ExecSQL": rows into the grid, commands run exactly once per press, the
// table list reloaded after a command, and the errors.
#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "WindowFixture.h"
#include "app/ErrorDisplay.h"

namespace {

using SqlEditor = apptest::WindowFixture;

TEST_F(SqlEditor, TemplatesReplaceTheText) {
  const std::vector<std::pair<QAction* app::TForm1::*, QString>> templates{
      {&app::TForm1::N21, "select * from [表]"},
      {&app::TForm1::N22, "Select * from [表] where [字段] like '%关键字%'"},
      {&app::TForm1::N23, "delete from [表] where [编号]="},
      {&app::TForm1::N25,
       "CREATE TABLE COMPANY(ID INT PRIMARY KEY  NOT NULL,AGE INT NOT NULL,NAME  TEXT NOT NULL)"},
  };
  for (const auto& [entry, text] : templates) {
    form->MemoSQL->setPlainText("line one\nline two");
    (form.get()->*entry)->trigger();
    EXPECT_EQ(form->MemoSQL->toPlainText(), text);
    EXPECT_EQ(form->MemoSQL->blockCount(), 1);
  }
}

TEST_F(SqlEditor, ArrowAndDoubleClickCopyEdit1) {
  form->Edit1->setText("SELECT * FROM [people]");
  form->MemoSQL->setPlainText("something else");
  QTest::mouseClick(form->Button9, Qt::LeftButton);
  EXPECT_EQ(form->MemoSQL->toPlainText(), "SELECT * FROM [people]");

  form->Edit1->setText("select 2");
  QTest::mouseDClick(form->Edit1, Qt::LeftButton);
  EXPECT_EQ(form->MemoSQL->toPlainText(), "select 2");

  form->Edit1->clear();
  form->Button9->click();
  EXPECT_EQ(form->MemoSQL->toPlainText(), "");
}

// "ExecSQL" on a file with a table t of three rows and a counter.
class SqlRun : public apptest::WindowFixture {
protected:
  void SetUp() override {
    WindowFixture::SetUp();
    openDb("run.db");
  }
  void openDb(const std::string& name) {
    openFile(plainDb(name,
                     "CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT);"
                     "INSERT INTO t VALUES(1, 'a'), (2, 'b'), (3, 'c');"
                     "CREATE TABLE counter(n INT); INSERT INTO counter VALUES(0);"));
    form->setStatusText("before");
  }
};

TEST_F(SqlRun, RowsFillTheGridAndCommandsReloadTheTableList) {
  struct Case {
    QString text;
    QString status;
    int gridRows;  // -1: the result set is closed
    QStringList tables;
  } cases[] = {
      // A query leaves the table list as it was: "unlisted" stays unlisted.
      {"SELECT * FROM t", "共3", 3, {"counter", "t"}},
      {"select v from t where id > 1", "共2", 2, {"counter", "t"}},
      {"DELETE FROM t WHERE id = 1; SELECT * FROM t", "共2", 2, {"counter", "t"}},
      {"CREATE TABLE company(id INT)", "执行完毕.", -1, {"company", "counter", "t", "unlisted"}},
      {"DROP TABLE counter", "执行完毕.", -1, {"t", "unlisted"}},
      {"   ", "执行完毕.", -1, {"counter", "t", "unlisted"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    openDb("case" + std::to_string(n++) + ".db");
    form->connection().runOnce("CREATE TABLE unlisted(x)");
    execSql(c.text);
    EXPECT_EQ(form->statusText(), c.status) << c.text.toStdString();
    EXPECT_EQ(form->resultSet().Active(), c.gridRows >= 0) << c.text.toStdString();
    EXPECT_EQ(form->DBGrid1->model()->rowCount(), std::max(c.gridRows, 0)) << c.text.toStdString();
    EXPECT_EQ(items(form->ListBox_TableNames), c.tables) << c.text.toStdString();
  }
  EXPECT_TRUE(messages().empty());
}

TEST_F(SqlRun, EveryStatementRunsOncePerPress) {
  for (int press = 1; press <= 2; ++press) {
    execSql("INSERT INTO t(v) VALUES('new')");
    EXPECT_EQ(scalar("SELECT count(*) FROM t"), std::to_string(3 + press));
    execSql("UPDATE counter SET n = n + 1");
    EXPECT_EQ(scalar("SELECT n FROM counter"), std::to_string(press));
  }
  // Batches that fail part way: what ran before the failure is not run
  // again as a command.
  const QString failingBatches[] = {
      "UPDATE counter SET n = n + 1; INSERT INTO t(id) VALUES(1)",
      "UPDATE counter SET n = n + 1; SELECT * FROM nosuch",
      "UPDATE counter SET n = n + 1; INSERT INTO t(id) VALUES(1); SELECT * FROM t",
      // Opens, and fails while counting its rows (the 70th cannot be made).
      "UPDATE counter SET n = n + 1; WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c"
      " WHERE i < 100) SELECT CASE WHEN i = 70 THEN abs(-9223372036854775807 - 1) ELSE i END FROM c",
  };
  int expected = 2;
  for (const QString& text : failingBatches) {
    execSql(text);
    EXPECT_EQ(scalar("SELECT n FROM counter"), std::to_string(++expected)) << text.toStdString();
    EXPECT_EQ(form->statusText(), "");
    EXPECT_FALSE(form->resultSet().Active());
  }
  EXPECT_EQ(messages().size(), std::size(failingBatches));
}

// A text that fails as a command shows the failure in the default error
// display, never "执行完毕."; the table list is reloaded, as the statements
// before a failing one have run.
TEST_F(SqlRun, FailedCommandShowsItsErrorAndReloadsTheList) {
  clickTable("t");
  struct Case {
    QString text;
    QString message;
  } cases[] = {
      {"SELEC 1", "[DAL][Phys][SQLite] ERROR: near \"SELEC\": syntax error."},
      {"SELECT * FROM nosuch", "[DAL][Phys][SQLite] ERROR: no such table: nosuch."},
      {"INSERT INTO nosuch VALUES(1)", "[DAL][Phys][SQLite] ERROR: no such table: nosuch."},
      // A batch that fails part-way names the statement and what was applied.
      {"CREATE TABLE made(x); INSERT INTO t(id) VALUES(1); CREATE TABLE never(y)",
       "[DAL][Phys][SQLite] ERROR: UNIQUE constraint failed: t.id.\r\n"
       "第2条语句出错：INSERT INTO t(id) VALUES(1)\r\n它之前的1条语句已执行。"},
      {"SELEC 1; CREATE TABLE never(y)",
       "[DAL][Phys][SQLite] ERROR: near \"SELEC\": syntax error.\r\n第1条语句出错：SELEC 1\r\n其余语句均未执行。"},
  };
  for (const Case& c : cases) {
    dialogs.calls.clear();
    form->setStatusText("共3");
    execSql(c.text);
    ASSERT_EQ(messages().size(), 1u) << c.text.toStdString();
    EXPECT_EQ(messages()[0].icon, app::MsgIcon::Error);
    EXPECT_EQ(messages()[0].caption, app::ApplicationTitle());
    EXPECT_EQ(messages()[0].text, c.message);
    EXPECT_EQ(form->statusText(), "") << c.text.toStdString();
    EXPECT_FALSE(form->resultSet().Active());
  }
  // The batch's first statement ran and shows in the reloaded list.
  EXPECT_EQ(items(form->ListBox_TableNames), (QStringList{"counter", "made", "t"}));
  EXPECT_EQ(scalar("SELECT count(*) FROM t"), "3");
}

TEST_F(SqlRun, DropsTheTableTheGridIsReading) {
  form->connection().runOnce(
      "WITH RECURSIVE c(i) AS (SELECT 4 UNION ALL SELECT i + 1 FROM c WHERE i < 120) "
      "INSERT INTO t(id) SELECT i FROM c");
  form->N19->trigger();
  clickTable("t");
  ASSERT_EQ(form->statusText(), "共120");
  ASSERT_LT(form->resultSet().FetchedCount(), 120);  // partly fetched

  execSql("DROP TABLE t");
  EXPECT_EQ(items(form->ListBox_TableNames), QStringList{"counter"});
  EXPECT_EQ(form->statusText(), "执行完毕.");
  EXPECT_EQ(form->DBGrid1->model()->rowCount(), 0);
  EXPECT_TRUE(messages().empty());
}

TEST_F(SqlRun, EmptyTextIsRefused) {
  clickTable("t");
  execSql("");
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].text, "SQL语句为空！");
  EXPECT_EQ(messages()[0].caption, app::ApplicationTitle());
  EXPECT_EQ(messages()[0].icon, app::MsgIcon::None);
  EXPECT_EQ(messages()[0].buttons, app::MsgButtons::Ok);
  EXPECT_EQ(form->statusText(), "共3");
  EXPECT_EQ(form->DBGrid1->model()->rowCount(), 3);
}

// No usable connection: the command fails to open it and shows that error
// once; nothing ran, so the list is not reloaded (it would fail the same).
TEST_F(SqlRun, CommandWithoutUsableConnectionShowsTheErrorOnce) {
  form->connection().SetConnectionString("DriverID=SQLite; Database=" +
                                         dbaccess::QuoteConnectionValue(dir.file("none/x.db")));
  execSql("CREATE TABLE x(a)");
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].icon, app::MsgIcon::Error);
  EXPECT_TRUE(messages()[0].text.startsWith("[DAL]")) << messages()[0].text.toStdString();
  EXPECT_EQ(form->statusText(), "");
  EXPECT_EQ(items(form->ListBox_TableNames), (QStringList{"counter", "t"}));
}

}  // namespace

namespace {

// Counting a result that is not a table window runs under the progress
// dialog with cancel, like every other long work: the window keeps
// painting, and a cancel leaves the rows shown without a count.
TEST_F(SqlRun, CountingAQueryShowsProgressAndCanBeCancelled) {
  app::SetProgressDelayMs(0);
  const QString query =
      "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 1000000) "
      "SELECT i FROM c WHERE i >= 0";
  dialogs.cancelProgressWhen([](const apptest::ProgressUpdate&) { return true; });
  execSql(query);
  const auto shown = dialogs.callsOf(apptest::DialogCall::Progress);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "正在统计记录");
  EXPECT_EQ(dialogs.progressCancels, 1);
  EXPECT_TRUE(messages().empty()) << messages()[0].text.toStdString();
  EXPECT_EQ(form->statusText(), "");
  EXPECT_EQ(gridColumn0().value(0), "1");

  dialogs.cancelProgressWhen({});
  execSql(query);
  EXPECT_EQ(form->statusText(), "共1000000");
  EXPECT_EQ(dialogs.progressCancels, 1);
}

}  // namespace
