// "查询": the rows of the current table whose chosen column equals the key,
// the key bound as a text parameter and the column written as an
// identifier; the search before any table click; the errors.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "WindowFixture.h"

namespace {

class RecordSearch : public apptest::WindowFixture {
protected:
  void SetUp() override {
    WindowFixture::SetUp();
    openFile(plainDb("s.db",
                     "CREATE TABLE people(id INTEGER, name TEXT, \"full name\" TEXT);"
                     "INSERT INTO people VALUES"
                     " (1, 'O''Brien', 'Ann Lee'),"
                     " (2, 'x\"; DROP TABLE people; --', NULL),"
                     " (3, '', NULL),"
                     " (4, NULL, 'Ann Lee'),"
                     " (5, 'Robert''); DELETE FROM people; --', NULL),"
                     " (6, 'select * from people', NULL);"));
  }
  void search(const QString& column, const QString& key) {
    form->ComboBox_SearchType->setEditText(column);
    form->Edit_SearchKey->setText(key);
    form->Button4->click();
  }
};

TEST_F(RecordSearch, FindsTheKeyLiterally) {
  clickTable("people");
  const QStringList offered{"id", "name", "\"full name\""};
  for (int i = 0; i < offered.size(); ++i) ASSERT_EQ(form->ComboBox_SearchType->itemText(i), offered[i]);

  struct Case {
    QString column;
    QString key;
    QStringList ids;
  } cases[] = {
      {"name", "O'Brien", {"1"}},
      {"name", "x\"; DROP TABLE people; --", {"2"}},
      {"name", "Robert'); DELETE FROM people; --", {"5"}},
      {"name", "select * from people", {"6"}},
      {"name", "", {"3"}},                 // the empty text, not NULL
      {"id", "5", {"5"}},                  // a numeric key meets the integer column
      {"\"full name\"", "Ann Lee", {"1", "4"}},  // as picked from the list
      {"NAME", "O'Brien", {"1"}},          // as typed
      {"name", "nobody", {}},
  };
  for (const Case& c : cases) {
    search(c.column, c.key);
    EXPECT_EQ(gridColumn0(), c.ids) << c.column.toStdString() << " = " << c.key.toStdString();
    EXPECT_EQ(form->statusText(), "共" + QString::number(c.ids.size()));
  }
  // The key never became part of the statement, and nothing else changed.
  EXPECT_EQ(form->resultSet().SQL(), "SELECT * FROM people WHERE \"name\" = :SearchKey");
  EXPECT_EQ(scalar("SELECT count(*) FROM people"), "6");
  EXPECT_EQ(items(form->ListBox_TableNames), QStringList{"people"});
  EXPECT_TRUE(messages().empty());
}

TEST_F(RecordSearch, DoesNothingBeforeATableIsClicked) {
  search("name", "O'Brien");
  EXPECT_FALSE(form->resultSet().Active());
  EXPECT_EQ(form->statusText(), "");
  EXPECT_TRUE(messages().empty());
}

TEST_F(RecordSearch, AnErrorKeepsTheGridAndTheStatus) {
  clickTable("people");
  search("id", "1");
  form->connection().runOnce("DROP TABLE people");

  search("id", "2");
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].icon, app::MsgIcon::Error);
  EXPECT_EQ(messages()[0].text, "[DAL][Phys][SQLite] ERROR: no such table: people.");
  EXPECT_EQ(gridColumn0(), QStringList{"1"});
  EXPECT_EQ(form->statusText(), "共1");
}

// The column is checked against the table's fields before anything runs:
// the engine would read an unknown double-quoted name as a text, and the
// search would find every row or none without a word.
TEST_F(RecordSearch, ColumnThatIsNoFieldIsNamedInTheError) {
  clickTable("people");
  search("id", "1");
  struct Case {
    QString column;
    QString message;
  } cases[] = {
      {"", "请选择或输入要查询的列."},  // as after every table click
      {"nosuch", "表 people 中没有列 \"nosuch\""},
      {"full", "表 people 中没有列 \"full\""},  // a part of "full name"
  };
  for (const Case& c : cases) {
    dialogs.calls.clear();
    search(c.column, c.column);
    ASSERT_EQ(messages().size(), 1u) << c.column.toStdString();
    EXPECT_EQ(messages()[0].icon, app::MsgIcon::Error);
    EXPECT_EQ(messages()[0].text, c.message);
    // Nothing else changes: the grid and the status panel keep the last
    // search's rows.
    EXPECT_EQ(gridColumn0(), QStringList{"1"});
    EXPECT_EQ(form->statusText(), "共1");
  }
}

}  // namespace
