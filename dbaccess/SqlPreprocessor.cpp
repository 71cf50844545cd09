// Escape clauses and their SQLite forms:
//   {d x} {t x} {dt x} {s x}  the quoted literal (x as it is when it already
//                             is one)
//   {e x}                     CAST(<quoted x> AS REAL)
//   {l x}                     1 when x is True (letter case ignored), else 0
//   {id x}                    x as a double-quoted identifier
//   {escape x}                " ESCAPE " + the quoted character
//   {returning x}             "RETURNING " + x
//   {if names} ... {fi}       the text between is kept when one of the names
//                             is SQLite, else left out up to the matching {fi}
//                             (or the end of the text)
//   {iif(n1, v1, ..., [else])} the value after the first name that is SQLite,
//                             else the last odd argument, else nothing
//   {fn f(args)} {f(args)}    the engine's counterpart of a function of the
//                             table below
// {into x} names output parameters, which this engine has none of: it is
// refused like an unknown function rather than dropped.
#include "dbaccess/SqlPreprocessor.h"

#include <algorithm>

#include "dbaccess/DalError.h"
#include "dbaccess/NameEncoding.h"
#include "dbaccess/SqlLexing.h"
#include "dbaccess/TextUtil.h"

namespace dbaccess {
namespace {

constexpr int kMissedCode = 321;
constexpr int kUnsupportedCode = 327;
constexpr const char* kThisEngine = "SQLite";
// Escape clauses nest by recursion (scan, brace, function, clauseBody, scan
// again), so their depth is bounded well below what the stack holds; real
// statements nest a handful of levels.
constexpr int kMaxNesting = 256;

DalError missed(char c) {
  return DalError::layer(kTagPreprocessor, kMissedCode, std::string("Character [") + c + "] is missed");
}

DalError tooDeep() {
  return DalError::layer(kTagPreprocessor, kMissedCode,
                         "Escape clauses are nested deeper than " + std::to_string(kMaxNesting) + " levels");
}

DalError unsupported(const std::string& name) {
  return DalError::layer(kTagPreprocessor, kUnsupportedCode,
                         "Escape function [" + name + "] is not supported");
}

// "$1".."$9" stand for the arguments, "$*" for all of them joined by ", ".
struct EscapeFunction {
  const char* name;
  const char* form;
  std::size_t minArgs, maxArgs;
};
constexpr EscapeFunction kFunctions[] = {
    {"ABS", "abs($1)", 1, 1},
    {"ASCII", "unicode($1)", 1, 1},
    {"CHAR", "char($1)", 1, 1},
    {"CONCAT", "($1 || $2)", 2, 2},
    {"CURDATE", "date('now', 'localtime')", 0, 0},
    {"CURTIME", "time('now', 'localtime')", 0, 0},
    {"IFNULL", "ifnull($1, $2)", 2, 2},
    {"LCASE", "lower($1)", 1, 1},
    {"LEFT", "substr($1, 1, $2)", 2, 2},
    {"LENGTH", "length($1)", 1, 1},
    {"LOCATE", "instr($2, $1)", 2, 2},
    {"LTRIM", "ltrim($1)", 1, 1},
    {"MOD", "($1 % $2)", 2, 2},
    {"NOW", "datetime('now', 'localtime')", 0, 0},
    {"REPLACE", "replace($*)", 3, 3},
    {"ROUND", "round($*)", 1, 2},
    {"RTRIM", "rtrim($1)", 1, 1},
    {"SUBSTRING", "substr($*)", 2, 3},
    {"UCASE", "upper($1)", 1, 1},
};

bool isNameChar(char c) noexcept {
  return isLetter(c) || isDigit(c) || c == '_' || c == '#' || c == '$' || c == '.';
}

bool isGuidChar(char c) noexcept {
  return isDigit(c) || c == '$' || c == '-' || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool isWholeLiteral(const std::string& s) {
  return !s.empty() && s[0] == '\'' && skipProtected(s, 0) == s.size() && s.back() == '\'';
}

// A quoted or bracketed name or literal without its quotes; other text as it is.
std::string unquote(const std::string& s) {
  if (s.size() < 2 || skipProtected(s, 0) != s.size()) return s;
  const char open = s[0];
  const char close = open == '[' ? ']' : open;
  if ((open != '\'' && open != '"' && open != '`' && open != '[') || s.back() != close) return s;
  std::string inner = s.substr(1, s.size() - 2);
  if (close == ']') return inner;
  std::string out;
  for (std::size_t i = 0; i < inner.size(); ++i) {
    out += inner[i];
    if (inner[i] == close && i + 1 < inner.size() && inner[i + 1] == close) ++i;
  }
  return out;
}

std::string literalOf(const std::string& arg) { return isWholeLiteral(arg) ? arg : QuoteLiteral(unquote(arg)); }

// Splits text at the commas outside parentheses and protected parts; each
// part trimmed. An empty text has no parts.
std::vector<std::string> splitArgs(std::string_view s) {
  std::vector<std::string> parts;
  if (trimSpaces(s).empty()) return parts;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t skip = skipProtected(s, i);
    if (skip != i) {
      i = skip;
      continue;
    }
    if (s[i] == '(') ++depth;
    else if (s[i] == ')') --depth;
    else if (s[i] == ',' && depth == 0) {
      parts.push_back(trimSpaces(s.substr(start, i - start)));
      start = i + 1;
    }
    ++i;
  }
  parts.push_back(trimSpaces(s.substr(start)));
  return parts;
}

// Whether a list of product names (commas or blanks between) names this
// engine; an empty list does.
bool namesThisEngine(const std::string& list) {
  std::string word;
  bool any = false;
  for (std::size_t i = 0; i <= list.size(); ++i) {
    if (i < list.size() && list[i] != ',' && !isBlank(list[i])) {
      word += list[i];
      continue;
    }
    if (!word.empty()) {
      any = true;
      if (equalsNoCase(unquote(word), kThisEngine)) return true;
    }
    word.clear();
  }
  return !any;
}

std::string expandForm(const char* form, const std::vector<std::string>& args) {
  std::string out;
  for (const char* p = form; *p; ++p) {
    if (p[0] == '$' && p[1] == '*') {
      for (std::size_t i = 0; i < args.size(); ++i) out += (i ? ", " : "") + args[i];
      ++p;
    } else if (p[0] == '$' && p[1] >= '1' && p[1] <= '9') {
      out += args[static_cast<std::size_t>(p[1] - '1')];
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

std::string normaliseLineBreaks(const std::string& s) {
  std::string out;
  out.reserve(s.size() + s.size() / 16);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c != '\r' && c != '\n') {
      out += c;
      continue;
    }
    out += "\r\n";
    if (i + 1 < s.size() && (s[i + 1] == '\r' || s[i + 1] == '\n') && s[i + 1] != c) ++i;
  }
  return out;
}

class Preprocessor {
public:
  explicit Preprocessor(std::string_view in) : m_in(in) {}

  PreprocessedSql run() {
    std::string out;
    scan(out, false);
    return {normaliseLineBreaks(out), std::move(m_names)};
  }

private:
  bool has(std::size_t i) const noexcept { return i < m_in.size(); }
  char peek(std::size_t ahead = 0) const noexcept {
    return has(m_pos + ahead) ? m_in[m_pos + ahead] : '\0';
  }

  // Copies and rewrites text up to the end or, inside an escape clause, up to
  // its closing "}", which is consumed; returns whether that "}" was found.
  bool scan(std::string& out, bool inClause) {
    while (has(m_pos)) {
      const std::size_t skip = skipProtected(m_in, m_pos);
      if (skip != m_pos) {
        out.append(m_in.substr(m_pos, skip - m_pos));
        m_pos = skip;
        continue;
      }
      const char c = m_in[m_pos];
      if (c == ':') marker(out);
      else if (c == '?') positional(out);
      else if (c == '{') brace(out);
      else if (c == '}' && inClause) {
        ++m_pos;
        return true;
      } else {
        out += c;
        ++m_pos;
      }
    }
    return false;
  }

  void addName(const std::string& name) {
    auto same = [&](const std::string& n) { return equalsNoCase(n, name); };
    if (std::none_of(m_names.begin(), m_names.end(), same)) m_names.push_back(name);
  }

  void marker(std::string& out) {
    if (peek(1) == ':') {
      out += ':';
      m_pos += 2;
      return;
    }
    const char before = m_pos > 0 ? m_in[m_pos - 1] : ' ';
    const char after = peek(1);
    const bool plain = isLetter(before) || isDigit(before) || before == '_' || before == '#' ||
                       before == '$' || before == '"' || before == ']' || before == '`' ||
                       !has(m_pos + 1) || isBlank(after) || after == '=';
    if (!plain && (after == '"' || after == '[' || after == '`')) {
      const std::size_t end = skipProtected(m_in, m_pos + 1);
      const std::string quoted(m_in.substr(m_pos + 1, end - m_pos - 1));
      addName(unquote(quoted));
      out += ':' + quoted;
      m_pos = end;
      return;
    }
    if (!plain && isNameChar(after)) {
      std::size_t end = m_pos + 1;
      while (has(end) && isNameChar(m_in[end])) ++end;
      const std::string name(m_in.substr(m_pos + 1, end - m_pos - 1));
      addName(name);
      out += ':' + name;
      m_pos = end;
      return;
    }
    out += ':';
    ++m_pos;
  }

  void positional(std::string& out) {
    ++m_pos;
    if (isDigit(peek())) {
      out += '?';
      return;
    }
    const std::string name = std::to_string(++m_positional);
    addName(name);
    out += ':' + name;
  }

  void skipBlanks() {
    while (has(m_pos) && isBlank(m_in[m_pos])) ++m_pos;
  }

  std::string readWord() {
    const std::size_t start = m_pos;
    while (has(m_pos) && (isLetter(m_in[m_pos]) || isDigit(m_in[m_pos]) || m_in[m_pos] == '_')) ++m_pos;
    return std::string(m_in.substr(start, m_pos - start));
  }

  // The rewritten text of a clause up to its "}", trimmed.
  std::string clauseBody() {
    std::string body;
    if (!scan(body, true)) throw missed('}');
    return trimSpaces(body);
  }

  void brace(std::string& out) {
    std::size_t k = m_pos + 1;
    while (has(k) && isGuidChar(m_in[k])) ++k;
    if (k - m_pos - 1 >= 4) {
      out += '{';
      ++m_pos;
      return;
    }
    ++m_pos;
    if (m_depth == kMaxNesting) throw tooDeep();
    ++m_depth;
    struct Leave {
      int& depth;
      ~Leave() { --depth; }
    } leave{m_depth};
    skipBlanks();
    const std::string word = readWord();
    const std::string key = upperAscii(word);
    if (key == "FN") {
      skipBlanks();
      out += function(readWord());
    } else if (key == "IF") {
      if (!namesThisEngine(clauseBody())) skipToFi();
    } else if (key == "FI") {
      clauseBody();
    } else if (key == "IIF") {
      out += chooseValue();
    } else if (key == "E" || key == "D" || key == "T" || key == "DT" || key == "ID" || key == "L" ||
               key == "S" || key == "ESCAPE" || key == "RETURNING" || key == "INTO") {
      out += clauseForm(key, clauseBody());
    } else {
      out += function(word);
    }
  }

  static std::string clauseForm(const std::string& key, const std::string& arg) {
    if (key == "E") return "CAST(" + literalOf(arg) + " AS REAL)";
    if (key == "L") return equalsNoCase(unquote(arg), "True") ? "1" : "0";
    if (key == "ID") return QuoteIdentifier(unquote(arg));
    if (key == "ESCAPE") return " ESCAPE " + literalOf(arg);
    if (key == "RETURNING") return "RETURNING " + arg;
    if (key == "INTO") throw unsupported(key);
    return literalOf(arg);  // D, T, DT, S
  }

  // At the "(" of a function clause: its body, split into the text inside
  // the parentheses and what follows them.
  std::pair<std::vector<std::string>, std::string> callArgs() {
    skipBlanks();
    if (peek() != '(') throw missed('(');
    const std::string body = clauseBody();
    int depth = 0;
    std::size_t close = std::string::npos;
    for (std::size_t i = 0; i < body.size() && close == std::string::npos;) {
      const std::size_t skip = skipProtected(body, i);
      if (skip != i) {
        i = skip;
        continue;
      }
      if (body[i] == '(') ++depth;
      else if (body[i] == ')' && --depth == 0) close = i;
      ++i;
    }
    if (close == std::string::npos) throw missed(')');
    return {splitArgs(std::string_view(body).substr(1, close - 1)), body.substr(close + 1)};
  }

  std::string function(const std::string& name) {
    auto [args, rest] = callArgs();
    const std::string key = upperAscii(name);
    for (const EscapeFunction& f : kFunctions) {
      if (key != f.name) continue;
      if (args.size() < f.minArgs || args.size() > f.maxArgs) break;
      return expandForm(f.form, args) + rest;
    }
    throw unsupported(name);
  }

  std::string chooseValue() {
    auto [args, rest] = callArgs();
    std::size_t i = 0;
    for (; i + 1 < args.size(); i += 2)
      if (namesThisEngine(args[i]) && !args[i].empty()) return args[i + 1] + rest;
    return (i < args.size() ? args[i] : std::string()) + rest;
  }

  // After a false {IF}: leaves out the text up to and including the
  // matching {FI}, counting nested {IF}s; without one, up to the end.
  void skipToFi() {
    int depth = 0;
    while (has(m_pos)) {
      const std::size_t skip = skipProtected(m_in, m_pos);
      if (skip != m_pos) {
        m_pos = skip;
        continue;
      }
      if (m_in[m_pos++] != '{') continue;
      skipBlanks();
      const std::string key = upperAscii(readWord());
      if (key == "IF") ++depth;
      if (key != "FI" || depth-- > 0) continue;
      while (has(m_pos) && m_in[m_pos] != '}') ++m_pos;
      if (has(m_pos)) ++m_pos;
      return;
    }
  }

  std::string_view m_in;
  std::size_t m_pos = 0;
  std::vector<std::string> m_names;
  int m_positional = 0;
  int m_depth = 0;  // escape clauses open at m_pos
};

}  // namespace

PreprocessedSql PreprocessSql(std::string_view sql) { return Preprocessor(sql).run(); }

}  // namespace dbaccess
