// "打开数据库" on plain, encrypted and non-database files, driven through the
// real window with scripted dialogs.
#include <filesystem>
#include <optional>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "WindowFixture.h"
#include "app/ErrorDisplay.h"
#include "support/KeyedDb.h"
#include "support/ParamLines.h"

using apptest::DialogCall;

namespace {

// Two tables and a view are created out of name order. kListed expects them sorted, with the view
// included.
const char* kTables = "CREATE TABLE zeta(a); CREATE TABLE alpha(id INTEGER); CREATE VIEW beta AS SELECT 1;";
const QStringList kListed{"alpha", "beta", "zeta"};

class OpenCommand : public apptest::WindowFixture {
protected:
  // lineTexts gives the connection parameters as "Key=Value" lines. An exact match is needed, so a
  // quoted value is told apart from a bare one.
  bool hasParam(const std::string& line) const {
    const auto lines = testsupport::lineTexts(form->connection().params());
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // The file is encrypted with "right", the answer the prompt tests treat as correct.
  std::string encrypted() {
    return encryptedDb("enc.db", "right", {"CREATE TABLE secret(x)", "INSERT INTO secret VALUES(1)"});
  }
  // Puts a marker into the lists and memos the command must keep or empty.
  void mark() {
    // Each marker gives the tests a value to check afterwards, showing whether the command kept or
    // cleared it.
    form->ListBox_TableNames->addItem("earlier");
    form->MemoSQL->setPlainText("select 1");
    form->Memo_Datainfo->setPlainText("report");
    form->CurrentTable = "earlier";
    form->CurrentRowKey = 7;
  }
};

TEST_F(OpenCommand, PlainFileOpensWithoutPromptAndListsTablesAndViews) {
  const std::string path = plainDb("plain.db", kTables);
  mark();
  openFile(path);

  EXPECT_TRUE(prompts().empty());
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(items(form->ListBox_TableNames), kListed);
  EXPECT_EQ(form->DatabasePath.toStdString(), path);
  EXPECT_TRUE(form->DatabasePassword.empty());
  EXPECT_TRUE(form->connection().Connected());
  // Even a plain file gets an empty Password= line, and the parameters appear in this order.
  EXPECT_EQ(testsupport::lineTexts(form->connection().params()),
            (std::vector<std::string>{"DriverID=SQLite", "Database=" + path, "OpenMode=CreateUTF8",
                                      "Password="}));
  // Emptied by the command, kept by it.
  EXPECT_TRUE(form->MemoSQL->toPlainText().isEmpty());
  EXPECT_TRUE(form->Memo_Datainfo->toPlainText().isEmpty());
  // Opening another file leaves the clicked table's name and the row key as they were.
  EXPECT_EQ(form->CurrentTable, "earlier");
  EXPECT_EQ(form->CurrentRowKey, 7);
}

TEST_F(OpenCommand, PathWithSemicolonAndQuotesOpensThatFile) {
  std::filesystem::create_directory(dir.path() / "a;b \"q\"");
  const std::string path = plainDb("a;b \"q\"/x;y.db", kTables);
  // The directory entries are counted before the open. The same count afterwards shows that no
  // file was created under a name cut at the semicolon or quote.
  const auto before = std::distance(std::filesystem::directory_iterator(dir.path()), {});
  openFile(path);

  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(items(form->ListBox_TableNames), kListed);
  // The path is one quoted value of its own line, read back whole.
  EXPECT_TRUE(hasParam("Database=" + dbaccess::QuoteConnectionValue(path)));
  EXPECT_EQ(form->connection().params().Value("Database"), path);
  // Nothing was created beside it under a cut name.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), before);
}

// Blanks at either end of the file name belong to it: the engine gets the
// name as chosen, and no file with a trimmed name appears.
TEST_F(OpenCommand, PathWithBlanksAtItsEndsOpensThatFile) {
  // A trailing blank is tested first, then a leading blank, each in a file of its own.
  for (const std::string name : {"sp.db ", " sp.db"}) {
    const std::string path = plainDb(name, kTables);
    const auto before = std::distance(std::filesystem::directory_iterator(dir.path()), {});
    openFile(path);

    EXPECT_TRUE(messages().empty()) << name;
    EXPECT_EQ(items(form->ListBox_TableNames), kListed) << name;
    EXPECT_EQ(form->connection().params().Value("Database"), path);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "sp.db")) << name;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), before) << name;
  }
}

TEST_F(OpenCommand, EncryptedFileWithSemicolonAndQuoteInItsPathAsksAndOpens) {
  std::filesystem::create_directory(dir.path() / "a;b \"q\"");
  const std::string path =
      encryptedDb("a;b \"q\"/x;y.db", "right", {"CREATE TABLE secret(x)", "INSERT INTO secret VALUES(1)"});
  const auto before = std::distance(std::filesystem::directory_iterator(dir.path()), {});
  // The password answer is queued before the open, because the prompt comes up while the file is
  // being opened.
  dialogs.answerPrompt(QString("right"));
  openFile(path);

  const auto asked = prompts();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].caption, "数据库被加密");
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(items(form->ListBox_TableNames), QStringList{"secret"});
  EXPECT_TRUE(hasParam("Database=" + dbaccess::QuoteConnectionValue(path)));
  EXPECT_EQ(form->connection().params().Value("Database"), path);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), before);
}

TEST_F(OpenCommand, OtherProbeFailureIsPassedOverAndTheOpenReportsIt) {
  const std::string path = plainDb("locked.db", kTables);
  // The second connection holds an exclusive lock. The probe then fails for a reason other than
  // encryption, so no password is asked and the open itself shows "database is locked".
  testsupport::RawDb other(path);
  other.exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;");
  mark();
  openFile(path);

  EXPECT_TRUE(prompts().empty());
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_TRUE(messages()[0].text.startsWith("异常类名称:ESQLiteNativeException\r\n异常信息:"));
  EXPECT_TRUE(messages()[0].text.contains("database is locked")) << messages()[0].text.toStdString();
  // The failed open leaves the earlier table list, and the Password line stays empty since nothing
  // was typed.
  EXPECT_EQ(items(form->ListBox_TableNames), QStringList{"earlier"});
  EXPECT_TRUE(hasParam("Password="));
}

TEST_F(OpenCommand, CancelledDialogOnlyEmptiesTheMemos) {
  mark();
  // A nullopt answer stands for the file dialog being cancelled.
  dialogs.answerFile(std::nullopt);
  form->N14->trigger();
  EXPECT_TRUE(form->MemoSQL->toPlainText().isEmpty());
  EXPECT_TRUE(form->Memo_Datainfo->toPlainText().isEmpty());
  EXPECT_EQ(items(form->ListBox_TableNames), QStringList{"earlier"});
  EXPECT_TRUE(form->DatabasePath.isEmpty());
  // After a cancel, no connection parameters are set at all.
  EXPECT_EQ(form->connection().params().Count(), 0u);
}

TEST_F(OpenCommand, MissingFileEndsSilentlyAfterSettingThePath) {
  mark();
  const std::string path = dir.file("missing.db");
  openFile(path);
  EXPECT_EQ(form->DatabasePath.toStdString(), path);
  // Only the file dialog call was recorded: no prompt and no message box came up.
  EXPECT_EQ(dialogs.calls.size(), 1u);  // the file dialog only
  EXPECT_EQ(items(form->ListBox_TableNames), QStringList{"earlier"});
  // The open does not create the missing file.
  EXPECT_FALSE(std::filesystem::exists(path));
}

// The password prompt's answers on an encrypted file.
struct PromptCase {
  const char* name;
  std::optional<QString> typed;  // nullopt: cancelled
  bool listed;                   // the table list shows the file's table
  bool errorBox;                 // the "异常类名称:" box is shown
  std::string_view enteredAfter;
  std::string_view passwordAfter;
};

void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }

class OpenEncrypted : public OpenCommand, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(OpenEncrypted, PromptAnswer) {
  const PromptCase& c = GetParam();
  const std::string path = encrypted();
  mark();
  // EnteredPassword is preset so that the prompt's default value can show where the offered
  // password comes from.
  form->EnteredPassword.assign("earlier");
  dialogs.answerPrompt(c.typed);
  openFile(path);

  ASSERT_EQ(prompts().size(), 1u);
  // A copy is kept because prompts() builds a new list on each call, and a reference into it would
  // not outlive the statement.
  const DialogCall prompt = prompts()[0];  // a copy: prompts() hands out a new list
  EXPECT_EQ(prompt.caption, "数据库被加密");
  EXPECT_EQ(prompt.text, "请输入数据库密码");
  // The prompt offers the previously entered password, masked with '*'.
  EXPECT_EQ(prompt.value, "earlier");
  EXPECT_EQ(prompt.mask, QChar(u'*'));

  EXPECT_EQ(items(form->ListBox_TableNames), c.listed ? QStringList{"secret"} : QStringList{"earlier"});
  EXPECT_EQ(form->EnteredPassword.view(), c.enteredAfter);
  EXPECT_EQ(form->DatabasePassword.view(), c.passwordAfter);
  ASSERT_EQ(messages().size(), c.errorBox ? 1u : 0u);
  if (c.errorBox) {
    EXPECT_EQ(messages()[0].caption, app::ApplicationTitle());
    EXPECT_EQ(messages()[0].icon, app::MsgIcon::None);
    EXPECT_TRUE(messages()[0].text.startsWith("异常类名称:ESQLiteNativeException\r\n异常信息:[DAL]"))
        << messages()[0].text.toStdString();
  }
  if (c.listed) {
    EXPECT_TRUE(hasParam("Password=right"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, OpenEncrypted,
    ::testing::Values(PromptCase{"Cancel", std::nullopt, false, false, "earlier", ""},
                      PromptCase{"Empty", QString(""), false, false, "", ""},
                      PromptCase{"Wrong", QString("wrong"), false, true, "wrong", "wrong"},
                      PromptCase{"Right", QString("right"), true, false, "right", "right"}),
    [](const ::testing::TestParamInfo<PromptCase>& p) { return std::string(p.param.name); });

TEST_F(OpenCommand, NextOpenOffersTheLastConfirmedPasswordMasked) {
  const std::string path = encrypted();
  dialogs.answerPrompt(QString("wrong"));
  openFile(path);
  dialogs.answerPrompt(QString("right"));
  openFile(path);

  ASSERT_EQ(prompts().size(), 2u);
  // The second prompt offers "wrong", the password typed at the first attempt, even though it
  // failed.
  EXPECT_EQ(prompts()[1].value, "wrong");
  EXPECT_EQ(prompts()[1].mask, QChar(u'*'));
  EXPECT_EQ(items(form->ListBox_TableNames), QStringList{"secret"});
}

TEST_F(OpenCommand, TextFileIsTakenForEncryptedAndFailsInTheBox) {
  // A text file has no database header, so it is taken for an encrypted one. The user is asked for
  // a password, and the open then fails in the error box.
  const std::string path = dir.write("notes.txt", "this is a text file, not a database at all\n");
  mark();
  dialogs.answerPrompt(QString("guess"));
  openFile(path);

  EXPECT_EQ(prompts().size(), 1u);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].text,
            "异常类名称:ESQLiteNativeException\r\n异常信息:[DAL][Phys][SQLite] ERROR: "
            "file is encrypted or is not a database");
  EXPECT_EQ(items(form->ListBox_TableNames), QStringList{"earlier"});
}

// Opening another file leaves nothing that describes a table of the first:
// field list, search column box, Edit1 and status panel are empty, as the
// grid is.
TEST_F(OpenCommand, AnotherFileLeavesNoTraceOfTheFirstsTable) {
  // The setup gives a clicked table with two fields and one row, so each later emptiness check has
  // something to clear.
  openFile(plainDb("first.db", "CREATE TABLE people(id INTEGER, name TEXT); INSERT INTO people VALUES(1, 'a');"));
  clickTable("people");
  form->ComboBox_SearchType->setEditText("name");
  ASSERT_EQ(form->ListBox_FieldNames->count(), 2);
  ASSERT_EQ(form->statusText(), "共1");

  openFile(plainDb("second.db", kTables));
  EXPECT_EQ(items(form->ListBox_TableNames), kListed);
  EXPECT_EQ(form->ListBox_FieldNames->count(), 0);
  EXPECT_EQ(form->ComboBox_SearchType->count(), 0);
  EXPECT_EQ(form->ComboBox_SearchType->currentText(), "");
  EXPECT_EQ(form->Edit1->text(), "");
  EXPECT_EQ(form->statusText(), "");
  EXPECT_EQ(form->DBGrid1->model()->rowCount(), 0);
  // Only the clicked table's name stays, as it always has.
  EXPECT_EQ(form->CurrentTable, "people");
  EXPECT_TRUE(messages().empty());
}

}  // namespace

namespace {

// "新建数据库": a save dialog, the new file open and empty, a password at
// once; an existing file is refused and left as it was.
TEST_F(OpenCommand, NewDatabaseOpensEmptyAndTakesAPasswordAtOnce) {
  // dir.file only builds the path; the file does not exist until the command makes it.
  const std::string path = dir.file("new.db");
  dialogs.answerFile(QString::fromStdString(path));
  form->N15->trigger();
  const auto saves = dialogs.callsOf(apptest::DialogCall::SaveFile);
  ASSERT_EQ(saves.size(), 1u);
  // The save dialog offers "新数据库" as the default name.
  EXPECT_EQ(saves[0].value, "新数据库");
  // The streamed text is evaluated only when the expectation fails, which means at least one
  // message exists, so [0] is in range.
  EXPECT_TRUE(messages().empty()) << messages()[0].text.toStdString();
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(form->DatabasePath.toStdString(), path);
  EXPECT_TRUE(form->connection().Connected());
  EXPECT_EQ(form->ListBox_TableNames->count(), 0);

  // Running SQL through the window also refreshes the table list, as the next check shows.
  execSql("CREATE TABLE t(x); INSERT INTO t VALUES(42)");
  EXPECT_EQ(items(form->ListBox_TableNames), QStringList{"t"});
  // The password command takes two prompt answers, and both are given as "pw".
  dialogs.answerPrompt(QString("pw"));
  dialogs.answerPrompt(QString("pw"));
  form->N13->trigger();
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].text, "数据库密码修改完成,请重新打开数据库.");
  // rfind with position 0 tests for a prefix. A file that no longer starts with "SQLite format 3"
  // is no longer a plain SQLite file.
  EXPECT_NE(testsupport::fileBytes(path).rfind("SQLite format 3", 0), 0u);  // encrypted
  dialogs.answerPrompt(QString("pw"));
  openFile(path);
  EXPECT_EQ(scalar("SELECT x FROM t"), "42");

  // The same name again: refused, the file untouched.
  form->connection().Close();
  const std::string bytes = testsupport::fileBytes(path);
  dialogs.calls.clear();
  dialogs.answerFile(QString::fromStdString(path));
  form->N15->trigger();
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].text, "文件已存在，请另选一个文件名.");
  EXPECT_EQ(testsupport::fileBytes(path), bytes);
  EXPECT_TRUE(dialogs.scriptUsed());
}

}  // namespace
