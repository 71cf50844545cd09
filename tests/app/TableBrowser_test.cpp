// The table list: RefreshTableList through its popup entry and the hidden
// button, and a click on a table (field list, search box, CurrentTable,
// Edit1), with their error handling.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "WindowFixture.h"
#include "app/ErrorDisplay.h"

namespace {

class TableBrowser : public apptest::WindowFixture {
protected:
  void SetUp() override {
    WindowFixture::SetUp();
    openFile(plainDb("t.db",
                     "CREATE TABLE people(id INTEGER, \"full name\" TEXT, age INT);"
                     "CREATE TABLE \"my table\"(k);"));
    ASSERT_EQ(items(form->ListBox_TableNames), (QStringList{"\"my table\"", "people"}));
  }
  // A mouse click on the row of the table list.
  void clickTable(int row) {
    QListWidget* list = form->ListBox_TableNames;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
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
}

TEST_F(TableBrowser, QuotedNameIsKeptAsListedInsideTheBrackets) {
  clickTable(0);
  EXPECT_EQ(form->CurrentTable, "\"my table\"");
  EXPECT_EQ(form->Edit1->text(), "SELECT * FROM [\"my table\"]");
  EXPECT_EQ(items(form->ListBox_FieldNames), QStringList{"k"});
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

}  // namespace
