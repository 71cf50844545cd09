// The maintenance commands through the real window: the sample table, drop
// and rename from the table list's popup, the compaction, the information
// page, the password change and the update link.
#include <filesystem>
#include <functional>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

#include "WindowFixture.h"
#include "support/KeyedDb.h"
#include "support/ParamLines.h"

namespace {

using apptest::DialogCall;

// Drives the window's menu actions end to end against real SQLite files, plain or encrypted, and
// checks what the user would see and what ends up on disk. Each test builds a file with plainDb or
// encryptedDb, opens it through the fixture, queues answers on the scripted dialogs object,
// triggers an action, and reads back the recorded messages and prompts, the table list, the grid,
// the status text and the raw file bytes. Queued answers are consumed in call order, so each
// answer must be queued before the trigger that asks for it. dialogs.calls.clear() resets the
// recorded calls so that later counts start from zero.
constexpr const char kPlainHeader[] = "SQLite format 3";

// rfind from position 0 can only match at the start, so this is a prefix test: true when the file
// begins with the unencrypted SQLite header, which the encryption checks expect an encrypted file
// not to have.
bool isPlainFile(const std::string& path) {
  return testsupport::fileBytes(path).rfind(kPlainHeader, 0) == 0;
}

// Adds to the window fixture the helpers these tests share: building and opening a two-table file,
// selecting a list entry by its exact text, and reading the message or memo output.
class ToolCommands : public apptest::WindowFixture {
protected:
  // Opens a plain database with the tables a and "b c".
  std::string openTwoTables() {
    // The second table's name holds a blank, so the list is expected to show it with its quotes,
    // as "b c".
    const std::string path = plainDb("t.db", "CREATE TABLE a(x); INSERT INTO a VALUES(1);"
                                             "CREATE TABLE \"b c\"(y);");
    openFile(path);
    return path;
  }
  void select(const QString& name) {
    // MatchExactly and the size check make a missing or repeated name fail here. An ASSERT inside
    // a void helper only returns from the helper, so the calling test goes on.
    const auto found = form->ListBox_TableNames->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    form->ListBox_TableNames->setCurrentItem(found[0]);
  }
  QString onlyMessage() const {
    const auto shown = messages();
    // A count such as "3 messages" lets a failed comparison show how many appeared, without
    // indexing past the end.
    return shown.size() == 1 ? shown[0].text : QString("%1 messages").arg(shown.size());
  }
  QStringList memoLines() const { return form->Memo_Datainfo->toPlainText().split('\n'); }
};

TEST_F(ToolCommands, SampleTableIsListedAtOnceAndASecondPressShowsTheDatabasesError) {
  openTwoTables();
  // After the first trigger the new table is expected after the existing ones, and its stored SQL
  // kept exactly, double blank included.
  form->N6->trigger();
  EXPECT_EQ(items(form->ListBox_TableNames), (QStringList{"a", "\"b c\"", "COMPANY2"}));
  EXPECT_EQ(scalar("SELECT sql FROM sqlite_master WHERE name='COMPANY2'"),
            "CREATE TABLE COMPANY2(ID INT PRIMARY KEY  NOT NULL,NAME  TEXT NOT NULL)");
  EXPECT_TRUE(messages().empty());

  form->ListBox_TableNames->addItem("kept");  // not reloaded after a failure
  form->N6->trigger();
  EXPECT_EQ(onlyMessage(), "[DAL][Phys][SQLite] ERROR: table COMPANY2 already exists.");
  EXPECT_EQ(messages()[0].icon, app::MsgIcon::Error);
  // Four is the three listed names plus the marker added above, which shows the list was left as
  // it was and not reloaded after the error.
  EXPECT_EQ(form->ListBox_TableNames->count(), 4);
}

TEST_F(ToolCommands, DropAsksFirstAndEmptiesTheGrid) {
  openTwoTables();
  clickTable("\"b c\"");
  ASSERT_EQ(gridTitles(), QStringList{"y"});
  select("\"b c\"");
  // Cancel is queued before the first trigger, so the question is shown and refused, and the list
  // and grid must still show "b c".
  dialogs.answerMessage(app::MsgResult::Cancel);
  form->N5->trigger();
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].caption, "信息提示");
  EXPECT_EQ(messages()[0].text, "你确定要删除表 \"b c\" 吗？表中的数据将全部丢失。");
  EXPECT_EQ(messages()[0].icon, app::MsgIcon::Question);
  EXPECT_EQ(messages()[0].buttons, app::MsgButtons::OkCancel);
  EXPECT_EQ(items(form->ListBox_TableNames), (QStringList{"a", "\"b c\""}));
  EXPECT_EQ(gridTitles(), QStringList{"y"});

  form->N5->trigger();  // answered OK
  // No answer is queued this time, yet the drop goes ahead; the cancelled question and this one
  // make two messages.
  EXPECT_EQ(messages().size(), 2u);
  EXPECT_EQ(items(form->ListBox_TableNames), QStringList{"a"});
  // The dropped table was the one shown, so the grid, the current table and the status text are
  // all expected cleared.
  EXPECT_TRUE(gridTitles().isEmpty());
  EXPECT_TRUE(form->CurrentTable.isEmpty());
  EXPECT_EQ(form->statusText(), "");
}

TEST_F(ToolCommands, DropAsksAndRenameAsksTheNewName) {
  openTwoTables();
  select("\"b c\"");
  form->N5->trigger();
  EXPECT_EQ(items(form->ListBox_TableNames), QStringList{"a"});

  // A new name with blanks, quotes and SQL words becomes exactly that name.
  const QString wanted = "x\" ; DROP TABLE a; --";
  select("a");
  // The catalog and row checks below pass only if the whole answer was used as one quoted
  // identifier: table a must survive under exactly that name with its row.
  dialogs.answerPrompt(wanted);
  form->N7->trigger();
  ASSERT_EQ(prompts().size(), 1u);
  EXPECT_EQ(prompts()[0].caption, "数据库表名重命名");
  EXPECT_EQ(prompts()[0].text, "请输入新数据库表名");
  EXPECT_EQ(prompts()[0].value, "a");
  EXPECT_EQ(prompts()[0].mask, QChar('n'));
  EXPECT_EQ(messages().size(), 1u);  // the drop's question
  // group_concat over the whole catalog equals the wanted name alone, so no other object was
  // created or left behind.
  EXPECT_EQ(scalar("SELECT group_concat(name, '|') FROM sqlite_master"), wanted.toStdString());
  // Inside a double-quoted SQL name a doubled quote stands for one quote, which is how this
  // literal reaches the renamed table.
  EXPECT_EQ(scalar("SELECT x FROM \"x\"\" ; DROP TABLE a; --\""), "1");
  EXPECT_EQ(form->ListBox_TableNames->count(), 1);
}

// A table named [t] is listed as it stands, which SQL reads as t: the table
// list's commands reach the table clicked or selected, never the other.
TEST_F(ToolCommands, ATableWhoseNameLooksQuotedIsTheOneReached) {
  // Each case runs on a fresh file holding both t and "[t]". holds is the catalog names joined by
  // |, a blank, t's row count, |, and then the row count of [t], or - once it is gone; for
  // example, "dropped" expects "t 1|-".
  struct Case {
    const char* what;
    std::function<void()> act;
    const char* holds;  // the tables' names and rows afterwards
  } cases[] = {
      {"shown", [this] { clickTable(QString("[t]")); }, "t|[t] 1|1"},
      {"emptied",
       [this] {
         clickTable(QString("[t]"));
         dialogs.answerMessage(app::MsgResult::Ok);
         form->N18->trigger();
       },
       "t|[t] 1|0"},
      {"dropped",
       [this] {
         select("[t]");
         form->N5->trigger();
       },
       "t 1|-"},
      {"renamed",
       [this] {
         select("[t]");
         dialogs.answerPrompt(QString("u"));
         form->N7->trigger();
       },
       "t|u 1|-"},
  };
  // Numbered file names keep each case on its own database file.
  int file = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    openFile(plainDb("q" + std::to_string(++file) + ".db",
                     "CREATE TABLE t(v); INSERT INTO t VALUES('plain'); CREATE TABLE \"[t]\"(v);"
                     "INSERT INTO \"[t]\" VALUES('bracketed');"));
    ASSERT_EQ(items(form->ListBox_TableNames), (QStringList{"t", "[t]"}));
    // Clearing makes the message bound below count only this case's dialogs.
    dialogs.calls.clear();
    c.act();
    // At most the question asked before an emptying or a drop.
    EXPECT_TRUE(messages().size() <= 1u) << messages().back().text.toStdString();
    // [t] is only counted while it still exists, since a query on a missing table would fail.
    const bool bracketedLeft = scalar("SELECT count(*) FROM sqlite_master WHERE name = '[t]'") == "1";
    EXPECT_EQ(scalar("SELECT group_concat(name, '|') FROM sqlite_master") + " " +
                  scalar("SELECT count(*) FROM t") + "|" +
                  (bracketedLeft ? scalar("SELECT count(*) FROM \"[t]\"") : std::string("-")),
              c.holds);
    // Only the shown case checks the grid and the query: the bracketed row, and a name in double
    // quotes, not the brackets that SQL would read as t.
    if (std::string(c.what) == "shown") {
      EXPECT_EQ(gridColumn0(), QStringList{"bracketed"});
      EXPECT_EQ(form->Edit1->text(), "SELECT * FROM \"[t]\"");
    }
  }
}

TEST_F(ToolCommands, RenameFailuresAndCancelChangeNothing) {
  openTwoTables();
  // Nothing selected: the selection fails before anything runs.
  form->ListBox_TableNames->setCurrentRow(-1);
  form->N7->trigger();
  form->N5->trigger();
  ASSERT_EQ(messages().size(), 2u);
  EXPECT_EQ(messages()[0].text, "List index out of bounds (-1)");
  EXPECT_TRUE(prompts().empty());

  // Cancel, and an empty name, end the command.
  select("a");
  // Two answers for the two triggers below, a cancel and an empty string; neither may add a
  // message.
  dialogs.answerPrompt(std::nullopt);
  dialogs.answerPrompt(QString());
  form->N7->trigger();
  form->N7->trigger();
  EXPECT_EQ(messages().size(), 2u);

  // The same name, unquoted in the list: the database refuses.
  dialogs.answerPrompt("a");
  form->N7->trigger();
  ASSERT_EQ(messages().size(), 3u);
  EXPECT_EQ(messages()[2].text,
            "[DAL][Phys][SQLite] ERROR: there is already another table or index with this name: a.");
  EXPECT_EQ(scalar("SELECT group_concat(name, '|') FROM sqlite_master"), "a|b c");
}

TEST_F(ToolCommands, CompactionEmptiesTheGridKeepsTheListAndShrinksTheFile) {
  struct Case {
    const char* name;
    const char* password;  // empty: plain
  };
  // The same run on a plain file and on an encrypted one; an empty password string selects plain.
  for (const Case& c : {Case{"plain", ""}, Case{"encrypted", "aes-ctr-128:pw"}}) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(std::string(c.name) + ".db");
    // Fills big with 2000 rows of 500 random bytes, about a megabyte, and then deletes them all.
    // The freed pages stay in the file until it is compacted, so the file must afterwards shrink
    // below a quarter of its size.
    const std::string fill =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<2000)"
        " INSERT INTO big SELECT randomblob(500) FROM n";
    encryptedDb(std::string(c.name) + ".db", c.password,
                {"CREATE TABLE big(v)", "CREATE TABLE small(k)", "INSERT INTO small VALUES(7)", fill,
                 "DELETE FROM big"});
    const auto before = std::filesystem::file_size(path);
    // A nonzero first character means the file is encrypted, so the open prompt needs the password
    // queued.
    if (*c.password) dialogs.answerPrompt(QString(c.password));
    openFile(path);
    clickTable("small");
    ASSERT_EQ(gridRows().size(), 1u);

    form->N17->trigger();
    EXPECT_TRUE(messages().empty()) << onlyMessage().toStdString();
    EXPECT_EQ(form->DBGrid1->model()->rowCount(), 0);
    EXPECT_FALSE(form->connection().Connected());
    EXPECT_EQ(items(form->ListBox_TableNames), (QStringList{"big", "small"}));
    EXPECT_LT(std::filesystem::file_size(path), before / 4);
    // Compaction keeps the file's state: plain stays plain and encrypted stays encrypted.
    EXPECT_EQ(isPlainFile(path), !*c.password);
    EXPECT_TRUE(dialogs.callsOf(DialogCall::Progress).empty()) << "short work shows no dialog";

    clickTable("small");  // opens the connection again
    EXPECT_EQ(gridColumn0(), QStringList{"7"});
    EXPECT_EQ(scalar("PRAGMA integrity_check"), "ok");
  }
}

TEST_F(ToolCommands, CompactionWithAWrongPasswordShowsTheError) {
  const std::string path = encryptedDb("e.db", "right", {"CREATE TABLE t(x)"});
  const std::string bytes = testsupport::fileBytes(path);
  // The path and a wrong password are set directly, without an open, so the compaction is the
  // first thing to try the key. The file must stay byte for byte the same.
  form->DatabasePath = QString::fromStdString(path);
  form->DatabasePassword.assign("wrong");
  form->N17->trigger();
  EXPECT_TRUE(onlyMessage().startsWith("[DAL][Phys][SQLite] ERROR: Cipher: ")) << onlyMessage().toStdString();
  EXPECT_EQ(testsupport::fileBytes(path), bytes);
}

TEST_F(ToolCommands, InformationPageWithoutViews) {
  openTwoTables();
  // "old" is planted so the checks below show the memo was replaced by the report.
  form->Memo_Datainfo->setPlainText("old");
  form->N16->trigger();
  EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet3);
  EXPECT_TRUE(messages().empty());
  const QStringList lines = memoLines();
  ASSERT_GT(lines.size(), 10);
  EXPECT_EQ(lines[0], "==> 获取连接信息:");
  EXPECT_EQ(lines[1], "================================");
  EXPECT_EQ(lines[2], "Connection definition parameters");
  // The connection report must mask the password rather than print it.
  EXPECT_TRUE(lines.contains("Password=*****"));
  // The tail: the list of tables and views, the empty list of views, the
  // tables under their own heading.
  EXPECT_EQ(lines.mid(lines.size() - 11),
            (QStringList{"Cache size = 10000", "", "==> 获取数据库中的表名列表:", "a", "\"b c\"", "",
                         "==> 获取数据库中的查询名列表:", "", "==> 获取数据库中的数据表列表:", "a", "\"b c\""}));
}

TEST_F(ToolCommands, InformationPageWithoutTablesAndWithoutADatabase) {
  openFile(plainDb("empty.db", "PRAGMA user_version=1"));
  form->N16->trigger();
  QStringList lines = memoLines();
  EXPECT_EQ(lines.mid(lines.size() - 7),
            (QStringList{"Cache size = 10000", "", "==> 获取数据库中的表名列表:", "",
                         "==> 获取数据库中的查询名列表:", "", "==> 获取数据库中的数据表列表:"}));
  EXPECT_TRUE(messages().empty());

  // A new window, nothing opened: the report says why, then the listing
  // fails in the "异常类名称:" box; the memo keeps the report.
  form = std::make_unique<app::TForm1>(dialogs);
  form->show();
  form->N16->trigger();
  EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet3);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_TRUE(messages()[0].text.startsWith("异常类名称:EDALException\r\n异常信息:[DAL]"))
      << messages()[0].text.toStdString();
  lines = memoLines();
  EXPECT_EQ(lines[0], "==> 获取连接信息:");
  EXPECT_TRUE(lines.contains("Failed to connect to DBMS !"));
  // The report stops at the failed connection, so the table-list heading never appears.
  EXPECT_FALSE(lines.contains("==> 获取数据库中的表名列表:"));
}

TEST_F(ToolCommands, PasswordChangeEncryptsReKeysAndDecrypts) {
  const std::string path = openTwoTables();
  struct Step {
    QString newPassword;
    bool plainAfter;
  };
  // Three steps on one file: plain to encrypted, then to a prefixed key, then back to plain with
  // an empty password. Each step starts from the password the previous step left.
  for (const Step& step : {Step{"one", false}, Step{"aes-ecb-192:two", false}, Step{"", true}}) {
    SCOPED_TRACE(step.newPassword.toStdString());
    // Kept so the step can show that the old password no longer opens the file. The first step
    // starts from a plain file, so that check is skipped when this is empty.
    const std::string old(form->DatabasePassword.view());
    dialogs.answerPrompt(step.newPassword);
    dialogs.answerPrompt(step.newPassword);  // asked again
    form->N13->trigger();
    ASSERT_EQ(messages().size(), 1u) << messages()[0].text.toStdString();
    EXPECT_EQ(messages()[0].text, "数据库密码修改完成,请重新打开数据库.");
    EXPECT_EQ(messages()[0].icon, app::MsgIcon::None);
    ASSERT_EQ(prompts().size(), 2u);
    for (int i : {0, 1}) {
      EXPECT_EQ(prompts()[i].caption, "数据库加密");
      EXPECT_EQ(prompts()[i].text, i == 0 ? "请输入新数据库密码" : "请再次输入新数据库密码");
      EXPECT_EQ(prompts()[i].value, "");
      EXPECT_EQ(prompts()[i].mask, QChar('*'));
    }
    // The form holds the new password, and the connection is left closed so that the file is
    // reopened, as the message asks.
    EXPECT_EQ(form->DatabasePassword.view(), step.newPassword.toStdString());
    EXPECT_FALSE(form->connection().Connected());
    EXPECT_EQ(items(form->ListBox_TableNames), (QStringList{"a", "\"b c\""}));
    EXPECT_EQ(isPlainFile(path), step.plainAfter);

    // The old password no longer opens the file; the open command asks for
    // the new one when there is one.
    if (!old.empty()) {
      // A separate connection built with the old password must fail on its first query.
      dbaccess::DatabaseConnection stale;
      testsupport::setUp(stale, path, {"Password=" + old});
      EXPECT_ANY_THROW(testsupport::scalar(stale, "SELECT count(*) FROM a"));
    }
    dialogs.calls.clear();
    // An encrypted file needs the new password queued for the open prompt, while a plain one asks
    // nothing; the prompt count checked next expects the same.
    if (!step.plainAfter) dialogs.answerPrompt(step.newPassword);
    openFile(path);
    EXPECT_EQ(prompts().size(), step.plainAfter ? 0u : 1u);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(scalar("SELECT x FROM a"), "1");
    dialogs.calls.clear();
  }
}

TEST_F(ToolCommands, PasswordChangeCancelledOrFailingChangesNothing) {
  const std::string path = encryptedDb("e.db", "right", {"CREATE TABLE t(x)"});
  dialogs.answerPrompt(QString("right"));
  openFile(path);
  ASSERT_TRUE(form->connection().Connected());
  // The parameter lines are kept to show that a cancelled change leaves them as they were.
  const auto lines = testsupport::lineTexts(form->connection().params());

  dialogs.answerPrompt(std::nullopt);
  form->N13->trigger();
  EXPECT_TRUE(form->connection().Connected());
  EXPECT_EQ(testsupport::lineTexts(form->connection().params()), lines);
  EXPECT_TRUE(messages().empty());

  // A wrong current password: the error, the file and DatabasePassword as
  // they were, the connection closed with its lines.
  form->connection().Close();
  const std::string bytes = testsupport::fileBytes(path);
  form->DatabasePassword.assign("wrong");
  dialogs.answerPrompt(QString("new"));
  dialogs.answerPrompt(QString("new"));
  form->N13->trigger();
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_TRUE(messages()[0].text.startsWith("[DAL][Phys][SQLite] ERROR: Cipher: "))
      << messages()[0].text.toStdString();
  EXPECT_EQ(messages()[0].icon, app::MsgIcon::Error);
  EXPECT_EQ(form->DatabasePassword.view(), "wrong");
  EXPECT_EQ(testsupport::fileBytes(path), bytes);
  EXPECT_FALSE(form->connection().Connected());
  // Three lines: the driver, the path and the password as held, here the wrong one.
  EXPECT_EQ(testsupport::lineTexts(form->connection().params()),
            (std::vector<std::string>{"DriverID=SQLite", "Database=" + path, "Password=wrong"}));
}

TEST_F(ToolCommands, PasswordChangeAsksTwiceAndRefusesAMismatchBeforeTouchingAnything) {
  const std::string path = encryptedDb("e.db", "right", {"CREATE TABLE t(x)"});
  dialogs.answerPrompt(QString("right"));
  openFile(path);
  ASSERT_TRUE(form->connection().Connected());
  const auto lines = testsupport::lineTexts(form->connection().params());
  const std::string bytes = testsupport::fileBytes(path);
  // Cleared so the prompt and message indexes below count only the change.
  dialogs.calls.clear();

  // A typo in the second prompt: refused, nothing touched.
  dialogs.answerPrompt(QString("secret"));
  // The second answer swaps two letters. The mismatch must be caught after both prompts and before
  // any work: still connected, with the same lines and the same password.
  dialogs.answerPrompt(QString("secrte"));
  form->N13->trigger();
  ASSERT_EQ(prompts().size(), 2u);
  EXPECT_EQ(prompts()[1].text, "请再次输入新数据库密码");
  EXPECT_EQ(prompts()[1].mask, QChar('*'));
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].text, "两次输入的密码不一致，密码未修改.");
  EXPECT_TRUE(form->connection().Connected());
  EXPECT_EQ(testsupport::lineTexts(form->connection().params()), lines);
  EXPECT_EQ(form->DatabasePassword.view(), "right");

  // The second prompt cancelled: nothing either.
  dialogs.answerPrompt(QString("secret"));
  // Cancelling only the second prompt adds no message, so the count stays at the mismatch's one.
  dialogs.answerPrompt(std::nullopt);
  form->N13->trigger();
  EXPECT_EQ(messages().size(), 1u);
  EXPECT_TRUE(form->connection().Connected());
  form->connection().Close();
  // Closed first so the bytes are compared at rest; they are unchanged through both refusals.
  EXPECT_EQ(testsupport::fileBytes(path), bytes);
  EXPECT_TRUE(dialogs.scriptUsed());
}

// A cancel of the compaction or the password change is honoured (the file
// exactly as it was, "已取消") or, once the work is past its commit, plainly
// refused: the dialog says "正在完成，无法取消" before the button could be
// pressed, a press then changes nothing, and the panel says what was done.
TEST_F(ToolCommands, ACancelIsHonouredBeforeTheCommitAndRefusedAfterIt) {
  // With a zero delay the progress dialog is expected at once, so even short work reaches it and
  // can be cancelled.
  app::SetProgressDelayMs(0);
  enum class Work { Sweep, Rekey, RekeyOtherReserve };
  struct Case {
    const char* name;
    Work work;
    bool late;
  };
  const Case cases[] = {
      {"sweep, early cancel", Work::Sweep, false},
      {"sweep, cancel past the commit", Work::Sweep, true},
      {"re-key, early cancel", Work::Rekey, false},
      {"re-key, cancel past the commit", Work::Rekey, true},
      {"rebuild for another algorithm, early cancel", Work::RekeyOtherReserve, false},
      {"rebuild for another algorithm, cancel past the commit", Work::RekeyOtherReserve, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file("w" + std::to_string(n++) + ".db");
    // encryptedDb takes the bare file name, so the directory part is cut after the last slash.
    // Deleting each even rowid from 3000 rows leaves 1500 rows and scattered free space.
    encryptedDb(path.substr(path.rfind('/') + 1), "old",
                {"CREATE TABLE big(v)",
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<3000)"
                 " INSERT INTO big SELECT randomblob(500) FROM n",
                 "DELETE FROM big WHERE rowid % 2 = 0"});
    dialogs.answerPrompt(QString("old"));
    openFile(path);
    // Closed so the bytes are captured at rest and the work opens the file itself.
    form->connection().Close();
    const std::string before = testsupport::fileBytes(path);
    dialogs.calls.clear();
    dialogs.progressUpdates.clear();
    dialogs.progressCancels = 0;
    dialogs.progressFinishing = 0;
    // In the late case the predicate is empty, so no update cancels and the cancel comes only with
    // the finishing notice. In the early case every update asks to cancel.
    dialogs.cancelWhenFinishing(c.late);
    if (c.late) dialogs.cancelProgressWhen({});
    else dialogs.cancelProgressWhen([](const apptest::ProgressUpdate&) { return true; });

    // The prefixed password is the one the rebuild cases use; the others take the plain word.
    const QString newPassword = c.work == Work::RekeyOtherReserve ? "aes-ctr-128:new" : "new";
    if (c.work == Work::Sweep) {
      form->N17->trigger();
    } else {
      dialogs.answerPrompt(newPassword);
      dialogs.answerPrompt(newPassword);
      form->N13->trigger();
    }
    // Each case presses cancel exactly once. Whether it was honoured shows in the finishing count,
    // the file bytes and the status word.
    EXPECT_EQ(dialogs.progressCancels, 1);
    if (c.late) {
      EXPECT_EQ(dialogs.progressFinishing, 1);
      // Past the commit the file has changed: compacted and smaller for the sweep, or re-keyed
      // with the new password kept.
      EXPECT_NE(testsupport::fileBytes(path), before);
      if (c.work == Work::Sweep) {
        EXPECT_TRUE(messages().empty()) << onlyMessage().toStdString();
        EXPECT_EQ(form->statusText(), "优化完成");
        EXPECT_LT(testsupport::fileBytes(path).size(), before.size());
      } else {
        EXPECT_EQ(onlyMessage(), "数据库密码修改完成,请重新打开数据库.");
        EXPECT_EQ(form->statusText(), "密码已修改");
        EXPECT_EQ(form->DatabasePassword.view(), newPassword.toStdString());
      }
    } else {
      EXPECT_EQ(dialogs.progressFinishing, 0);
      EXPECT_TRUE(messages().empty()) << onlyMessage().toStdString();
      EXPECT_EQ(form->statusText(), "已取消");
      EXPECT_EQ(testsupport::fileBytes(path), before);
      EXPECT_EQ(form->DatabasePassword.view(), "old");
      // A later command that succeeds takes the word away.
      form->N16->trigger();
      EXPECT_EQ(form->statusText(), "");
    }
    // The file opens with the password it has now and reads whole.
    const bool rekeyed = c.late && c.work != Work::Sweep;
    dialogs.answerPrompt(rekeyed ? newPassword : QString("old"));
    openFile(path);
    EXPECT_EQ(scalar("PRAGMA integrity_check"), "ok");
    // 1500 is the 3000 rows less the 1500 even rowids deleted, the same whichever path the case
    // took.
    EXPECT_EQ(scalar("SELECT count(*) FROM big"), "1500");
    form->connection().Close();
    EXPECT_TRUE(dialogs.scriptUsed());
  }
}

TEST_F(ToolCommands, AboutPageAndUpdateLinkCarryTheCaptionsVersion) {
  EXPECT_EQ(form->Label1->text(), "www.example.com");
  form->Edit_SoftVer->setText("2.5");
  form->N11->trigger();
  const auto urls = dialogs.callsOf(DialogCall::Url);
  ASSERT_EQ(urls.size(), 1u);
  // The link is the fixed address, then ?v=, the product name and the version box's text.
  EXPECT_EQ(urls[0].text, "http://www.example.com/?v=Tabloris2.5");
  EXPECT_EQ(form->windowTitle(), "Marrowbase1.0");  // set once at start
  form->Edit_SoftVer->setText("1.0");
  form->N11->trigger();
  // The title minus its ProductTitle prefix is its version part; with the box set to that same
  // text, the link matches the one built from the name and the title.
  EXPECT_EQ(dialogs.callsOf(DialogCall::Url)[1].text, "http://www.example.com/?v=" + form->ProductName +
                                                           form->windowTitle().mid(form->ProductTitle.size()));
  EXPECT_TRUE(messages().empty());

  // No browser could be started: the user is told, with the link.
  dialogs.urlOpens = false;
  form->N11->trigger();
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].text, "无法启动浏览器，请手动访问：\r\nhttp://www.example.com/?v=Tabloris1.0");
}

}  // namespace
