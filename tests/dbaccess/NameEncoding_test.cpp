/*
 * Checks EncodeObjectName, which leaves plain identifiers alone and wraps any other name in
 * quotes. It also checks ParseObjectName, which undoes that wrapping and splits off a catalog, and
 * EncodeFullName.
 */
#include <gtest/gtest.h>

#include "dbaccess/NameEncoding.h"

using dbaccess::EncodeObjectName;

TEST(NameEncoding, QuotesWhatIsNoPlainIdentifier) {
  struct Case {
    const char* name;
    const char* encoded;
  } cases[] = {
      {"MyTable", "MyTable"},
      {"_x#1$", "_x#1$"},
      {"order", "\"order\""},
      {"Order", "\"Order\""},
      {"a b", "\"a b\""},
      {"a-b", "\"a-b\""},
      {"1abc", "\"1abc\""},
      {"中文", "\"中文\""},
      {"a\"b", "[a\"b]"},
      {"a\"b[c]", "`a\"b[c]`"},
      {"\"quoted\"", "\"quoted\""},
      {"[br]", "[br]"},
      {"`bq`", "`bq`"},
      // a name holding all three quote characters is quoted safely
      {"x\"]`; DROP TABLE t; --", "\"x\"\"]`; DROP TABLE t; --\""},
      // a name that looks quoted but would end early is quoted again
      {"\"a\" ; DROP TABLE t; \"b\"", "[\"a\" ; DROP TABLE t; \"b\"]"},
      {"[a] ; x [b]", "\"[a] ; x [b]\""},
  };
  // Keywords are quoted in any case. The wrapping is ", [ ] or `, whichever the name does not
  // contain, with " doubled when all three occur. An already wrapped name is kept only when its
  // wrap closes at its last character.
  for (const auto& c : cases) EXPECT_EQ(EncodeObjectName(c.name), c.encoded) << c.name;
}

TEST(NameEncoding, ParseUndoesEncoding) {
  for (const char* name : {"MyTable", "a b", "a\"b", "a\"b[c]", "x\"]`y", "中文", "a.b"}) {
    auto parsed = dbaccess::ParseObjectName(EncodeObjectName(name));
    EXPECT_EQ(parsed.name, name);
    EXPECT_EQ(parsed.catalog, "");
  }
  auto p = dbaccess::ParseObjectName("\"other db\".\"t 1\"");
  EXPECT_EQ(p.catalog, "other db");
  EXPECT_EQ(p.name, "t 1");
  // The catalog is omitted when it equals the third argument, compared without case, and is
  // otherwise prefixed with a dot.
  EXPECT_EQ(dbaccess::EncodeFullName("MAIN", "t", "main"), "t");
  EXPECT_EQ(dbaccess::EncodeFullName("aux", "t", "MAIN"), "aux.t");
}
