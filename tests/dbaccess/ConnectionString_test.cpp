#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbaccess/ConnectionString.h"
#include "dbaccess/Params.h"
#include "dbaccess/PathExpand.h"
#include "support/ExactNames.h"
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

// What the program puts into a line reads back as exactly that value, and
// so does a connection string joined from the lines.
TEST(Params, AddValueReadsBackEveryCharacter) {
  std::vector<std::string> values = testsupport::AwkwardFileNames();
  const auto& passwords = testsupport::AwkwardPasswords();
  values.insert(values.end(), passwords.begin(), passwords.end());
  values.insert(values.end(), {"plain.db", "\"x.db\"", "\"a;b\"", "", "   ", "\t", "a\"\"b", "$(", "$x"});
  for (const std::string& v : values) {
    Params p;
    p.AddValue("Database", v);
    EXPECT_EQ(p.Value("Database"), v) << v;
    EXPECT_EQ(p.Quoted("Database"), dbaccess::ValueNeedsQuotes(v)) << v;
    EXPECT_EQ(p.Lines()[0], std::string(dbaccess::ValueLine("Database", v).view())) << v;
    Params again;
    dbaccess::ParseConnectionString(dbaccess::JoinConnectionString(p), again);
    EXPECT_EQ(again.Value("Database"), v) << v;
  }
}

TEST(Params, ValueNeedsQuotesForWhatReadingOrTheParserWouldChange) {
  for (std::string v : {" a", "a ", "\ta", "a;b", "a\"b", "{a", "a}", "$(X)"})
    EXPECT_TRUE(dbaccess::ValueNeedsQuotes(v)) << v;
  for (std::string v : {"", "a b", "a=b", "$X", "a$", "数据", "(a)"})
    EXPECT_FALSE(dbaccess::ValueNeedsQuotes(v)) << v;
}

// The parser keeps "$(NAME)" references of hand-written values; a value that
// is itself a quoted form stays one.
TEST(ConnectionString, ValuesThatAreQuotedFormsReadBackWhole) {
  EXPECT_EQ(parse("Database=\"\"\"a;b\"\"\""), (std::vector<std::string>{"Database=\"\"\"a;b\"\"\""}));
  Params p;
  dbaccess::ParseConnectionString("Database=\"\"\"a;b\"\"\"; Password=\"$(X)\"", p);
  EXPECT_EQ(p.Value("Database"), "\"a;b\"");
  EXPECT_EQ(p.Value("Password"), "$(X)");
  EXPECT_FALSE(p.Quoted("Password"));
}

// A blank value is no value, quoted or not.
TEST(Params, BlankQuotedValueHasNoValue) {
  Params p;
  p.AddValue("Password", "   ");
  EXPECT_TRUE(p.Present("Password"));
  EXPECT_FALSE(p.HasValue("Password"));
}

// The file a connection opens: a plain path has its references expanded, a
// quoted one (a path the user chose) is taken as it stands.
TEST(Params, DatabaseFileIsExpandedOnlyWhenPlain) {
  testsupport::ScopedEnv where("MB_EXACT_DIR", "/x");
  struct Case {
    std::string line;  // added as it stands
    std::string value;  // or, when line is empty, added with AddValue
    std::string file;
  } cases[] = {
      {"Database=$(MB_EXACT_DIR)/a.db", "", "/x/a.db"},
      {"", "$(MB_EXACT_DIR)/a.db", "$(MB_EXACT_DIR)/a.db"},
      {"", "sp.db ", "sp.db "},
      {"Database=  sp.db  ", "", "sp.db"},
      {"Database=\"x.db\"", "", "\"x.db\""},
      {"Database=\"$(MB_EXACT_DIR)/a;b.db\"", "", "$(MB_EXACT_DIR)/a;b.db"},
      {"Database=", "", ":memory:"},
      {"", "", ":memory:"},
  };
  for (const Case& c : cases) {
    Params p;
    if (!c.line.empty()) p.Add(c.line);
    else p.AddValue("Database", c.value);
    EXPECT_EQ(dbaccess::DatabaseFileOf(p), c.file) << c.line << c.value;
  }
  Params parsed;  // a connection string is written by hand
  dbaccess::ParseConnectionString("Database=\"$(MB_EXACT_DIR)/a.db\"", parsed);
  EXPECT_EQ(dbaccess::DatabaseFileOf(parsed), "/x/a.db");
}
