/*
 * Builds the sorted and filtered statement for a shown result from its base statement.
 * BuildViewStatement strips the base's trailing blanks and semicolons, preprocesses it and asks
 * baseTable whether it reads one rowid table whole. If it does, tableForm reads that table
 * directly; otherwise subSelectForm wraps the base. Both forms pass each filter to whereClause,
 * which turns it into a condition through ParseFilter and appends every bound value to the
 * ViewStatement being built, so parameter numbers follow the values already added.
 */
#include "grid/ViewStatement.h"

#include <cctype>
#include <charconv>
#include <stdexcept>
#include <string_view>

#include "dbaccess/NameEncoding.h"
#include "dbaccess/SqlPreprocessor.h"
#include "dbaccess/Statement.h"
#include "dbaccess/TextUtil.h"
#include "grid/ColumnKind.h"

namespace grid {
namespace {

// The filter parameters' prefix; ViewStatement::values holds each name without its leading colon,
// e.g. "DAL__F1".
constexpr std::string_view kParamPrefix = ":DAL__F";

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// The base without the blanks and semicolons that may end it: the text
// goes between parentheses.
std::string baseText(const std::string& base) {
  std::string_view s = base;
  while (!s.empty() && (std::isspace(static_cast<unsigned char>(s.back())) || s.back() == ';')) s.remove_suffix(1);
  return std::string(s);
}

// x as a number: an integer when it is one, else a real; nothing when it
// is neither (C notation, whatever the locale).
std::optional<dbaccess::ParamValue> numberOf(std::string_view x) {
  x = trimmed(x);
  if (x.empty()) return std::nullopt;
  // from_chars takes a leading minus but not a plus, so "+7" is read as "7".
  if (x.front() == '+') x.remove_prefix(1);
  std::int64_t i = 0;
  // The integer is tried first and must take the whole text. "42" stays an integer; "4.5" and
  // "1e3" stop early and fall to the double; "99999999999999999999" is out of range for int64 and
  // becomes the double 1e20.
  const auto ri = std::from_chars(x.data(), x.data() + x.size(), i);
  if (ri.ec == std::errc() && ri.ptr == x.data() + x.size()) return dbaccess::ParamValue{i};
  double d = 0;
  const auto rd = std::from_chars(x.data(), x.data() + x.size(), d);
  if (rd.ec == std::errc() && rd.ptr == x.data() + x.size()) return dbaccess::ParamValue{d};
  // A trailing letter, as in "12abc", leaves both parses short, so the text is no number.
  return std::nullopt;
}

// LIKE's wildcards and its escape character taken literally.
std::string likeContains(const std::string& text) {
  // Each of % _ and backslash gets a backslash before it, and the whole is wrapped in %: "50%"
  // becomes "%50\%%".
  std::string out = "%";
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') out += '\\';
    out += c;
  }
  return out + "%";
}

bool numericColumn(const std::vector<ColumnInfo>& columns, int column) {
  // An index outside the columns counts as not numeric, so its filter compares as text.
  return column >= 0 && column < static_cast<int>(columns.size()) &&
         IsNumericKind(columns[static_cast<std::size_t>(column)].kind);
}

// The WHERE clause of the filters (empty when none applies), with the
// values of its parameters; `name` writes a column as the statement reaches
// it.
template <class Name>
std::string whereClause(const std::vector<ViewFilter>& filters, const std::vector<ColumnInfo>& columns, Name name,
                        ViewStatement& into) {
  std::string where;
  for (const ViewFilter& f : filters) {
    // Numbered by the values bound so far, not by the filters: "NULL" binds nothing, so "NULL"
    // followed by "=5" gives IS NULL and then ":DAL__F1".
    const std::string param = std::string(kParamPrefix) + std::to_string(into.values.size() + 1);
    const auto condition = ParseFilter(f.text, name(f.column), param, numericColumn(columns, f.column));
    // ParseFilter returns nothing only for an empty text, which adds nothing to the clause.
    if (!condition) continue;
    where += where.empty() ? " WHERE " : " AND ";
    where += condition->sql;
    if (condition->value) into.values.emplace_back(param.substr(1), *condition->value);
  }
  return where;
}

std::string direction(bool descending) { return descending ? " DESC" : ""; }

// The base's table when the base reads one rowid table whole; nothing
// otherwise (also when the engine refuses to prepare it alone).
std::optional<SeekableSource> baseTable(sqlite3* db, const std::string& text, std::vector<std::string>& names) {
  // The shape test comes first, so only candidate texts are prepared. A prepare that throws only
  // turns the table form down, and the caller falls back to the sub-select.
  if (!SeekableShape(text)) return std::nullopt;
  dbaccess::Statement st;
  try {
    st.Prepare(db, text);
  } catch (...) {
    return std::nullopt;
  }
  const dbaccess::RowReader reader = st.Reader();
  auto source = FindSeekableSource(db, reader);
  if (!source) return std::nullopt;
  // Filled only once a source is found; tableForm pairs these names with the source's columns by
  // index.
  for (int c = 0; c < reader.ColumnCount(); ++c) names.push_back(reader.Column(c).name);
  return source;
}

ViewStatement tableForm(const SeekableSource& source, const std::vector<std::string>& names,
                        const std::vector<ColumnInfo>& columns, const ViewOrder& order,
                        const std::vector<ViewFilter>& filters) {
  using dbaccess::QuoteIdentifier;
  ViewStatement v;
  v.table = source;
  const std::string qualifier = QuoteIdentifier(source.table) + ".";
  std::string list;
  for (std::size_t c = 0; c < source.columns.size(); ++c)
    list += (c ? ", " : "") + QuoteIdentifier(source.columns[c]) + " AS " + QuoteIdentifier(names[c]);
  // Qualified, so that no result column's name is taken for another column.
  auto name = [&](int column) {
    return qualifier + QuoteIdentifier(source.columns.at(static_cast<std::size_t>(column)));
  };
  const std::string where = whereClause(filters, columns, name, v);
  const std::string rowid = qualifier + QuoteIdentifier(source.rowidName);
  std::string orderBy = " ORDER BY ";
  // The sort column is named by its 1-based place in the select list, and the rowid follows as the
  // tie-break, descending only with the sort. Column 2 descending gives " ORDER BY 3 DESC,
  // "T"."rowid" DESC"; with no sort there is only the ascending rowid.
  if (order.column >= 0) orderBy += std::to_string(order.column + 1) + direction(order.descending) + ", ";
  orderBy += rowid + direction(order.column >= 0 && order.descending);
  v.sql = "SELECT " + list + " FROM " + QuoteIdentifier(source.schema) + "." + QuoteIdentifier(source.table) +
          where + orderBy;
  return v;
}

ViewStatement subSelectForm(sqlite3* db, const std::string& base, const std::string& preprocessed,
                            const std::vector<ColumnInfo>& columns, const ViewOrder& order,
                            const std::vector<ViewFilter>& filters) {
  // The sub-select's own column names, as the engine gives them.
  dbaccess::Statement probe;
  // Prepared on the preprocessed text to learn the names; it throws the engine's error when the
  // base cannot stand as a sub-select.
  probe.Prepare(db, "SELECT * FROM (\n" + preprocessed + "\n)");
  const dbaccess::RowReader reader = probe.Reader();
  std::vector<std::string> names;
  for (int c = 0; c < reader.ColumnCount(); ++c) names.push_back(reader.Column(c).name);
  probe.Release();

  ViewStatement v;
  auto name = [&](int column) { return dbaccess::QuoteIdentifier(names.at(static_cast<std::size_t>(column))); };
  const std::string where = whereClause(filters, columns, name, v);
  // Wraps the stripped base as written, not its preprocessed form; this form has no rowid
  // tie-break.
  v.sql = "SELECT * FROM (\n" + base + "\n)" + where;
  if (order.column >= 0) {
    if (order.column >= static_cast<int>(names.size())) throw std::out_of_range("no such result column");
    v.sql += " ORDER BY " + std::to_string(order.column + 1) + direction(order.descending);
  }
  return v;
}

}  // namespace

std::optional<FilterCondition> ParseFilter(const std::string& text, const std::string& column,
                                           const std::string& param, bool numeric) {
  // Only an empty text gives nothing. A text of blanks goes on, matches no operator and becomes a
  // contains search for those blanks.
  if (text.empty()) return std::nullopt;
  const std::string_view t = trimmed(text);
  if (dbaccess::equalsNoCase(t, "NULL")) return FilterCondition{column + " IS NULL", std::nullopt};
  std::string_view rest = t;
  // NOT must be followed by a blank, so " not  null " gives IS NOT NULL while "NOTNULL" is a
  // contains search.
  if (rest.size() > 3 && dbaccess::equalsNoCase(rest.substr(0, 3), "NOT")) {
    rest.remove_prefix(3);
    if (std::isspace(static_cast<unsigned char>(rest.front())) && dbaccess::equalsNoCase(trimmed(rest), "NULL"))
      return FilterCondition{column + " IS NOT NULL", std::nullopt};
  }
  // The longer operators first.
  static constexpr std::string_view kOperators[] = {">=", "<=", "<>", "=", ">", "<"};
  for (std::string_view op : kOperators) {
    // Operators are matched against the untrimmed text, so they must be its first characters; ">="
    // is tried before ">" so that ">=5" is not read as ">" with "=5".
    if (text.compare(0, op.size(), op) != 0) continue;
    // x keeps its blanks: on a text column "= abc" compares with " abc", while numberOf trims
    // before reading a number.
    const std::string x = text.substr(op.size());
    std::optional<dbaccess::ParamValue> value;
    // On a numeric column "=5" binds the integer 5, and "=5x" falls back to the text "5x".
    if (numeric) value = numberOf(x);
    if (!value) value = dbaccess::ParamValue{x};
    return FilterCondition{column + " " + std::string(op) + " " + param, std::move(value)};
  }
  return FilterCondition{column + " LIKE " + param + " ESCAPE '\\'", dbaccess::ParamValue{likeContains(text)}};
}

ViewStatement BuildViewStatement(sqlite3* db, const std::string& base, const std::vector<ColumnInfo>& columns,
                                 const ViewOrder& order, const std::vector<ViewFilter>& filters) {
  const std::string text = baseText(base);
  const std::string preprocessed = dbaccess::PreprocessSql(text).text;
  std::vector<std::string> names;
  // The table form is tried first; the sub-select form takes every base that baseTable turns down.
  if (const auto table = baseTable(db, preprocessed, names))
    return tableForm(*table, names, columns, order, filters);
  return subSelectForm(db, text, preprocessed, columns, order, filters);
}

}  // namespace grid
