// "工具" → "导入CSV文件" through the real window: into the table last
// clicked, into a new table, a GB18030 file, a bad record, and a cancel.
#include <QAction>

#include "WindowFixture.h"
#include "app/ErrorDisplay.h"

namespace {

using apptest::DialogCall;

class ImportCommand : public apptest::WindowFixture {
protected:
  void openPeople() {
    openFile(plainDb("t.db",
                     "CREATE TABLE people(id INTEGER PRIMARY KEY, name TEXT, code TEXT);"
                     "INSERT INTO people VALUES(1, '张三', '007');"));
  }
  // Runs the command on the file holding csv, answering the prompt.
  void importCsv(const std::string& csv, std::optional<QString> table) {
    dialogs.answerFile(QString::fromStdString(dir.write("data.csv", csv)));
    dialogs.answerPrompt(std::move(table));
    form->ImportCsv->trigger();
  }
  // The schema and the rows of people.
  std::string everything() {
    return scalar("SELECT group_concat(type || ' ' || name, ',') FROM sqlite_schema") + "|" +
           scalar("SELECT group_concat(id || name || ifnull(code, '-'), ',') FROM people");
  }
};

}  // namespace

TEST_F(ImportCommand, IntoTheClickedTableOrANewOne) {
  openPeople();
  clickTable("people");
  importCsv("name,code\r\n李四,008\r\nBob,\r\n", QStringLiteral("people"));
  const auto asked = prompts();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].caption, "导入CSV文件");
  EXPECT_EQ(asked[0].text, "请输入目标表名(表不存在时新建)");
  EXPECT_EQ(asked[0].value, "people");  // the table last clicked
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].text, "已导入 2 行 (编码: UTF-8)");
  EXPECT_EQ(scalar("SELECT group_concat(id || name || ifnull(code, '-'), ',') FROM people"), "1张三007,2李四008,3Bob-");
  EXPECT_EQ(form->statusText(), "共3");  // the grid read its rows again
  EXPECT_EQ(gridRows().size(), 3u);

  // A name no table has makes a new table, listed at once; a GB18030 file
  // says so.
  dialogs.calls.clear();
  importCsv("\xC3\xFB\xB3\xC6,\xCA\xFD\xC1\xBF\r\n\xD6\xD0\xCE\xC4,3\r\n", QStringLiteral("新表"));
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].text, "已导入 1 行 (编码: GB18030)");
  EXPECT_TRUE(items(form->ListBox_TableNames).contains("\"新表\""));
  EXPECT_EQ(scalar("SELECT sql FROM sqlite_schema WHERE name = '新表'"),
            "CREATE TABLE \"新表\"(\"名称\" TEXT, \"数量\" INTEGER)");
  EXPECT_EQ(scalar("SELECT 名称 || typeof(数量) FROM 新表"), "中文integer");
}

TEST_F(ImportCommand, CancelledPromptBadRecordsAndCancelChangeNothing) {
  openPeople();
  const std::string before = everything();

  importCsv("name\r\nx\r\n", std::nullopt);  // the prompt cancelled
  EXPECT_TRUE(messages().empty());

  // With no table clicked, the file's name is offered.
  ASSERT_EQ(prompts().size(), 1u);
  EXPECT_EQ(prompts()[0].value, "data");

  importCsv("name,code\r\na,1\r\nb,2,3\r\n", QStringLiteral("people"));
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].icon, app::MsgIcon::Error);
  EXPECT_EQ(messages()[0].text, "[DAL][Import]-2204. Line 3: 3 fields, more than the 2 column titles.");
  EXPECT_EQ(everything(), before);

  dialogs.calls.clear();
  std::string big = "name\r\n";
  for (int i = 0; i < 200000; ++i) big += "row " + std::to_string(i) + "\r\n";
  app::SetProgressDelayMs(0);
  dialogs.cancelProgressWhen([](const apptest::ProgressUpdate&) { return true; });
  importCsv(big, QStringLiteral("fresh"));
  EXPECT_EQ(dialogs.progressCancels, 1);
  EXPECT_EQ(dialogs.callsOf(DialogCall::Progress)[0].caption, "导入CSV文件");
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(form->statusText(), "已取消");
  EXPECT_EQ(everything(), before);
}
