// Reads a prepared statement for the layers above: the description of its
// result columns and the values of the row at hand. Every value is copied
// out of the engine when it is read, so nothing handed out points into
// engine memory, and no engine type appears here.
//
// A reader is a view: it does not own the statement and is valid only while
// the command (or batch) that gave it keeps that statement prepared. Values
// are those of the current row: read them after a step that returned a row
// and before the next step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace dbaccess {

// The storage class of a value as the engine holds it.
enum class StorageClass { Integer, Float, Text, Binary, Null };

// What the engine tells of one result column. The origin names are empty
// for a column that does not come straight from a table column.
struct ColumnSource {
  std::string name;
  std::string declaredType;  // empty for an expression
  std::string originDatabase;
  std::string originTable;
  std::string originColumn;
};

// What the table's definition says of an origin column.
struct TableColumnFacts {
  bool notNull = false;
  bool inPrimaryKey = false;
  bool autoIncrement = false;
};

class RowReader {
public:
  // st may be null: a reader of no statement has no columns.
  explicit RowReader(sqlite3_stmt* st) noexcept : m_st(st) {}

  int ColumnCount() const noexcept;
  ColumnSource Column(int col) const;
  // The definition of the column's origin in its table. Raises the engine's
  // error when the look-up fails.
  TableColumnFacts TableFacts(const ColumnSource& column) const;
  // The statement's text as the engine holds it (UTF-8).
  std::string Sql() const;
  // Whether the statement changes nothing in the database.
  bool ReadOnly() const noexcept;

  StorageClass Type(int col) const noexcept;
  // The value in the form asked for; the engine converts a value stored in
  // another form by its own rules (NULL reads as 0, "" or no bytes).
  std::int64_t Int64(int col) const noexcept;
  double Double(int col) const noexcept;
  std::string Text(int col) const;
  std::vector<unsigned char> Bytes(int col) const;
  // The same, copied into a buffer the caller reuses from row to row.
  void TextInto(int col, std::string& into) const;
  void BytesInto(int col, std::vector<unsigned char>& into) const;

private:
  sqlite3_stmt* m_st;
};

}  // namespace dbaccess
