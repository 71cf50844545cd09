/*
 * Wraps a prepared statement handle for reading: its column descriptions, the table definition of
 * an origin column, its text, and the current row's values. Each text and blob is copied into a
 * std::string or vector, and a null pointer from the engine reads as empty. ColumnCount, Sql and
 * ReadOnly answer 0, empty or false for a null statement.
 */
#include "dbaccess/RowReader.h"

#include "dbaccess/EngineError.h"
#include "engine/Engine.h"

namespace dbaccess {
namespace {

// A null from the engine (no declared type, or no origin for an expression) becomes an empty
// string.
std::string copied(const char* s) { return s ? s : ""; }

}  // namespace

int RowReader::ColumnCount() const noexcept { return m_st ? sqlite3_column_count(m_st) : 0; }

ColumnSource RowReader::Column(int col) const {
  ColumnSource c;
  c.name = copied(sqlite3_column_name(m_st, col));
  c.declaredType = copied(sqlite3_column_decltype(m_st, col));
  c.originDatabase = copied(sqlite3_column_database_name(m_st, col));
  c.originTable = copied(sqlite3_column_table_name(m_st, col));
  c.originColumn = copied(sqlite3_column_origin_name(m_st, col));
  return c;
}

TableColumnFacts RowReader::TableFacts(const ColumnSource& column) const {
  // The metadata call needs the connection the statement belongs to, not the statement itself.
  sqlite3* db = sqlite3_db_handle(m_st);
  const char* type = nullptr;
  const char* collation = nullptr;
  int notNull = 0, primaryKey = 0, autoinc = 0;
  // Looks the origin column up in its table's definition. The declared type and collation outputs
  // are fetched and not used.
  const int rc = sqlite3_table_column_metadata(db, column.originDatabase.c_str(), column.originTable.c_str(),
                                               column.originColumn.c_str(), &type, &collation, &notNull,
                                               &primaryKey, &autoinc);
  // A column with no origin has empty names, and this look-up then fails with the engine's error.
  if (rc != SQLITE_OK) throw engineError(db, rc);
  return {notNull != 0, primaryKey != 0, autoinc != 0};
}

std::string RowReader::Sql() const { return m_st ? copied(sqlite3_sql(m_st)) : std::string(); }

bool RowReader::ReadOnly() const noexcept { return m_st && sqlite3_stmt_readonly(m_st) != 0; }

// Anything other than the four value classes, that is SQLITE_NULL, maps to Null.
StorageClass RowReader::Type(int col) const noexcept {
  switch (sqlite3_column_type(m_st, col)) {
    case SQLITE_INTEGER: return StorageClass::Integer;
    case SQLITE_FLOAT: return StorageClass::Float;
    case SQLITE_TEXT: return StorageClass::Text;
    case SQLITE_BLOB: return StorageClass::Binary;
    default: return StorageClass::Null;
  }
}

std::int64_t RowReader::Int64(int col) const noexcept { return sqlite3_column_int64(m_st, col); }

double RowReader::Double(int col) const noexcept { return sqlite3_column_double(m_st, col); }

std::string RowReader::Text(int col) const {
  // The text first, then its length: the length is that of the converted form.
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, col));
  // A NULL value gives a null pointer and reads as an empty string.
  if (!p) return {};
  // The byte count excludes the terminator, so zero bytes inside the text are kept.
  return std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(m_st, col)));
}

void RowReader::TextInto(int col, std::string& into) const {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, col));
  // into is cleared, so it never keeps the previous row's text.
  if (!p) into.clear();
  else into.assign(p, static_cast<std::size_t>(sqlite3_column_bytes(m_st, col)));
}

void RowReader::BytesInto(int col, std::vector<unsigned char>& into) const {
  // As in Text, the pointer comes before the byte count. A zero-length blob also gives a null
  // pointer, so it reads as empty.
  const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(m_st, col));
  if (!p) into.clear();
  else into.assign(p, p + sqlite3_column_bytes(m_st, col));
}

std::vector<unsigned char> RowReader::Bytes(int col) const {
  const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(m_st, col));
  if (!p) return {};
  return std::vector<unsigned char>(p, p + sqlite3_column_bytes(m_st, col));
}

}  // namespace dbaccess
