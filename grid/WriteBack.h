// The statements that write a row of the result back to its update table
// (UpdateTable.h settles the table and the base, key and read-only facts):
//
//   UPDATE <table>\r\nSET a = :NEW_a, b = :NEW_b\r\nWHERE <condition>
//   INSERT INTO <table>\r\n(a, b)\r\nVALUES (:NEW_a, :NEW_b)
//   INSERT INTO <table>\r\nDEFAULT VALUES
//   DELETE FROM <table>\r\nWHERE <condition>
//
// The SET list holds the writable columns whose value changed; the INSERT
// list the writable columns given a value in the new row, leaving out an
// auto-increment column that still holds its placeholder. The condition
// compares the key columns, or when there are none every searchable base
// column: "name IS NULL" for a NULL, else "name = :OLD_name" (UPDATE,
// DELETE), binding the value exactly as the engine stored it when the row
// was read (never a value converted for display: no trimmed blank, no
// rounding, no date cut), so that it finds the row shown. After an INSERT
// the columns the database fills in (auto-increment, row identifier) are
// read back in the same text: "; \r\nSELECT ... FROM <table> WHERE ..."
// comparing the new values, an auto-increment key that holds its placeholder
// with LAST_INSERT_AUTOGEN() and never the row identifier.
//
// Table and column names are written as parsed, through dbaccess::SqlName;
// parameters are "NEW_"/"OLD_" and the column's name, every character the
// engine cannot read in a parameter name (a blank, "#", ".", quotes) written
// as "_", and a name already used in the statement (letter case ignored)
// getting "$#" and a running number until it is one not used. A list that
// would grow past 60 characters on its line goes on on a new line indented
// by two spaces.
//
// Errors: "[DAL][Phys]-329. Cannot generate update query. WHERE condition is
// empty" (also for a row whose stored values are not known) and "...-330.
// ... Update table undefined" (EDALException).
#pragma once

#include <string>
#include <vector>

#include "dbaccess/CommandParams.h"
#include "grid/ColumnInfo.h"
#include "grid/FieldValue.h"
#include "grid/StoredValue.h"

namespace grid {

enum class WriteRequest { Insert, Update, Delete };

struct StatementParam {
  std::string name;  // without the ":"
  dbaccess::ParamValue value;
  dbaccess::ParamType type = dbaccess::ParamType::ptUnknown;
  int column = -1;   // the result column whose value it carries (0-based)
  bool isNew = true;  // a new value ("NEW_"), or one compared ("OLD_")
};

struct GeneratedStatement {
  std::string text;                   // empty: nothing to send
  std::vector<StatementParam> params;  // in order of appearance
  std::vector<int> readBack;          // columns the INSERT's SELECT returns, in its order
  std::string condition;              // UPDATE, DELETE: the text after WHERE
};

// What the write-back knows of a row: the values as stored when it was read
// (UPDATE, DELETE; empty when not known), the current values, and which
// columns the user gave a value.
struct RowImage {
  const std::vector<StoredValue>& stored;
  const std::vector<FieldValue>& current;
  const std::vector<bool>& assigned;  // per column; for an INSERT
  const std::vector<FieldValue>* original = nullptr;  // UPDATE: the values before the edit
};

// Whether the user may change the column's value.
bool IsWritable(const ColumnInfo& column) noexcept;

GeneratedStatement GenerateUpdate(const std::string& table, const std::vector<ColumnInfo>& columns,
                                  const RowImage& row);
GeneratedStatement GenerateInsert(const std::string& table, const std::vector<ColumnInfo>& columns,
                                  const RowImage& row);
GeneratedStatement GenerateDelete(const std::string& table, const std::vector<ColumnInfo>& columns,
                                  const RowImage& row);

// The row-count error: "[DAL][DApt]-400. Update command updated [0] instead
// of [1] record. Possible reasons: ...".
[[noreturn]] void ThrowRowCountError(WriteRequest request, long long count);

}  // namespace grid
