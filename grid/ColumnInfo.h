// The description of the result columns of a prepared statement, made once
// when the statement has been stepped to its first row:
//  1. Name rules: a name holding "::" is cut there, the part after it
//     replacing the declared type; a name starting with "DAL__" (any case)
//     loses these five characters and the column is hidden.
//  2. The declared type is the engine's declared type; where it
//     has none, the storage class of the first row's value stands in:
//     INTEGER "INT64", FLOAT "REAL", TEXT "NVARCHAR(32767)", BLOB "BLOB";
//     NULL or no row leaves it empty.
//  3. Kind, size, precision and scale from the type table (TypeTable.h).
//  4. Columns that come straight from a table column are looked up in the
//     table's definition for NOT NULL,
//     PRIMARY KEY membership and AUTOINCREMENT; a failing look-up fails the
//     description with the engine's error.
// Field names are the column names made unique (without regard to case):
// the second "a" becomes "a_1", the third "a_2".
#pragma once

#include <string>
#include <vector>

#include "dbaccess/RowReader.h"
#include "grid/ColumnKind.h"

namespace grid {

struct ColumnInfo {
  std::string name;          // after the name rules
  std::string declaredType;  // after the name rules and the first-row substitute
  ColumnKind kind = ColumnKind::dtWideString;
  int size = 0;
  int precision = 0;
  int scale = 0;
  bool allowsNull = true;
  bool fixedLength = false;
  bool longData = false;
  bool autoIncrement = false;
  bool rowId = false;
  bool inPrimaryKey = false;
  std::string originDatabase;
  std::string originTable;
  std::string originColumn;
  int position = 0;  // 1-based

  // Facts of the field made from the column.
  std::string fieldName;  // unique among the fields, compared without regard to case
  bool hidden = false;    // "DAL__" column: no grid column
  bool searchable = true;
  bool baseColumn = false;  // comes from the update table (see UpdateTable.h)
  bool inKey = false;       // identifies the row
  bool readOnly = false;
  bool required = false;  // NOT NULL and not auto-increment

  bool HasOrigin() const noexcept { return !originTable.empty() || !originDatabase.empty(); }
};

// Describes the columns of the statement that reader reads, whose current
// row (when rowAtHand) is the first row. Raises the engine's error when a
// table look-up fails.
std::vector<ColumnInfo> DescribeColumns(const dbaccess::RowReader& reader, bool rowAtHand);

// The grid's width of the column in characters: the kind's default, the
// size for dtAnsiString and dtWideString, precision + 1 for decimals.
int DisplayWidth(const ColumnInfo& column) noexcept;

}  // namespace grid
