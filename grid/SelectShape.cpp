/*
 * Reads a statement's top level from dbaccess::TokenizeSql tokens, with no grammar beyond the
 * forms listed in the header. statementEnd bounds the work at the first top-level ";", and
 * afterParen skips any parenthesised group, so keywords and commas inside calls or sub-selects
 * never end a clause. ReadSelect walks WITH, the select list (readItem per item), the FROM clause
 * (readFrom, which reads each source through readSource), then flags the clauses after it.
 * FirstFromSource is a looser scan that only finds the first FROM source, following it into a
 * sub-select.
 */
#include "grid/SelectShape.h"

#include <initializer_list>

namespace grid {
namespace {

using dbaccess::SqlToken;
using Tokens = std::vector<SqlToken>;

bool isAny(const SqlToken& t, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words)
    if (t.Is(w)) return true;
  return false;
}

// Ends the FROM clause (or the select list) at the top level.
bool endsClause(const SqlToken& t) {
  return t.IsPunct(';') ||
         isAny(t, {"FROM", "WHERE", "GROUP", "HAVING", "WINDOW", "ORDER", "LIMIT", "UNION", "INTERSECT", "EXCEPT"});
}

bool isJoinWord(const SqlToken& t) { return isAny(t, {"NATURAL", "LEFT", "RIGHT", "FULL", "INNER", "CROSS", "OUTER", "JOIN"}); }

// The index after the parenthesis that closes the one at open (the end
// when it is not closed).
std::size_t afterParen(const Tokens& t, std::size_t open, std::size_t end) {
  // Counts nesting from open; for "( a ( b ) )" with open at 0 it returns 6, the index after the
  // matching ")".
  int depth = 0;
  for (std::size_t i = open; i < end; ++i) {
    if (t[i].IsPunct('(')) ++depth;
    else if (t[i].IsPunct(')') && --depth == 0) return i + 1;
  }
  return end;
}

// The text between the parentheses at open and close - 1.
std::string innerText(std::string_view sql, const Tokens& t, std::size_t open, std::size_t close) {
  const std::size_t from = t[open].end;
  // Token offsets cut the text: from just after "(" to the start of the closing ")", or to the
  // text's end when the group is unclosed.
  const std::size_t to = close > open + 1 && t[close - 1].IsPunct(')') ? t[close - 1].begin : sql.size();
  return std::string(sql.substr(from, to > from ? to - from : 0));
}

// Reads the source at i; returns the index after it (alias and index hint
// included), or i when nothing there reads as a source.
std::size_t readSource(std::string_view sql, const Tokens& t, std::size_t i, std::size_t end, FromSource& out) {
  // Reset first, so a source that does not read leaves no fields from an earlier call.
  out = FromSource{};
  auto at = [&](std::size_t k) -> const SqlToken* { return k < end ? &t[k] : nullptr; };
  if (!at(i)) return i;
  if (t[i].IsPunct('(')) {
    const std::size_t close = afterParen(t, i, end);
    // A parenthesised group not starting with SELECT, WITH or VALUES stays Other (a join in
    // parentheses) but is still skipped.
    if (at(i + 1) && isAny(t[i + 1], {"SELECT", "WITH", "VALUES"})) {
      out.kind = FromSource::Kind::SubSelect;
      out.inner = innerText(sql, t, i, close);
    }
    i = close;
  } else if (t[i].IsName()) {
    out.kind = FromSource::Kind::Table;
    out.name = t[i++].text;
    if (at(i + 1) && t[i].IsPunct('.') && t[i + 1].IsName()) {
      out.schema = out.name;
      out.name = t[i + 1].text;
      i += 2;
    }
    if (at(i) && t[i].IsPunct('(')) {  // a table-valued function
      out.kind = FromSource::Kind::Other;
      i = afterParen(t, i, end);
    }
  } else {
    return i;
  }
  if (at(i) && t[i].Is("AS")) {
    // A dangling AS marks the source Other and consumes only the AS.
    if (!at(i + 1) || !t[i + 1].IsName()) {
      out.kind = FromSource::Kind::Other;
      return i + 1;
    }
    out.alias = t[i + 1].text;
    i += 2;
  } else if (at(i) && t[i].IsName() && !isAny(t[i], {"INDEXED", "WINDOW"})) {
    out.alias = t[i++].text;
  }
  // at(i + 2) requires the index name after INDEXED BY to be present.
  if (at(i + 2) && t[i].Is("INDEXED") && t[i + 1].Is("BY")) {
    out.indexHint = true;
    i += 3;
  } else if (at(i + 1) && t[i].Is("NOT") && t[i + 1].Is("INDEXED")) {
    out.indexHint = true;
    i += 2;
  }
  return i;
}

// The names of [schema.][table.]name, or nothing when [b, e) is not such a
// chain of names.
std::optional<std::vector<std::string>> nameChain(const Tokens& t, std::size_t b, std::size_t e) {
  std::vector<std::string> parts;
  // Names sit at even offsets with dots between; "main.t.c" gives {main, t, c}, while "a." is
  // refused as a trailing dot.
  for (std::size_t i = b; i < e; i += 2) {
    if (!t[i].IsName()) return std::nullopt;
    parts.push_back(t[i].text);
    if (i + 1 < e && !t[i + 1].IsPunct('.')) return std::nullopt;
    if (i + 1 == e - 1) return std::nullopt;  // a trailing "."
  }
  if (parts.empty() || parts.size() > 3) return std::nullopt;
  return parts;
}

SelectItem readItem(const Tokens& t, std::size_t b, std::size_t e) {
  SelectItem item;
  if (e - b == 1 && t[b].IsPunct('*')) {
    item.kind = SelectItem::Kind::Star;
    return item;
  }
  // "q.*" or "s.q.*"; a longer qualifier leaves the item Other.
  if (e - b >= 3 && t[e - 1].IsPunct('*') && t[e - 2].IsPunct('.')) {
    if (const auto parts = nameChain(t, b, e - 2); parts && parts->size() <= 2) {
      item.kind = SelectItem::Kind::TableStar;
      item.qualifier = parts->back();
      if (parts->size() == 2) item.schema = parts->front();
    }
    return item;
  }
  // A column, then "AS alias", "alias" or nothing.
  std::size_t nameEnd = e;
  // "c AS x" and "t.c x" strip the alias, but in "t.c" the last name follows a dot, so it is the
  // column, not an alias.
  if (e - b >= 3 && t[e - 2].Is("AS") && t[e - 1].IsName()) nameEnd = e - 2;
  else if (e - b >= 2 && t[e - 1].IsName() && !t[e - 2].IsPunct('.')) nameEnd = e - 1;
  if (const auto parts = nameChain(t, b, nameEnd)) {
    item.kind = SelectItem::Kind::Column;
    item.column = parts->back();
    if (parts->size() >= 2) item.qualifier = (*parts)[parts->size() - 2];
    if (parts->size() == 3) item.schema = parts->front();
  }
  return item;
}

// Reads the FROM clause in [i, end): sources joined by "," or JOIN with
// their ON or USING constraints. False when something does not read.
bool readFrom(std::string_view sql, const Tokens& t, std::size_t i, std::size_t end, SelectShape& shape) {
  for (;;) {
    FromSource source;
    const std::size_t next = readSource(sql, t, i, end, source);
    // One source that does not read fails the whole FROM clause, and with it ReadSelect.
    if (next == i) return false;
    shape.sources.push_back(std::move(source));
    i = next;
    if (i < end && t[i].Is("ON")) {
      // An ON constraint runs to the next top-level "," or join word; its parentheses are skipped
      // whole.
      while (i < end && !t[i].IsPunct(',') && !isJoinWord(t[i]))
        i = t[i].IsPunct('(') ? afterParen(t, i, end) : i + 1;
    } else if (i + 1 < end && t[i].Is("USING") && t[i + 1].IsPunct('(')) {
      i = afterParen(t, i + 1, end);
    }
    if (i >= end) return true;
    if (t[i].IsPunct(',')) {
      ++i;
      continue;
    }
    if (!isJoinWord(t[i])) return false;
    // Join words up to JOIN are consumed; "LEFT OUTER" with no JOIN after it fails at the next
    // check.
    for (; i < end && isJoinWord(t[i]) && !t[i].Is("JOIN"); ++i)
      if (isAny(t[i], {"RIGHT", "FULL"})) shape.rightJoin = true;
    if (i >= end || !t[i].Is("JOIN")) return false;
    ++i;
  }
}

// The end of the statement's first part: the first ";" at the top level.
std::size_t statementEnd(const Tokens& t) {
  for (std::size_t i = 0; i < t.size();) {
    if (t[i].IsPunct(';')) return i;
    // A ";" inside parentheses, as in a trigger body, does not end the statement.
    i = t[i].IsPunct('(') ? afterParen(t, i, t.size()) : i + 1;
  }
  return t.size();
}

}  // namespace

std::optional<FromSource> FirstFromSource(std::string_view sql) {
  const Tokens t = dbaccess::TokenizeSql(sql);
  const std::size_t end = statementEnd(t);
  for (std::size_t i = 0; i < end;) {
    // FROM is looked for only at the top level, so a FROM inside a call's parentheses is not
    // taken.
    if (t[i].IsPunct('(')) {
      i = afterParen(t, i, end);
      continue;
    }
    if (!t[i].Is("FROM")) {
      ++i;
      continue;
    }
    FromSource source;
    if (readSource(sql, t, i + 1, end, source) == i + 1) return std::nullopt;
    // A sub-select's own first source is returned, recursively, instead of the sub-select.
    if (source.kind == FromSource::Kind::SubSelect) return FirstFromSource(source.inner);
    return source;
  }
  return std::nullopt;
}

std::optional<SelectShape> ReadSelect(std::string_view sql) {
  const Tokens t = dbaccess::TokenizeSql(sql);
  const std::size_t n = statementEnd(t);
  // Only further ";" may follow, so "SELECT 1;;" reads but "SELECT 1; SELECT 2" is a batch and
  // gives nothing.
  for (std::size_t k = n; k < t.size(); ++k)
    if (!t[k].IsPunct(';')) return std::nullopt;  // a batch
  SelectShape shape;
  std::size_t i = 0;
  if (i < n && t[i].Is("WITH")) {
    ++i;
    if (i < n && t[i].Is("RECURSIVE")) ++i;
    for (;;) {
      // Each common table expression is: a name, an optional column list, AS, optional NOT
      // MATERIALIZED, then its parenthesised body.
      if (i >= n || !t[i].IsName()) return std::nullopt;
      shape.cteNames.push_back(t[i++].text);
      if (i < n && t[i].IsPunct('(')) i = afterParen(t, i, n);
      if (i >= n || !t[i].Is("AS")) return std::nullopt;
      ++i;
      if (i < n && t[i].Is("NOT")) ++i;
      if (i < n && t[i].Is("MATERIALIZED")) ++i;
      if (i >= n || !t[i].IsPunct('(')) return std::nullopt;
      i = afterParen(t, i, n);
      if (i < n && t[i].IsPunct(',')) {
        ++i;
        continue;
      }
      break;
    }
  }
  if (i >= n || !t[i].Is("SELECT")) return std::nullopt;
  ++i;
  if (i < n && t[i].Is("DISTINCT")) {
    shape.distinct = true;
    ++i;
  } else if (i < n && t[i].Is("ALL")) {
    ++i;
  }

  // The select list, item by item, up to the end of the list.
  std::size_t itemStart = i;
  for (;;) {
    // Skipping groups keeps the comma in "f(a, b)" from splitting the item.
    if (i < n && t[i].IsPunct('(')) {
      i = afterParen(t, i, n);
      continue;
    }
    if (i >= n || t[i].IsPunct(',') || endsClause(t[i])) {
      // An empty item, as in "SELECT , x" or "SELECT FROM t", gives nothing.
      if (i == itemStart) return std::nullopt;
      shape.items.push_back(readItem(t, itemStart, i));
      if (i < n && t[i].IsPunct(',')) {
        itemStart = ++i;
        continue;
      }
      break;
    }
    ++i;
  }

  if (i < n && t[i].Is("FROM")) {
    std::size_t end = i + 1;
    while (end < n && !endsClause(t[end])) end = t[end].IsPunct('(') ? afterParen(t, end, n) : end + 1;
    if (!readFrom(sql, t, i + 1, end, shape)) return std::nullopt;
    i = end;
  }

  // The clauses after the FROM clause, at the top level.
  bool inOrderBy = false;
  while (i < n) {
    const SqlToken& token = t[i];
    // LIMIT and the others also end an ORDER BY, so "ORDER BY x LIMIT 5" leaves orderBy {x} with
    // filtered set.
    if (isAny(token, {"WHERE", "GROUP", "HAVING", "WINDOW", "LIMIT"})) {
      shape.filtered = true;
      inOrderBy = false;
    } else if (isAny(token, {"UNION", "INTERSECT", "EXCEPT"})) {
      shape.compound = true;
      inOrderBy = false;
    } else if (token.Is("ORDER") && i + 1 < n && t[i + 1].Is("BY")) {
      // A later ORDER BY, as after a compound part, replaces an earlier one's terms.
      shape.orderBy.clear();
      inOrderBy = true;
      i += 2;
      continue;
    } else if (inOrderBy) {
      // A parenthesised term is copied whole, its inner tokens included.
      const std::size_t next = token.IsPunct('(') ? afterParen(t, i, n) : i + 1;
      for (; i < next; ++i) shape.orderBy.push_back(t[i]);
      continue;
    }
    i = token.IsPunct('(') ? afterParen(t, i, n) : i + 1;
  }
  return shape;
}

}  // namespace grid
