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
// DELETE: the values as fetched). After an INSERT the columns the database
// fills in (auto-increment, row identifier) are read back in the same text:
// "; \r\nSELECT ... FROM <table> WHERE ..." comparing the new values, an
// auto-increment key that holds its placeholder with LAST_INSERT_AUTOGEN()
// and never the row identifier.
//
// Names are written as the schema listing writes them; parameters are
// "NEW_"/"OLD_" and the column's name, a repeat within one statement getting
// "$#" and a running number, where every character the engine cannot read
// in a parameter name (a blank, "#", ".", quotes) is written as "_". A list that would grow past 60 characters on its
// line goes on on a new line indented by two spaces.
//
// Errors: "[DAL][Phys]-329. Cannot generate update query. WHERE condition is
// empty" and "...-330. ... Update table undefined" (EDALException).
#pragma once

#include <string>
#include <vector>

#include "dbaccess/CommandParams.h"
#include "grid/ColumnInfo.h"
#include "grid/FieldValue.h"

namespace grid {

enum class WriteRequest { Insert, Update, Delete };

struct StatementParam {
  std::string name;  // without the ":"
  dbaccess::ParamValue value;
  dbaccess::ParamType type = dbaccess::ParamType::ptUnknown;
};

struct GeneratedStatement {
  std::string text;                   // empty: nothing to send
  std::vector<StatementParam> params;  // in order of appearance
  std::vector<int> readBack;          // columns the INSERT's SELECT returns, in its order
};

// What the write-back knows of a row: the values as fetched (UPDATE,
// DELETE), the current values, and which columns the user gave a value.
struct RowImage {
  const std::vector<FieldValue>& original;
  const std::vector<FieldValue>& current;
  const std::vector<bool>& assigned;  // per column; for an INSERT
};

// The update table as the statements write it: the settled name parsed and
// quoted like the schema listing, its catalog kept unless it is the default.
std::string WriteTableName(const std::string& updateTable, const std::string& defaultCatalog);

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
