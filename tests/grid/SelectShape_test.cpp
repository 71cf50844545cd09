// The one FROM-clause reader: the update table's name and the shape of a
// SELECT (its sources, select list and clauses).
#include <gtest/gtest.h>

#include <string>

#include "grid/SelectShape.h"

using grid::FromSource;
using grid::SelectItem;

// FirstFromSource finds the first table after the first top-level FROM. A subquery in the select
// list is skipped, as are literals and comments, and a FROM inside a derived table is used.
// Quoting with doubled quotes or brackets is undone, a dotted schema may have spaces, and
// 'fromage' is no keyword. A CTE name is returned as it stands, and INDEXED BY is not read as an
// alias.
TEST(SelectShape, FirstFromSourceFollowsTheFirstTopLevelFrom) {
  struct Case {
    const char* sql;
    const char* schema;
    const char* name;  // empty: none
    const char* alias;
  } cases[] = {
      {"SELECT * FROM t", "", "t", ""},
      {"select a, (select max(b) from u) from\r\n  t2 where 1", "", "t2", ""},
      {"SELECT * FROM \"my table\" AS m", "", "my table", "m"},
      {"SELECT * FROM [t]", "", "t", ""},
      {"SELECT * FROM \"[t]\"", "", "[t]", ""},
      {"SELECT * FROM \"a\"\"b\" x", "", "a\"b", "x"},
      {"SELECT * FROM main . t", "main", "t", ""},
      {"SELECT * FROM t,u", "", "t", ""},
      {"SELECT * FROM t;", "", "t", ""},
      {"SELECT * FROM ( SELECT * FROM inner_t ) q", "", "inner_t", ""},
      {"SELECT 'from x' -- from y\n FROM /* from z */ real_t", "", "real_t", ""},
      {"SELECT fromage FROM cheese", "", "cheese", ""},
      {"WITH c AS (SELECT * FROM b) SELECT y FROM c", "", "c", ""},
      {"SELECT * FROM t INDEXED BY i", "", "t", ""},
      {"SELECT 1", "", "", ""},
  };
  for (const auto& c : cases) {
    const auto from = grid::FirstFromSource(c.sql);
    // An empty name means the SQL has no FROM and the result is empty.
    if (!*c.name) {
      EXPECT_FALSE(from) << c.sql;
      continue;
    }
    ASSERT_TRUE(from) << c.sql;
    EXPECT_EQ(from->kind, FromSource::Kind::Table) << c.sql;
    EXPECT_EQ(from->schema, c.schema) << c.sql;
    EXPECT_EQ(from->name, c.name) << c.sql;
    EXPECT_EQ(from->alias, c.alias) << c.sql;
  }
}

// Each item and source read, as "kind:schema.qualifier.column" and
// "kind:schema.name=alias"; clauses as flags.
TEST(SelectShape, ReadSelectReadsItemsSourcesAndClauses) {
  // Writes each select item as "kind:schema.qualifier.column", where x covers any expression and
  // the item's alias is left out.
  auto items = [](const grid::SelectShape& s) {
    std::string out;
    for (const SelectItem& i : s.items) {
      const char* kind = i.kind == SelectItem::Kind::Star        ? "*"
                         : i.kind == SelectItem::Kind::TableStar ? "q*"
                         : i.kind == SelectItem::Kind::Column    ? "c"
                                                                 : "x";
      out += std::string(out.empty() ? "" : " ") + kind + ":" + i.schema + "." + i.qualifier + "." + i.column;
    }
    return out;
  };
  // Writes each source as "kind:schema.name=alias". A derived table has an empty name and a
  // table-valued function has kind x.
  auto sources = [](const grid::SelectShape& s) {
    std::string out;
    for (const FromSource& f : s.sources) {
      const char* kind = f.kind == FromSource::Kind::Table ? "t" : f.kind == FromSource::Kind::SubSelect ? "s" : "x";
      out += std::string(out.empty() ? "" : " ") + kind + ":" + f.schema + "." + f.name + "=" + f.alias;
    }
    return out;
  };
  // D distinct, F filtered by WHERE, C compound, R right join, O order by, W a WITH clause.
  auto flags = [](const grid::SelectShape& s) {
    return std::string(s.distinct ? "D" : "") + (s.filtered ? "F" : "") + (s.compound ? "C" : "") +
           (s.rightJoin ? "R" : "") + (s.orderBy.empty() ? "" : "O") + (s.cteNames.empty() ? "" : "W");
  };
  struct Case {
    const char* sql;
    const char* items;  // empty: not read
    const char* sources;
    const char* flags;
  } cases[] = {
      {"SELECT * FROM t", "*:..", "t:.t=", ""},
      {"SELECT a.id, a.v AS w, b.v x, main.t.id FROM t a JOIN t AS b ON b.id = a.id + 1",
       "c:.a.id c:.a.v c:.b.v c:main.t.id", "t:.t=a t:.t=b", ""},
      {"SELECT t.*, u.* FROM t LEFT OUTER JOIN u USING (id)", "q*:.t. q*:.u.", "t:.t= t:.u=", ""},
      {"SELECT x + 1, (SELECT v FROM u), 'lit', count(*) FROM t", "x:.. x:.. x:.. x:..", "t:.t=", ""},
      {"SELECT DISTINCT v FROM t WHERE v > 1 ORDER BY 1", "c:..v", "t:.t=", "DFO"},
      {"SELECT v FROM t RIGHT JOIN u ON 1 UNION SELECT 2", "c:..v", "t:.t= t:.u=", "CR"},
      {"SELECT * FROM (SELECT * FROM t) s, json_each('[1]')", "*:..", "s:.=s x:.json_each=", ""},
      {"WITH c(x) AS (SELECT 1) SELECT x FROM c ORDER BY x", "c:..x", "t:.c=", "OW"},
      {"SELECT * FROM t NOT INDEXED", "*:..", "t:.t=", ""},
      {"VALUES (1)", "", "", ""},
      {"SELECT * FROM t; SELECT 1", "", "", ""},
  };
  // VALUES and a text with two statements are not read, and ReadSelect returns nothing for them.
  for (const Case& c : cases) {
    const auto shape = grid::ReadSelect(c.sql);
    if (!*c.items) {
      EXPECT_FALSE(shape) << c.sql;
      continue;
    }
    ASSERT_TRUE(shape) << c.sql;
    // Column aliases such as w and x do not show, because only the source column is kept.
    EXPECT_EQ(items(*shape), c.items) << c.sql;
    EXPECT_EQ(sources(*shape), c.sources) << c.sql;
    EXPECT_EQ(flags(*shape), c.flags) << c.sql;
  }
}
