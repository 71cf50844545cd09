// ExportDBGrid over a result set, into .xls and .xlsx files read back by
// xlrd and openpyxl: every field's AsString, the title row, the limits, and
// what happens when the application is missing, the dialog is cancelled or
// the rows are cancelled.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <QLocale>

#include "SheetReader.h"
#include "dbaccess/DalError.h"
#include "export/ExportDBGrid.h"
#include "export/SaveWatch.h"
#include "export/SpreadsheetApplication.h"
#include "support/CLocale.h"
#include "support/GridFixture.h"
#include "support/RawDb.h"
#include "support/RowMover.h"
#include "support/TempDir.h"

using exporttest::expectedCell;
using exporttest::readSheet;
using exporttest::textCell;
using testsupport::TempDir;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Answers the save dialog with a file name (or cancels), records what the
// export asked, and can cancel the rows after the first slice.
class TestHost : public exporter::ExportHost {
public:
  std::optional<std::string> answer;
  bool cancelRows = false;
  std::vector<std::string> asked;  // "file:<suggested>", "message:<caption>:<text>", "messages", "rows:<total>"
  std::int64_t exported = -1;

  std::optional<std::string> ChooseFile(const std::string& suggested) override {
    asked.push_back("file:" + suggested);
    return answer;
  }
  void ShowMessage(const std::string& text, const std::string& caption) override {
    asked.push_back("message:" + caption + ":" + text);
  }
  void ProcessMessages() override { asked.push_back("messages"); }
  bool WriteRows(std::int64_t total, const std::function<bool(std::int64_t&)>& writeRows) override {
    asked.push_back("rows:" + std::to_string(total));
    if (!cancelRows) return ExportHost::WriteRows(total, writeRows);
    std::int64_t done = 0;
    writeRows(done);
    return false;
  }
  void Exported(std::int64_t rows) override { exported = rows; }
};

class ExportDBGridTest : public ::testing::Test {
protected:
  void SetUp() override { db.rs.SetFormats(grid::RegionalFormats::FromLocale(QLocale(QLocale::English, QLocale::UnitedStates))); }

  bool exportTo(const std::string& path) {
    host.answer = path;
    return exporter::ExportDBGrid(db.rs, "导出数据", host);
  }
  // What the result set holds, as the cells must read back: titles, then
  // AsString of every field of every row.
  Rows expectedRows() {
    Rows rows(1);
    for (const grid::Field& f : db.rs.Fields()) rows[0].push_back(textCell(f.DisplayLabel()));
    for (db.rs.First(); !db.rs.Eof(); db.rs.Next()) {
      rows.emplace_back();
      for (const grid::Field& f : db.rs.Fields()) rows.back().push_back(expectedOf(f));
    }
    return rows;
  }
  // What a field's cell reads back as: a number from its value (its text is
  // the regional one), anything else as its plain text is classified.
  static std::string expectedOf(const grid::Field& f) {
    char shown[40];
    if (const double* d = std::get_if<double>(&f.Value())) {
      std::snprintf(shown, sizeof shown, "n:%.15g", *d);
      return shown;
    }
    if (const auto* i = std::get_if<std::int64_t>(&f.Value())) {
      std::snprintf(shown, sizeof shown, "n:%.15g", static_cast<double>(*i));
      return shown;
    }
    return expectedCell(f.AsString());
  }

  // A result of the numbers 1 .. n in one column.
  void openNumbers(int n) {
    db.open("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " + std::to_string(n) +
            ") SELECT i FROM c");
  }
  // The numbers 1 .. n export to path: the title and n rows, the last two
  // read back.
  void exportsNumbers(const std::string& path, int n) {
    ASSERT_TRUE(exportTo(path));
    EXPECT_EQ(host.exported, n);
    const auto read = readSheet(path, n, n + 1);
    ASSERT_TRUE(read.ok) << read.output.substr(0, 2000);
    EXPECT_EQ(read.rows, n + 1);
    EXPECT_EQ(read.cells, (Rows{{"n:" + std::to_string(n - 1)}, {"n:" + std::to_string(n)}}));
  }

  TempDir dir;
  testsupport::GridDb db;
  TestHost host;
};

std::string contentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST_F(ExportDBGridTest, EveryFieldOfEveryRowReadsBackAsExported) {
  const std::string longChinese = [] {
    std::string t;
    for (int i = 0; i < 6000; ++i) t += "长";
    return t;
  }();
  db.exec("CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, price REAL, code TEXT, note TEXT, DAL__secret TEXT)");
  db.exec("INSERT INTO t VALUES(1, '中文名称', 1.5, '00123', NULL, 'hidden 1')");
  db.exec("INSERT INTO t VALUES(2, '', 2, '1-2', 'TRUE', 'hidden 2')");
  db.exec("INSERT INTO t VALUES(3, 'line one' || char(13, 10) || 'line two', -0.25, '12345678901234567890', "
          "'" + longChinese + "', NULL)");
  db.exec("INSERT INTO t VALUES(4, 'tab\there', 1e20, '2024-01-31', '" + std::string(20000, 'L') + "', '')");
  db.open("SELECT * FROM t ORDER BY id");
  ASSERT_EQ(db.rs.FieldCount(), 5);  // a DAL__ column is no field
  const Rows expected = expectedRows();
  ASSERT_EQ(expected[0].size(), 5u);
  // A few cells written out, so the rule is not only checked against itself.
  EXPECT_EQ(expected[1][0], "n:1");
  EXPECT_EQ(expected[1][1], "s:中文名称");
  EXPECT_EQ(expected[1][2], "n:1.5");
  EXPECT_EQ(expected[1][3], "s:00123");
  EXPECT_EQ(expected[1][4], "e:");
  EXPECT_EQ(expected[2][1], "e:");
  EXPECT_EQ(expected[2][4], "s:TRUE");
  EXPECT_EQ(expected[4][2], "n:1e+20");  // a number, though the grid shows "1E20"

  const std::vector<std::string> files = {dir.file("all.xls"), dir.file("all.xlsx")};
  for (const std::string& file : files) {
    host.asked.clear();
    ASSERT_TRUE(exportTo(file));
    EXPECT_EQ(host.asked, (std::vector<std::string>{"file:导出数据", "messages", "rows:4"}));
    EXPECT_EQ(host.exported, 4);
    EXPECT_TRUE(db.rs.Eof());  // the data set stands after its last row
  }
  for (const auto& read : exporttest::readSheets(files)) {
    ASSERT_TRUE(read.ok) << read.output.substr(0, 2000);
    EXPECT_EQ(read.name, "Sheet1");
    EXPECT_EQ(read.rows, 5);
    EXPECT_EQ(read.cells, expected);
  }
}

TEST_F(ExportDBGridTest, TitleRowOnlyWithoutRowsAndEveryRowOfALongerResult) {
  db.numbers(120);
  db.open("SELECT id, v FROM t WHERE id < 0");
  const std::vector<std::string> none = {dir.file("none.xls"), dir.file("none.xlsx")};
  for (const std::string& file : none) ASSERT_TRUE(exportTo(file));
  db.open("SELECT id, v FROM t ORDER BY id");
  const Rows expected = expectedRows();
  ASSERT_EQ(expected.size(), 121u);
  const std::vector<std::string> rows = {dir.file("rows.xls"), dir.file("rows.xlsx")};
  for (const std::string& file : rows) {
    ASSERT_TRUE(exportTo(file));
    EXPECT_EQ(host.exported, 120);
  }
  const auto read = exporttest::readSheets({none[0], none[1], rows[0], rows[1]});
  EXPECT_EQ(read[0].cells, (Rows{{"s:id", "s:v"}})) << read[0].output.substr(0, 2000);
  EXPECT_EQ(read[1].cells, (Rows{{"s:id", "s:v"}}));
  EXPECT_EQ(read[2].cells, expected);
  EXPECT_EQ(read[3].cells, expected);
}

// The window runs under the user's C library locale, which may write a
// comma for the decimal point: number cells keep their point.
TEST_F(ExportDBGridTest, NumbersReadBackTheSameUnderACommaLocale) {
  testsupport::ScopedCLocale comma(testsupport::kCommaLocale);
  ASSERT_TRUE(comma.ok()) << testsupport::kCommaLocale << " is missing: run scripts/setup-deps.sh";
  db.exec("CREATE TABLE t(r REAL); INSERT INTO t VALUES(1.5), (-0.25), (1e20)");
  db.open("SELECT r FROM t");
  const std::vector<std::string> files = {dir.file("comma.xls"), dir.file("comma.xlsx")};
  for (const std::string& file : files) ASSERT_TRUE(exportTo(file));
  for (const auto& read : exporttest::readSheets(files))
    EXPECT_EQ(read.cells, (Rows{{"s:r"}, {"n:1.5"}, {"n:-0.25"}, {"n:1e+20"}})) << read.output.substr(0, 2000);
}

TEST_F(ExportDBGridTest, ReplacesAnExistingFile) {
  db.numbers(3);
  db.open("SELECT v FROM t ORDER BY id");
  const std::vector<std::string> files = {dir.write("old.xls", "not a spreadsheet"),
                                          dir.write("old.xlsx", "not a spreadsheet")};
  for (const std::string& file : files) ASSERT_TRUE(exportTo(file));
  for (const auto& read : exporttest::readSheets(files))
    EXPECT_EQ(read.cells, (Rows{{"s:v"}, {"s:row 1"}, {"s:row 2"}, {"s:row 3"}})) << read.output.substr(0, 2000);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST_F(ExportDBGridTest, TooManyRowsForXlsStopBeforeAnyFileAndFitXlsx) {
  openNumbers(65536);
  const std::string xls = dir.write("big.xls", "the old file");
  try {
    exportTo(xls);
    ADD_FAILURE() << "no error";
  } catch (const dbaccess::DalError& e) {
    EXPECT_EQ(e.kindName(), "EOleException");
    EXPECT_EQ(e.message(),
              "An .xls file holds at most 65,536 rows, the title row included; this export has 65,537. "
              "Save it as .xlsx, which holds up to 1,048,576 rows");
  }
  EXPECT_EQ(contentOf(xls), "the old file");
  EXPECT_EQ(host.exported, -1);

  exportsNumbers(dir.file("big.xlsx"), 65536);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

// The title row and 65,535 rows fill an .xls sheet exactly.
TEST_F(ExportDBGridTest, TitleAndRowsUpToTheXlsLimitSave) {
  openNumbers(65535);
  exportsNumbers(dir.file("full.xls"), 65535);
}

TEST_F(ExportDBGridTest, MissingApplicationCancelledDialogAndCancelledRows) {
  db.numbers(3);
  db.open("SELECT * FROM t");
  const std::string path = dir.write("keep.xls", "the old file");

  exporter::ClassRegistry empty;
  host.answer = path;
  EXPECT_FALSE(exporter::ExportDBGrid(db.rs, "导出数据", host, empty));
  EXPECT_EQ(host.asked, (std::vector<std::string>{"message:警告:Excel没有正确安装！"}));

  host.asked.clear();
  host.answer.reset();
  EXPECT_TRUE(exporter::ExportDBGrid(db.rs, "name", host));
  EXPECT_EQ(host.asked, (std::vector<std::string>{"file:name"}));

  host.asked.clear();
  host.cancelRows = true;
  EXPECT_TRUE(exportTo(path));
  EXPECT_EQ(host.asked.back(), "rows:3");
  EXPECT_EQ(host.exported, -1);
  EXPECT_EQ(contentOf(path), "the old file");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(ExportDBGridTest, ErrorsAfterTheApplicationStartedReachTheCaller) {
  // No result set open: the data set cannot move to its first row.
  try {
    exportTo(dir.file("closed.xls"));
    ADD_FAILURE() << "no error";
  } catch (const dbaccess::DalError& e) {
    EXPECT_EQ(e.message(), "Query1: Cannot perform this operation on a closed dataset");
  }
  db.numbers(1);
  db.open("SELECT * FROM t");
  try {
    exportTo(dir.file("book.ods"));
    ADD_FAILURE() << "no error";
  } catch (const dbaccess::DalError& e) {
    EXPECT_EQ(e.message(), "Cannot save \"" + dir.file("book.ods") + "\": the file name must end in .xls or .xlsx");
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 0);
}

TEST_F(ExportDBGridTest, ACancelledSaveLeavesTheOldFile) {
  // A host whose user cancels the save after its first cells.
  class CancellingHost : public TestHost {
  public:
    bool Save(const std::function<void()>& save) override {
      exporter::SaveWatch watch([this](std::uint64_t done, std::uint64_t) {
        reported = done;
        return false;
      });
      try {
        save();
      } catch (const dbaccess::DalError& e) {
        EXPECT_EQ(e.message(), exporter::kSaveCancelledText);
        return false;
      }
      return true;
    }
    std::uint64_t reported = 0;
  };
  db.numbers(3000);
  db.open("SELECT id, v FROM t");
  for (const std::string name : {"keep.xls", "keep.xlsx"}) {
    const std::string path = dir.write(name, "the old file");
    CancellingHost cancelling;
    cancelling.answer = path;
    EXPECT_TRUE(exporter::ExportDBGrid(db.rs, "x", cancelling));
    EXPECT_EQ(cancelling.reported, 4096u);
    EXPECT_EQ(cancelling.exported, -1);
    EXPECT_EQ(contentOf(path), "the old file");
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

// The window's export of a table reads one state of the file: while another
// connection moves rows to the table's end, one commit each, every row of
// the 200,000 comes exactly once and the export says as many as it wrote.
// The rows are shown as the grid shows a table click (a window over the
// table, read in short runs) before the export starts.
TEST(ExportDBGridSnapshot, EachRowOnceWhileAnotherConnectionMovesRows) {
  constexpr int kRows = 200000;
  TempDir dir;
  const std::string path = dir.file("s.db");
  testsupport::RawDb(path).exec(
      "PRAGMA journal_mode=WAL; CREATE TABLE t(id INTEGER PRIMARY KEY, tag TEXT);"
      "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " +
      std::to_string(kRows) + ") INSERT INTO t SELECT i, 'r' || i FROM c");
  dbaccess::DatabaseConnection conn;
  conn.params().Add("DriverID=SQLite");
  conn.params().Add("Database=" + path);
  conn.params().Add("JournalMode=WAL");
  conn.params().Add("LockingMode=Normal");  // so that another connection may write
  grid::ResultSet rs{conn};
  rs.SetFormats(testsupport::germanFormats());
  rs.SetSQL("Select * from t");
  rs.Open();
  ASSERT_TRUE(rs.Seekable());
  ASSERT_EQ(rs.RecordCount(), kRows);

  TestHost host;
  host.answer = dir.file("t.csv");
  testsupport::RowMover mover(path, kRows);
  const int before = mover.moved();
  ASSERT_TRUE(exporter::ExportDBGrid(rs, "导出数据", host));
  const int during = mover.moved() - before;
  mover.stop();
  ASSERT_FALSE(mover.failed());
  EXPECT_GT(during, 0) << "no row moved while the export read";
  EXPECT_EQ(host.exported, kRows);

  std::istringstream csv(contentOf(dir.file("t.csv")));
  std::string line;
  std::getline(csv, line);  // the titles
  std::vector<std::string> tags;
  while (std::getline(csv, line)) tags.push_back(line.substr(line.find(',') + 1));
  EXPECT_EQ(tags.size(), static_cast<std::size_t>(kRows));
  EXPECT_EQ(std::set<std::string>(tags.begin(), tags.end()).size(), tags.size()) << "rows written twice";
}
