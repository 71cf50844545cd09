/*
 * Builds a COUNT(*) statement from one statement only when counting that way matches the rows a
 * fetch would give. Trailing blanks and semicolons are cut, the statement must classify as a row
 * query, and then a single scan walks its words, stepping over protected spans such as quoted
 * literals. The scan tracks parenthesis depth, so LIMIT and ORDER BY only matter at the top level,
 * while an unstable function or a 'now' literal at any depth rejects the statement. The body is
 * cut at the first top-level ORDER BY.
 */
#include "grid/CountStatement.h"

#include <array>

#include "dbaccess/SqlLexing.h"
#include "dbaccess/StatementKind.h"
#include "dbaccess/TextUtil.h"

namespace grid {
namespace {

// Functions and keywords whose value may differ from one run to the next.
constexpr std::array<std::string_view, 10> kUnstable = {
    "RANDOM",         "RANDOMBLOB",   "CHANGES",      "TOTAL_CHANGES",       "LAST_INSERT_ROWID",
    "LAST_INSERT_AUTOGEN", "POST_EVENT", "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP"};

// Compared without regard to case, so "random" and "Random" both match.
bool isUnstableWord(std::string_view w) {
  for (std::string_view u : kUnstable)
    if (dbaccess::equalsNoCase(w, u)) return true;
  return false;
}

// A literal 'now' asks the date functions for the current time.
bool isNowLiteral(std::string_view literal) {
  // The first and last characters are dropped as the quotes and the inside is trimmed, so ' Now '
  // also matches.
  return literal.size() >= 2 && literal.front() == '\'' &&
         dbaccess::equalsNoCase(dbaccess::trimSpaces(literal.substr(1, literal.size() - 2)), "now");
}

}  // namespace

std::optional<std::string> CountStatement(std::string_view s) {
  // Trailing blanks and statement terminators go.
  std::size_t end = s.size();
  while (end > 0 && (dbaccess::isBlank(s[end - 1]) || s[end - 1] == ';')) --end;
  // For example, "SELECT 1 ;; " becomes "SELECT 1".
  s = s.substr(0, end);
  if (dbaccess::ClassifyStatement(s) != dbaccess::StatementKind::RowQuery) return std::nullopt;

  int depth = 0;
  bool first = true;
  // Offset of the ORDER word of the first top-level ORDER BY; npos keeps the whole statement.
  std::size_t orderBy = std::string_view::npos;
  std::string_view previous;  // the previous top-level word
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t skip = dbaccess::skipProtected(s, i);
    if (skip != i) {
      // A protected span holding 'now' rejects the statement even inside parentheses.
      if (isNowLiteral(s.substr(i, skip - i))) return std::nullopt;
      i = skip;
      continue;
    }
    const char c = s[i];
    if (c == '(' || c == ')') {
      depth += c == '(' ? 1 : -1;
      ++i;
      continue;
    }
    if (!dbaccess::isWordChar(c)) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < s.size() && dbaccess::isWordChar(s[j])) ++j;
    const std::string_view word = s.substr(i, j - i);
    // Checked before the depth test, so an unstable call inside a sub-select also rejects the
    // statement.
    if (isUnstableWord(word)) return std::nullopt;
    if (first) {
      // Only the first word is tested; a statement whose first word is neither SELECT nor WITH is
      // never wrapped.
      if (!dbaccess::equalsNoCase(word, "SELECT") && !dbaccess::equalsNoCase(word, "WITH")) return std::nullopt;
      first = false;
    }
    if (depth == 0) {
      if (dbaccess::equalsNoCase(word, "LIMIT")) return std::nullopt;
      // The ORDER word's offset is taken from its view into s; only the first top-level pair is
      // kept.
      if (dbaccess::equalsNoCase(word, "BY") && dbaccess::equalsNoCase(previous, "ORDER") &&
          orderBy == std::string_view::npos)
        orderBy = static_cast<std::size_t>(previous.data() - s.data());
      previous = word;
    }
    i = j;
  }
  // No word at all was found, for example text made only of comments.
  if (first) return std::nullopt;
  const std::string_view body = s.substr(0, orderBy);
  // For example, "SELECT a FROM t ORDER BY a" gives "SELECT COUNT(*) FROM (\r\nSELECT a FROM t
  // \r\n) A"; the space before ORDER stays in the body.
  return "SELECT COUNT(*) FROM (\r\n" + std::string(body) + "\r\n) A";
}

}  // namespace grid
