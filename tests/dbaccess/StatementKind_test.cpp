/*
 * Checks that ClassifyStatement picks a statement kind from the first words of SQL text. It skips
 * leading blanks and line and block comments, reads past WITH clauses and EXPLAIN prefixes, and
 * ignores case. Each case pairs a text with the kind it must give.
 */
#include <gtest/gtest.h>

#include <string>

#include "dbaccess/StatementKind.h"

using dbaccess::ClassifyStatement;
using K = dbaccess::StatementKind;

// INTO marks a SELECT as Insert only as a top-level keyword: inside a WITH subquery or as part of
// an alias such as into_x it stays RowQuery. A rollback to a savepoint is Other, not Rollback.
TEST(StatementKind, FromTheFirstWords) {
  struct Case {
    std::string sql;
    K kind;
  } cases[] = {
      {"SELECT 1", K::RowQuery},
      {"  -- note\r\n/* select */ select * from t", K::RowQuery},
      {"explain query plan select 1", K::RowQuery},
      {"VALUES(1)", K::RowQuery},
      {"WITH x(a) AS (SELECT 1 INTO y), \"z\" AS MATERIALIZED (VALUES(2)) SELECT * FROM x", K::RowQuery},
      {"with recursive x as not materialized (select 1) insert into t select * from x", K::Insert},
      {"with x as (select 1) delete from t", K::Delete},
      {"SELECT a INTO b FROM c", K::Insert},
      {"select (select 1) as into_x from t", K::RowQuery},
      {"insert into t values(1)", K::Insert},
      {"insert or replace into t values(1)", K::Insert},
      {"INSERT OR UPDATE t", K::Merge},
      {"update or insert t", K::Merge},
      {"replace into t values(1)", K::Merge},
      {"merge into t", K::Merge},
      {"update t set a = 1", K::Update},
      {"update or replace t set a = 1", K::Update},
      {"delete from t", K::Delete},
      {"truncate table t", K::Delete},
      {"create table t(a)", K::Create},
      {"alter table t add b", K::Alter},
      {"drop table t", K::Drop},
      {"BEGIN", K::StartTransaction},
      {"begin immediate transaction", K::StartTransaction},
      {"commit", K::Commit},
      {"END TRANSACTION", K::Commit},
      {"rollback", K::Rollback},
      {"rollback transaction", K::Rollback},
      {"rollback to sp1", K::Other},
      {"ROLLBACK TRANSACTION TO SAVEPOINT sp1", K::Other},
      {"set x = 1", K::Set},
      {"pragma table_info(t)", K::Other},
      {"vacuum", K::Other},
      {"'select'", K::Other},
      {"", K::Other},
      {"  -- only a comment", K::Other},
  };
  // Streaming the text names the failing case, since the loop has no index.
  for (const Case& c : cases) EXPECT_EQ(ClassifyStatement(c.sql), c.kind) << c.sql;
}
