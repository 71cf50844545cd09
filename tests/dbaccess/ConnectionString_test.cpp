#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbaccess/ConnectionString.h"
#include "dbaccess/Params.h"
#include "support/ParamLines.h"

using dbaccess::Params;

namespace {

std::vector<std::string> parse(const std::string& text, std::vector<std::string> start = {}) {
  Params p;
  for (auto& l : start) p.Add(l);
  dbaccess::ParseConnectionString(text, p);
  return testsupport::lineTexts(p);
}

}  // namespace

TEST(ConnectionString, ParsesItemsByTheRules) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"DriverID=SQLite; Database=/tmp/a.db", {"DriverID=SQLite", "Database=/tmp/a.db"}},
      {"  DriverID = SQLite ;;", {"DriverID=SQLite"}},
      // a path with ";" is cut, and the rest, an item without "=", replaces it
      {"DriverID=SQLite; Database=/tmp/a;b.db", {"DriverID=SQLite", "Database=b.db"}},
      {"Database=\"/tmp/a;b.db\"", {"Database=/tmp/a;b.db"}},
      {"Database=\"say \"\"hi\"\";x\"", {"Database=say \"hi\";x"}},
      {"Password={a;{b;c}d}; X=1", {"Password=a;{b;c}d", "X=1"}},
      {"justapath.db", {"Database=justapath.db"}},
      {"=nokey; A=1", {"A=1"}},
      {"a=1; A=2", {"a=2"}},  // keys match without regard to case
      {"Password=  secret  ", {"Password=secret"}},
      // a quoted value keeps its blanks: its line keeps the quotes for them
      {"Database=\"  padded  \"", {"Database=\"  padded  \""}},
      {"Database=  \"plain\"  ", {"Database=plain"}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse(c.text), c.lines) << c.text;
}

TEST(ConnectionString, EmptyValueRemovesTheKey) {
  EXPECT_EQ(parse("Password=; Database=x", {"Password=old", "Database=y"}),
            (std::vector<std::string>{"Database=x"}));
}

TEST(ConnectionString, QuotedValueRoundTripsAnyPath) {
  for (std::string path : {"/tmp/a;b.db", "/tmp/\"q\";x.db", "/tmp/{x;y}.db", "/tmp/a=b.db"}) {
    EXPECT_EQ(parse("DriverID=SQLite; Database=" + dbaccess::QuoteConnectionValue(path)),
              (std::vector<std::string>{"DriverID=SQLite", "Database=" + path}))
        << path;
  }
}

// Blanks at the ends of a quoted value are part of it: "sp.db " is another
// file than "sp.db".
TEST(ConnectionString, QuotedValueKeepsEveryCharacterBetweenItsQuotes) {
  for (std::string path : {"sp.db ", " sp.db", "\tsp\"\" ;x.db\r", " ", "/tmp/ a;b .db "}) {
    Params p;
    dbaccess::ParseConnectionString("DriverID=SQLite; Database=" + dbaccess::QuoteConnectionValue(path), p);
    EXPECT_EQ(p.Value("Database"), path);
    Params again;  // the joined text reads back the same
    dbaccess::ParseConnectionString(dbaccess::JoinConnectionString(p), again);
    EXPECT_EQ(again.Value("Database"), path);
  }
}

TEST(Params, FirstLineCountsAndValuesAreTrimmed) {
  Params p;
  p.Add("Password= \t first \r");
  p.Add("PASSWORD=second");
  p.Add("NewPassword=");
  EXPECT_EQ(p.Count(), 3u);
  EXPECT_EQ(p.Value("password"), "first");
  EXPECT_TRUE(p.Present("newpassword"));
  EXPECT_FALSE(p.HasValue("NewPassword"));
  EXPECT_FALSE(p.Present("Encrypt"));
  EXPECT_EQ(p.ValueOr("CacheSize", "10000"), "10000");
}

TEST(Params, EveryChangeRunsTheHookFirst) {
  Params p;
  int calls = 0;
  p.setChangeHook([&] { ++calls; });
  p.Add("A=1");
  p.SetValue("A", "2");
  p.Remove("A");
  p.Remove("A");  // nothing to remove: no change
  p.Clear();
  EXPECT_EQ(calls, 4);
}
