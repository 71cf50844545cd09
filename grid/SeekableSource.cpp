#include "grid/SeekableSource.h"

#include <string_view>

#include "dbaccess/DalError.h"
#include "dbaccess/Statement.h"
#include "dbaccess/NameEncoding.h"
#include "dbaccess/QuickQuery.h"
#include "dbaccess/SqlLexing.h"
#include "dbaccess/TextUtil.h"

namespace grid {
namespace {

struct Token {
  std::string text;  // a word as written; a quoted name without its quotes
  bool word = false;
  bool quoted = false;
};

// The tokens of s; nothing when it holds a literal or something that does
// not tokenize simply.
std::optional<std::vector<Token>> tokenize(std::string_view s) {
  std::vector<Token> tokens;
  for (std::size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (dbaccess::isBlank(c)) {
      ++i;
      continue;
    }
    const std::size_t skip = dbaccess::skipProtected(s, i);
    if (skip != i) {
      if (c == '-' || c == '/') {  // a comment
        i = skip;
        continue;
      }
      if (c == '\'' || skip - i < 2) return std::nullopt;  // a literal, or an unclosed quote
      std::string name(s.substr(i + 1, skip - i - 2));
      if (c != '[') {  // a doubled quote inside stands for one
        const std::string twice(2, c);
        for (std::size_t at = name.find(twice); at != std::string::npos; at = name.find(twice, at + 1))
          name.erase(at, 1);
      }
      tokens.push_back({std::move(name), false, true});
      i = skip;
      continue;
    }
    if (dbaccess::isWordChar(c)) {
      std::size_t j = i;
      while (j < s.size() && dbaccess::isWordChar(s[j])) ++j;
      tokens.push_back({std::string(s.substr(i, j - i)), true, false});
      i = j;
      continue;
    }
    tokens.push_back({std::string(1, c), false, false});
    ++i;
  }
  return tokens;
}

bool is(const Token& t, std::string_view word) { return t.word && dbaccess::equalsNoCase(t.text, word); }
bool isName(const Token& t) { return t.quoted || (t.word && !dbaccess::IsSqlKeyword(t.text)); }
bool isPunct(const Token& t, char c) { return !t.word && !t.quoted && t.text.size() == 1 && t.text[0] == c; }

// The result column that holds the row identifier, or -1.
int rowidColumnOf(sqlite3* db, const SeekableSource& source) {
  const std::string sql = "SELECT " + dbaccess::QuoteIdentifier(source.rowidName) + " FROM " +
                          dbaccess::QuoteIdentifier(source.schema) + "." + dbaccess::QuoteIdentifier(source.table);
  dbaccess::Statement st;
  try {
    st.Prepare(db, sql);
  } catch (const dbaccess::DalError&) {
    return -1;
  }
  const std::string origin = st.Reader().Column(0).originColumn;
  if (origin.empty()) return -1;
  for (std::size_t c = 0; c < source.columns.size(); ++c)
    if (dbaccess::equalsNoCase(source.columns[c], origin)) return static_cast<int>(c);
  return -1;
}

}  // namespace

std::optional<FromName> SeekableShape(const std::string& sql) {
  const auto tokens = tokenize(sql);
  if (!tokens) return std::nullopt;
  const std::vector<Token>& t = *tokens;
  std::size_t n = t.size();
  while (n > 0 && isPunct(t[n - 1], ';')) --n;
  std::size_t i = 0;
  auto at = [&](std::size_t k) -> const Token* { return k < n ? &t[k] : nullptr; };
  if (!at(i) || !is(t[i], "SELECT")) return std::nullopt;
  ++i;
  if (at(i) && (is(t[i], "DISTINCT"))) return std::nullopt;
  // The columns run to the first FROM outside brackets.
  int depth = 0;
  for (; i < n && !(depth == 0 && is(t[i], "FROM")); ++i) {
    if (isPunct(t[i], '(')) ++depth;
    if (isPunct(t[i], ')') && --depth < 0) return std::nullopt;
    if (isPunct(t[i], ';')) return std::nullopt;
  }
  if (i >= n) return std::nullopt;
  ++i;  // FROM
  if (!at(i) || !isName(t[i])) return std::nullopt;
  FromName from{{}, t[i++].text};
  if (at(i) && isPunct(t[i], '.')) {
    if (!at(i + 1) || !isName(t[i + 1])) return std::nullopt;
    from.schema = from.table;
    from.table = t[i + 1].text;
    i += 2;
  }
  if (at(i) && is(t[i], "AS")) {
    if (!at(i + 1) || !isName(t[i + 1])) return std::nullopt;
    i += 2;
  } else if (at(i) && isName(t[i])) {
    ++i;
  }
  if (at(i) && is(t[i], "ORDER")) {
    if (!at(i + 1) || !is(t[i + 1], "BY") || !at(i + 2)) return std::nullopt;
    i += 2;
    if (!isName(t[i]) && !(t[i].word && dbaccess::isDigit(t[i].text[0]))) return std::nullopt;
    ++i;
    if (at(i) && isPunct(t[i], '.')) {
      if (!at(i + 1) || !isName(t[i + 1])) return std::nullopt;
      i += 2;
    }
    if (at(i) && is(t[i], "ASC")) ++i;
  }
  if (i != n) return std::nullopt;
  return from;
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

    // What the name reaches: the first database holding an object of that
    // name, temp before main before the attached ones, must hold the table.
    const auto objects = dbaccess::QueryRows(
        db,
        "SELECT l.schema, l.type, l.wr FROM pragma_table_list AS l"
        " JOIN pragma_database_list AS d ON d.name = l.schema"
        " WHERE l.name = ?1 COLLATE NOCASE AND (?2 = '' OR l.schema = ?2 COLLATE NOCASE)"
        " ORDER BY CASE d.name WHEN 'temp' THEN -1 ELSE d.seq END LIMIT 1",
        {0, 1, 2}, dbaccess::kAllRows, {from->table, from->schema});
    if (objects.size() != 1 || objects[0][0] != source.schema || objects[0][1] != "table" || objects[0][2] != "0")
      return std::nullopt;

    const auto names = dbaccess::QueryRows(db, "SELECT name FROM pragma_table_xinfo(?1, ?2)", {0}, dbaccess::kAllRows,
                                           {source.table, source.schema});
    for (const char* candidate : {"rowid", "_rowid_", "oid"}) {
      bool taken = false;
      for (const auto& row : names) taken = taken || dbaccess::equalsNoCase(row[0], candidate);
      if (!taken) {
        source.rowidName = candidate;
        break;
      }
    }
    if (source.rowidName.empty()) return std::nullopt;
    // A column named like the row identifier would be taken for it.
    for (const std::string& origin : source.columns)
      for (const char* alias : {"rowid", "_rowid_", "oid"})
        if (dbaccess::equalsNoCase(origin, alias))
          for (const auto& row : names)
            if (dbaccess::equalsNoCase(row[0], alias)) return std::nullopt;
    // The result column holding the row identifier: the engine names the
    // identifier's origin after an INTEGER PRIMARY KEY, else "rowid".
    source.rowidColumn = rowidColumnOf(db, source);

    const auto reverse = dbaccess::QueryRows(db, "PRAGMA reverse_unordered_selects", {0});
    if (reverse.size() != 1 || reverse[0][0] != "0") return std::nullopt;

    const auto plan = dbaccess::QueryRows(db, std::string("EXPLAIN QUERY PLAN ") + text, {3});
    if (plan.size() != 1) return std::nullopt;
    const std::string& detail = plan[0][0];
    if (detail.rfind("SCAN ", 0) != 0 || detail.find(" USING ") != std::string::npos) return std::nullopt;
    return source;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace grid
