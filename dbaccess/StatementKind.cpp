#include "dbaccess/StatementKind.h"

#include <string>

#include "dbaccess/SqlLexing.h"
#include "dbaccess/TextUtil.h"

namespace dbaccess {
namespace {

// Reads the words of a statement at its top level: blanks, comments,
// literals, quoted names and parenthesised groups are passed over, and the
// statement ends at a ";" outside them. Words come upper-cased.
class Words {
public:
  explicit Words(std::string_view s) : m_s(s) {}

  // The next word, or empty at the end of the statement. Anything that is
  // not a word (a quoted name, a group, an operator) gives "?".
  std::string next() {
    while (m_pos < m_s.size()) {
      const std::size_t skip = skipProtected(m_s, m_pos);
      const char c = m_s[m_pos];
      if (skip != m_pos) {
        const bool comment = c == '-' || c == '/';
        m_pos = skip;
        if (comment) continue;
        return "?";
      }
      if (isBlank(c)) {
        ++m_pos;
        continue;
      }
      if (c == ';') return {};
      if (c == '(') {
        skipGroup();
        return "?";
      }
      if (!isLetter(c) && c != '_') {
        ++m_pos;
        return "?";
      }
      const std::size_t start = m_pos;
      while (m_pos < m_s.size() && isWordChar(m_s[m_pos])) ++m_pos;
      return upperAscii(m_s.substr(start, m_pos - start));
    }
    return {};
  }

private:
  void skipGroup() {
    int depth = 0;
    while (m_pos < m_s.size()) {
      const std::size_t skip = skipProtected(m_s, m_pos);
      if (skip != m_pos) {
        m_pos = skip;
        continue;
      }
      const char c = m_s[m_pos++];
      if (c == '(') ++depth;
      else if (c == ')' && --depth == 0) return;
    }
  }

  std::string_view m_s;
  std::size_t m_pos = 0;
};

StatementKind afterSelect(Words& w) {
  for (std::string word = w.next(); !word.empty(); word = w.next())
    if (word == "INTO") return StatementKind::Insert;
  return StatementKind::RowQuery;
}

StatementKind classify(const std::string& first, Words& w) {
  if (first == "SELECT") return afterSelect(w);
  if (first == "EXPLAIN" || first == "VALUES") return StatementKind::RowQuery;
  if (first == "INSERT") {
    if (w.next() == "OR" && w.next() == "UPDATE") return StatementKind::Merge;
    return StatementKind::Insert;
  }
  if (first == "UPDATE") {
    if (w.next() == "OR" && w.next() == "INSERT") return StatementKind::Merge;
    return StatementKind::Update;
  }
  if (first == "REPLACE" || first == "MERGE") return StatementKind::Merge;
  if (first == "DELETE" || first == "TRUNCATE") return StatementKind::Delete;
  if (first == "CREATE") return StatementKind::Create;
  if (first == "ALTER") return StatementKind::Alter;
  if (first == "DROP") return StatementKind::Drop;
  if (first == "BEGIN") return StatementKind::StartTransaction;
  if (first == "COMMIT" || first == "END") return StatementKind::Commit;
  if (first == "ROLLBACK") {
    std::string word = w.next();
    if (word == "TRANSACTION") word = w.next();
    return word == "TO" ? StatementKind::Other : StatementKind::Rollback;
  }
  if (first == "SET") return StatementKind::Set;
  return StatementKind::Other;
}

const char* const kMainWords[] = {"SELECT", "VALUES", "INSERT", "REPLACE", "UPDATE", "DELETE"};

}  // namespace

StatementKind ClassifyStatement(std::string_view sql) {
  Words w(sql);
  std::string first = w.next();
  if (first == "WITH") {
    // Common table expressions: names, AS, [NOT] MATERIALIZED, groups and
    // commas, up to the word of the main statement.
    for (first = w.next(); !first.empty(); first = w.next()) {
      bool main = false;
      for (const char* m : kMainWords) main = main || first == m;
      if (main) break;
    }
  }
  return classify(first, w);
}

}  // namespace dbaccess
