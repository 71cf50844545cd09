/*
 * Checks PreprocessSql, which rewrites SQL text before SQLite sees it and returns the text with
 * its parameter-marker names. One table pins each rewrite rule: markers, CR LF breaks, brace
 * escape clauses and conditional text. Another table expects a DalError with its code and message
 * for malformed clauses. The last test bounds nesting at 256 levels.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbaccess/DalError.h"
#include "dbaccess/SqlPreprocessor.h"

using dbaccess::DalError;
using dbaccess::PreprocessSql;

namespace {

// what labels the failure; names holds the distinct marker names in order of first appearance.
struct Case {
  const char* what;
  std::string in;
  std::string out;
  std::vector<std::string> names;
};

// Literals, quoted names and comments pass unchanged except for their line breaks. A bare ? is
// renumbered :1, :2 and so on, while ?7 keeps its number and is not collected. A false {IF} branch
// is dropped along with everything in it, so a {fi} inside quotes or a comment does not close it,
// and :p there is not collected.
const Case kCases[] = {
    {"plain text stays", "select 1 from t", "select 1 from t", {}},
    {"named markers, first appearance, case ignored",
     "select :a, :B, :A, :b from t where x = :c", "select :a, :B, :A, :b from t where x = :c", {"a", "B", "c"}},
    {"name run takes _ # $ .", "select :a.b$c#d_1 + 1", "select :a.b$c#d_1 + 1", {"a.b$c#d_1"}},
    {"quoted marker name", "select :\"my name\"", "select :\"my name\"", {"my name"}},
    {"doubled quote in a quoted marker name", "select :\"a\"\"b\"", "select :\"a\"\"b\"", {"a\"b"}},
    {"literals, quoted names and comments protect",
     "select ':x', \":y\", [:z], `:w`, '12:30' -- :c {d\n/* :d ? { */ 1",
     "select ':x', \":y\", [:z], `:w`, '12:30' -- :c {d\r\n/* :d ? { */ 1", {}},
    {"colon after a name character or quote is text",
     "select a:b, 1:c, _:d, #:e, $:f, \"t\":g, [t]:h, `t`:i",
     "select a:b, 1:c, _:d, #:e, $:f, \"t\":g, [t]:h, `t`:i", {}},
    {"colon before end, blank or = is text", "x := 1, y : 2, z:", "x := 1, y : 2, z:", {}},
    {"double colon becomes one", "select '1'::text, a :: b", "select '1':text, a : b", {}},
    {"positional markers are numbered", "values(?, ?, ?7)", "values(:1, :2, ?7)", {"1", "2"}},
    {"engine markers are left alone", "select @a, $b", "select @a, $b", {}},
    {"no macros: ! and & stay", "select 'Tom&Jerry', 6 & 3, !x, &y", "select 'Tom&Jerry', 6 & 3, !x, &y", {}},
    {"line breaks become CR LF", "a\nb\rc\r\nd\n\re\n\nf\r\r", "a\r\nb\r\nc\r\nd\r\ne\r\n\r\nf\r\n\r\n", {}},
    {"line break inside a literal too", "'a\nb'", "'a\r\nb'", {}},
    {"} outside everything stays", "select 1 } , 2", "select 1 } , 2", {}},
    {"GUID brace is text", "select {12AB-cd34}, {$0-9}", "select {12AB-cd34}, {$0-9}", {}},
    {"date, time, timestamp", "{d '2020-01-02'} {t 12:30:00} {DT '2020-01-02 12:30'}",
     "'2020-01-02' '12:30:00' '2020-01-02 12:30'", {}},
    {"float", "{e 1.5}", "CAST('1.5' AS REAL)", {}},
    {"boolean", "{l True}, {L false}, {l 'TRUE'}", "1, 0, 1", {}},
    {"string", "{s abc}, {s 'it''s'}", "'abc', 'it''s'", {}},
    {"identifier", "select {id my col} from {id [t]}", "select \"my col\" from \"t\"", {}},
    {"identifier with a doubled quote", "select {id \"a\"\"b\"}", "select \"a\"\"b\"", {}},
    {"escape character", "x LIKE 'a!%' {escape '!'}", "x LIKE 'a!%'  ESCAPE '!'", {}},
    {"returning", "insert into t values(1) {returning id}", "insert into t values(1) RETURNING id", {}},
    {"functions with and without fn", "{fn UCASE(a)}, {lcase(b)}, {fn concat(a, ',')}",
     "upper(a), lower(b), (a || ',')", {}},
    {"nested clause and marker in arguments", "{fn CONCAT({fn LCASE(a)}, :p)}", "(lower(a) || :p)", {"p"}},
    {"if for this engine only", "{IF SQLite}x{FI}{IF MSSQL}y {if Oracle}z{fi} w{FI}!", "x!", {}},
    {"false if steps over literals and comments",
     "{IF Oracle}x = '{fi}' y{FI}z {IF MSSQL}/* {FI} */ \"{fi}\" :p{FI}!", "z !", {}},
    {"iif chooses this engine's value", "{iif(MSSQL, 1, SQLite, 2, 3)} {IIF(Oracle, 1, 3)}", "2 3", {}},
};

}  // namespace

TEST(Preprocessor, RewritesEachRule) {
  for (const Case& c : kCases) {
    auto r = PreprocessSql(c.in);
    EXPECT_EQ(r.text, c.out) << c.what;
    // names is compared as a whole vector, so its order and its lack of duplicates both count.
    EXPECT_EQ(r.paramNames, c.names) << c.what;
  }
}

TEST(Preprocessor, RejectsMalformedEscapeClauses) {
  struct Bad {
    std::string in;
    int code;
    std::string message;
  } cases[] = {
      {"select {fn ucase name}", 321, "[DAL][Phys]-321. Character [(] is missed"},
      {"select {foo}", 321, "[DAL][Phys]-321. Character [(] is missed"},
      {"select {d '2020-01-01'", 321, "[DAL][Phys]-321. Character [}] is missed"},
      {"select {fn ucase(a}", 321, "[DAL][Phys]-321. Character [)] is missed"},
      {"select {fn nosuch(1)}", 327, "[DAL][Phys]-327. Escape function [nosuch] is not supported"},
      {"select {fn ucase(a, b)}", 327, "[DAL][Phys]-327. Escape function [ucase] is not supported"},
      {"insert into t values(1) {into :x}", 327, "[DAL][Phys]-327. Escape function [INTO] is not supported"},
  };
  // Functions are checked by name and argument count, so ucase with two arguments fails like
  // nosuch. A clause name is reported upper-cased (INTO), while a function name keeps its case.
  for (const Bad& b : cases) {
    try {
      PreprocessSql(b.in);
      ADD_FAILURE() << b.in << ": no error";
    } catch (const DalError& e) {
      EXPECT_EQ(e.kindName(), "EDALException") << b.in;
      EXPECT_EQ(e.code(), b.code) << b.in;
      EXPECT_EQ(e.message(), b.message) << b.in;
    }
  }
}

namespace {

// "{fn ABS(" opened n times around "1", each closed again.
std::string nestedAbs(int n) {
  // For example, nestedAbs(2) is "SELECT {fn ABS({fn ABS(1)})}".
  std::string s = "SELECT ";
  for (int i = 0; i < n; ++i) s += "{fn ABS(";
  s += "1";
  for (int i = 0; i < n; ++i) s += ")}";
  return s;
}

}  // namespace

// Nesting is bounded: a statement nested thousands of levels deep fails
// with the layer's error instead of running out of stack.
TEST(Preprocessor, BoundsTheNestingOfEscapeClauses) {
  std::string unclosed = "SELECT ";
  // The depth error must come before the missing ")" is noticed, because only the nesting message
  // is accepted.
  for (int i = 0; i < 8000; ++i) unclosed += "{a(";
  for (const std::string& deep : {unclosed, nestedAbs(8000)}) {
    try {
      PreprocessSql(deep);
      ADD_FAILURE() << "no error";
    } catch (const DalError& e) {
      EXPECT_EQ(e.kindName(), "EDALException");
      EXPECT_EQ(e.message(), "[DAL][Phys]-321. Escape clauses are nested deeper than 256 levels");
    }
  }
  // 256 levels still succeed and become abs( calls, while 257 fail.
  EXPECT_EQ(PreprocessSql(nestedAbs(256)).text.substr(0, 20), "SELECT abs(abs(abs(a");
  EXPECT_THROW(PreprocessSql(nestedAbs(257)), DalError);
}
