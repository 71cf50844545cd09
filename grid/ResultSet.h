// The one query data set of the window: an SQL text with parameters, opened
// on the DatabaseConnection, whose columns become typed fields and whose
// rows are fetched RowsetSize at a time and kept compactly.
//
// States: closed (until Open, after Close, a new SQL text, a failed Open or
// Refresh, or when the connection closes) and open, with a current row
// (none when the result is empty). An open result is browsing, editing its
// current row, or inserting a new row (ResultSetEditing.cpp, WriteBack.h):
// Edit, Insert and Append start the two, field values change the row, Post
// writes it back as one generated statement and Cancel drops the changes.
// A row being edited or inserted is posted when the current row changes
// (First, Next, Last, MoveTo) and by Refresh; an unmodified one is dropped
// without a statement. A failed post leaves the row in its state with the
// user's values and raises the error. Closing or opening another statement
// drops unposted changes without a statement.
//
// Result columns named with the "DAL__" prefix are hidden: they are kept
// (and used to identify rows) but are no fields.
//
// Opening runs the text's statements in order until one returns columns;
// the result is that statement. When none does, every statement has run
// and the open fails with 308. Its rows come from one of two row sources
// (RowSource.h), each keeping every row's values as the engine stored them
// beside the converted values the fields show:
//  - rows read in order (InOrderRows.h), for any statement: Open fetches
//    the first RowsetSize; moving past the fetched rows, or a view asking
//    for more, fetches the next RowsetSize; Last fetches the rest.
//    RecordCount is the total the statement yields, counted by the engine
//    where the statement allows (CountStatement.h) and by fetching every
//    row otherwise; once all rows are fetched, their number is the count.
//    With a runner set (SetLongWorkRunner), the engine's count runs through
//    it too: the rows of the counting form are stepped in slices, and a
//    cancel raises dbaccess::WorkCancelled with no count.
//  - a window over the table (TableWindow.h), for a result that reads one
//    rowid table whole in row-identifier order ("Select * from T",
//    SeekableSource.h): no statement stays open between reads, and once the
//    position index is built (RecordCount, Last, a move far ahead; it also
//    gives the count) any row is reached by a seek and one rowset, and rows
//    far from use are dropped, so memory stays bounded. Until then it reads
//    its rows in order as above. The index is built through the runner set
//    with SetLongWorkRunner, which may show progress and let the user
//    cancel: the operation that needed it then raises
//    dbaccess::WorkCancelled before changing anything.
// A new row not posted yet is the result set's own; it stands among the
// source's rows until it is posted, and then becomes one of them (a window
// puts it where the table's order does). A posted row is read again from
// the table (RowWriter.h), so that it shows what the engine stored.
//
// Every call blocks until the engine is done, showing the busy cursor.
// Errors are the layer's DalError; the result set's own messages carry the
// component name: "Query1: Cannot perform this operation on a closed
// dataset", "Query1: Field 'x' not found".
//
// The connection must outlive the result set. Observers must remove
// themselves before they go; a result set that goes first tells them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dbaccess/CommandParams.h"
#include "dbaccess/SqlCommand.h"
#include "grid/ColumnInfo.h"
#include "grid/Field.h"
#include "grid/FieldValue.h"
#include "grid/RegionalFormats.h"
#include "grid/ResultSetObserver.h"
#include "grid/RowSource.h"
#include "grid/RowWriter.h"
#include "grid/StoredValue.h"
#include "grid/UpdateTable.h"
#include "grid/WriteBack.h"

namespace dbaccess {
class DatabaseConnection;
}

namespace grid {

enum class DataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

class ResultSet : private RowSource::Listener {
public:
  // Rows fetched from the engine per fetch step.
  static constexpr int RowsetSize = 50;
  // The name in the result set's own error messages.
  static constexpr const char* ComponentName = "Query1";
  // The kind name of those errors.
  static constexpr const char* ErrorKind = "EDataSetError";
  // The code of the error Open raises when no statement of the text returns
  // columns; every statement of the text has then been executed.
  static constexpr int NoResultSetCode = 308;

  explicit ResultSet(dbaccess::DatabaseConnection& connection);
  ~ResultSet();
  ResultSet(const ResultSet&) = delete;
  ResultSet& operator=(const ResultSet&) = delete;

  // --- statement ---
  // Closes the result set and sets the text; a new text rebuilds Params
  // from its parameter markers. A text the preprocessor rejects (321, 327)
  // is kept, and its error raised by Open.
  void SetSQL(const std::string& sql);
  const std::string& SQL() const noexcept { return m_sql; }
  dbaccess::CommandParams& Params() noexcept { return m_command.Params(); }

  // --- open, close, refresh ---
  // Nothing when open. Opens the connection when closed.
  void Open();
  void Close() noexcept;
  bool Active() const noexcept { return m_active; }
  // How many statements of the text the last Open executed, counting one
  // whose execution failed: 0 when it failed before executing any (the text
  // did not preprocess, the connection did not open, the first statement
  // did not prepare). A caller that runs a text as a command after a failed
  // Open reads it to avoid running statements a second time.
  int StatementsExecuted() const noexcept { return m_statementsExecuted; }
  // The statement of the text (0-based, blank ones not counted) the last
  // Open worked on last: after a failure, the one that failed to prepare
  // or to run, every statement before it having run.
  int StatementReached() const noexcept { return m_statementReached; }
  // Runs the statement again and drops the fetched rows; the current row
  // becomes the row with the remembered key values or, failing that, the
  // row with the same number (the last row when the result is shorter).
  // On failure the result set is closed.
  void Refresh();

  // --- moving ---
  void First();
  // To the next row, fetching when needed; on the last row it stays and
  // sets Eof.
  void Next();
  // Fetches every remaining row and moves to the last.
  void Last();
  // To row recNo (1-based), fetching up to it; the last row when there are
  // fewer.
  void MoveTo(int recNo);
  // The current row, 1-based; 0 when the result is empty or closed.
  int RecNo() const noexcept { return m_current; }
  // True after Next on the last row, and for an empty or closed result.
  bool Eof() const noexcept { return m_eof; }

  // --- rows ---
  // The number of rows the statement yields; 0 when closed.
  std::int64_t RecordCount();
  // The rows the result holds as far as known without asking the engine:
  // every row fetched, or RecordCount once counted (kept up to date by
  // inserts and deletes), never fewer than the fetched rows; -1 while
  // unknown.
  std::int64_t KnownRecordCount() const noexcept;
  // The rows read in order from the first (a result held as a window reads
  // so only until its count is known).
  int FetchedCount() const noexcept;
  // Whether every row can be reached without reading the rows before it:
  // all rows fetched, or the window's count known.
  bool AllFetched() const noexcept;
  // Fetches the next RowsetSize rows; returns how many came.
  int FetchMore();
  // Whether row (0-based) is at hand for RowValues.
  bool RowAtHand(int row) const noexcept;
  // Makes rows first .. last (0-based) at hand: for a window, a seek and a
  // rowset for each run not held; otherwise every row up to last is
  // fetched. Rows past the end are not there.
  void FetchRows(int first, int last);

  // --- a read only forward ---
  // Whether the results opened from now on are read only forward (a
  // caller that visits every row once: the command-line query, an export
  // of its own result): rows behind the current one are not kept, so
  // memory stays bounded whatever the result's size, and a statement that
  // reads a table whole is read in order in one pass rather than as a
  // window. Only First (before any move), Next, and moves ahead reach rows
  // then; a row behind is no longer at hand (RowAtHand). Off by default.
  void SetForwardOnly(bool on) noexcept { m_forwardOnly = on; }
  bool ForwardOnly() const noexcept { return m_forwardOnly; }

  // --- the window over a table ---
  // Whether the rows are held as a window over the table.
  bool Seekable() const noexcept { return m_source && m_source->Seekable(); }
  // Runs the build of the position index in steps: step() does about a
  // slice of the work and returns false when it is done; counted() gives
  // the rows counted so far. The runner returns false when the user
  // cancelled (the build is then dropped). Unset, the steps run to the end.
  using LongWorkRunner =
      std::function<bool(const std::function<bool()>& step, const std::function<std::int64_t()>& counted)>;
  void SetLongWorkRunner(LongWorkRunner runner) { m_runner = std::move(runner); }
  // How long one step of the index build runs before the runner gets a turn
  // (DefaultIndexStepMs unless set). Tests set 0: every step then walks one
  // batch of the table's leaf pages, so that a large table takes several
  // steps however fast the machine.
  static constexpr int DefaultIndexStepMs = 40;
  static void SetIndexStepMs(int ms) noexcept;

  // --- reads through every row (FullRead.h) ---
  // A read through every row begins inside one read transaction: rows a
  // window holds from before are dropped, to be read again inside it, and
  // its count is taken again unless nothing changed the table since its
  // index was built. Nothing for rows read in order, or when closed.
  void StartFullRead();
  dbaccess::DatabaseConnection& Connection() const noexcept { return m_connection; }

  // --- editing (ResultSetEditing.cpp) ---
  DataSetState State() const noexcept;
  // Starts editing the current row (appends a row when there is none).
  void Edit();
  // A new empty row before the current one / after the last row (every row
  // is fetched first); a row being edited is posted first.
  void Insert();
  void Append();
  // Writes the edited or inserted row back; nothing while browsing.
  void Post();
  // Drops the changes; an inserted row disappears.
  void Cancel();
  // Before an operation that needs browsing: posts a modified row, drops an
  // unmodified edit or new row; nothing while browsing or closed. A failed
  // post raises and leaves the row as it was.
  void CheckBrowseMode();
  // Deletes the current row from the table (one generated DELETE) and from
  // the result; in the inserting state it cancels the new row.
  void Delete();
  // Whether a field of the row being edited or inserted was set.
  bool Modified() const noexcept { return m_modified; }
  // Sets a field of the row being edited or inserted; raises "Field 'x'
  // cannot be modified" for a read-only field.
  void SetFieldValue(int field, FieldValue value);
  // Sets a field from typed text (FieldText.h).
  void SetFieldText(int field, const std::string& text);
  // What the last Post or Delete sent to the engine.
  const std::vector<ExecutedStatement>& LastStatements() const noexcept { return m_writer.Executed(); }

  // --- fields ---
  // The fields: the result columns that are not hidden.
  int FieldCount() const noexcept { return static_cast<int>(m_fieldColumns.size()); }
  // The fields in result order.
  std::vector<Field> Fields() const;
  Field FieldAt(int index) const;
  // The field of that name, compared without regard to letter case.
  Field FieldByName(std::string_view name) const;
  // Nothing when no field has the name.
  std::optional<Field> FindField(std::string_view name) const;
  // Every result column, hidden ones included.
  const std::vector<ColumnInfo>& Columns() const noexcept { return m_columns; }
  int ColumnCount() const noexcept { return static_cast<int>(m_columns.size()); }
  // The description of a field's column.
  const ColumnInfo& FieldInfo(int field) const;
  // The result column of a field.
  int ColumnOfField(int field) const { return m_fieldColumns.at(static_cast<std::size_t>(field)); }
  // The table that edits are written to, as the generated statements name
  // it (UpdateTable.h); empty when none.
  const std::string& UpdateTable() const noexcept { return m_target.writeName; }

  // --- values of any fetched row, for views (row 0-based) ---
  // Every column's value; the row being edited or inserted gives the
  // user's values.
  const std::vector<FieldValue>& RowValues(int row) const;
  // The same row's values as the engine stored them; empty when they are
  // not known (a new row, or a posted row that could not be read back).
  const std::vector<StoredValue>& StoredValues(int row) const;
  // A field's texts (StoredText.h: where the field's kind cannot hold the
  // stored value, the stored value's own texts).
  std::string DisplayTextAt(int row, int field) const;
  std::string AsStringAt(int row, int field) const;
  // The value a field of a row shows (StoredText.h: ShownValue).
  FieldValue ShownValueAt(int row, int field) const;
  // The cell editor's text of a field of the current row.
  std::string EditTextAt(int field) const;

  // --- settings ---
  const RegionalFormats& Formats() const noexcept { return m_formats; }
  void SetFormats(RegionalFormats formats) {
    m_formats = std::move(formats);
    m_formats.Prepare();
  }

  void AddObserver(ResultSetObserver* observer);
  void RemoveObserver(ResultSetObserver* observer) noexcept;

  // Memory held by the fetched rows (and the window's index).
  std::size_t RowBytesHeld() const noexcept;

private:
  friend class Field;

  [[noreturn]] void throwClosed() const;
  void requireActive() const;
  void checkField(const Field& f) const;
  // The stored value behind a field's value in a row (RowValues), or in the
  // current row as m_currentRow holds it; null when it is not known or the
  // user set the field in the row being edited.
  const StoredValue* storedAt(int row, int field) const;
  const StoredValue* currentStored(int field) const;

  void openStatement();
  void startResult(bool rowAtHand, bool keepIndex = false);
  // The rows countSql (CountStatement) counts, stepped in slices through
  // the runner; nothing when the engine fails it.
  std::optional<std::int64_t> countInSlices(const std::string& countSql);
  void closeCursor() noexcept;
  void release() noexcept;
  void setCurrent(int recNo);
  std::vector<int> keyColumns() const;
  // Before a move: posts a modified row, drops an unmodified one. Returns
  // the row number of a dropped new row, 0 when none was dropped.
  int leaveEditing();
  void insertRowAt(int index);
  void removeCurrentRow();
  void setState(DataSetState state);
  void refreshStatement(int recNo, const RowMark& mark, bool freshIndex);

  // --- the rows: the source's, and a new row not posted (0-based rows) ---
  // The rows of the result: the source's and a new row not posted.
  std::int64_t viewRows() const noexcept;
  std::int64_t position(int row) const noexcept;
  int viewRow(std::int64_t position) const noexcept;
  // Makes rows first .. last (0-based) at hand, building the index first
  // where the source needs it.
  void holdRows(int first, int last);
  void readRow(int row, Row& into) const;

  // --- a window's position index (ResultSetIndex.cpp) ---
  // Builds the index through the runner. Raises WorkCancelled when the
  // build did not complete.
  void runIndexBuild();
  // Builds the index when the source has one that is not built.
  void ensureIndex();

  // RowSource::Listener
  void RowsRead(std::int64_t first, std::int64_t count) override;
  void CountChanged() override;

  template <class F>
  void notify(F f) noexcept;
  template <class Body>
  void resetWith(Body body);

  dbaccess::DatabaseConnection& m_connection;
  dbaccess::SqlCommand m_command;
  int m_closeToken = 0;
  int m_cursorToken = 0;
  std::string m_sql;
  RegionalFormats m_formats;

  bool m_active = false;
  bool m_eof = true;
  bool m_inReset = false;  // reads inside Open/Refresh are not reported
  bool m_forwardOnly = false;
  int m_current = 0;
  int m_statementsExecuted = 0;
  std::uint64_t m_generation = 0;  // bumps whenever the fields are replaced
  int m_statementReached = 0;     // StatementReached
  std::vector<ColumnInfo> m_columns;
  std::vector<int> m_fieldColumns;  // the column of each field
  UpdateTarget m_target;
  DataSetState m_state = DataSetState::dsBrowse;  // while active
  bool m_modified = false;
  std::vector<FieldValue> m_originalValues;  // of the row being edited
  std::vector<bool> m_assigned;              // columns the user set
  std::int64_t m_nextPlaceholder = -1;       // of auto-increment columns in new rows
  RowWriter m_writer;
  std::unique_ptr<RowSource> m_source;
  int m_localRow = -1;  // a new row not posted (0-based), the current row; -1 when none
  std::optional<std::int64_t> m_currentRowid;  // the current row's identifier, where the source knows it
  LongWorkRunner m_runner;
  Row m_currentRow;  // the current row; the user's values while editing or inserting
  mutable int m_cachedRow = -1;
  mutable Row m_cachedValues;
  std::vector<ResultSetObserver*> m_observers;
};

template <class F>
void ResultSet::notify(F f) noexcept {
  const auto observers = m_observers;
  for (ResultSetObserver* o : observers) {
    try {
      f(*o);
    } catch (...) {
      // A view that fails to follow must not stop the result set.
    }
  }
}

}  // namespace grid
