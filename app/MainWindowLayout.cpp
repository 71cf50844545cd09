// The controls of TForm1, their names, captions, sizes and positions at 96
// dpi (Qt scales device-independent pixels with the screen's setting).
//
// Resizing: the search strip keeps its height and the left box its width,
// through layouts; the controls of the search strip keep their places
// through fixed geometry; the SQL box grows with the window beyond the
// designed size (layOutSqlBox); the field list, the grid and the
// information memo take whatever space remains.
#include <algorithm>

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/FilterRow.h"
#include "app/MainWindow.h"
#include "app/SchemaPane.h"
#include "app/ValuePane.h"
#include "app/VisualStyle.h"

namespace app {
namespace {

// Heights the platform gives one-line fields and drop-down boxes in the
// window's font at 96 dpi.
constexpr int kEditHeight = 21;

// The SQL box as designed: its height, MemoSQL and "ExecSQL".
constexpr int kSqlBoxHeight = 105;
constexpr QRect kMemoSqlRect(2, 51, 687, 52);
constexpr QRect kExecSqlRect(704, 65, 75, 26);
// Of the height the window gains, the SQL box takes this share, up to a
// few lines more than designed: a taller box only takes rows from the grid.
constexpr int kSqlBoxShareOfHeight = 4;
constexpr int kSqlBoxMostExtra = 100;

template <typename Widget>
Widget* named(Widget* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QGroupBox* groupBox(const char* name, const QString& title, QWidget* parent) {
  auto* box = named(new QGroupBox(title, parent), name);
  return box;
}

// A box whose children fill it, below its caption when it has one.
QVBoxLayout* fillLayout(QWidget* box) {
  auto* layout = new QVBoxLayout(box);
  const auto* group = qobject_cast<QGroupBox*>(box);
  const int top = group && !group->title().isEmpty() ? box->fontMetrics().height() + 2 : 2;
  layout->setContentsMargins(2, top, 2, 2);
  layout->setSpacing(0);
  return layout;
}

QPlainTextEdit* memo(const char* name, QWidget* parent) {
  auto* m = named(new QPlainTextEdit(parent), name);
  m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  return m;
}

}  // namespace

void TForm1::buildLayout() {
  setFont(WindowFont(11));

  PageControl1 = named(new QTabWidget(this), "PageControl1");
  setCentralWidget(PageControl1);

  // --- "信息管理" ---
  TabSheet1 = named(new QWidget(PageControl1), "TabSheet1");
  auto* page = new QVBoxLayout(TabSheet1);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);

  GroupBox1 = groupBox("GroupBox1", QString(), TabSheet1);
  GroupBox1->setFixedHeight(57);
  ComboBox_SearchType = named(new QComboBox(GroupBox1), "ComboBox_SearchType");
  ComboBox_SearchType->setEditable(true);
  ComboBox_SearchType->setInsertPolicy(QComboBox::NoInsert);
  ComboBox_SearchType->setGeometry(16, 18, 97, kEditHeight);
  Edit_SearchKey = named(new QLineEdit(GroupBox1), "Edit_SearchKey");
  Edit_SearchKey->setGeometry(119, 18, 121, kEditHeight);
  Button4 = named(new QPushButton(QStringLiteral("查询"), GroupBox1), "Button4");
  Button4->setGeometry(246, 16, 75, 25);
  page->addWidget(GroupBox1);

  GroupBox5 = groupBox("GroupBox5", QStringLiteral("SQL编辑器"), TabSheet1);
  GroupBox5->setFixedHeight(kSqlBoxHeight);
  Edit1 = named(new QLineEdit(GroupBox5), "Edit1");
  Edit1->setGeometry(3, 24, 342, kEditHeight);
  Edit1->installEventFilter(this);
  Button9 = named(new QPushButton(QStringLiteral("↓"), GroupBox5), "Button9");
  Button9->setGeometry(351, 22, 26, 25);
  MemoSQL = memo("MemoSQL", GroupBox5);
  MemoSQL->setGeometry(kMemoSqlRect);
  Button8 = named(new QPushButton(QStringLiteral("ExecSQL"), GroupBox5), "Button8");
  Button8->setGeometry(kExecSqlRect);
  page->addWidget(GroupBox5);

  auto* lower = new QHBoxLayout;
  lower->setContentsMargins(0, 0, 0, 0);
  lower->setSpacing(0);
  page->addLayout(lower, 1);

  GroupBox3 = groupBox("GroupBox3", QStringLiteral("数据库表名/列名"), TabSheet1);
  GroupBox3->setFixedWidth(185);
  auto* lists = fillLayout(GroupBox3);
  ListBox_TableNames = named(new QListWidget(GroupBox3), "ListBox_TableNames");
  ListBox_TableNames->setFixedHeight(130);
  ListBox_TableNames->setContextMenuPolicy(Qt::CustomContextMenu);
  // Under the table list: the field list, and beside it in a second tab the
  // structure of the table clicked.
  FieldTabs = named(new QTabWidget(GroupBox3), "FieldTabs");
  FieldTabs->setDocumentMode(true);
  ListBox_FieldNames = named(new QListWidget(FieldTabs), "ListBox_FieldNames");
  SchemaPane1 = named(new SchemaPane(FieldTabs), "SchemaPane1");
  FieldTabs->addTab(ListBox_FieldNames, QStringLiteral("列名"));
  FieldTabs->addTab(SchemaPane1, QStringLiteral("结构"));
  lists->addWidget(ListBox_TableNames);
  lists->addWidget(FieldTabs, 1);
  Button_RefreshTableNames =
      named(new QPushButton(QStringLiteral("刷新"), GroupBox3), "Button_RefreshTableNames");
  Button_RefreshTableNames->hide();
  lower->addWidget(GroupBox3);

  GroupBox4 = groupBox("GroupBox4", QString(), TabSheet1);
  GridSplitter = named(new QSplitter(Qt::Horizontal, GroupBox4), "GridSplitter");
  DBGrid1 = named(new DataGrid(m_dialogs, GridSplitter), "DBGrid1");
  DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  ValuePane1 = named(new ValuePane(GridSplitter), "ValuePane1");
  ValuePane1->hide();
  GridSplitter->addWidget(DBGrid1);
  GridSplitter->addWidget(ValuePane1);
  GridSplitter->setStretchFactor(0, 3);
  GridSplitter->setStretchFactor(1, 1);
  GridSplitter->setChildrenCollapsible(false);
  auto* gridBox = fillLayout(GroupBox4);
  FilterRow1 = named(new FilterRow(DBGrid1, GroupBox4), "FilterRow1");
  FilterRow1->hide();
  gridBox->addWidget(FilterRow1);
  gridBox->addWidget(GridSplitter);
  lower->addWidget(GroupBox4, 1);

  PageControl1->addTab(TabSheet1, QStringLiteral("信息管理"));
  buildInfoPage();
  buildAboutPage();
  PageControl1->setCurrentIndex(0);
  buildStatusBar();

  connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
  connect(Button8, &QPushButton::clicked, this, &TForm1::Button8Click);
  connect(Button9, &QPushButton::clicked, this, &TForm1::Button9Click);
  connect(Button_RefreshTableNames, &QPushButton::clicked, this,
          &TForm1::Button_RefreshTableNamesClick);
  connect(ListBox_TableNames, &QListWidget::itemClicked, this, &TForm1::ListBox_TableNamesClick);
  connect(FieldTabs, &QTabWidget::currentChanged, this, &TForm1::showTableStructure);
  connect(DBGrid1, &QTableView::clicked, this, &TForm1::DBGrid1CellClick);
}

// wider may be negative down to the minimum size: MemoSQL narrows and
// "ExecSQL" keeps its distance from the right edge. The box does not grow
// shorter than designed.
void TForm1::layOutSqlBox() {
  const int wider = width() - kClientWidth;
  const int taller =
      std::min(kSqlBoxMostExtra, std::max(0, height() - MainMenu1->height() - kClientHeight) / kSqlBoxShareOfHeight);
  GroupBox5->setFixedHeight(kSqlBoxHeight + taller);
  MemoSQL->setGeometry(kMemoSqlRect.adjusted(0, 0, wider, taller));
  Button8->setGeometry(kExecSqlRect.translated(wider, 0));
}

void TForm1::buildInfoPage() {
  TabSheet3 = named(new QWidget(PageControl1), "TabSheet3");
  auto* page = fillLayout(TabSheet3);
  page->setContentsMargins(0, 0, 0, 0);
  GroupBox6 = groupBox("GroupBox6", QString(), TabSheet3);
  auto* split = named(new QSplitter(Qt::Vertical, GroupBox6), "InfoSplitter");
  Memo_Datainfo = memo("Memo_Datainfo", split);
  ObjectList = named(new QTableWidget(0, 3, split), "ObjectList");
  ObjectList->setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("类型"), QStringLiteral("行数")});
  ObjectList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ObjectList->verticalHeader()->hide();
  ObjectList->horizontalHeader()->setStretchLastSection(true);
  split->addWidget(Memo_Datainfo);
  split->addWidget(ObjectList);
  split->setStretchFactor(0, 2);
  split->setStretchFactor(1, 1);
  split->setChildrenCollapsible(false);
  fillLayout(GroupBox6)->addWidget(split);
  page->addWidget(GroupBox6);
  PageControl1->addTab(TabSheet3, QStringLiteral("数据库信息"));
}

void TForm1::buildAboutPage() {
  TabSheet2 = named(new QWidget(PageControl1), "TabSheet2");
  Label1 = named(new QLabel(QString::fromLatin1(kProductSite), TabSheet2), "Label1");
  Label1->setFont(WindowFont(19));
  Label1->move(322, 173);
  Label1->adjustSize();
  Edit_SoftVer = named(new QLineEdit(QStringLiteral("1.0"), TabSheet2), "Edit_SoftVer");
  Edit_SoftVer->hide();
  PageControl1->addTab(TabSheet2, QStringLiteral("关于"));
}

void TForm1::buildStatusBar() {
  StatusBar1 = named(new QStatusBar(this), "StatusBar1");
  StatusBar1->setFixedHeight(19);
  StatusPanel = named(new QLabel(StatusBar1), "StatusPanel");
  // 50 pixels wide at least, and as wide as its text: a count cut at the
  // panel's edge ("共200000" for "共2000000") would be a wrong count.
  StatusPanel->setMinimumWidth(50);
  StatusBar1->addWidget(StatusPanel);
  setStatusBar(StatusBar1);
}

}  // namespace app
