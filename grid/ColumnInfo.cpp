#include "grid/ColumnInfo.h"

#include <string_view>

#include "dbaccess/EngineError.h"
#include "dbaccess/TextUtil.h"
#include "grid/TypeTable.h"

namespace grid {
namespace {

std::string text(const char* s) { return s ? s : ""; }

// The declared type that the first row's storage class gives.
std::string typeFromStorage(sqlite3_stmt* st, int col, bool rowAtHand) {
  if (!rowAtHand) return {};
  switch (sqlite3_column_type(st, col)) {
    case SQLITE_INTEGER: return "INT64";
    case SQLITE_FLOAT: return "REAL";
    case SQLITE_TEXT: return "NVARCHAR(" + std::to_string(MaxStringSize) + ")";
    case SQLITE_BLOB: return "BLOB";
    default: return {};
  }
}

void applyNameRules(ColumnInfo& c) {
  const auto cut = c.name.find("::");
  if (cut != std::string::npos) {
    c.declaredType = c.name.substr(cut + 2);
    c.name.resize(cut);
  }
  constexpr std::string_view kHiddenPrefix = "DAL__";
  if (c.name.size() >= kHiddenPrefix.size() &&
      dbaccess::equalsNoCase(std::string_view(c.name).substr(0, kHiddenPrefix.size()), kHiddenPrefix)) {
    c.name.erase(0, kHiddenPrefix.size());
    c.hidden = true;
  }
}

void readTableFacts(sqlite3* db, ColumnInfo& c) {
  const char* type = nullptr;
  const char* collation = nullptr;
  int notNull = 0, primaryKey = 0, autoinc = 0;
  const int rc = sqlite3_table_column_metadata(db, c.originDatabase.c_str(), c.originTable.c_str(),
                                               c.originColumn.c_str(), &type, &collation, &notNull,
                                               &primaryKey, &autoinc);
  if (rc != SQLITE_OK) throw dbaccess::engineError(db, rc);
  c.allowsNull = notNull == 0;
  c.inPrimaryKey = primaryKey != 0;
  c.autoIncrement = c.autoIncrement || autoinc != 0;
}

void assignFieldNames(std::vector<ColumnInfo>& columns) {
  auto taken = [&](const std::string& n, std::size_t before) {
    for (std::size_t i = 0; i < before; ++i)
      if (dbaccess::equalsNoCase(columns[i].fieldName, n)) return true;
    return false;
  };
  for (std::size_t i = 0; i < columns.size(); ++i) {
    ColumnInfo& c = columns[i];
    c.fieldName = c.name;
    for (int n = 1; taken(c.fieldName, i); ++n) c.fieldName = c.name + "_" + std::to_string(n);
  }
}

}  // namespace

std::vector<ColumnInfo> DescribeColumns(sqlite3* db, sqlite3_stmt* st, bool rowAtHand) {
  const int count = sqlite3_column_count(st);
  std::vector<ColumnInfo> columns(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    ColumnInfo& c = columns[static_cast<std::size_t>(i)];
    c.position = i + 1;
    c.name = text(sqlite3_column_name(st, i));
    c.declaredType = text(sqlite3_column_decltype(st, i));
    applyNameRules(c);
    if (c.declaredType.empty()) c.declaredType = typeFromStorage(st, i, rowAtHand);

    const TypeFacts facts = DescribeType(c.name, c.declaredType);
    c.kind = facts.kind;
    c.size = facts.size;
    c.precision = facts.precision;
    c.scale = facts.scale;
    c.fixedLength = facts.fixedLength;
    c.longData = IsLongDataKind(facts.kind);
    c.rowId = facts.rowId;
    c.autoIncrement = facts.rowId;

    c.originDatabase = text(sqlite3_column_database_name(st, i));
    c.originTable = text(sqlite3_column_table_name(st, i));
    c.originColumn = text(sqlite3_column_origin_name(st, i));
    if (c.HasOrigin()) readTableFacts(db, c);
    c.required = !c.allowsNull && !c.autoIncrement;
  }
  assignFieldNames(columns);
  return columns;
}

int DisplayWidth(const ColumnInfo& column) noexcept {
  switch (column.kind) {
    case ColumnKind::dtAnsiString:
    case ColumnKind::dtWideString: return column.size;
    case ColumnKind::dtBCD:
    case ColumnKind::dtFmtBCD: return column.precision + 1;
    default: return DefaultDisplayWidth(column.kind);
  }
}

}  // namespace grid
