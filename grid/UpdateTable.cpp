#include "grid/UpdateTable.h"

#include "dbaccess/NameEncoding.h"
#include "dbaccess/SqlLexing.h"
#include "dbaccess/TextUtil.h"

namespace grid {
namespace {

using dbaccess::isBlank;

// The index after the parenthesis that closes the one at open.
std::size_t closingParen(std::string_view s, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < s.size();) {
    const std::size_t skip = dbaccess::skipProtected(s, i);
    if (skip != i) {
      i = skip;
      continue;
    }
    if (s[i] == '(') ++depth;
    else if (s[i] == ')' && --depth == 0) return i + 1;
    ++i;
  }
  return s.size();
}

std::size_t skipBlanksAndComments(std::string_view s, std::size_t i) {
  while (i < s.size()) {
    if (isBlank(s[i])) {
      ++i;
      continue;
    }
    const std::size_t skip = s[i] == '-' || s[i] == '/' ? dbaccess::skipProtected(s, i) : i;
    if (skip == i) break;
    i = skip;
  }
  return i;
}

// The name starting at i: up to a blank, ",", ";" or "(" outside quotes.
std::string nameAt(std::string_view s, std::size_t i) {
  const std::size_t start = i;
  while (i < s.size() && !isBlank(s[i]) && s[i] != ',' && s[i] != ';' && s[i] != '(') {
    const bool quote = s[i] == '"' || s[i] == '[' || s[i] == '`';
    i = quote ? dbaccess::skipProtected(s, i) : i + 1;
  }
  return std::string(s.substr(start, i - start));
}

}  // namespace

std::string StatementTableName(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t skip = dbaccess::skipProtected(s, i);
    if (skip != i) {
      i = skip;
      continue;
    }
    if (s[i] == '(') {
      i = closingParen(s, i);
      continue;
    }
    if (!dbaccess::isWordChar(s[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < s.size() && dbaccess::isWordChar(s[end])) ++end;
    if (!dbaccess::equalsNoCase(s.substr(i, end - i), "FROM")) {
      i = end;
      continue;
    }
    const std::size_t at = skipBlanksAndComments(s, end);
    if (at < s.size() && s[at] == '(') {
      const std::size_t close = closingParen(s, at);
      const std::size_t innerEnd = close > at + 1 && s[close - 1] == ')' ? close - 1 : close;
      return StatementTableName(s.substr(at + 1, innerEnd - at - 1));
    }
    return at < s.size() ? nameAt(s, at) : std::string();
  }
  return {};
}

std::string SettleUpdateTable(std::string_view statementSql, std::vector<ColumnInfo>& columns) {
  const std::string named = StatementTableName(statementSql);
  std::string firstOrigin;
  for (const ColumnInfo& c : columns) {
    if (!c.originTable.empty()) {
      firstOrigin = c.originTable;
      break;
    }
  }
  const std::string namedTable = dbaccess::ParseObjectName(named).name;
  const bool allBase = !named.empty() && !firstOrigin.empty() && !dbaccess::equalsNoCase(namedTable, firstOrigin);
  const std::string updateTable = named.empty() ? firstOrigin : named;
  const std::string updateName = named.empty() ? firstOrigin : namedTable;

  bool anyKey = false;
  for (ColumnInfo& c : columns) {
    c.baseColumn = !updateTable.empty() && (allBase || dbaccess::equalsNoCase(c.originTable, updateName));
    c.inKey = c.baseColumn && c.inPrimaryKey;
    anyKey = anyKey || c.inKey;
  }
  if (!anyKey) {
    for (ColumnInfo& c : columns) {
      if (c.rowId && c.baseColumn) {
        c.inKey = true;
        break;
      }
    }
  }
  for (ColumnInfo& c : columns) c.readOnly = !c.HasOrigin() || !c.baseColumn || (c.hidden && !c.rowId);
  return updateTable;
}

}  // namespace grid
