/*
 * Builds each column in order: the source name and declared type, then the name rules, then a
 * fallback type from the first row's storage class, then the type table's facts, then the table
 * look-up for columns with an origin. Field names come last, once every column's name and hidden
 * flag are settled.
 */
#include "grid/ColumnInfo.h"

#include <string_view>

#include "dbaccess/TextUtil.h"
#include "grid/TypeTable.h"

namespace grid {
namespace {

// The declared type that the first row's storage class gives.
std::string typeFromStorage(const dbaccess::RowReader& reader, int col, bool rowAtHand) {
  // Without a current row there is no storage class to read, so the type stays empty.
  if (!rowAtHand) return {};
  switch (reader.Type(col)) {
    case dbaccess::StorageClass::Integer: return "INT64";
    case dbaccess::StorageClass::Float: return "REAL";
    case dbaccess::StorageClass::Text: return "NVARCHAR(" + std::to_string(MaxStringSize) + ")";
    case dbaccess::StorageClass::Binary: return "BLOB";
    case dbaccess::StorageClass::Null: break;
  }
  return {};
}

void applyNameRules(ColumnInfo& c) {
  // "price::REAL" becomes name "price" with declared type "REAL", overriding the source's declared
  // type.
  const auto cut = c.name.find("::");
  if (cut != std::string::npos) {
    c.declaredType = c.name.substr(cut + 2);
    c.name.resize(cut);
  }
  // Checked after the "::" cut, so "DAL__id::INT" ends as a hidden column named "id" with type
  // "INT".
  constexpr std::string_view kHiddenPrefix = "DAL__";
  if (c.name.size() >= kHiddenPrefix.size() &&
      dbaccess::equalsNoCase(std::string_view(c.name).substr(0, kHiddenPrefix.size()), kHiddenPrefix)) {
    c.name.erase(0, kHiddenPrefix.size());
    c.hidden = true;
  }
}

void readTableFacts(const dbaccess::RowReader& reader, const dbaccess::ColumnSource& source, ColumnInfo& c) {
  const dbaccess::TableColumnFacts facts = reader.TableFacts(source);
  c.allowsNull = !facts.notNull;
  c.inPrimaryKey = facts.inPrimaryKey;
  // OR keeps the rowId-based flag set in DescribeColumns; table facts can only add auto-increment.
  c.autoIncrement = c.autoIncrement || facts.autoIncrement;
}

void assignFieldNames(std::vector<ColumnInfo>& columns) {
  // Hidden columns are no fields and take no name from them.
  auto taken = [&](const std::string& n, std::size_t before) {
    for (std::size_t i = 0; i < before; ++i)
      if (!columns[i].hidden && dbaccess::equalsNoCase(columns[i].fieldName, n)) return true;
    return false;
  };
  for (std::size_t i = 0; i < columns.size(); ++i) {
    ColumnInfo& c = columns[i];
    c.fieldName = c.name;
    if (c.hidden) continue;
    // For names a, A, a: the second becomes "A_1"; the third skips "a_1" (it matches "A_1" without
    // regard to case) and becomes "a_2".
    for (int n = 1; taken(c.fieldName, i); ++n) c.fieldName = c.name + "_" + std::to_string(n);
  }
}

}  // namespace

std::vector<ColumnInfo> DescribeColumns(const dbaccess::RowReader& reader, bool rowAtHand) {
  const int count = reader.ColumnCount();
  std::vector<ColumnInfo> columns(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    ColumnInfo& c = columns[static_cast<std::size_t>(i)];
    const dbaccess::ColumnSource source = reader.Column(i);
    c.position = i + 1;
    c.name = source.name;
    c.declaredType = source.declaredType;
    applyNameRules(c);
    // Runs after the name rules, so a type given by "::" is never replaced by the storage class.
    if (c.declaredType.empty()) c.declaredType = typeFromStorage(reader, i, rowAtHand);

    const TypeFacts facts = DescribeType(c.name, c.declaredType);
    c.kind = facts.kind;
    c.size = facts.size;
    c.precision = facts.precision;
    c.scale = facts.scale;
    c.fixedLength = facts.fixedLength;
    c.longData = IsLongDataKind(facts.kind);
    c.rowId = facts.rowId;
    c.autoIncrement = facts.rowId;

    c.originDatabase = source.originDatabase;
    c.originTable = source.originTable;
    c.originColumn = source.originColumn;
    if (c.HasOrigin()) readTableFacts(reader, source, c);
    // Without an origin, allowsNull keeps its default true, so such a column is never required.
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
    // A precision of 10 gives a width of 11.
    case ColumnKind::dtFmtBCD: return column.precision + 1;
    default: return DefaultDisplayWidth(column.kind);
  }
}

}  // namespace grid
