// "工具" → "导出当前数据": the save dialog, the file written from what the
// grid shows, cancelling, the missing application, errors to the default
// error display, and the progress dialog of a long export with its cancel.
#include <filesystem>
#include <fstream>

#include <QAction>

#include "WindowFixture.h"
#include "app/ErrorDisplay.h"
#include "export/ClassRegistry.h"
#include "export/SheetReader.h"
#include "grid/ResultSetModel.h"

namespace {

using apptest::DialogCall;

class ExportCommand : public apptest::WindowFixture {
protected:
  void openPeople() {
    openFile(plainDb("t.db",
                     "CREATE TABLE people(id INTEGER, name TEXT, code TEXT);"
                     "INSERT INTO people VALUES(1, '张三', '007'), (2, 'Bob', NULL);"));
    clickTable(QStringLiteral("people"));
  }
  std::size_t filesInDir() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir.path()), {}));
  }
};

}  // namespace

TEST_F(ExportCommand, SavesWhatTheGridShowsUnderTheChosenName) {
  openPeople();
  const std::string xls = dir.file("people.xls");
  dialogs.answerFile(QString::fromStdString(xls));
  form->Execel1->trigger();

  const auto saves = dialogs.callsOf(DialogCall::SaveFile);
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].text, "xls (*.xls);;xlsx (*.xlsx);;csv (*.csv)");
  EXPECT_EQ(saves[0].value, "导出数据");
  EXPECT_TRUE(messages().empty());
  EXPECT_TRUE(dialogs.callsOf(DialogCall::Progress).empty());  // short work shows none
  const auto read = exporttest::readSheet(xls);
  ASSERT_TRUE(read.ok) << read.output;
  EXPECT_EQ(read.cells, (std::vector<std::vector<std::string>>{
                            {"s:id", "s:name", "s:code"}, {"n:1", "s:张三", "s:007"}, {"n:2", "s:Bob", "e:"}}));
}

TEST_F(ExportCommand, CancelledDialogMissingApplicationAndErrors) {
  // Nothing open: the error of the data set reaches the default display.
  dialogs.answerFile(QString::fromStdString(dir.file("closed.xls")));
  form->Execel1->trigger();
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].icon, app::MsgIcon::Error);
  EXPECT_EQ(messages()[0].caption, app::ApplicationTitle());
  EXPECT_EQ(messages()[0].text, "Query1: Cannot perform this operation on a closed dataset.");

  openPeople();
  dialogs.calls.clear();
  dialogs.answerFile(std::nullopt);
  form->Execel1->trigger();
  EXPECT_EQ(dialogs.callsOf(DialogCall::SaveFile).size(), 1u);
  EXPECT_TRUE(messages().empty());

  exporter::ClassRegistry nothing;
  form->setAutomationClasses(nothing);
  dialogs.calls.clear();
  form->Execel1->trigger();
  EXPECT_TRUE(dialogs.callsOf(DialogCall::SaveFile).empty());
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].caption, "警告");
  EXPECT_EQ(messages()[0].text, "Excel没有正确安装！");
  EXPECT_EQ(messages()[0].icon, app::MsgIcon::None);
  EXPECT_EQ(filesInDir(), 1u);  // the database only
}

TEST_F(ExportCommand, LongExportShowsProgressAndCancelLeavesTheOldFile) {
  openFile(plainDb("t.db", "CREATE TABLE t(a);"));
  // Enough cells that writing them takes longer than the dialog's delay.
  form->MemoSQL->setPlainText(
      "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 1000000) "
      "SELECT i, i AS b, i AS c, i AS d, i AS e, i AS f, i AS g, i AS h FROM c");
  form->Button8->click();
  ASSERT_TRUE(messages().empty()) << messages()[0].text.toStdString();
  dialogs.calls.clear();  // counting the rows may have shown its own progress
  const std::string path = dir.write("big.xlsx", "the old file");
  dialogs.answerFile(QString::fromStdString(path));
  // Cancelled once the rows are being written (a slow machine first shows
  // the rows being counted, with no total yet).
  dialogs.progressUpdates.clear();
  dialogs.cancelProgressWhen([](const apptest::ProgressUpdate& u) { return u.total > 0; });
  form->Execel1->trigger();

  const auto shown = dialogs.callsOf(DialogCall::Progress);
  ASSERT_GE(shown.size(), 1u);
  for (const auto& call : shown) EXPECT_EQ(call.caption, "导出当前数据");
  ASSERT_FALSE(dialogs.progressUpdates.empty());
  const apptest::ProgressUpdate& writing = dialogs.progressUpdates.back();
  EXPECT_GT(writing.done, 0);
  EXPECT_LT(writing.done, 1000000);
  EXPECT_EQ(writing.total, 1000000);
  EXPECT_EQ(dialogs.progressCancels, 1);
  EXPECT_FALSE(dialogs.progressShown);
  EXPECT_TRUE(messages().empty());
  std::ifstream in(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the old file");
  EXPECT_EQ(filesInDir(), 2u);
}

// A file named .csv gets the rows for data exchange, written by the export
// itself: the mark, the titles, CR LF, NULL as an empty field.
TEST_F(ExportCommand, CsvFileForDataExchange) {
  openPeople();
  const std::string csv = dir.file("people.csv");
  dialogs.answerFile(QString::fromStdString(csv));
  form->Execel1->trigger();
  ASSERT_TRUE(messages().empty()) << messages()[0].text.toStdString();
  std::ifstream in(csv, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            "\xEF\xBB\xBFid,name,code\r\n1,张三,007\r\n2,Bob,\r\n");
  EXPECT_EQ(filesInDir(), 2u);
}

TEST_F(ExportCommand, CancelledCsvExportLeavesTheOldFile) {
  openFile(plainDb("t.db", "CREATE TABLE t(a);"));
  form->MemoSQL->setPlainText(
      "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 300000) SELECT i, i AS b FROM c");
  form->Button8->click();
  ASSERT_TRUE(messages().empty()) << messages()[0].text.toStdString();
  const std::string path = dir.write("big.csv", "the old file");
  dialogs.answerFile(QString::fromStdString(path));
  app::SetProgressDelayMs(0);
  // Cancelled once the rows are being written (counting them comes first,
  // with no total yet).
  dialogs.progressUpdates.clear();
  dialogs.cancelProgressWhen([](const apptest::ProgressUpdate& u) { return u.total > 0; });
  form->Execel1->trigger();
  EXPECT_EQ(dialogs.progressCancels, 1);
  ASSERT_FALSE(dialogs.progressUpdates.empty());
  EXPECT_EQ(dialogs.progressUpdates.back().total, 300000);
  EXPECT_TRUE(messages().empty());
  std::ifstream in(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the old file");
  EXPECT_EQ(filesInDir(), 2u);
}

// Under de_DE (a comma as decimal separator, two-digit years) the file is
// the one any locale gives: well-formed, numbers as number cells from the
// values, dates as ISO texts, bytes as hexadecimal text.
TEST_F(ExportCommand, TheFileIsTheSameUnderACommaLocale) {
  startUnderLocale(testsupport::kCommaLocale);
  openFile(plainDb("n.db",
                   "CREATE TABLE m(i INTEGER, r REAL, d DATE, b BLOB, t TEXT, big INTEGER, tiny REAL);"
                   "INSERT INTO m VALUES(7, 12345.67, '2015-12-01', x'00FF41', '0,5', 12345678901234567, 1.5e-7);"));
  clickTable(QStringLiteral("m"));
  ASSERT_EQ(form->resultSet().AsStringAt(0, 1), "12345,67");  // the grid follows the locale
  for (const char* name : {"m.xlsx", "m.xls"}) {
    SCOPED_TRACE(name);
    const std::string path = dir.file(name);
    dialogs.answerFile(QString::fromStdString(path));
    form->Execel1->trigger();
    ASSERT_TRUE(messages().empty()) << messages()[0].text.toStdString();
    const auto read = exporttest::readSheet(path);
    ASSERT_TRUE(read.ok) << read.output;
    EXPECT_EQ(read.cells, (std::vector<std::vector<std::string>>{
                              {"s:i", "s:r", "s:d", "s:b", "s:t", "s:big", "s:tiny"},
                              {"n:7", "n:12345.67", "s:2015-12-01", "s:00FF41", "s:0,5", "s:12345678901234567",
                               "n:1.5e-07"}}));
  }
}

// Too many rows for the chosen format: said in the window's language before
// anything is written.
TEST_F(ExportCommand, TooManyRowsAreToldInChinese) {
  openFile(plainDb("t.db", "CREATE TABLE t(a);"));
  execSql("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 70000) SELECT i FROM c");
  ASSERT_TRUE(messages().empty()) << messages()[0].text.toStdString();
  const std::string path = dir.file("big.xls");
  dialogs.answerFile(QString::fromStdString(path));
  form->Execel1->trigger();
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].icon, app::MsgIcon::Error);
  EXPECT_EQ(messages()[0].text,
            ".xls 文件最多容纳 65,536 行（含标题行），本次导出有 70,001 行。请保存为 .xlsx 文件，它最多容纳 1,048,576 行。");
  EXPECT_FALSE(std::filesystem::exists(path));
}

// The grid is detached while the export walks the rows: it follows none of
// them (a walk that scrolled and repainted the grid at every row made the
// window's export many times slower than the command line's), and the row
// it showed is current again afterwards.
TEST_F(ExportCommand, TheGridStaysWhereItWasWhileTheRowsAreWalked) {
  for (const char* sql : {"", "SELECT * FROM t WHERE v >= 0"}) {
    SCOPED_TRACE(*sql ? "a result read in order" : "a table window");
    openFile(plainDb(std::string("walk") + (*sql ? "1" : "0") + ".db",
                     "CREATE TABLE t(id INTEGER PRIMARY KEY, v INT);"
                     "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 3000)"
                     " INSERT INTO t SELECT i, i FROM c;"));
    if (*sql) execSql(sql);
    else clickTable(QStringLiteral("t"));
    clickCell(2, 1);
    ASSERT_EQ(form->resultSet().RecNo(), 3);
    int moves = 0;
    const auto counter = QObject::connect(form->DataSource1, &grid::ResultSetModel::currentRowChanged,
                                          [&moves](int) { ++moves; });
    const std::string path = dir.file(std::string("walk") + (*sql ? "1" : "0") + ".xlsx");
    dialogs.answerFile(QString::fromStdString(path));
    form->Execel1->trigger();
    QObject::disconnect(counter);
    ASSERT_TRUE(messages().empty()) << messages()[0].text.toStdString();
    EXPECT_LE(moves, 1) << "the grid followed the export's rows";
    EXPECT_EQ(form->resultSet().RecNo(), 3);
    EXPECT_EQ(form->DBGrid1->currentIndex().row(), 2);
    EXPECT_EQ(form->DBGrid1->model()->index(2, 1).data().toString(), "3");
    const auto read = exporttest::readSheet(path);
    ASSERT_TRUE(read.ok) << read.output;
    EXPECT_EQ(read.rows, 3001);
  }
}
