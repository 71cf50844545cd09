// TForm1 as built: caption and state, pages, controls and their places,
// resizing, the status panel, the menus and popups, the busy cursor.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTranslator>

#include "WindowFixture.h"
#include "app/Translations.h"
#include "dbaccess/BusyCursor.h"

namespace {

using MainWindow = apptest::WindowFixture;

// objectName and caption of each entry of a menu, "-" for a separator.
QStringList entries(const QMenu* menu) {
  // Separators have no caption, so they are recorded as "-" after the objectName. An unnamed
  // separator therefore appears as ":-".
  QStringList out;
  for (const QAction* a : menu->actions())
    out << a->objectName() + ":" + (a->isSeparator() ? QString("-") : a->text());
  return out;
}

TEST_F(MainWindow, CaptionIsTitleAndVersionWithoutSpace) {
  // The title and the version are joined with no blank; the version also sits in a hidden edit
  // field.
  EXPECT_EQ(form->windowTitle(), "Marrowbase1.0");
  EXPECT_EQ(form->ProductTitle, "Marrowbase");
  EXPECT_EQ(form->ProductName, "Tabloris");
  EXPECT_EQ(form->Edit_SoftVer->text(), "1.0");
  EXPECT_TRUE(form->Edit_SoftVer->isHidden());
}

TEST_F(MainWindow, NothingIsOpenAtStart) {
  EXPECT_TRUE(form->DatabasePath.isEmpty());
  EXPECT_TRUE(form->DatabasePassword.empty());
  EXPECT_TRUE(form->EnteredPassword.empty());
  EXPECT_TRUE(form->CurrentTable.isEmpty());
  EXPECT_EQ(form->CurrentRowKey, 0);
  EXPECT_FALSE(form->connection().Connected());
  EXPECT_EQ(form->ListBox_TableNames->count(), 0);
  EXPECT_EQ(form->ListBox_FieldNames->count(), 0);
  EXPECT_TRUE(form->MemoSQL->toPlainText().isEmpty());
  EXPECT_TRUE(form->Memo_Datainfo->toPlainText().isEmpty());
  EXPECT_TRUE(form->statusText().isEmpty());
}

TEST_F(MainWindow, MainMenuEntriesInOrder) {
  QStringList menus;
  for (const QAction* a : form->MainMenu1->actions()) menus << a->text();
  EXPECT_EQ(menus, (QStringList{"菜单", "工具", "SQL编辑器", "关于"}));
  // menu(i) is the drop-down of the i-th top-level entry, in the order checked just above.
  const auto menu = [&](int i) { return form->MainMenu1->actions()[i]->menu(); };
  EXPECT_EQ(entries(menu(0)), (QStringList{"N14:打开数据库", "N15:新建数据库", "N13:修改数据库密码", "N12:退出"}));
  // The separator in the second menu has no objectName, while the one in the SQL editor menu is
  // named N24.
  EXPECT_EQ(entries(menu(1)), (QStringList{"Execel1:导出当前数据", "N16:查看数据库信息",
                                           "N17:优化数据库碎片", "N18:删除当前所有记录", ":-",
                                           "ImportCsv:导入CSV文件", "ShowValuePane:显示单元格内容",
                                           "ShowFilterRow:显示过滤行"}));
  EXPECT_EQ(entries(menu(2)), (QStringList{"N21:插入查询语句", "N22:插入模糊查询", "N23:插入删除语句",
                                           "N24:-", "N25:插入创建表语句"}));
  EXPECT_EQ(entries(menu(3)), (QStringList{"N11:软件更新"}));
}

TEST_F(MainWindow, PopupMenusEntriesInOrder) {
  EXPECT_EQ(form->PopupMenu1->objectName(), "PopupMenu1");
  EXPECT_EQ(entries(form->PopupMenu1), (QStringList{"N1:转到第一行", "N2:转到下一行",
                                                    "N3:转到最后一行", "N4:删除选中信息"}));
  EXPECT_EQ(form->PopupMenu2->objectName(), "PopupMenu2");
  EXPECT_EQ(entries(form->PopupMenu2), (QStringList{"N19:刷新列表", "N6:创建一个测试表",
                                                    "N5:删除选中表", "N7:重命名选中表"}));
  // With CustomContextMenu, Qt shows no menu by itself; the window must answer
  // customContextMenuRequested to pop up PopupMenu1 and PopupMenu2.
  EXPECT_EQ(form->DBGrid1->contextMenuPolicy(), Qt::CustomContextMenu);
  EXPECT_EQ(form->ListBox_TableNames->contextMenuPolicy(), Qt::CustomContextMenu);
}

TEST_F(MainWindow, ThreePagesFirstShown) {
  QStringList pages;
  for (int i = 0; i < form->PageControl1->count(); ++i)
    pages << form->PageControl1->widget(i)->objectName() + ":" + form->PageControl1->tabText(i);
  EXPECT_EQ(pages, (QStringList{"TabSheet1:信息管理", "TabSheet3:数据库信息", "TabSheet2:关于"}));
  EXPECT_EQ(form->PageControl1->currentIndex(), 0);
}

TEST_F(MainWindow, ClientAreaFontAndStatusPanel) {
  EXPECT_EQ(form->width(), 809);
  // The menu bar height is taken off, so 488 is the client area including the status bar.
  EXPECT_EQ(form->height() - form->MainMenu1->height(), 488);
  // The size is checked in pixels, not points, so the value does not depend on the screen's dpi.
  EXPECT_EQ(form->font().pixelSize(), 11);
  EXPECT_TRUE(form->font().families().contains("Tahoma"));
  EXPECT_EQ(form->StatusBar1->height(), 19);
  EXPECT_EQ(form->StatusPanel->width(), 50);
  EXPECT_EQ(form->Label1->pos(), QPoint(322, 173));
  EXPECT_EQ(form->Label1->font().pixelSize(), 19);
  EXPECT_FALSE(form->Label1->text().isEmpty());
}

// Controls inside the two top strips: caption and place at 96 dpi.
struct Placed {
  const char* name;
  QString caption;
  // The rect position is relative to the control's parent, matching pos().
  QRect rect;  // height 0: not fixed here
};

void expectPlaced(const QWidget* form, const std::vector<Placed>& placed) {
  for (const Placed& p : placed) {
    const auto* w = form->findChild<QWidget*>(p.name);
    ASSERT_NE(w, nullptr) << p.name;
    EXPECT_EQ(w->pos(), p.rect.topLeft()) << p.name;
    EXPECT_EQ(w->width(), p.rect.width()) << p.name;
    // A zero height in the table means the height is left to the control and not compared.
    if (p.rect.height()) {
      EXPECT_EQ(w->height(), p.rect.height()) << p.name;
    }
    // Only push buttons have their caption compared; the other entries carry an empty caption.
    if (const auto* b = qobject_cast<const QPushButton*>(w)) {
      EXPECT_EQ(b->text(), p.caption) << p.name;
    }
  }
}

const std::vector<Placed> kStripControls{
    {"ComboBox_SearchType", {}, {16, 18, 97, 0}},
    {"Edit_SearchKey", {}, {119, 18, 121, 0}},
    {"Button4", "查询", {246, 16, 75, 25}},
    {"Edit1", {}, {3, 24, 342, 0}},
    {"Button9", "↓", {351, 22, 26, 25}},
    {"MemoSQL", {}, {2, 51, 687, 52}},
    {"Button8", "ExecSQL", {704, 65, 75, 26}},
};

TEST_F(MainWindow, ControlsOfTheTopStrips) {
  expectPlaced(form.get(), kStripControls);
  EXPECT_TRUE(form->ComboBox_SearchType->isEditable());
  EXPECT_EQ(form->MemoSQL->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(form->Memo_Datainfo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(form->GroupBox1->title(), "");
  EXPECT_EQ(form->GroupBox5->title(), "SQL编辑器");
  EXPECT_EQ(form->GroupBox3->title(), "数据库表名/列名");
  EXPECT_EQ(form->GroupBox4->title(), "");
  EXPECT_TRUE(form->Button_RefreshTableNames->isHidden());
}

// The search strip keeps its height and controls and the left box its
// width; the SQL box grows with the window beyond the designed size (its
// memo wider and taller, "ExecSQL" at its distance from the right edge),
// and gives way in width down to the minimum size.
TEST_F(MainWindow, ResizingGrowsTheSqlBoxListsAndGrid) {
  const int menu = form->MainMenu1->height();
  // The sizes are the designed size, larger in both directions, much taller than the cap allows,
  // and smaller than designed but above the minimum.
  for (const QSize client : {QSize(809, 488), QSize(1209, 888), QSize(1300, 1400), QSize(700, 450)}) {
    form->resize(client.width(), client.height() + menu);
    QApplication::processEvents();
    SCOPED_TRACE(client.width());
    // For the 700 px width, wider is -109, so the memo is 578 px wide and ExecSQL sits at x 595.
    const int wider = client.width() - 809;
    // The SQL box gains a quarter of the extra height, capped at 100. 888 gives 400 / 4 = 100, and
    // 1400 gives 912 / 4 = 228, cut to 100. 450 is below 488, so it gives 0.
    const int taller = std::min(100, std::max(0, client.height() - 488) / 4);  // a few lines at most
    const int sqlBox = 105 + taller;
    // The search strip keeps a height of 57 and the full page width at every size.
    EXPECT_EQ(form->GroupBox1->geometry(), QRect(0, 0, form->TabSheet1->width(), 57));
    EXPECT_EQ(form->GroupBox5->geometry(), QRect(0, 57, form->TabSheet1->width(), sqlBox));
    EXPECT_EQ(form->GroupBox3->geometry(),
              QRect(0, 57 + sqlBox, 185, form->TabSheet1->height() - 57 - sqlBox));
    // The left box stays 185 px wide, and the grid box takes the remaining width and height.
    EXPECT_EQ(form->GroupBox4->geometry(), QRect(185, 57 + sqlBox, form->TabSheet1->width() - 185,
                                                 form->TabSheet1->height() - 57 - sqlBox));
    EXPECT_EQ(form->ListBox_TableNames->height(), 130);
    EXPECT_GT(form->ListBox_FieldNames->height(), 0);
    EXPECT_EQ(form->StatusBar1->geometry().bottom(), form->height() - 1);
    // Only the first five strip controls keep their places; the memo and ExecSQL move with the
    // window and are checked on their own.
    expectPlaced(form.get(), {kStripControls.begin(), kStripControls.begin() + 5});
    EXPECT_EQ(form->MemoSQL->geometry(), QRect(2, 51, 687 + wider, 52 + taller));
    EXPECT_EQ(form->Button8->geometry(), QRect(704 + wider, 65, 75, 26));
    // ExecSQL must stay inside the SQL box, including at the narrower size where the box has
    // shrunk.
    EXPECT_LE(form->Button8->geometry().right(), form->GroupBox5->width());
  }
  // Never smaller than the minimum, where "ExecSQL" is still in view.
  form->resize(300, 200);
  QApplication::processEvents();
  // A 300 × 200 request is held at the minimum client size of 600 × 400.
  EXPECT_EQ(form->width(), 600);
  EXPECT_EQ(form->height() - menu, 400);
  EXPECT_LE(form->Button8->geometry().right(), form->GroupBox5->width());
  EXPECT_GT(form->DBGrid1->height(), 50);
}

// Ctrl+O opens a database; F5 and Ctrl+Enter run the SQL box wherever the
// focus is; Enter in the search key runs the search.
TEST_F(MainWindow, KeysForTheCommonestCommands) {
  EXPECT_EQ(form->N14->shortcut(), QKeySequence(QKeySequence::Open));
  // Window shortcuts fire only in the active window, so Ctrl+O sent by QTest would be ignored
  // without this.
  QApplication::setActiveWindow(form.get());
  // The file dialog's answer must be queued before the key press, because Ctrl+O opens the dialog
  // at once.
  dialogs.answerFile(QString::fromStdString(plainDb("k.db", "CREATE TABLE t(a); INSERT INTO t VALUES('x'), ('y');")));
  QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);
  ASSERT_EQ(items(form->ListBox_TableNames), QStringList{"t"});

  struct Press {
    QWidget* target;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } presses[] = {
      {form->MemoSQL, Qt::Key_F5, Qt::NoModifier},
      {form->MemoSQL, Qt::Key_Return, Qt::ControlModifier},
      {form->MemoSQL, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier},
      {form->ListBox_TableNames, Qt::Key_F5, Qt::NoModifier},
      {form->Edit1, Qt::Key_Return, Qt::ControlModifier},
  };
  for (const Press& p : presses) {
    // The status and the SQL are reset before each press, so "共2" can only come from running the
    // two rows of t for that press.
    form->setStatusText("");
    form->MemoSQL->setPlainText("SELECT * FROM t");
    p.target->setFocus();
    QTest::keyClick(p.target, p.key, p.modifiers);
    EXPECT_EQ(form->statusText(), "共2") << p.target->objectName().toStdString() << " " << p.key;
    // Ctrl+Return in the memo must run the SQL without also inserting a line break into it.
    EXPECT_EQ(form->MemoSQL->toPlainText(), "SELECT * FROM t");  // no line break typed
  }

  clickTable("t");
  // The search column is typed into the editable combo and the key into its field. Of the rows 'x'
  // and 'y', only 'y' comes back.
  form->ComboBox_SearchType->setEditText("a");
  form->Edit_SearchKey->setText("y");
  QTest::keyClick(form->Edit_SearchKey, Qt::Key_Return);
  EXPECT_EQ(gridColumn0(), QStringList{"y"});
  EXPECT_EQ(form->statusText(), "共1");
  EXPECT_TRUE(messages().empty());
}

TEST(Translations, QtsOwnTextsInChinese) {
  ASSERT_TRUE(app::InstallQtChinese(*QCoreApplication::instance()));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "取消");
  // The expected texts come from Qt's own Chinese translation files, which InstallQtChinese must
  // have found.
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"), "文件名称(&N)：");
  // The other tests of this run read Qt's own texts untranslated.
  for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
    QCoreApplication::removeTranslator(t);
    delete t;
  }
}

TEST_F(MainWindow, StatusPanelShowsOneText) {
  form->setStatusText("共12");
  EXPECT_EQ(form->statusText(), "共12");
  EXPECT_EQ(form->StatusPanel->width(), 50);
}

TEST_F(MainWindow, BusyCursorWhileTheDatabaseLayerWorks) {
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  {
    // The override cursor lasts exactly as long as the BusyCursor object: it is set on
    // construction and gone again after the scope ends.
    dbaccess::BusyCursor busy;
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainWindow, ExitClosesTheWindow) {
  // N12 is the "退出" entry. Triggering it hides the window rather than leaving it shown.
  form->N12->trigger();
  EXPECT_FALSE(form->isVisible());
}

}  // namespace
