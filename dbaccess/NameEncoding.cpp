/*
 * Writes names two ways: EncodeObjectName and EncodeFullName make names for lists, passing
 * well-formed quoted forms through and picking one of three quote styles, while SqlName quotes
 * engine-held names for generated SQL unless they are plain non-keywords. ParseObjectName splits a
 * listed name back at dots outside quotes.
 */
#include "dbaccess/NameEncoding.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "dbaccess/SqlLexing.h"
#include "dbaccess/TextUtil.h"
#include "engine/Engine.h"

namespace dbaccess {
namespace {

// Matched after ASCII upper-casing; SqlName also asks the engine's own keyword check,
// EncodeObjectName uses this list alone.
constexpr std::array<std::string_view, 124> kKeywords = {
    "ABORT", "ADD", "AFTER", "ALL", "ALTER", "ANALYZE", "AND", "AS", "ASC", "ATTACH",
    "AUTOINCREMENT", "BEFORE", "BEGIN", "BETWEEN", "BY", "CASCADE", "CASE", "CAST", "CHECK",
    "COLLATE", "COLUMN", "COMMIT", "CONFLICT", "CONSTRAINT", "CREATE", "CROSS", "CURRENT_DATE",
    "CURRENT_TIME", "CURRENT_TIMESTAMP", "DATABASE", "DEFAULT", "DEFERRABLE", "DEFERRED",
    "DELETE", "DESC", "DETACH", "DISTINCT", "DROP", "EACH", "ELSE", "END", "ESCAPE", "EXCEPT",
    "EXCLUSIVE", "EXISTS", "EXPLAIN", "FAIL", "FOR", "FOREIGN", "FROM", "FULL", "GLOB", "GROUP",
    "HAVING", "IF", "IGNORE", "IMMEDIATE", "IN", "INDEX", "INITIALLY", "INNER", "INSERT",
    "INSTEAD", "INTERSECT", "INTO", "IS", "ISNULL", "JOIN", "KEY", "LEFT", "LIKE", "LIMIT",
    "MATCH", "NATURAL", "NOT", "NOTNULL", "NULL", "OF", "OFFSET", "ON", "OR", "ORDER", "OUTER",
    "PLAN", "PRAGMA", "PRIMARY", "QUERY", "RAISE", "REFERENCES", "REGEXP", "REINDEX", "RENAME",
    "REPLACE", "RESTRICT", "RIGHT", "ROLLBACK", "ROW", "SELECT", "SET", "TABLE", "TEMP",
    "TEMPORARY", "THEN", "TO", "TRANSACTION", "TRIGGER", "UNION", "UNIQUE", "UPDATE", "USING",
    "VACUUM", "VALUES", "VIEW", "VIRTUAL", "WHEN", "WHERE"};

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The inner text of a quoted identifier has no lone closing quote: for
// doubling quotes every one is doubled, for brackets no "]" occurs.
bool wellFormedInner(std::string_view inner, char close, bool doubling) {
  for (std::size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] != close) continue;
    if (!doubling) return false;
    // With doubling, a closing character must be followed by a second one: a""b is well formed,
    // a"b or a trailing lone quote is not.
    if (i + 1 >= inner.size() || inner[i + 1] != close) return false;
    ++i;
  }
  return true;
}

bool alreadyQuoted(const std::string& n) {
  // Fewer than three characters cannot hold an opening, a closing and an inner character, so "" is
  // not taken as quoted and gets enclosed again.
  if (n.size() < 3) return false;
  const std::string_view inner = std::string_view(n).substr(1, n.size() - 2);
  if (n.front() == '"' && n.back() == '"') return wellFormedInner(inner, '"', true);
  if (n.front() == '[' && n.back() == ']') return wellFormedInner(inner, ']', false);
  if (n.front() == '`' && n.back() == '`') return wellFormedInner(inner, '`', true);
  return false;
}

}  // namespace

bool IsSqlKeyword(const std::string& word) {
  const std::string up = upperAscii(word);
  return std::find(kKeywords.begin(), kKeywords.end(), up) != kKeywords.end();
}

bool IsPlainIdentifier(const std::string& name) {
  // Unlike SqlName, "#" and "$" pass after the first character, so EncodeObjectName leaves a#b
  // bare.
  if (name.empty() || !(isAsciiLetter(name[0]) || name[0] == '_')) return false;
  return std::all_of(name.begin() + 1, name.end(), [](char c) {
    return isAsciiLetter(c) || isDigit(c) || c == '_' || c == '#' || c == '$';
  });
}

std::string QuoteIdentifier(const std::string& name) { return EncloseDoubling(name, '"'); }

// A name the engine reads unquoted as that one identifier: A-Z, a-z or "_",
// then also digits and "$" ("#" ends a name there), and none of its
// keywords nor of the listing's.
std::string SqlName(const std::string& name) {
  const bool plain = !name.empty() && (isAsciiLetter(name[0]) || name[0] == '_') &&
                     std::all_of(name.begin() + 1, name.end(),
                                 [](char c) { return isAsciiLetter(c) || isDigit(c) || c == '_' || c == '$'; });
  // A match in either keyword list forces quotes: order becomes "order".
  const bool keyword = IsSqlKeyword(name) || sqlite3_keyword_check(name.data(), static_cast<int>(name.size())) != 0;
  return plain && !keyword ? name : QuoteIdentifier(name);
}

std::string SqlName(const std::string& schema, const std::string& name) {
  return schema.empty() ? SqlName(name) : SqlName(schema) + "." + SqlName(name);
}

std::string QuoteLiteral(const std::string& text) { return EncloseDoubling(text, '\''); }

std::string EncodeObjectName(const std::string& name) {
  // A name already in a quoted form is returned unchanged, so encoding an encoded name changes
  // nothing.
  if (alreadyQuoted(name)) return name;
  if (IsPlainIdentifier(name) && !IsSqlKeyword(name)) return name;
  auto has = [&](char c) { return name.find(c) != std::string::npos; };
  // The first quote style the name does not contain wins: a"b holds a double quote, so it becomes
  // [a"b].
  if (!has('"')) return "\"" + name + "\"";
  if (!has('[') && !has(']')) return "[" + name + "]";
  if (!has('`')) return "`" + name + "`";
  // A name holding every quote character would otherwise stay bare and be
  // spliced into statements as SQL text.
  return QuoteIdentifier(name);
}

std::string EncodeFullName(const std::string& catalog, const std::string& name,
                           const std::string& defaultCatalog) {
  const std::string object = EncodeObjectName(name);
  // The catalog is compared without ASCII case: catalog MAIN with default main gives just the
  // encoded name.
  if (catalog.empty() || catalog == "*" || equalsNoCase(catalog, defaultCatalog)) return object;
  return EncodeObjectName(catalog) + "." + object;
}

ParsedName ParseObjectName(const std::string& text) {
  // Cut at "." outside quote pairs; each part loses its enclosing quotes.
  std::vector<std::pair<std::string, bool>> parts;
  std::string cur;
  char closing = 0;
  bool quoted = false;
  // closing holds the character that ends the current quoted run, 0 outside quotes; quoted records
  // that the current part began with a quote.
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (closing) {
      if (c == closing) {
        // Inside double quotes or back-quotes a doubled closing character stands for one; brackets
        // have no escape, so the first "]" ends them.
        if (closing != ']' && i + 1 < text.size() && text[i + 1] == closing) {
          cur += c;
          ++i;
          continue;
        }
        closing = 0;
        continue;
      }
      cur += c;
      continue;
    }
    // A quote opens only at the start of a part, so a"b keeps its quote as text and a part is
    // unquoted at most once.
    if (cur.empty() && !quoted && (c == '"' || c == '[' || c == '`')) {
      closing = c == '[' ? ']' : c;
      quoted = true;
      continue;
    }
    // Example: [my.db]."t""x" gives the parts my.db and t"x, both quoted; the dot inside the
    // brackets stays in the name.
    if (c == '.') {
      parts.emplace_back(cur, quoted);
      cur.clear();
      quoted = false;
      continue;
    }
    cur += c;
  }
  parts.emplace_back(cur, quoted);
  ParsedName r;
  r.name = parts.back().first;
  r.nameQuoted = parts.back().second;
  // Only the last two parts count: a.b.c gives catalog b and name c; an unclosed quote keeps the
  // rest of the text in the last part.
  if (parts.size() >= 2) r.catalog = parts[parts.size() - 2].first;
  return r;
}

}  // namespace dbaccess
