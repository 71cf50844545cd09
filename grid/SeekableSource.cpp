/*
 * Decides whether a prepared SELECT's rows can be reached by row-identifier seeks. SeekableShape
 * checks the statement's text through ReadSelect, and FindSeekableSource runs that check first,
 * before asking the engine anything. FindSeekableSource then requires every result column to
 * originate in one table, resolves the FROM name to that same rowid table, and refuses a column
 * that would hide the row identifier. Last, it asks the engine about scan order and the query
 * plan. Any exception on the way yields nothing.
 */
#include "grid/SeekableSource.h"

#include <string_view>

#include "dbaccess/QuickQuery.h"
#include "dbaccess/ResolvedObject.h"
#include "dbaccess/SqlLexing.h"
#include "dbaccess/TextUtil.h"
#include "grid/SelectShape.h"

namespace grid {

std::optional<FromName> SeekableShape(const std::string& sql) {
  const auto shape = ReadSelect(sql);
  if (!shape || !shape->cteNames.empty() || shape->distinct || shape->filtered || shape->compound ||
      shape->sources.size() != 1)
    return std::nullopt;
  const FromSource& from = shape->sources.front();
  if (from.kind != FromSource::Kind::Table || from.indexHint) return std::nullopt;
  // ORDER BY: nothing, or one column name or number, ascending.
  const std::vector<dbaccess::SqlToken>& o = shape->orderBy;
  std::size_t k = 0;
  // Only the ORDER BY term's form is checked here; which column it names is left to the plan check
  // below.
  if (!o.empty()) {
    const bool number = o[0].kind == dbaccess::SqlToken::Kind::Word && dbaccess::isDigit(o[0].text[0]);
    if (!o[0].IsName() && !number) return std::nullopt;
    k = 1;
    // For "t.rowid ASC", k goes 1, then 3 past ". rowid", then 4 past ASC, which equals the token
    // count.
    if (k + 1 < o.size() && o[k].IsPunct('.') && o[k + 1].IsName()) k += 2;
    if (k < o.size() && o[k].Is("ASC")) ++k;
  }
  if (k != o.size()) return std::nullopt;
  return FromName{from.schema, from.name};
}

std::optional<SeekableSource> FindSeekableSource(sqlite3* db, const dbaccess::RowReader& statement) noexcept {
  try {
    if (!db || !statement.ReadOnly()) return std::nullopt;
    const std::string text = statement.Sql();
    const auto from = SeekableShape(text);
    if (!from) return std::nullopt;

    SeekableSource source;
    const int columns = statement.ColumnCount();
    if (columns <= 0) return std::nullopt;
    for (int c = 0; c < columns; ++c) {
      const dbaccess::ColumnSource column = statement.Column(c);
      // An expression or a constant has no origin, so one such column makes the result sequential.
      if (column.originDatabase.empty() || column.originTable.empty() || column.originColumn.empty())
        return std::nullopt;
      if (c == 0) {
        source.schema = column.originDatabase;
        source.table = column.originTable;
      } else if (source.schema != column.originDatabase || source.table != column.originTable) {
        return std::nullopt;
      }
      source.columns.push_back(column.originColumn);
    }
    // The FROM clause names the table itself, not a view over it.
    if (!dbaccess::equalsNoCase(from->table, source.table)) return std::nullopt;
    if (!from->schema.empty() && !dbaccess::equalsNoCase(from->schema, source.schema)) return std::nullopt;

    // What the name reaches must be the table: an ordinary rowid table.
    const auto object = dbaccess::ResolveObject(db, from->schema, from->table);
    // A temp table or attached database that shadows the name resolves to another schema and fails
    // the schema comparison.
    if (!object || object->schema != source.schema || object->type != "table" || !object->HasRowid())
      return std::nullopt;
    source.rowidName = object->rowidName;
    // A column named like the row identifier would be taken for it.
    for (const std::string& origin : source.columns)
      for (const char* alias : {"rowid", "_rowid_", "oid"})
        if (dbaccess::equalsNoCase(origin, alias) && object->HasColumn(alias)) return std::nullopt;
    // The result column holding the row identifier.
    for (std::size_t c = 0; c < source.columns.size() && source.rowidColumn < 0; ++c)
      if (dbaccess::equalsNoCase(source.columns[c], object->rowidOrigin)) source.rowidColumn = static_cast<int>(c);

    const auto reverse = dbaccess::QueryRows(db, "PRAGMA reverse_unordered_selects", {0});
    // One row reading "0" means unordered scans keep b-tree order; any other answer is refused.
    if (reverse.size() != 1 || reverse[0][0] != "0") return std::nullopt;

    // Column 3 of each plan row holds the detail text.
    const auto plan = dbaccess::QueryRows(db, std::string("EXPLAIN QUERY PLAN ") + text, {3});
    if (plan.size() != 1) return std::nullopt;
    const std::string& detail = plan[0][0];
    // A single "SCAN ..." row without " USING " reads the table's own b-tree; an index or a sort
    // would add the word or another row.
    if (detail.rfind("SCAN ", 0) != 0 || detail.find(" USING ") != std::string::npos) return std::nullopt;
    return source;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace grid
