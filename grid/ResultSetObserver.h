// What a view of a ResultSet hears about its changes. Calls come on the
// thread that uses the ResultSet, synchronously, from inside the operation
// that makes the change.
#pragma once

namespace grid {

class ResultSetObserver {
public:
  virtual ~ResultSetObserver() = default;

  // Around Open, Close and Refresh: the columns, the rows and the current
  // row may all change in between; nothing may be read from the ResultSet
  // after AboutToReset until Reset.
  virtual void ResultSetAboutToReset() {}
  virtual void ResultSetReset() {}
  // Rows first .. first + count - 1 (0-based) were fetched and appended.
  virtual void RowsFetched(int first, int count) {
    (void)first;
    (void)count;
  }
  // The number of rows the result holds became known, or changed its
  // meaning: counted by RecordCount, or every row fetched (KnownRecordCount).
  virtual void RecordCountKnown() {}
  // The current row moved (1-based row numbers; 0 when there is none).
  virtual void CurrentRowChanged(int previous, int current) {
    (void)previous;
    (void)current;
  }
  // A new row was inserted before row `row` (0-based), or row `row` was
  // taken out, or its values changed (the user's edits, a post).
  virtual void RowInserted(int row) { (void)row; }
  virtual void RowRemoved(int row) { (void)row; }
  virtual void RowChanged(int row) { (void)row; }
  // Browsing, editing or inserting changed.
  virtual void StateChanged() {}
  // A post stopped at a field that needs a value (field index).
  virtual void FieldNeedsValue(int field) { (void)field; }
  // The result set is being destroyed; the observer must not use it again.
  virtual void ResultSetDestroyed() {}
};

}  // namespace grid
