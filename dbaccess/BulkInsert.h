// One prepared INSERT of values into chosen columns of one table, run once
// per row with new values, for the CSV import: the statement is
//   INSERT INTO "schema"."table"("c1", "c2", ...) VALUES(?1, ?2, ...)
// with every name through QuoteIdentifier and every value bound. A text is
// bound without a copy: it must stay unchanged until Insert returns.
//
// The caller runs it inside its own transaction (one for all rows); Insert
// raises the engine's error, after which the statement is reset and ready
// again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dbaccess/EngineHandles.h"

namespace dbaccess {

class DatabaseConnection;

class BulkInsert {
public:
  // Prepares the statement; raises the engine's error.
  BulkInsert(DatabaseConnection& conn, const std::string& schema, const std::string& table,
             const std::vector<std::string>& columns);

  // Values for the next row; column is 0-based.
  void BindNull(int column) noexcept;
  void BindText(int column, std::string_view text) noexcept;
  void BindInteger(int column, std::int64_t value) noexcept;
  void BindReal(int column, double value) noexcept;
  // Inserts the row.
  void Insert();

private:
  sqlite3* m_db;
  std::string m_sql;
  StmtHandle m_st;
};

}  // namespace dbaccess
