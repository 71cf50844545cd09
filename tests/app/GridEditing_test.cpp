// Editing rows in DBGrid1 through the real window, with keys sent as a user
// types them (to the cell editor while it is open, else to the grid): the
// statements a post sends, what reaches the file, the errors and the state
// the row is left in, the keys that move, add and delete rows, and the
// posting before the window's commands.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "WindowFixture.h"
#include "support/KeyedDb.h"
#include "grid/ResultSetModel.h"

namespace {

using grid::DataSetState;
using grid::ResultSetModel;

constexpr const char* kSchema =
    "CREATE TABLE COMPANY(ID INT PRIMARY KEY NOT NULL, AGE INT NOT NULL, NAME TEXT NOT NULL);"
    "INSERT INTO COMPANY VALUES(1, 20, 'Ann'), (3, 30, 'Paul'), (4, 25, 'Kim');"
    "CREATE TABLE a(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT);"
    "INSERT INTO a(name) VALUES('x'), ('y');"
    "CREATE TABLE k(id INTEGER PRIMARY KEY, v TEXT); INSERT INTO k VALUES(1, 'one');"
    "CREATE TABLE n(p TEXT, q INT); INSERT INTO n VALUES('x', NULL), ('y', 2);"
    "CREATE TABLE twin(p TEXT); INSERT INTO twin VALUES('same'), ('same');"
    "CREATE VIEW cv AS SELECT * FROM COMPANY;"
    "CREATE TABLE kinds(i INT, r REAL, s VARCHAR(3), m TEXT, b BLOB);"
    "INSERT INTO kinds VALUES(1, 1.5, 'ab', 'memo', x'00');"
    "CREATE TABLE many(id INTEGER PRIMARY KEY, a INT, b INT);"
    "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 120)"
    " INSERT INTO many SELECT i, i, i FROM c;";

const QString kRowCountTail =
    " instead of [1] record. Possible reasons: update table does not have PK or row identifier, record has been "
    "changed/deleted by another user.";

class GridEditing : public apptest::WindowFixture {
protected:
  void SetUp() override {
    WindowFixture::SetUp();
    QApplication::setActiveWindow(form.get());
    openFile(plainDb("edit.db", kSchema));
  }

  // Where a user's key goes: the cell editor while it is open, else the grid.
  QWidget* keyTarget() const {
    if (QLineEdit* editor = form->DBGrid1->cellEditor()) return editor;
    return form->DBGrid1;
  }
  void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(keyTarget(), k, mods); }
  void type(const QString& text) {
    for (QChar c : text) QTest::keyClick(keyTarget(), c.toLatin1());
  }

  grid::ResultSet& rs() { return form->resultSet(); }
  QString indicator(int row) const {
    return form->DBGrid1->model()->headerData(row, Qt::Vertical).toString();
  }
  // The plain text of a cell (a TEXT column shows its descriptor).
  std::string value(int row, int field) { return rs().AsStringAt(row, field); }
  std::pair<int, int> cursor() const {
    const QModelIndex at = form->DBGrid1->currentIndex();
    return {at.row(), at.column()};
  }
  QString editorText() const {
    QLineEdit* editor = form->DBGrid1->cellEditor();
    return editor ? editor->text() : QStringLiteral("<closed>");
  }
  const std::vector<grid::ExecutedStatement>& sent() { return rs().LastStatements(); }
  int rows() const { return form->DBGrid1->model()->rowCount(); }
};

TEST_F(GridEditing, CompanyUpdateSendsTheKeyedStatementWhenTheRowIsLeft) {
  clickTable("COMPANY");
  clickCell(1, 1);  // ID 3, AGE
  type("40");
  EXPECT_EQ(editorText(), "40");
  EXPECT_EQ(indicator(1), ResultSetModel::kEditingRowIndicator);
  EXPECT_EQ(scalar("SELECT AGE FROM COMPANY WHERE ID = 3"), "30");  // nothing sent yet

  key(Qt::Key_Down);
  ASSERT_TRUE(messages().empty()) << messages()[0].text.toStdString();
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent()[0].text, "UPDATE COMPANY\r\nSET AGE = :NEW_AGE\r\nWHERE ID = :OLD_ID");
  ASSERT_EQ(sent()[0].params.size(), 2u);
  EXPECT_EQ(sent()[0].params[0].name, "NEW_AGE");
  EXPECT_EQ(sent()[0].params[0].value, dbaccess::ParamValue{std::int64_t{40}});
  EXPECT_EQ(sent()[0].params[1].name, "OLD_ID");
  EXPECT_EQ(sent()[0].params[1].value, dbaccess::ParamValue{std::int64_t{3}});
  EXPECT_EQ(scalar("SELECT AGE FROM COMPANY WHERE ID = 3"), "40");
  EXPECT_EQ(cursor(), std::make_pair(2, 1));
  EXPECT_EQ(indicator(1), "");
  EXPECT_EQ(indicator(2), ResultSetModel::kCurrentRowIndicator);
}

TEST_F(GridEditing, RequiredFieldStopsThePostAtItsCell) {
  clickTable("COMPANY");
  clickCell(0, 0);
  key(Qt::Key_Insert);  // a new row before the current one
  ASSERT_EQ(rows(), 4);
  EXPECT_EQ(indicator(0), ResultSetModel::kInsertingRowIndicator);
  type("5");
  key(Qt::Key_Tab);
  type("20");
  key(Qt::Key_Down);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].text, "Field 'NAME' must have a value.");
  EXPECT_EQ(messages()[0].icon, app::MsgIcon::Error);
  EXPECT_EQ(cursor(), std::make_pair(0, 2));
  EXPECT_EQ(indicator(0), ResultSetModel::kInsertingRowIndicator);
  EXPECT_EQ(value(0, 1), "20");
  EXPECT_EQ(scalar("SELECT count(*) FROM COMPANY"), "3");

  type("Zoe");
  key(Qt::Key_Down);
  EXPECT_EQ(messages().size(), 1u);
  EXPECT_EQ(scalar("SELECT NAME FROM COMPANY WHERE ID = 5"), "Zoe");
  EXPECT_EQ(indicator(1), ResultSetModel::kCurrentRowIndicator);
}

TEST_F(GridEditing, AutoIncrementKeyIsReadBackIntoTheNewRow) {
  clickTable("a");
  clickCell(1, 1);
  key(Qt::Key_Down);  // on the last row: a new row at the end
  ASSERT_EQ(rows(), 3);
  EXPECT_EQ(cursor(), std::make_pair(2, 1));
  EXPECT_EQ(value(2, 0), "-1");  // the placeholder
  type("zed");
  key(Qt::Key_Up);
  ASSERT_TRUE(messages().empty()) << messages()[0].text.toStdString();
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent()[0].text,
            "INSERT INTO a\r\n(name)\r\nVALUES (:NEW_name);\r\nSELECT id\r\nFROM a\r\nWHERE id = LAST_INSERT_AUTOGEN()");
  EXPECT_EQ(form->DBGrid1->model()->index(2, 0).data().toString(), "3");
  EXPECT_EQ(scalar("SELECT name FROM a WHERE id = 3"), "zed");
}

// A posted row is read back: its INTEGER PRIMARY KEY shows the value the
// engine gave it, and a later edit of the row finds it.
TEST_F(GridEditing, IntegerPrimaryKeyWithoutAutoIncrementShowsTheRowsIdentifier) {
  clickTable("k");
  clickCell(0, 1);
  key(Qt::Key_Down);
  type("two");
  key(Qt::Key_Up);
  ASSERT_TRUE(messages().empty()) << messages()[0].text.toStdString();
  EXPECT_EQ(value(1, 0), "2");  // read back
  EXPECT_EQ(scalar("SELECT v FROM k WHERE id = 2"), "two");

  clickCell(1, 1);
  type("x");
  key(Qt::Key_Up);
  ASSERT_TRUE(messages().empty()) << messages()[0].text.toStdString();
  EXPECT_EQ(sent()[0].text, "UPDATE k\r\nSET v = :NEW_v\r\nWHERE id = :OLD_id");
  EXPECT_EQ(scalar("SELECT group_concat(id || v) FROM k"), "1one,2x");
}

// Statements of posts whose row is identified otherwise than by a primary
// key, or whose columns come from more than one table.
TEST_F(GridEditing, RowsAreIdentifiedAsTheWriteBackIdentifiesThem) {
  struct Case {
    const char* what;
    QString open;  // a table to click, or a statement for the SQL box
    int row, column;
    QString typed;
    std::string statement;
    std::string check, holds;  // a query on the file afterwards and its value
  } cases[] = {
      {"no primary key, NULLs compared with IS NULL", "n", 0, 1, "5",
       "UPDATE n\r\nSET q = :NEW_q\r\nWHERE p = :OLD_p AND q IS NULL", "SELECT q FROM n WHERE p = 'x'", "5"},
      {"rowid selected with the columns is the key", "SELECT rowid, * FROM n", 1, 1, "z",
       "UPDATE n\r\nSET p = :NEW_p\r\nWHERE rowid = :OLD_rowid", "SELECT p FROM n WHERE q = 2", "z"},
      {"a join writes its first table only", "SELECT c.ID, c.AGE, n.p FROM COMPANY c, n WHERE n.q = 2", 0, 1, "21",
       "UPDATE COMPANY\r\nSET AGE = :NEW_AGE\r\nWHERE ID = :OLD_ID", "SELECT AGE FROM COMPANY WHERE ID = 1", "21"},
  };
  for (const Case& c : cases) {
    if (c.open.startsWith("SELECT")) execSql(c.open);
    else clickTable(c.open);
    clickCell(c.row, c.column);
    type(c.typed);
    key(c.row == 0 ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_TRUE(messages().empty()) << c.what << ": " << messages()[0].text.toStdString();
    ASSERT_EQ(sent().size(), 1u) << c.what;
    EXPECT_EQ(sent()[0].text, c.statement) << c.what;
    EXPECT_EQ(scalar(c.check), c.holds) << c.what;
  }
}

TEST_F(GridEditing, FieldsThatCannotBeWrittenRefuseTyping) {
  struct Case {
    const char* what;
    QString open;
    int column;
    char typed;
  } cases[] = {
      {"count(*)", "SELECT count(*) FROM COMPANY", 0, '5'},
      {"an expression", "SELECT ID, AGE + 1 AS older FROM COMPANY", 1, '5'},
      {"another table's column in a join", "SELECT c.ID, c.AGE, n.p FROM COMPANY c, n WHERE n.q = 2", 2, 'a'},
      {"a blob", "SELECT * FROM kinds", 4, '1'},
      {"a letter in an integer", "SELECT * FROM kinds", 0, 'a'},
      {"a letter in a real", "SELECT * FROM kinds", 1, 'x'},
  };
  for (const Case& c : cases) {
    execSql(c.open);
    clickCell(0, c.column);
    type(QString(QChar(c.typed)));
    EXPECT_EQ(editorText(), "<closed>") << c.what;
    EXPECT_EQ(rs().State(), DataSetState::dsBrowse) << c.what;
    EXPECT_EQ(indicator(0), ResultSetModel::kCurrentRowIndicator) << c.what;
  }
  EXPECT_TRUE(messages().empty());
}

TEST_F(GridEditing, TypingOpensTheEditorWithWhatTheKindAccepts) {
  struct Case {
    const char* what;
    int column;
    QString typed;
    QString shown;  // the editor's text
  } cases[] = {
      {"sign and digits of an integer", 0, "-12x", "-12"},
      {"exponent of a real", 1, "2e3", "2e3"},
      {"separator of a real", 1, "2.5", "2.5"},
      {"a text of at most its size", 2, "abcdef", "abc"},
      {"a long text typed anew", 3, "new", "new"},
  };
  for (const Case& c : cases) {
    clickTable("kinds");
    clickCell(0, c.column);
    type(c.typed);
    EXPECT_EQ(editorText(), c.shown) << c.what;
    EXPECT_EQ(indicator(0), ResultSetModel::kEditingRowIndicator) << c.what;
    key(Qt::Key_Escape);
    key(Qt::Key_Escape);
    EXPECT_EQ(rs().State(), DataSetState::dsBrowse) << c.what;
  }
  EXPECT_TRUE(messages().empty());
}

TEST_F(GridEditing, F2AndEnterOpenTheEditorAndEnterWritesTheField) {
  clickTable("kinds");
  clickCell(0, 3);  // m TEXT: the editor starts with the text, selected
  key(Qt::Key_F2);
  ASSERT_EQ(editorText(), "memo");
  EXPECT_EQ(form->DBGrid1->cellEditor()->selectedText(), "memo");
  EXPECT_EQ(rs().State(), DataSetState::dsBrowse);  // nothing typed yet
  type("long");
  key(Qt::Key_Return);  // written, the editor closes, the row stays unposted
  EXPECT_EQ(editorText(), "<closed>");
  EXPECT_EQ(value(0, 3), "long");
  EXPECT_EQ(indicator(0), ResultSetModel::kEditingRowIndicator);
  EXPECT_EQ(scalar("SELECT m FROM kinds"), "memo");

  clickCell(0, 2);
  key(Qt::Key_Return);  // opens the editor
  ASSERT_EQ(editorText(), "ab");
  key(Qt::Key_Return);  // nothing typed: the field is left alone
  EXPECT_EQ(editorText(), "<closed>");
  key(Qt::Key_Down);  // the last row: posted, then a new row
  ASSERT_TRUE(messages().empty()) << messages()[0].text.toStdString();
  EXPECT_EQ(scalar("SELECT m || s FROM kinds"), "longab");
}

TEST_F(GridEditing, TextThatDoesNotConvertKeepsTheEditorOpen) {
  clickTable("COMPANY");
  clickCell(0, 1);
  type("99999999999");
  key(Qt::Key_Return);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].text, "'99999999999' is not a valid integer value for field 'AGE'");
  EXPECT_EQ(editorText(), "99999999999");
  key(Qt::Key_Down);  // the move is refused with the same error
  EXPECT_EQ(messages().size(), 2u);
  EXPECT_EQ(cursor(), std::make_pair(0, 1));
  EXPECT_EQ(editorText(), "99999999999");
  key(Qt::Key_Escape);
  key(Qt::Key_Escape);
  EXPECT_EQ(rs().State(), DataSetState::dsBrowse);
  EXPECT_EQ(value(0, 1), "20");
}

TEST_F(GridEditing, EscTwiceRestoresTheRowAndSendsNothing) {
  struct Case {
    const char* what;
    bool enterFirst;  // the typed text is written into the field before Esc
  } cases[] = {{"text still in the editor", false}, {"text written by Enter", true}};
  for (const Case& c : cases) {
    clickTable("COMPANY");
    clickCell(1, 2);
    type("Zed");
    if (c.enterFirst) key(Qt::Key_Return);
    else key(Qt::Key_Escape);  // the cell shows the field's value again
    EXPECT_EQ(editorText(), "<closed>") << c.what;
    EXPECT_EQ(indicator(1), ResultSetModel::kEditingRowIndicator) << c.what;
    key(Qt::Key_Escape);  // the row's changes are cancelled
    EXPECT_EQ(indicator(1), ResultSetModel::kCurrentRowIndicator) << c.what;
    EXPECT_EQ(value(1, 2), "Paul") << c.what;
    key(Qt::Key_Down);
    EXPECT_TRUE(sent().empty()) << c.what;
    EXPECT_EQ(scalar("SELECT NAME FROM COMPANY WHERE ID = 3"), "Paul") << c.what;
  }
  EXPECT_TRUE(messages().empty());
}

TEST_F(GridEditing, CtrlDeleteAsksAndDeletesOnOk) {
  struct Case {
    app::MsgResult answer;
    std::string left;  // ids on the file afterwards
    int cursorRow;
  } cases[] = {{app::MsgResult::Cancel, "1,3,4", 1}, {app::MsgResult::Ok, "1,4", 1}};
  for (const Case& c : cases) {
    clickTable("COMPANY");
    clickCell(1, 1);
    dialogs.calls.clear();
    dialogs.answerMessage(c.answer);
    key(Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].caption, "Confirm");
    EXPECT_EQ(messages()[0].text, "Delete record?");
    EXPECT_EQ(messages()[0].icon, app::MsgIcon::Question);
    EXPECT_EQ(messages()[0].buttons, app::MsgButtons::OkCancel);
    EXPECT_EQ(scalar("SELECT group_concat(ID) FROM COMPANY"), c.left);
    EXPECT_EQ(gridColumn0().join(","), QString::fromStdString(c.left));
    EXPECT_EQ(cursor().first, c.cursorRow);  // after a delete: the row that followed
  }
  EXPECT_EQ(sent()[0].text, "DELETE FROM COMPANY\r\nWHERE ID = :OLD_ID");
}

// The status panel's count follows a row added and a row deleted.
TEST_F(GridEditing, TheStatusCountFollowsInsertsAndDeletes) {
  clickTable("k");
  ASSERT_EQ(form->statusText(), "共1");
  clickCell(0, 1);
  key(Qt::Key_Down);  // a new row at the end
  key(Qt::Key_F2);
  type("two");
  key(Qt::Key_Return);
  key(Qt::Key_Up);  // posted
  ASSERT_EQ(scalar("SELECT count(*) FROM k"), "2");
  EXPECT_EQ(form->statusText(), "共2");
  dialogs.answerMessage(app::MsgResult::Ok);
  key(Qt::Key_Delete, Qt::ControlModifier);
  ASSERT_EQ(scalar("SELECT count(*) FROM k"), "1");
  EXPECT_EQ(form->statusText(), "共1");

  // In a result read in order too.
  execSql("SELECT * FROM COMPANY WHERE AGE > 0");
  ASSERT_EQ(form->statusText(), "共3");
  clickCell(0, 0);
  dialogs.answerMessage(app::MsgResult::Ok);
  key(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(scalar("SELECT count(*) FROM COMPANY"), "2");
  EXPECT_EQ(form->statusText(), "共2");
}

TEST_F(GridEditing, ARowGoneOrDoubledOnTheFileIsReportedAndKept) {
  // Deleted by another user meanwhile: the DELETE finds no row.
  clickTable("COMPANY");
  clickCell(1, 0);
  form->connection().runOnce("DELETE FROM COMPANY WHERE ID = 3");
  key(Qt::Key_Delete, Qt::ControlModifier);  // the box is answered OK
  ASSERT_EQ(messages().size(), 2u);
  EXPECT_EQ(messages()[1].text, "[DAL][DApt]-400. Delete command deleted [0]" + kRowCountTail);
  EXPECT_EQ(gridColumn0(), (QStringList{"1", "3", "4"}));

  // Two identical rows without a key: the UPDATE would change both; it is
  // undone, and the row keeps the user's value unposted.
  clickTable("twin");
  clickCell(0, 0);
  type("other");
  key(Qt::Key_Down);
  ASSERT_EQ(messages().size(), 3u);
  EXPECT_EQ(messages()[2].text, "[DAL][DApt]-400. Update command updated [2]" + kRowCountTail);
  EXPECT_EQ(scalar("SELECT group_concat(p) FROM twin"), "same,same");
  EXPECT_EQ(indicator(0), ResultSetModel::kEditingRowIndicator);
  EXPECT_EQ(value(0, 0), "other");

  // So is the DELETE of one of them.
  dialogs.answerMessage(app::MsgResult::Ok);
  key(Qt::Key_Delete, Qt::ControlModifier);
  ASSERT_EQ(messages().size(), 5u);
  EXPECT_EQ(messages()[4].text, "[DAL][DApt]-400. Delete command deleted [2]" + kRowCountTail);
  EXPECT_EQ(scalar("SELECT count(*) FROM twin"), "2");
  EXPECT_EQ(rows(), 2);
}

TEST_F(GridEditing, AViewRejectsThePostAndTheRowStaysUnposted) {
  clickTable("cv");
  clickCell(0, 1);
  type("41");
  key(Qt::Key_Down);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].text, "[DAL][Phys][SQLite] ERROR: cannot modify cv because it is a view.");
  EXPECT_EQ(cursor().first, 0);
  EXPECT_EQ(indicator(0), ResultSetModel::kEditingRowIndicator);
  EXPECT_EQ(value(0, 1), "41");
  key(Qt::Key_Escape);
  EXPECT_EQ(value(0, 1), "20");
  EXPECT_EQ(scalar("SELECT AGE FROM COMPANY WHERE ID = 1"), "20");
}

TEST_F(GridEditing, KeysMoveTheCursor) {
  clickTable("many");
  const QTableView* grid = form->DBGrid1;
  const int firstVisible = 0;
  const int lastVisible = grid->rowAt(grid->viewport()->height() - 1);
  ASSERT_GT(lastVisible, 2);
  struct Case {
    const char* what;
    int row, column;  // where the cursor starts
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int toRow, toColumn;
  } cases[] = {
      {"Tab", 0, 0, Qt::Key_Tab, Qt::NoModifier, 0, 1},
      {"Tab past the last column", 0, 2, Qt::Key_Tab, Qt::NoModifier, 1, 0},
      {"Shift+Tab past the first column", 1, 0, Qt::Key_Backtab, Qt::ShiftModifier, 0, 2},
      {"Shift+Tab on the first cell", 0, 0, Qt::Key_Backtab, Qt::ShiftModifier, 0, 0},
      {"Home", 2, 2, Qt::Key_Home, Qt::NoModifier, 2, 0},
      {"End", 2, 0, Qt::Key_End, Qt::NoModifier, 2, 2},
      {"Ctrl+Left", 2, 2, Qt::Key_Left, Qt::ControlModifier, 2, 0},
      {"Ctrl+Right", 2, 0, Qt::Key_Right, Qt::ControlModifier, 2, 2},
      {"Right", 2, 1, Qt::Key_Right, Qt::NoModifier, 2, 2},
      {"Up", 2, 1, Qt::Key_Up, Qt::NoModifier, 1, 1},
      {"Ctrl+Down", 1, 1, Qt::Key_Down, Qt::ControlModifier, lastVisible, 1},
      {"Ctrl+PgDn", 1, 1, Qt::Key_PageDown, Qt::ControlModifier, lastVisible, 1},
      {"Ctrl+Up", 2, 1, Qt::Key_Up, Qt::ControlModifier, firstVisible, 1},
      {"Ctrl+Home", 2, 1, Qt::Key_Home, Qt::ControlModifier, 0, 1},
      {"Ctrl+End fetches every row", 2, 1, Qt::Key_End, Qt::ControlModifier, 119, 1},
  };
  for (const Case& c : cases) {
    form->N1->trigger();
    clickCell(c.row, c.column);
    key(c.key, c.mods);
    EXPECT_EQ(cursor(), std::make_pair(c.toRow, c.toColumn)) << c.what;
    EXPECT_EQ(rs().RecNo(), c.toRow + 1) << c.what;
  }
  // PgDn moves by a page of rows, PgUp back by as many.
  form->N1->trigger();
  key(Qt::Key_PageDown);
  const int page = cursor().first;
  EXPECT_GE(page, lastVisible - 1);
  EXPECT_LE(page, lastVisible + 1);
  key(Qt::Key_PageDown);
  EXPECT_EQ(cursor().first, 2 * page);
  key(Qt::Key_PageUp);
  EXPECT_EQ(cursor().first, page);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(rs().State(), DataSetState::dsBrowse);
}

TEST_F(GridEditing, NewRowsComeAndGoWithTheKeys) {
  clickTable("k");
  clickCell(0, 1);
  key(Qt::Key_Down);  // the last row: a new row at the end
  ASSERT_EQ(rows(), 2);
  EXPECT_EQ(cursor(), std::make_pair(1, 1));
  EXPECT_EQ(indicator(1), ResultSetModel::kInsertingRowIndicator);
  key(Qt::Key_Down);  // on an untouched new row at the end: nothing
  EXPECT_EQ(rows(), 2);
  EXPECT_EQ(cursor(), std::make_pair(1, 1));
  key(Qt::Key_Up);  // the untouched new row is discarded
  EXPECT_EQ(rows(), 1);
  EXPECT_EQ(cursor(), std::make_pair(0, 1));
  EXPECT_EQ(indicator(0), ResultSetModel::kCurrentRowIndicator);

  key(Qt::Key_Insert);  // before the current row
  EXPECT_EQ(rows(), 2);
  EXPECT_EQ(cursor(), std::make_pair(0, 1));
  EXPECT_EQ(indicator(0), ResultSetModel::kInsertingRowIndicator);
  key(Qt::Key_Escape);
  EXPECT_EQ(rows(), 1);

  key(Qt::Key_Tab);  // past the last column of the last row: appends
  EXPECT_EQ(rows(), 2);
  EXPECT_EQ(cursor(), std::make_pair(1, 0));
  // The focus leaving the grid discards an untouched new row.
  form->DBGrid1->setFocus();
  form->MemoSQL->setFocus();
  EXPECT_EQ(rows(), 1);
  EXPECT_EQ(rs().State(), DataSetState::dsBrowse);
  EXPECT_EQ(scalar("SELECT count(*) FROM k"), "1");
  EXPECT_TRUE(messages().empty());
}

TEST_F(GridEditing, FocusLeavingWritesTheEditorAndAnotherTableClickPosts) {
  clickTable("COMPANY");
  form->DBGrid1->setFocus();
  clickCell(0, 1);
  type("55");
  form->MemoSQL->setFocus();
  EXPECT_EQ(editorText(), "<closed>");
  EXPECT_EQ(value(0, 1), "55");
  EXPECT_EQ(indicator(0), ResultSetModel::kEditingRowIndicator);  // unposted
  EXPECT_EQ(scalar("SELECT AGE FROM COMPANY WHERE ID = 1"), "20");
  clickTable("n");
  EXPECT_EQ(scalar("SELECT AGE FROM COMPANY WHERE ID = 1"), "55");
  EXPECT_EQ(gridTitles(), (QStringList{"p", "q"}));
  EXPECT_TRUE(messages().empty());
}

// The window's commands that need the result set browsing post the row
// first; a post that fails stops them with its error.
TEST_F(GridEditing, WindowCommandsPostTheRowFirst) {
  struct Case {
    const char* what;
    std::function<void()> command;
  } cases[] = {
      {"转到第一行", [&] { form->N1->trigger(); }},
      {"转到下一行", [&] { form->N2->trigger(); }},
      {"转到最后一行", [&] { form->N3->trigger(); }},
      {"ExecSQL", [&] { execSql("SELECT * FROM n"); }},
      {"another table", [&] { clickTable("n"); }},
      {"查询",
       [&] {
         form->ComboBox_SearchType->setEditText("ID");
         form->Edit_SearchKey->setText("3");
         form->Button4->click();
       }},
  };
  int age = 40;
  for (const Case& c : cases) {
    clickTable("COMPANY");
    clickCell(1, 1);
    type(QString::number(++age));
    c.command();
    ASSERT_TRUE(messages().empty()) << c.what << ": " << messages()[0].text.toStdString();
    EXPECT_EQ(scalar("SELECT AGE FROM COMPANY WHERE ID = 3"), std::to_string(age)) << c.what;
  }
  // AGE emptied: the post fails, the statement does not run.
  clickTable("COMPANY");
  clickCell(1, 1);
  key(Qt::Key_F2);
  key(Qt::Key_Backspace);
  execSql("SELECT * FROM n");
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].text, "Field 'AGE' must have a value.");
  EXPECT_EQ(gridTitles(), (QStringList{"ID", "AGE", "NAME"}));
  EXPECT_EQ(indicator(1), ResultSetModel::kEditingRowIndicator);
  EXPECT_EQ(cursor(), std::make_pair(1, 1));
}

}  // namespace

// The same edits on an encrypted file, one per cipher mode: what the grid
// posts is on the file, read back with the password, and the file stays
// encrypted.
TEST_F(GridEditing, EditsReachAnEncryptedFileInEveryMode) {
  for (const char* password : {"aes-256:pw", "aes-ctr-128:pw", "aes-ecb-192:pw"}) {
    const std::string path = encryptedDb(std::string(password).substr(0, 11) + ".db", password,
                                         {"CREATE TABLE COMPANY(ID INT PRIMARY KEY NOT NULL, AGE INT NOT NULL,"
                                          " NAME TEXT NOT NULL)",
                                          "INSERT INTO COMPANY VALUES(1, 20, 'Ann'), (3, 30, 'Paul')"});
    dialogs.answerPrompt(QString::fromLatin1(password));
    openFile(path);
    clickTable("COMPANY");
    clickCell(0, 1);
    type("21");
    key(Qt::Key_Down);  // posts the UPDATE
    dialogs.answerMessage(app::MsgResult::Ok);
    key(Qt::Key_Delete, Qt::ControlModifier);  // ID 3
    key(Qt::Key_Insert);
    key(Qt::Key_Home);
    type("7");
    key(Qt::Key_Tab);
    type("70");
    key(Qt::Key_Tab);
    type("Eve");
    key(Qt::Key_Down);  // posts the INSERT
    ASSERT_EQ(messages().size(), 1u) << password << ": " << messages().back().text.toStdString();
    form->connection().Close();

    dbaccess::DatabaseConnection check;
    testsupport::setUp(check, path, {std::string("Password=") + password});
    EXPECT_EQ(testsupport::scalar(check, "SELECT group_concat(ID || ':' || AGE || ':' || NAME) FROM "
                                         "(SELECT * FROM COMPANY ORDER BY ID)"),
              "1:21:Ann,7:70:Eve")
        << password;
    check.Close();
    EXPECT_NE(testsupport::fileBytes(path).substr(0, 15), "SQLite format 3") << password;
    dialogs.calls.clear();
  }
}

namespace {

// A text cell shows the text's beginning (its first line, at most 300
// characters, "…" where anything is left out), not a descriptor; the
// editor starts with the whole text, line breaks and all, however long,
// and an edit at its end writes back the whole text with the change.
TEST_F(GridEditing, TextCellsShowTheirBeginningAndTheEditorTheWholeText) {
  const QString line300(300, QChar(0x6587));  // "文" x 300
  const QString longText = QString(40000, u'a') + QStringLiteral("\r\nsecond line");
  openFile(plainDb("texts.db", "CREATE TABLE t(id INTEGER PRIMARY KEY, m TEXT);"));
  struct Case {
    QString stored;
    QString shown;
  };
  const Case cases[] = {
      {longText, QString(300, u'a') + QStringLiteral("…")},
      {QStringLiteral("plain"), QStringLiteral("plain")},
      {QStringLiteral("first\nsecond"), QStringLiteral("first…")},
      {line300, line300},
      {line300 + QStringLiteral("字"), line300 + QStringLiteral("…")},
      {QString(), QString()},
  };
  for (const Case& c : cases)
    form->connection().ExecSQL("INSERT INTO t(m) VALUES(:m)", {c.stored.toStdString()});
  form->connection().ExecSQL("INSERT INTO t(m) VALUES(NULL)");
  clickTable("t");
  const std::vector<QStringList> rows = gridRows();
  ASSERT_EQ(rows.size(), std::size(cases) + 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(rows[i].value(1), cases[i].shown) << i;
  EXPECT_EQ(rows.back().value(1), "");  // NULL

  clickCell(0, 1);
  key(Qt::Key_F2);
  ASSERT_EQ(editorText(), longText);
  key(Qt::Key_End);
  type("z");
  key(Qt::Key_Return);
  key(Qt::Key_Down);  // posts the row
  ASSERT_TRUE(messages().empty()) << messages()[0].text.toStdString();
  EXPECT_EQ(scalar("SELECT m FROM t WHERE id = 1"), (longText + u'z').toStdString());
  EXPECT_EQ(scalar("SELECT count(*) FROM t WHERE m IS NOT NULL"), "6");
}

}  // namespace
