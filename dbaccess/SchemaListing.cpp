// The schema listings of DatabaseConnection: tables and views from the
// schema tables, the columns of one table from PRAGMA table_info, with the
// field-list cache that lives as long as the open connection.
#include <cctype>
#include <cstring>

#include "dbaccess/DatabaseConnection.h"
#include "dbaccess/EngineError.h"
#include "dbaccess/NameEncoding.h"
#include "dbaccess/QuickQuery.h"
#include "dbaccess/TextUtil.h"

namespace dbaccess {
namespace {

// The listing statement for catalog c with its conditions.
std::string tableListSql(const std::string& c, const std::string& pattern, ObjectScopes scopes,
                         TableKinds kinds) {
  // MAIN and TEMP read the unprefixed schema table, while any other catalog prefixes sqlite_master
  // with its quoted name. sqlite_temp_master is always unioned in unprefixed.
  const bool plainCatalog = equalsNoCase(c, "MAIN") || equalsNoCase(c, "TEMP");
  const std::string p = plainCatalog ? std::string() : QuoteIdentifier(c) + ".";
  // The union tags temp rows with tmp = 1 and adds rows for the two schema tables themselves.
  // TABLE_TYPE is 1 for a table, 3 for a temporary table and 2 for a view; other types get NULL.
  // TABLE_SCOPE is 2 for names starting with sqlite_, else 0.
  std::string sql =
      "SELECT NULL AS RECNO, " + QuoteLiteral(c) +
      " AS CATALOG_NAME, NULL AS SCHEMA_NAME, tbl_name AS TABLE_NAME, CASE type WHEN 'table' "
      "THEN CASE tmp WHEN 0 THEN 1 ELSE 3 END WHEN 'view' THEN 2 END AS TABLE_TYPE, CASE WHEN "
      "instr(tbl_name, 'sqlite_')=1 THEN 2 ELSE 0 END AS TABLE_SCOPE FROM (SELECT t1.*, 0 AS "
      "tmp FROM " +
      p +
      "sqlite_master t1 UNION ALL SELECT t2.*, 1 AS tmp FROM sqlite_temp_master t2 UNION ALL "
      "SELECT 'table', 'sqlite_master', 'sqlite_master', 0, null, 0 UNION ALL SELECT 'table', "
      "'sqlite_temp_master', 'sqlite_temp_master', 0, null, 1 )";

  std::vector<std::string> conds;
  // For TEMP only temp-side rows remain. Other catalogs keep both sides, subject to the kind
  // filter.
  if (equalsNoCase(c, "TEMP")) conds.push_back("tmp = 1");
  std::vector<std::string> alts;
  if (kinds & tkTable) alts.push_back("type = 'table' AND tmp = 0");
  if (kinds & tkTempTable) alts.push_back("type = 'table' AND tmp = 1");
  if (kinds & tkView) alts.push_back("type = 'view'");
  // The always-false alternative keeps the parentheses from being empty, so kinds == 0, or only
  // tkSynonym or tkLocalTable, yields no rows rather than invalid SQL.
  if ((kinds & (tkSynonym | tkLocalTable)) || kinds == 0) alts.push_back("0 = 1");
  std::string kindCond = "(";
  for (std::size_t i = 0; i < alts.size(); ++i) kindCond += (i ? " OR " : "") + alts[i];
  conds.push_back(kindCond + ")");
  const bool my = scopes & osMy, system = scopes & osSystem;
  // With both or neither of osMy and osSystem there is no name condition; osOther is never
  // consulted.
  if (!(my && system)) {
    if (my) conds.push_back("(instr(tbl_name, 'sqlite_')=0)");
    else if (system) conds.push_back("(instr(tbl_name, 'sqlite_')=1)");
  }
  // LIKE makes % and _ wildcards, and the engine's default LIKE ignores ASCII letter case.
  if (!pattern.empty()) conds.push_back("tbl_name LIKE " + QuoteLiteral(pattern));
  for (std::size_t i = 0; i < conds.size(); ++i) sql += (i ? " AND " : " WHERE ") + conds[i];
  return sql + " ORDER BY UPPER(tbl_name)";
}

// The name part upper-cased where the engine would match it regardless of
// case: an unquoted part, or one of ASCII identifier and quote characters.
std::string cacheName(const ParsedName& n) {
  auto simple = [](unsigned char c) {
    return std::isalnum(c) || std::strchr("_#$\"[]`", c) != nullptr;
  };
  bool allSimple = true;
  for (unsigned char c : n.name) allSimple = allSimple && c < 0x80 && simple(c);
  return (!n.nameQuoted || allSimple) ? upperAscii(n.name) : n.name;
}

}  // namespace

void DatabaseConnection::GetTableNames(const std::string& catalog, const std::string&,
                                       const std::string& pattern, std::vector<std::string>& list,
                                       ObjectScopes scopes, TableKinds kinds, bool fullNames,
                                       std::vector<std::string>* sqlNames) {
  // An empty catalog lists MAIN.
  const std::string c = catalog.empty() ? std::string("MAIN") : catalog;
  sqlite3* db = handle();
  // Columns 1 and 3 are CATALOG_NAME and TABLE_NAME, read as row[0] and row[1].
  auto rows = QueryRows(db, tableListSql(c, pattern, scopes, kinds), {1, 3});
  list.clear();
  if (sqlNames) sqlNames->clear();
  for (const auto& row : rows) {
    list.push_back(fullNames ? EncodeFullName(row[0], row[1], m_defaultCatalog) : row[1]);
    if (!sqlNames) continue;
    // The SQL name carries the catalog only for full names whose catalog is not empty, not "*" and
    // not the default one (compared without case).
    const bool withCatalog = fullNames && !(row[0].empty() || row[0] == "*" || equalsNoCase(row[0], m_defaultCatalog));
    sqlNames->push_back(SqlName(withCatalog ? row[0] : std::string(), row[1]));
  }
}

void DatabaseConnection::GetFieldNames(const std::string& catalog, const std::string&,
                                       const std::string& table, const std::string&,
                                       std::vector<std::string>& list) {
  sqlite3* db = handle();
  ParsedName parsed = ParseObjectName(table);
  if (parsed.catalog.empty()) parsed.catalog = catalog;
  const std::string name = cacheName(parsed);
  // Both parts are fully upper-cased, so table names differing only in ASCII case share one cache
  // entry. A missing catalog keys under m_defaultCatalog.
  const auto key = std::make_pair(upperAscii(parsed.catalog.empty() ? m_defaultCatalog : parsed.catalog), upperAscii(name));

  auto hit = m_fieldCache.find(key);
  if (hit == m_fieldCache.end()) {
    const bool plainCatalog = parsed.catalog.empty() || equalsNoCase(parsed.catalog, "MAIN");
    const std::string p = plainCatalog ? std::string() : QuoteIdentifier(parsed.catalog) + ".";
    auto rows = QueryRows(db, "PRAGMA " + p + "table_info(" + QuoteIdentifier(name) + ")", {1});
    std::vector<std::string> columns;
    for (auto& r : rows) columns.push_back(std::move(r[0]));
    hit = m_fieldCache.emplace(key, std::move(columns)).first;
  }
  list.clear();
  // Columns are cached raw and encoded anew on every call.
  for (const std::string& col : hit->second) list.push_back(EncodeObjectName(col));
}

}  // namespace dbaccess
