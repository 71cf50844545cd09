// The one pass over command text before the engine sees it. Literals, quoted
// and bracketed names and comments protect their content. Outside them:
//  - ":" + name is a named parameter marker (it stays in the text as typed;
//    the name is collected), "::" becomes ":", and ":" is plain text after a
//    letter, digit, "_", "#", "$" or closing name quote, or before the end,
//    a blank or "=";
//  - "?" becomes ":1", ":2", ... in order, each a parameter named by its
//    number ("?" followed by digits is the engine's own form and stays);
//  - "{" starts an escape clause, replaced by its SQLite form, unless four or
//    more of "$", "-", digits and hex letters follow it (a GUID), when it is
//    text; a "}" outside a clause stays as text for the engine to judge.
// There are no macros: "!" and "&" reach the engine as typed. Finally every
// line feed, carriage return or pair of them becomes CR LF, everywhere.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dbaccess {

struct PreprocessedSql {
  std::string text;                     // what the engine is given
  std::vector<std::string> paramNames;  // markers' names, first appearance order
};

// Raises EDALException 321 for a missing "(", ")" or "}" of an escape clause
// and 327 for an escape function that has no SQLite form.
PreprocessedSql PreprocessSql(std::string_view sql);

}  // namespace dbaccess
