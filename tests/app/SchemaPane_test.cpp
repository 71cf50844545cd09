// The schema pane beside the field list and the information page's list of
// objects with their row counts, through the real window.
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include "WindowFixture.h"
#include "app/SchemaPane.h"

namespace {

// Covers a WITHOUT ROWID table with a two-column key, a default, a generated column, a composite
// foreign key, a partial index, a trigger and a view; v selects pa 2 and 3 of c, hence its count
// of 2.
constexpr const char kSchema[] =
    "CREATE TABLE p(a INTEGER, b TEXT COLLATE NOCASE, PRIMARY KEY(a, b)) WITHOUT ROWID;"
    "CREATE TABLE c(id INTEGER PRIMARY KEY, pa INT NOT NULL DEFAULT 5, pb TEXT, g AS (pa + 1),"
    " FOREIGN KEY(pa, pb) REFERENCES p(a, b) ON DELETE CASCADE);"
    "CREATE INDEX c_pb ON c(pb, pa) WHERE pb > '';"
    "CREATE TRIGGER c_t AFTER DELETE ON c BEGIN SELECT 1; END;"
    "CREATE VIEW v AS SELECT pa FROM c WHERE pa > 1;"
    "INSERT INTO p VALUES(1, 'x'), (2, 'y');"
    "INSERT INTO c(pa, pb) VALUES(1, 'x'), (2, 'y'), (3, NULL);";

class SchemaPaneTest : public apptest::WindowFixture {
protected:
  // The pane's tree as "branch: line | line".
  QStringList tree() const {
    QStringList out;
    const QTreeWidget* t = form->SchemaPane1->Tree;
    // Reads only top-level branches and their direct children.
    for (int i = 0; i < t->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* branch = t->topLevelItem(i);
      QStringList lines;
      for (int k = 0; k < branch->childCount(); ++k) lines << branch->child(k)->text(0);
      // A branch with no children still yields "name: " with a trailing space, as in "外键 (0): ".
      out << branch->text(0) + ": " + lines.join(" | ");
    }
    return out;
  }
  QStringList objectRows() const {
    QStringList out;
    const QTableWidget* list = form->ObjectList;
    // An empty count cell leaves nothing after the last "|", as for indexes and triggers.
    for (int r = 0; r < list->rowCount(); ++r)
      out << list->item(r, 0)->text() + "|" + list->item(r, 1)->text() + "|" + list->item(r, 2)->text();
    return out;
  }
};

}  // namespace

TEST_F(SchemaPaneTest, ShowsTheClickedTablesStructureInTheTabBesideTheFieldList) {
  openFile(plainDb("s.db", kSchema));
  // The field list, not the pane, is the tab shown after opening.
  EXPECT_EQ(form->FieldTabs->currentWidget(), form->ListBox_FieldNames);
  EXPECT_EQ(form->FieldTabs->tabText(0), "列名");
  EXPECT_EQ(form->FieldTabs->tabText(1), "结构");

  clickTable("c");
  EXPECT_TRUE(form->SchemaPane1->Tree->topLevelItemCount() == 0);  // read only when shown
  // Showing the tab is what makes the pane read the clicked table.
  form->FieldTabs->setCurrentWidget(form->SchemaPane1);
  EXPECT_EQ(form->SchemaPane1->Title->text(), "表 main.c");
  // Each branch header carries its child count; a key column shows its place in the primary key.
  EXPECT_EQ(tree(), (QStringList{"列 (4): id INTEGER (主键 1) | pa INT (NOT NULL, DEFAULT 5) | pb TEXT | g (生成列 VIRTUAL)",
                                 "索引 (1): c_pb [pb, pa] (部分索引)",
                                 "外键 (1): (pa, pb) → p (a, b) (ON DELETE CASCADE)",
                                 "触发器 (1): c_t"}));
  EXPECT_TRUE(form->SchemaPane1->CreateText->isReadOnly());
  // The CREATE text is the statement stored in sqlite_schema.
  EXPECT_EQ(form->SchemaPane1->CreateText->toPlainText().toStdString(),
            scalar("SELECT sql FROM sqlite_schema WHERE name = 'c'"));

  // Another click while the pane shows reads the new table at once.
  clickTable("p");
  EXPECT_EQ(form->SchemaPane1->Title->text(), "表 main.p WITHOUT ROWID");
  // The two-column primary key of the WITHOUT ROWID table appears as SQLite's automatic unique
  // index.
  EXPECT_EQ(tree(), (QStringList{"列 (2): a INTEGER (主键 1, NOT NULL) | b TEXT (主键 2, NOT NULL, COLLATE NOCASE)",
                                 "索引 (1): sqlite_autoindex_p_1 [a, b] (唯一, 主键)", "外键 (0): ",
                                 "触发器 (0): "}));
  clickTable("v");
  EXPECT_EQ(form->SchemaPane1->Title->text(), "视图 main.v");
  EXPECT_EQ(form->SchemaPane1->CreateText->toPlainText(), "CREATE VIEW v AS SELECT pa FROM c WHERE pa > 1");
  EXPECT_TRUE(messages().empty());

  // A table dropped behind the pane: the pane says so, no message box.
  execSql("DROP VIEW v");
  // Leaving the tab and returning makes the pane read again; the view is gone, so the error lands
  // in the title and the tree is cleared.
  form->FieldTabs->setCurrentWidget(form->ListBox_FieldNames);
  form->FieldTabs->setCurrentWidget(form->SchemaPane1);
  EXPECT_EQ(form->SchemaPane1->Title->text(), "[DAL][Phys][SQLite]-2100. Table or view 'v' not found");
  EXPECT_EQ(form->SchemaPane1->Tree->topLevelItemCount(), 0);
  EXPECT_TRUE(messages().empty());
}

TEST_F(SchemaPaneTest, InformationPageListsEveryObjectWithItsRowCount) {
  openFile(plainDb("s.db", kSchema));
  form->N16->trigger();
  EXPECT_TRUE(messages().empty());
  // Only tables and views are counted; the index and the trigger have a blank count.
  EXPECT_EQ(objectRows(), (QStringList{"c|表|3", "p|表|2", "v|视图|2", "c_pb|索引|", "c_t|触发器|"}));
  EXPECT_TRUE(form->Memo_Datainfo->toPlainText().startsWith("==> 获取连接信息:"));
}

// Past the delay the counting shows its progress, one object counted per
// step; a cancel leaves the counts not yet done empty and says so.
TEST_F(SchemaPaneTest, RowCountsShowProgressAndCanBeCancelled) {
  openFile(plainDb("s.db", kSchema));
  // A zero delay makes the progress window appear at once, so every counting step is recorded.
  app::SetProgressDelayMs(0);
  form->N16->trigger();
  ASSERT_FALSE(dialogs.progressUpdates.empty());
  EXPECT_EQ(dialogs.callsOf(apptest::DialogCall::Progress)[0].caption, "查看数据库信息");
  // Three objects are counted, namely the two tables and the view.
  EXPECT_EQ(dialogs.progressUpdates.back().total, 3);
  EXPECT_EQ(objectRows()[2], "v|视图|2");

  dialogs.progressUpdates.clear();
  // Cancelling on the first update leaves c counted and the later counts blank, as checked below.
  dialogs.cancelProgressWhen([](const apptest::ProgressUpdate&) { return true; });
  form->N16->trigger();
  EXPECT_EQ(dialogs.progressCancels, 1);
  EXPECT_EQ(objectRows(), (QStringList{"c|表|3", "p|表|", "v|视图|", "c_pb|索引|", "c_t|触发器|"}));
  EXPECT_EQ(form->statusText(), "已取消");
  EXPECT_TRUE(messages().empty());
}
