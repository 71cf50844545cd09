// The grid's view of the ResultSet: a table model with one column per field
// (hidden columns are no fields), in result order, and one row per fetched
// row, the row being edited or inserted showing the user's values.
//
// Once the result set knows how many rows it holds (RecordCount counted, or
// every row fetched), the grid spans that many rows; rows not fetched yet
// show nothing until the result set fetches them (the window fetches up to
// the rows it shows). Before that, the grid spans the fetched rows and the
// view asks for more as it scrolls (canFetchMore/fetchMore), RowsetSize at
// a time. Rows the result set fetches on its own (Next, Last, MoveTo)
// appear as they come.
//
// Result rows and model rows: a view keeps memory for every row of its
// model (a header section each) and places rows by a 32-bit pixel
// position, so the model gives a view at most RowWindow() rows: result
// rows rowOffset() .. rowOffset() + rowCount() - 1, model row r being
// result row rowOffset() + r. Up to that many rows (1,048,576 unless a
// test sets fewer) the offset stays 0 and model rows are result rows.
// Past it the model is windowed: the grid drives its own scroll bar over
// totalRows() and moves the window (showRows) to where it scrolls; a move
// keeps every persistent index on its result row (one that leaves the
// window becomes invalid). currentRow, isFetched, setCurrentRow and
// currentRowChanged speak of result rows.
//
//   horizontal header  DisplayRole: the field's DisplayLabel
//                      DisplayWidthRole: the initial width in characters
//                      (use InitialColumnWidth for pixels)
//   vertical header    DisplayRole: the row indicator on the result set's
//                      current row (kCurrentRowIndicator while browsing,
//                      kEditingRowIndicator, kInsertingRowIndicator), else
//                      empty
//   cells              DisplayRole: the value's DisplayText, a long text's
//                      beginning (FieldText.h)
//                      TextAlignmentRole: numeric kinds right, others left
//                      EditRole: the cell editor's text (FieldText.h)
//                      FieldIndexRole: the field's index in the result set
//   flags              editable where the field may be written and its kind
//                      can be edited in a cell; the view writes through the
//                      result set, never through setData
//
// The model follows the result set through ResultSetObserver. When the
// result set is destroyed first (the model being a Qt child of the window
// that owns both), the model empties and stays empty. Nothing here raises
// into Qt: an error of fetching while the view scrolls is handed to
// errorRaised.
#pragma once

#include <exception>
#include <vector>

#include <QAbstractTableModel>

#include "grid/ResultSet.h"
#include "grid/ResultSetObserver.h"

namespace grid {

class ResultSetModel : public QAbstractTableModel, private ResultSetObserver {
  Q_OBJECT

public:
  enum Role {
    DisplayWidthRole = Qt::UserRole + 1,
    FieldIndexRole,
  };
  // The row indicator of the current row.
  static inline const QString kCurrentRowIndicator = QStringLiteral("\u25B6");
  static inline const QString kEditingRowIndicator = QStringLiteral("I");
  static inline const QString kInsertingRowIndicator = QStringLiteral("*");

  explicit ResultSetModel(ResultSet& resultSet, QObject* parent = nullptr);
  ~ResultSetModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

  // The most rows a view is given (DefaultRowWindow unless a test sets
  // fewer, before the model is made).
  static constexpr int DefaultRowWindow = 1 << 20;
  static int RowWindow() noexcept;
  static void SetRowWindow(int rows) noexcept;

  // The result set shown; null once it has been destroyed.
  ResultSet* resultSet() const noexcept { return m_resultSet; }
  // The rows the grid spans (result rows), of which the model gives
  // rowCount() from rowOffset() on.
  int totalRows() const noexcept { return m_total; }
  int rowOffset() const noexcept { return m_offset; }
  bool windowed() const noexcept { return m_total > m_rows; }
  // The model row showing a result row, or -1 outside the window; the
  // result row a model row shows.
  int modelRow(int resultRow) const noexcept;
  int resultRow(int modelRow) const noexcept { return modelRow + m_offset; }
  // Moves the window so that result rows first .. last are in it (centred
  // when it moves); nothing when they are already.
  void showRows(int first, int last);
  // The result set's field shown in a model column, or -1 (a column shows
  // the field of the same index).
  int fieldIndex(int column) const noexcept;
  // Whether result row `row` is at hand (0-based).
  bool isFetched(int row) const noexcept;
  // The result set's current row as a result row (0-based), or -1.
  int currentRow() const noexcept { return m_current; }
  // Between the begin and end of a change of rows or columns: a view's
  // current index moving meanwhile is the view following the change, not
  // a move of the user's.
  bool announcing() const noexcept { return m_announcing; }
  // Makes result row `row` the result set's current row (a click or a key
  // in the view). Raises what the result set raises; nothing once the
  // result set is gone.
  void setCurrentRow(int row);

  // While paused, the model tells its views nothing of the result set's
  // fetches and moves (a walk through every row, as the export makes, would
  // otherwise scroll and repaint the grid at each row); resuming brings the
  // views up to date at once. Resets and the user's row changes are told
  // as ever. Pauses nest.
  void pause() noexcept { ++m_paused; }
  void resume();

  // The initial width of a column in pixels: its display width in
  // characters times the width of "0" in the grid's font, plus 4, and never
  // less than the title's width plus 4.
  static int InitialColumnWidth(int displayChars, int zeroWidth, int titleWidth) noexcept;

signals:
  // The result set's current row moved (result row, -1 for none).
  void currentRowChanged(int row);
  // The rows the grid spans changed (totalRows).
  void totalRowsChanged();
  // A post stopped at a field that needs a value (model column).
  void fieldNeedsValue(int column);
  // Fetching more rows for the view failed; the error is the result set's.
  void errorRaised(std::exception_ptr error);

private:
  void ResultSetAboutToReset() override;
  void ResultSetReset() override;
  void RowsFetched(int first, int count) override;
  void RecordCountKnown() override;
  void CurrentRowChanged(int previous, int current) override;
  void RowInserted(int row) override;
  void RowRemoved(int row) override;
  void RowChanged(int row) override;
  void StateChanged() override;
  void FieldNeedsValue(int field) override;
  void ResultSetDestroyed() override;
  void takeColumns();
  int shownRows() const noexcept;
  // Brings the model's rows to shownRows(): the window kept where it can
  // be, rows added or taken at the end.
  void reconcileRows();
  // Moves the window to start at result row offset (clamped).
  void moveWindow(int offset);
  // Announces a change of the rows as a reset (rows came or went inside a
  // windowed model).
  void resetRows();

  ResultSet* m_resultSet;
  int m_columns = 0;
  int m_rows = 0;     // model rows: min(m_total, RowWindow())
  int m_total = 0;    // result rows the grid spans
  int m_offset = 0;   // the result row of model row 0
  int m_current = -1;  // result row
  bool m_announcing = false;  // between the begin and end of a change
  int m_paused = 0;           // pause() calls not yet resumed
  bool m_missed = false;      // fetches or moves happened while paused
};

}  // namespace grid
