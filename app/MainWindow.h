// TForm1, the program's one main window. It owns every control, the main
// menu and both popup menus, the window-wide state of the open database,
// the one DatabaseConnection, the one ResultSet bound to it and DataSource1,
// the table model through which DBGrid1 shows the result set. Each command
// is one handler, named after its control and event (N14Click,
// Button8Click, ...); the handlers live in files by concern
// (OpenCommand.cpp, TableBrowser.cpp, SqlEditor.cpp, RecordSearch.cpp,
// ToolCommands.cpp), construction in MainWindowLayout.cpp and
// MainWindowMenus.cpp, the grid's binding in ResultGrid.cpp.
//
// Every handler catches what its body raises and deals with it in the one
// way its command asks for (ErrorStyle): nothing escapes into Qt's event
// loop, and the window stays usable after every error.
//
// Controls and state are public members under their own names, as the
// commands and their tests refer to them.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include <QMainWindow>
#include <QString>

#include "app/DataGrid.h"
#include "crypto/SecretText.h"
#include "dbaccess/CommandParams.h"
#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/DatabaseSweep.h"
#include "app/LongWork.h"
#include "grid/ResultSet.h"
#include "grid/ResultView.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QModelIndex;
class QSplitter;
class QTableView;
class QTableWidget;

namespace grid {
class ResultSetModel;
}

namespace exporter {
class ClassRegistry;
}

namespace app {

class Dialogs;
class FilterRow;
class SchemaPane;
class ValuePane;

// The product's web site (host name), shown on the About page and used by
// the update link ("http://" + site + "/?v=" + product name + version). A
// domain reserved for documentation until the product has a site of its own.
inline constexpr const char kProductSite[] = "www.example.com";

// The status panel's text after the user cancelled long work; the next
// command takes it away.
inline const QString kCancelledStatus = QStringLiteral("已取消");

class TForm1 : public QMainWindow {
  Q_OBJECT

public:
  // The client area as designed, at 96 dpi, without the menu bar.
  static constexpr int kClientWidth = 809;
  static constexpr int kClientHeight = 488;

  // dialogs answers every question the window asks; it must outlive the
  // window.
  explicit TForm1(Dialogs& dialogs, QWidget* parent = nullptr);
  ~TForm1() override;

  dbaccess::DatabaseConnection& connection() noexcept { return m_connection; }
  // The one query data set; what DBGrid1 shows.
  grid::ResultSet& resultSet() noexcept { return m_resultSet; }

  // The text of the status bar's one panel.
  QString statusText() const;
  void setStatusText(const QString& text);

  // Writes the rows of the data set that DBGrid shows into a spreadsheet
  // file through the spreadsheet application (export/ExportDBGrid.h),
  // offering SheetName as the file's name. False only when the application
  // cannot be created. Errors after it started are raised to the caller.
  bool ExportDBGrid(QTableView* DBGrid, const QString& SheetName);
  // Where ExportDBGrid creates the spreadsheet application; the program's
  // registry unless a test sets another (which must outlive the window).
  void setAutomationClasses(const exporter::ClassRegistry& classes) noexcept { m_classes = &classes; }

  // Reloads the table list with the tables and views of the open database
  // and empties the field list. Errors go to the default error display;
  // returns whether the reload succeeded.
  bool RefreshTableList();

  // The tooltip of a grid cell that shows a descriptor ("(WIDEMEMO)",
  // "(BLOB)"): the beginning of the text, or the size of the bytes. Empty
  // for other cells.
  QString descriptorToolTip(const QModelIndex& index) const;

  // --- window-wide state ---
  QString DatabasePath;
  // Passwords, as UTF-8; each wipes its text when replaced or released.
  crypto::SecretText DatabasePassword;
  crypto::SecretText EnteredPassword;
  QString CurrentTable;
  // CurrentTable as statements write it (the list's names are for display:
  // a table named "[t]" is listed as [t], which SQL reads as t).
  std::string CurrentTableSql;
  QString ProductName;
  QString ProductTitle;
  // Kept as window state; nothing sets or reads it: a cell click converts
  // nothing, and "删除选中信息" takes the grid's current row itself.
  std::int32_t CurrentRowKey = 0;

  // --- page control and pages ---
  QTabWidget* PageControl1 = nullptr;
  QWidget* TabSheet1 = nullptr;  // "信息管理"
  QWidget* TabSheet3 = nullptr;  // "数据库信息"
  QWidget* TabSheet2 = nullptr;  // "关于"

  // "信息管理": search strip
  QGroupBox* GroupBox1 = nullptr;
  QComboBox* ComboBox_SearchType = nullptr;
  QLineEdit* Edit_SearchKey = nullptr;
  QPushButton* Button4 = nullptr;
  // "信息管理": SQL editor
  QGroupBox* GroupBox5 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QPushButton* Button9 = nullptr;
  QPlainTextEdit* MemoSQL = nullptr;
  QPushButton* Button8 = nullptr;
  // "信息管理": table and field lists
  QGroupBox* GroupBox3 = nullptr;
  QListWidget* ListBox_TableNames = nullptr;
  QTabWidget* FieldTabs = nullptr;  // "列名": the field list; "结构": the schema pane
  QListWidget* ListBox_FieldNames = nullptr;
  SchemaPane* SchemaPane1 = nullptr;  // the structure of CurrentTable
  QPushButton* Button_RefreshTableNames = nullptr;  // never shown
  // "信息管理": the grid
  QGroupBox* GroupBox4 = nullptr;
  QSplitter* GridSplitter = nullptr;  // the grid and, beside it, the value pane
  // Above the grid: a filter field per column (SortFilter.cpp); hidden at
  // start.
  FilterRow* FilterRow1 = nullptr;
  DataGrid* DBGrid1 = nullptr;  // the grid of the result set, where rows are edited
  ValuePane* ValuePane1 = nullptr;  // the current cell's whole value; hidden at start
  grid::ResultSetModel* DataSource1 = nullptr;  // presents the result set to DBGrid1

  // "数据库信息"
  QGroupBox* GroupBox6 = nullptr;
  QPlainTextEdit* Memo_Datainfo = nullptr;
  // Under the memo: every object of the databases with its kind and, for
  // tables and views, its row count.
  QTableWidget* ObjectList = nullptr;

  // "关于"
  QLabel* Label1 = nullptr;
  QLineEdit* Edit_SoftVer = nullptr;  // never shown; holds the version text

  QStatusBar* StatusBar1 = nullptr;
  QLabel* StatusPanel = nullptr;  // the bar's one panel, at least 50 pixels wide

  // --- main menu ---
  QMenuBar* MainMenu1 = nullptr;
  QAction* N14 = nullptr;
  QAction* N15 = nullptr;  // "新建数据库"
  QAction* N13 = nullptr;
  QAction* N12 = nullptr;
  QAction* Execel1 = nullptr;
  QAction* ImportCsv = nullptr;  // "导入CSV文件"
  QAction* N16 = nullptr;
  QAction* N17 = nullptr;
  QAction* N18 = nullptr;
  QAction* ShowValuePane = nullptr;  // checked: the value pane is shown
  QAction* ShowFilterRow = nullptr;  // "显示过滤行" (Ctrl+Shift+F); checked: the filter row is shown
  QAction* N21 = nullptr;
  QAction* N22 = nullptr;
  QAction* N23 = nullptr;
  QAction* N24 = nullptr;  // separator
  QAction* N25 = nullptr;
  QAction* N11 = nullptr;

  // --- popup of the grid ---
  QMenu* PopupMenu1 = nullptr;
  QAction* N1 = nullptr;
  QAction* N2 = nullptr;
  QAction* N3 = nullptr;
  QAction* N4 = nullptr;

  // --- popup of the table list ---
  QMenu* PopupMenu2 = nullptr;
  QAction* N19 = nullptr;
  QAction* N6 = nullptr;
  QAction* N5 = nullptr;
  QAction* N7 = nullptr;

public slots:
  // menu "菜单"
  void N14Click();
  void N15Click();
  void N13Click();
  void N12Click();
  // menu "工具"
  void Execel1Click();
  void ImportCsvClick();
  void N16Click();
  void N17Click();
  void N18Click();
  // menu "SQL编辑器"
  void N21Click();
  void N22Click();
  void N23Click();
  void N25Click();
  // menu "关于"
  void N11Click();
  // popup of the grid
  void N1Click();
  void N2Click();
  void N3Click();
  void N4Click();
  // popup of the table list
  void N19Click();
  void N6Click();
  void N5Click();
  void N7Click();
  // controls
  void Button4Click();
  void Button8Click();
  void Button9Click();
  void Edit1DblClick();
  void ListBox_TableNamesClick();
  void DBGrid1CellClick();
  void Button_RefreshTableNamesClick();
  // A click on a column title of DBGrid1 (SortFilter.cpp): sorts by that
  // column ascending, then descending, then in the statement's own order.
  void DBGrid1TitleClick(int column);
  // "工具" → "显示过滤行": shows the filter row; hiding it drops its filters.
  void ShowFilterRowClick(bool checked);
  // Reads the structure of CurrentTable into the schema pane when its tab
  // is shown; a failure shows in the pane.
  void showTableStructure();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // The system's regional settings changed: the grid's texts follow them.
  void changeEvent(QEvent* event) override;

private:
  // The three ways a command deals with an error.
  enum class ErrorStyle {
    ExceptionBox,    // one "异常类名称:" box
    Silent,          // passed over without a message
    DefaultDisplay,  // the application's default error display
  };

  // Runs body; an error it raises is dealt with in the given style.
  // Returns whether body ran to its end.
  template <typename Body>
  bool runCommand(ErrorStyle style, Body&& body) {
    forgetCancelledStatus();
    try {
      body();
      return true;
    } catch (...) {
      handleError(style, std::current_exception());
      return false;
    }
  }
  void handleError(ErrorStyle style, std::exception_ptr error);
  // Empties the status panel when it still says that earlier work was
  // cancelled.
  void forgetCancelledStatus();

  void FormCreate();
  void buildLayout();
  void buildInfoPage();
  void buildAboutPage();
  void buildStatusBar();
  void buildMenus();
  void buildPopupMenus();
  void buildShortcuts();
  // The SQL box grows with the window beyond its designed size (and gives
  // way down to the minimum size); the search strip keeps its controls.
  void layOutSqlBox();

  // The value pane, the descriptor tooltips and Ctrl+C (CellValues.cpp).
  void setUpCellValues();
  // The grid's current cell as a result-set row and field; false when none.
  bool currentCell(int& row, int& field) const;
  // Shows the current cell's value in the pane, when the pane is shown.
  void updateValuePane();
  // Puts the current cell's AsString on the clipboard.
  void copyCurrentCell();
  // Ctrl+C in the grid; true when handled.
  bool gridKeyEvent(QEvent* event);
  // Tooltip events of the grid's viewport; true when handled.
  bool gridViewportEvent(QEvent* event);

  // The open command's probe: lists the tables without a password and asks
  // for one when the file turns out to be encrypted. False: the command ends.
  bool probeDatabase();
  // The open command's open: parameters, report and table list.
  void openDatabase();

  // The item at the table list's selected position, as listed; raises
  // "List index out of bounds (-1)" when none is selected.
  std::string selectedTableName() const;
  // The same item's name as statements write it.
  std::string selectedTableSql() const;
  // Makes lines the connection's parameter lines (the connection is closed).
  void adoptParams(const std::vector<crypto::SecretText>& lines);

  // Replaces the text of MemoSQL (the SQL editor's templates and "↓").
  void setSqlText(const QString& text);
  // Creates DataSource1 over the result set, sets up DBGrid1's look and
  // the wiring between the two, and binds them.
  void setUpGrid();
  // DBGrid1 shows DataSource1, which presents the result set (bound to the
  // connection for good). Nothing when the grid is bound already.
  void bindGrid();
  // Initial column widths of DBGrid1 for the result set's fields.
  void setColumnWidths();
  // Opens sql with values bound to its parameters in order as the result
  // set, after checking that the engine accepts it: a statement that
  // cannot be prepared fails before the result set closes, and the grid
  // keeps what it showed. Then the status panel reads "共" and the count.
  void openCheckedResult(const std::string& sql, const std::vector<dbaccess::ParamValue>& values,
                         const std::vector<dbaccess::ParamType>& types);
  // Opens the connection and the result set, and writes "共" and the
  // result's row count into the status panel.
  void openResult();
  // "共" and the row count of what the grid shows now.
  void showRecordCount();
  // Fetches rows until `rows` are fetched or every row is (RowFetching.cpp):
  // at once when quick, else in slices under the progress dialog. Cancelled
  // when the user stopped it, or when a fetch is already running; the rows
  // fetched stay either way. Raises the result set's errors.
  WorkOutcome fetchRowsUpTo(std::int64_t rows);
  // The result set's runner of the position index build: in slices under
  // the progress dialog; false when cancelled, or when a build is running.
  bool buildPositionIndex(const std::function<bool()>& step, const std::function<std::int64_t()>& counted);
  // Fetches up to the last row DBGrid1 shows, soon (coalesced) / now.
  void scheduleFetchShownRows();
  void fetchShownRows();
  // Scrolls DBGrid1 so that its last fetched row shows at the bottom.
  void showLastFetchedRow();
  // Makes grid row `row` the result set's current row, fetching up to it
  // first; a cancelled fetch leaves the last fetched row current.
  void moveToGridRow(int row);
  // Empties what describes a table of the database the connection pointed
  // at before: the field list, the search column box, Edit1 and the status
  // panel.
  void forgetShownTable();
  // Before a command that needs the result set browsing: the grid's cell
  // editor writes its typed text into the field, and a changed row is
  // posted (an untouched edit or new row is dropped). Raises what the post
  // raises; the row then stays as it was, with the user's values.
  void postGridRow();

  // --- sorting and filtering what the grid shows (SortFilter.cpp) ---
  void setUpSortFilter();
  // The filter row's texts after a pause in typing: the view narrowed.
  void applyFilters();
  // After the model's reset: a statement the view did not open makes it
  // forget its base, its sort and its filters.
  void followShownStatement();
  // The shown statement becomes the view's base unless the view shows it
  // already; false when no result is open.
  bool takeViewBase();
  // Opens the view's statement under the progress dialog (caption) and
  // counts its rows; when the user cancels, the view goes back to before
  // and its statement opens again at the row that was current.
  void openView(const grid::ResultView& before, const QString& caption);
  // Opens the view's statement under the progress dialog; false when the
  // user cancelled (the result set is then closed).
  bool openViewStatement(const QString& caption);
  void showSortIndicator();

  // Fills ObjectList with every object of the open databases and counts
  // the rows of each table and view in slices under the progress dialog;
  // a cancel leaves the counts not yet done empty. An object whose count
  // fails shows "错误" with the error as its tooltip.
  void listObjects();

  // The user's own synonyms, tables and views, with full names, into list;
  // into sqlNames, when given, each as statements write it.
  void listTables(std::vector<std::string>& list, std::vector<std::string>* sqlNames = nullptr);
  // Empties the table list and fills it with names, each item keeping its
  // name as statements write it.
  void fillTableList(const std::vector<std::string>& names, const std::vector<std::string>& sqlNames);

  Dialogs& m_dialogs;
  dbaccess::DatabaseConnection m_connection;
  // Declared after the connection, which must outlive it.
  grid::ResultSet m_resultSet{m_connection};
  // The sweep service of the compaction command.
  dbaccess::SQLiteDriverLink m_driverLink;
  dbaccess::DatabaseSweep m_sweep;
  bool m_shownOnce = false;
  // The shown statement sorted and filtered, and the statement it opened
  // last (the result set shows the view while its SQL is this one).
  grid::ResultView m_view;
  std::string m_viewSql;
  bool m_openingView = false;  // the view's statement is being opened
  bool m_fetchingRows = false;        // fetchRowsUpTo is running
  bool m_buildingIndex = false;       // buildPositionIndex is running
  bool m_fetchShownPending = false;   // a fetchShownRows call is queued
  bool m_fetchShownAgain = false;     // the grid scrolled during fetchRowsUpTo
  const exporter::ClassRegistry* m_classes = nullptr;  // null: the program's registry
};

}  // namespace app
