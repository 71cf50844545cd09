// The main menu MainMenu1 and the popup menus of the grid (PopupMenu1) and
// of the table list (PopupMenu2), entries in their order, each connected to
// its handler; and the keyboard's ways to the commonest commands.
#include <QAction>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTableView>

#include "app/MainWindow.h"

namespace app {
namespace {

// Adds the entry name with its caption to menu and runs handler on it.
template <typename Handler>
QAction* entry(QMenu* menu, const char* name, const QString& caption, TForm1* form,
               Handler handler) {
  // The action belongs to the menu that adds it; because form is the connection's context, the
  // handler is disconnected once form is destroyed.
  QAction* action = menu->addAction(caption);
  action->setObjectName(QString::fromLatin1(name));
  QObject::connect(action, &QAction::triggered, form, handler);
  return action;
}

// With parent as the Qt parent, the menu is deleted together with that widget.
QMenu* popup(const char* name, QWidget* parent) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(QString::fromLatin1(name));
  return menu;
}

}  // namespace

// menuBar() creates the window's bar on its first call; layOutSqlBox subtracts MainMenu1's height,
// so this must run before the first resize is laid out.
void TForm1::buildMenus() {
  MainMenu1 = menuBar();
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

  QMenu* file = MainMenu1->addMenu(QStringLiteral("菜单"));
  N14 = entry(file, "N14", QStringLiteral("打开数据库"), this, &TForm1::N14Click);
  N15 = entry(file, "N15", QStringLiteral("新建数据库"), this, &TForm1::N15Click);
  N13 = entry(file, "N13", QStringLiteral("修改数据库密码"), this, &TForm1::N13Click);
  N12 = entry(file, "N12", QStringLiteral("退出"), this, &TForm1::N12Click);

  QMenu* tools = MainMenu1->addMenu(QStringLiteral("工具"));
  Execel1 = entry(tools, "Execel1", QStringLiteral("导出当前数据"), this, &TForm1::Execel1Click);
  N16 = entry(tools, "N16", QStringLiteral("查看数据库信息"), this, &TForm1::N16Click);
  N17 = entry(tools, "N17", QStringLiteral("优化数据库碎片"), this, &TForm1::N17Click);
  N18 = entry(tools, "N18", QStringLiteral("删除当前所有记录"), this, &TForm1::N18Click);
  tools->addSeparator();
  ImportCsv = entry(tools, "ImportCsv", QStringLiteral("导入CSV文件"), this, &TForm1::ImportCsvClick);
  // These two are added without entry, so nothing is connected to their trigger here; being
  // checkable, each keeps an on/off state that is flipped on every trigger.
  ShowValuePane = tools->addAction(QStringLiteral("显示单元格内容"));
  ShowValuePane->setObjectName(QStringLiteral("ShowValuePane"));
  ShowValuePane->setCheckable(true);
  ShowFilterRow = tools->addAction(QStringLiteral("显示过滤行"));
  ShowFilterRow->setObjectName(QStringLiteral("ShowFilterRow"));
  ShowFilterRow->setCheckable(true);
  // WindowShortcut fires while any widget of this window has focus, whether or not the "工具" menu
  // is open.
  ShowFilterRow->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
  ShowFilterRow->setShortcutContext(Qt::WindowShortcut);

  QMenu* sql = MainMenu1->addMenu(QStringLiteral("SQL编辑器"));
  N21 = entry(sql, "N21", QStringLiteral("插入查询语句"), this, &TForm1::N21Click);
  N22 = entry(sql, "N22", QStringLiteral("插入模糊查询"), this, &TForm1::N22Click);
  N23 = entry(sql, "N23", QStringLiteral("插入删除语句"), this, &TForm1::N23Click);
  // A separator is a QAction too, so it gets an object name like the other entries.
  N24 = sql->addSeparator();
  N24->setObjectName(QStringLiteral("N24"));
  N25 = entry(sql, "N25", QStringLiteral("插入创建表语句"), this, &TForm1::N25Click);

  QMenu* about = MainMenu1->addMenu(QStringLiteral("关于"));
  N11 = entry(about, "N11", QStringLiteral("软件更新"), this, &TForm1::N11Click);
}

// Ctrl+O opens a database; F5 and Ctrl+Enter run the SQL box from anywhere
// in the window; Enter in the search key runs the search.
void TForm1::buildShortcuts() {
  // The platform's standard Open keys (Ctrl+O on most desktops), also shown beside the entry's
  // caption.
  N14->setShortcut(QKeySequence::Open);
  // Ctrl+Return covers the main keyboard's Enter key and Ctrl+Enter the keypad's. Each QShortcut
  // is parented to the window, so it works wherever the focus is in it.
  for (const QKeySequence& keys : {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_Return),
                                   QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
    auto* shortcut = new QShortcut(keys, this);
    connect(shortcut, &QShortcut::activated, this, &TForm1::Button8Click);
  }
  connect(Edit_SearchKey, &QLineEdit::returnPressed, this, &TForm1::Button4Click);
}

void TForm1::buildPopupMenus() {
  // The grid emits customContextMenuRequested only because buildLayout gave it
  // Qt::CustomContextMenu, so DBGrid1 must already be built when this runs.
  PopupMenu1 = popup("PopupMenu1", DBGrid1);
  N1 = entry(PopupMenu1, "N1", QStringLiteral("转到第一行"), this, &TForm1::N1Click);
  N2 = entry(PopupMenu1, "N2", QStringLiteral("转到下一行"), this, &TForm1::N2Click);
  N3 = entry(PopupMenu1, "N3", QStringLiteral("转到最后一行"), this, &TForm1::N3Click);
  N4 = entry(PopupMenu1, "N4", QStringLiteral("删除选中信息"), this, &TForm1::N4Click);
  // A scroll area reports the click in its viewport's coordinates, so the position is mapped from
  // the viewport, not from the grid itself.
  connect(DBGrid1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at)); });

  PopupMenu2 = popup("PopupMenu2", ListBox_TableNames);
  N19 = entry(PopupMenu2, "N19", QStringLiteral("刷新列表"), this, &TForm1::N19Click);
  N6 = entry(PopupMenu2, "N6", QStringLiteral("创建一个测试表"), this, &TForm1::N6Click);
  N5 = entry(PopupMenu2, "N5", QStringLiteral("删除选中表"), this, &TForm1::N5Click);
  N7 = entry(PopupMenu2, "N7", QStringLiteral("重命名选中表"), this, &TForm1::N7Click);
  // The table list is a scroll area too, so its click position is likewise mapped from its
  // viewport.
  connect(ListBox_TableNames, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    PopupMenu2->popup(ListBox_TableNames->viewport()->mapToGlobal(at));
  });
}

}  // namespace app
