// The one reader of a statement's FROM clause, with the select list that
// goes with it: which tables a SELECT reads, under which names and aliases,
// and which result columns name a column of one of them directly. The
// write-back's update table (UpdateTable.h) and the table window's shape
// check (SeekableSource.h) both read statements here.
//
// The reader follows the common forms and gives up on the rest: a select
// list item is "*", "q.*", "[schema.][table.]column [[AS] alias]" or
// something else (an expression); a source is "[schema.]name [[AS] alias]
// [INDEXED BY i | NOT INDEXED]", "(SELECT ...) [[AS] alias]" or something
// else (a table-valued function, a parenthesised join). Names are as the
// engine reads them: quotes removed, letter case as written. A caller that
// decides what may be written treats anything it cannot place as not
// placed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dbaccess/SqlTokens.h"

namespace grid {

struct FromSource {
  enum class Kind { Table, SubSelect, Other };
  Kind kind = Kind::Other;
  std::string schema;       // Table: the database, when the text gives one
  std::string name;         // Table: the table's (or view's) name
  std::string alias;        // the name the source takes in the statement; empty when none
  std::string inner;        // SubSelect: the text between the parentheses
  bool indexHint = false;   // INDEXED BY or NOT INDEXED follows
};

struct SelectItem {
  enum class Kind { Star, TableStar, Column, Other };
  Kind kind = Kind::Other;
  std::string schema;     // TableStar, Column: the qualifier's database part, when given
  std::string qualifier;  // TableStar, Column: the table or alias before the column, when given
  std::string column;     // Column
};

struct SelectShape {
  std::vector<std::string> cteNames;  // the names a WITH clause gives
  bool distinct = false;
  std::vector<SelectItem> items;
  std::vector<FromSource> sources;  // in FROM order
  bool rightJoin = false;  // a RIGHT or FULL join: the sources before it may read as NULLs
  bool filtered = false;   // WHERE, GROUP BY, HAVING, WINDOW or LIMIT at the top level
  bool compound = false;   // UNION, INTERSECT or EXCEPT at the top level
  std::vector<dbaccess::SqlToken> orderBy;  // the tokens of the top-level ORDER BY's terms
};

// The first source after the statement's first FROM keyword outside
// literals, quoted names, comments and parentheses; when that source is a
// parenthesised sub-select, the same rule inside it. Nothing when there is
// no such FROM.
std::optional<FromSource> FirstFromSource(std::string_view sql);

// The shape of a statement that is one SELECT (a WITH clause before it
// included); nothing for any other statement or a form not followed.
std::optional<SelectShape> ReadSelect(std::string_view sql);

}  // namespace grid
