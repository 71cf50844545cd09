// DataGrid: the grid through which the user edits the rows of the result
// set that DataSource1 (grid::ResultSetModel) presents. DBGrid1 is one.
//
// Keys (the view or its cell editor having the focus):
//   a character       when the current field may be written and its kind
//                     accepts the character (grid::KindAcceptsChar): the
//                     cell editor opens with it and the row enters editing;
//                     other characters are refused, in the editor too
//   F2                opens the cell editor
//   Enter             writes the editor's typed text into the field and
//                     closes the editor; opens it when it is closed
//   Esc               with typed text in the editor: the cell shows the
//                     field's value again; otherwise the row's changes are
//                     cancelled (a new row disappears); the editor closes
//   Insert            a new row before the current one
//   Down              the next row; on the last row a new row at the end,
//                     except on an untouched new row at the end
//   Up                the previous row; an untouched new row at the end is
//                     discarded
//   Tab, Shift+Tab    next / previous column, wrapping to the next row
//                     (appending as Down does) and the previous row
//   Ctrl+Delete       "Delete record?" / "Confirm", then deletes the row
//   Ctrl+Home/End     first / last row (the last-row command fetches all)
//   Ctrl+Up/PgUp, Ctrl+Down/PgDn
//                     first / last visible row
//   Home, End         first / last column; first / last row when the grid
//                     has one column
//   Ctrl+Left/Right   first / last column
//   PgUp, PgDn        one page of rows up / down
// In the editor, Home, End, Left and Right move the caret instead.
//
// What must hold: the grid's current row is the result set's current row.
// Every move to another row goes through the result set, which posts the
// row being edited first; when the post fails (or the editor's text does not
// convert), the grid stays where it was, with the user's values, and the
// error goes to the default error display. The editor's text reaches the
// field only through ResultSet::SetFieldText, and only when the user typed
// in it. Focus leaving the grid for another control of the window writes
// the editor's typed text into the field (the row stays unposted) and
// discards an untouched new row. No error of the result set escapes into
// Qt.
//
// Rows: the grid counts in result rows (ResultSetModel.h). While the model
// gives the view every row, its scroll bar is the view's own. When the
// model is windowed, the grid drives the scroll bar over all the rows the
// model spans (its value is the result row at the top, its range the rows
// less a page), moves the model's window to the rows it scrolls to, and
// places the view's rows under it; scrollTo and the keys work in result
// rows the same way.
#pragma once

#include <exception>
#include <functional>

#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>

class QLineEdit;

namespace grid {
class ResultSet;
class ResultSetModel;
}  // namespace grid

namespace app {

class Dialogs;

class DataGrid : public QTableView {
  Q_OBJECT

public:
  // Questions and errors go through dialogs, which must outlive the grid.
  explicit DataGrid(Dialogs& dialogs, QWidget* parent = nullptr);
  ~DataGrid() override;

  // A grid::ResultSetModel is edited; any other model is only shown.
  void setModel(QAbstractItemModel* model) override;

  // The open cell editor, or null.
  QLineEdit* cellEditor() const noexcept { return openCellEditor(); }
  // Writes the open editor's typed text into its field and closes the
  // editor; an editor without typed text just closes. Raises the
  // conversion error, and the editor then stays open.
  void commitEditor();
  // What Ctrl+End (and End in a one-column grid) runs to reach the last
  // row; it deals with its own errors. Without one, the result set's Last.
  void setLastRowCommand(std::function<void()> command) { m_lastRowCommand = std::move(command); }
  // What makes a grid row the result set's current row (the window fetches
  // up to a row not fetched yet first); by default the model's setCurrentRow.
  void setMoveToRowCommand(std::function<void(int)> command) { m_moveToRowCommand = std::move(command); }

  // The result rows at the top and at the bottom of the viewport (a row
  // cut at the bottom edge counts); -1 when there is none.
  int firstShownRow() const;
  int lastShownRow() const;
  // The result row a view index shows.
  int resultRowOf(const QModelIndex& index) const;
  // The view's index of a result row's cell; for a windowed model the grid
  // first scrolls, as little as it can, so that the row is shown.
  QModelIndex cellIndex(int row, int column);

  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

signals:
  // The rows shown moved (a windowed model's grid scrolled).
  void shownRowsMoved();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void commitData(QWidget* editor) override;
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;

private:
  class CellDelegate;

  grid::ResultSet* resultSet() const noexcept;
  bool editing() const noexcept;  // a result set is open in the grid
  int currentRowOf() const noexcept;
  int currentColumn() const noexcept;

  // A key of the view or of its editor; true when the grid took it.
  bool gridKey(QKeyEvent* event, bool inEditor);
  void typeCharacter(QKeyEvent* event);
  void openEditor();
  void enterKey();
  void escapeKey();
  void insertRow();
  void deleteRow();
  void nextRow(int column);
  void previousRow(int column);
  void tab(bool forward);
  void page(int direction);
  void firstRow();
  void lastRow();
  void visibleRow(bool last);
  void toColumn(int column);

  QLineEdit* openCellEditor() const noexcept;
  // Writes the editor's typed text into its field (raises the conversion
  // error); the editor stays open.
  void writeEditorText();

  // The editor's hooks (CellDelegate).
  void editorOpened(QLineEdit* editor, const QModelIndex& index);
  void editorTextEdited();
  // Whether the editor's key is a character the field refuses.
  bool refusesCharacter(const QKeyEvent* event) const;

  // Moves to (row, column) through the result set; false, with the error
  // shown, when the editor's text or the post failed.
  bool moveTo(int row, int column);
  void closeCellEditor() noexcept;
  // The focus went from inside the grid to another control of the window.
  void focusLeft();
  // Runs body; an error goes to the default error display. Returns whether
  // body ran to its end.
  bool run(const std::function<void()>& body);
  // Makes grid row `row` the result set's current row (m_moveToRowCommand).
  void makeCurrent(int row);
  void showError(std::exception_ptr error);
  // The grid follows the result set's current row, keeping its column.
  void followCurrentRow(int row);

  // --- a windowed model ---
  bool windowed() const noexcept;
  // The rows of a page: those the viewport shows whole.
  int pageRows() const;
  // Puts result row top at the top (clamped to the scroll bar's range).
  void setTop(int top);
  // The scroll bar spans the model's rows; the view's rows are placed
  // under its value.
  void spanScrollBar();
  void placeRows();

  Dialogs& m_dialogs;
  grid::ResultSetModel* m_model = nullptr;
  QPointer<QLineEdit> m_editor;
  QPersistentModelIndex m_editorIndex;
  std::function<void()> m_lastRowCommand;
  std::function<void(int)> m_moveToRowCommand;
  int m_busy = 0;  // inside a key, a click or a move of the grid's own
  int m_top = 0;   // a windowed model: the result row at the top
  bool m_spanning = false;  // the scroll bar spans a windowed model's rows
};

}  // namespace app
