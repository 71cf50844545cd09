// The window's commands act on the file chosen, character for character:
// "打开数据库", "优化数据库碎片", "修改数据库密码" (set, change, removal) and
// "导出当前数据" on files whose names have blanks at their ends, ";", quotes,
// braces, "=", a "$(HOME)" or Chinese characters; passwords holding such
// characters open the file, and no prefix of them does.
#include <set>

#include <QAction>

#include "WindowFixture.h"
#include "support/ExactNames.h"
#include "support/KeyedDb.h"

namespace {

using apptest::DialogCall;

const QString kChanged = QStringLiteral("数据库密码修改完成,请重新打开数据库.");

bool isPlainFile(const std::string& path) {
  return testsupport::fileBytes(path).rfind("SQLite format 3", 0) == 0;
}

class ExactFiles : public apptest::WindowFixture, public ::testing::WithParamInterface<std::size_t> {
protected:
  // "修改数据库密码" with the new password typed.
  void changePassword(const QString& typed) {
    dialogs.calls.clear();
    dialogs.answerPrompt(typed);
    dialogs.answerPrompt(typed);  // asked again
    form->N13->trigger();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, kChanged);
  }
};

}  // namespace

using ExactFileName = ExactFiles;
using ExactPassword = ExactFiles;

// The parameter is the index of the file's name.
TEST_P(ExactFileName, EveryCommandActsOnTheChosenFileAndNoOther) {
  const QStringList listed = {"pad", "t"};
  const std::string& name = testsupport::AwkwardFileNames()[GetParam()];
  SCOPED_TRACE("file name [" + name + "]");
  testsupport::TempDir folder;
  testsupport::ScopedEnv home("HOME", "home");  // an expanded "$(HOME)" lands beside the file
  const std::string path = (folder.path() / name).string();
  testsupport::MakeSweepableDatabase(path);
  const std::set<std::string> only = {name};

  openFile(path);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(items(form->ListBox_TableNames), listed);
  EXPECT_EQ(form->connection().params().Value("Database"), path);

  ASSERT_NE(testsupport::FreePages(path), "0");
  form->N17->trigger();
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(testsupport::FreePages(path), "0");
  EXPECT_EQ(testsupport::FolderNames(folder.path()), only);

  changePassword("first");
  EXPECT_FALSE(isPlainFile(path));
  dialogs.calls.clear();
  dialogs.answerPrompt(QString("first"));
  openFile(path);
  EXPECT_EQ(prompts().size(), 1u);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(items(form->ListBox_TableNames), listed);
  changePassword("second");
  form->N17->trigger();  // keyed with the password in force
  EXPECT_EQ(messages().size(), 1u);  // the change's message only
  changePassword("");
  EXPECT_TRUE(isPlainFile(path));
  EXPECT_EQ(testsupport::FolderNames(folder.path()), only);

  dialogs.calls.clear();
  openFile(path);
  clickTable(QStringLiteral("t"));
  const std::string sheet = name + ".xlsx";
  dialogs.answerFile(QString::fromStdString((folder.path() / sheet).string()));
  form->Execel1->trigger();
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(testsupport::fileBytes((folder.path() / sheet).string()).rfind("PK", 0), 0u);
  EXPECT_EQ(testsupport::FolderNames(folder.path()), (std::set<std::string>{name, sheet}));
  EXPECT_TRUE(dialogs.scriptUsed());
}

// The parameter is the index of the password.
TEST_P(ExactPassword, OpensWithEveryCharacterAndNoPrefixOpens) {
  const std::string& password = testsupport::AwkwardPasswords()[GetParam()];
  SCOPED_TRACE("password [" + password + "]");
  const QString typed = QString::fromStdString(password);
  const std::string path = dir.file("p.db");
  testsupport::MakeSweepableDatabase(path);
  openFile(path);
  changePassword(typed);
  ASSERT_FALSE(isPlainFile(path));

  // The whole password opens the file, blanks around it as ever trimmed.
  for (const QString& right : {typed, " " + typed + "\t "}) {
    dialogs.calls.clear();
    dialogs.answerPrompt(right);
    openFile(path);
    EXPECT_TRUE(messages().empty()) << right.toStdString();
    EXPECT_EQ(items(form->ListBox_TableNames), (QStringList{"pad", "t"}));
  }
  for (qsizetype n = 1; n < typed.size(); ++n) {
    dialogs.calls.clear();
    form->ListBox_TableNames->clear();
    dialogs.answerPrompt(typed.left(n));
    openFile(path);
    ASSERT_EQ(messages().size(), 1u) << "prefix " << typed.left(n).toStdString();
    EXPECT_TRUE(messages()[0].text.startsWith("异常类名称:ESQLiteNativeException"))
        << messages()[0].text.toStdString();
    EXPECT_EQ(form->ListBox_TableNames->count(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Names, ExactFileName,
                         ::testing::Range<std::size_t>(0, testsupport::AwkwardFileNames().size()));
INSTANTIATE_TEST_SUITE_P(Passwords, ExactPassword,
                         ::testing::Range<std::size_t>(0, testsupport::AwkwardPasswords().size()));
