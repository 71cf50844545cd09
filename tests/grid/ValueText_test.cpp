// The texts of values of every kind, read from a table: DisplayText (what
// the grid draws) and AsString (what the window and the export read), with
// German regional formats. A value its kind cannot hold shows as stored
// (grid/StoredText.h).
#include <gtest/gtest.h>

#include <string>

#include "grid/ValueText.h"
#include "support/CLocale.h"
#include "support/GridFixture.h"

using testsupport::GridDb;

namespace {

struct Case {
  const char* type;     // declared type of the column
  const char* literal;  // the stored value, as SQL
  const char* display;
  const char* asString;
};

// Each case gets a fresh one-column table, so only the declared type sets the column's kind. The
// literal is spliced in as SQL, so the engine evaluates expressions such as 0.1 + 0.2 or
// julianday(...) before storing.
void check(const Case& c) {
  GridDb db;
  db.exec(std::string("CREATE TABLE c(v ") + c.type + "); INSERT INTO c VALUES(" + c.literal + ")");
  db.open("SELECT v FROM c");
  const grid::Field f = db.rs.FieldAt(0);
  EXPECT_EQ(f.DisplayText(), c.display) << c.type << " " << c.literal;
  EXPECT_EQ(f.AsString(), c.asString) << c.type << " " << c.literal;
}

}  // namespace

// A boolean shows True or False only for 1, 0 and true or false in any case; yes, ON, Y, no and
// 2.5 show as stored. A real under SMALLINT takes the comma only in its display. Money displays
// with grouping, two decimals and the currency sign, but AsString gives plain digits. A SINGLE
// displays seven significant digits, so 12345678 displays as 1,234568E7 while AsString keeps
// 12345678.
TEST(ValueText, NumbersAndBooleans) {
  const Case cases[] = {
      {"INTEGER", "42", "42", "42"},
      {"INTEGER", "-7", "-7", "-7"},
      {"INTEGER", "NULL", "", ""},
      {"BIGINT", "9223372036854775807", "9223372036854775807", "9223372036854775807"},
      {"INTEGER", "'12abc'", "12abc", "12abc"},  // as stored where the kind cannot hold it
      {"SMALLINT", "3.9", "3,9", "3.9"},
      {"BOOLEAN", "1", "True", "True"},
      {"BOOLEAN", "0", "False", "False"},
      {"BOOLEAN", "2.5", "2,5", "2.5"},
      {"BOOLEAN", "'yes'", "yes", "yes"},
      {"BOOLEAN", "'ON'", "ON", "ON"},
      {"BOOLEAN", "'Y'", "Y", "Y"},
      {"BOOLEAN", "'true'", "True", "True"},
      {"BOOLEAN", "'no'", "no", "no"},
      {"BOOLEAN", "'False'", "False", "False"},
      {"BOOLEAN", "''", "", ""},
      {"BOOLEAN", "NULL", "", ""},
      {"DOUBLE", "1.5", "1,5", "1,5"},
      {"DOUBLE", "0.1 + 0.2", "0,3", "0,3"},
      {"DOUBLE", "1e20", "1E20", "1E20"},
      {"DOUBLE", "0.00001", "1E-5", "1E-5"},
      {"DOUBLE", "-0.0001", "-0,0001", "-0,0001"},
      {"DOUBLE", "123456789012345678", "1,23456789012346E17", "1,23456789012346E17"},
      {"DOUBLE", "NULL", "", ""},
      {"SINGLE", "3.14159265", "3,14159265", "3.14159265"},  // no single holds it
      {"SINGLE", "12345678", "1,234568E7", "12345678"},
      {"MONEY", "1234.5", "1.234,50\u00a0\u20ac", "1234,5"},
      {"MONEY", "-3", "-3,00\u00a0\u20ac", "-3"},
      {"MONEY", "'0.00005'", "5E-5", "5E-5"},
      {"MONEY", "'abc'", "abc", "abc"},
      {"DECIMAL(10,2)", "12.50", "12,5", "12,5"},
      {"DECIMAL(10,2)", "12", "12", "12"},
      {"DECIMAL(10,2)", "'-0.50'", "-0,5", "-0,5"},
      {"DECIMAL(10,2)", "'abc'", "abc", "abc"},
      {"DECIMAL(10,2)", "NULL", "", ""},
  };
  for (const Case& c : cases) check(c);
}

// A value shows in the kind's regional form only when it fits the kind. A DATE with a time part,
// an impossible or year-0 date, trailing text, a TIME past 24:00 and a TIME carrying a date all
// show as stored. Times drop their milliseconds, and a DATETIME at midnight shows only its date.
TEST(ValueText, DatesTimesAndJulianDayNumbers) {
  const Case cases[] = {
      {"DATE", "'2015-12-01'", "01.12.2015", "01.12.2015"},
      {"DATE", "'01.12.2015'", "01.12.2015", "01.12.2015"},
      {"DATE", "2457357.5", "01.12.2015", "01.12.2015"},  // midnight starting 1 December 2015
      {"DATE", "julianday('2015-12-01')", "01.12.2015", "01.12.2015"},
      {"DATE", "'2457357.5'", "01.12.2015", "01.12.2015"},
      {"DATE", "'2015-12-01 10:30'", "2015-12-01 10:30", "2015-12-01 10:30"},
      {"DATE", "'tomorrow'", "tomorrow", "tomorrow"},
      {"DATE", "'2015-02-30'", "2015-02-30", "2015-02-30"},
      {"DATE", "'0000-01-01'", "0000-01-01", "0000-01-01"},
      {"DATE", "'2015-12-01x'", "2015-12-01x", "2015-12-01x"},
      {"DATE", "0", "0", "0"},  // Julian day 0 lies before year 1
      {"DATE", "NULL", "", ""},
      {"TIME", "'12:30'", "12:30:00", "12:30:00"},
      {"TIME", "'07:05:09.5'", "07:05:09", "07:05:09"},
      {"TIME", "2457357.75", "2457357,75", "2457357.75"},  // a date and a time
      {"TIME", "'25:00'", "25:00", "25:00"},
      {"DATETIME", "'2015-12-01T10:30:15.250'", "01.12.2015 10:30:15", "01.12.2015 10:30:15"},
      {"DATETIME", "'2015-12-01 00:00:00'", "01.12.2015", "01.12.2015"},
      {"DATETIME", "'01.12.2015  t 23:59'", "01.12.2015 23:59:00", "01.12.2015 23:59:00"},
      {"DATETIME", "2457358.0", "01.12.2015 12:00:00", "01.12.2015 12:00:00"},
      {"DATETIME", "'12:30:00.000'", "12:30:00", "12:30:00"},
      {"TIMESTAMP", "'2015-12-01 08:00:00.123'", "01.12.2015 08:00:00", "01.12.2015 08:00:00"},
  };
  for (const Case& c : cases) check(c);
}

// TEXT, CLOB, long VARCHAR, XML and binary columns display a placeholder, in capitals when a value
// is present and in mixed case for NULL, while AsString gives the content. VARCHAR keeps trailing
// blanks and control characters. VARBINARY bytes are read as little-endian UTF-16 units, so 41 00
// 42 00 gives AB.
TEST(ValueText, TextsDescriptorsAndBytes) {
  const Case cases[] = {
      {"VARCHAR(10)", "'abc  '", "abc  ", "abc  "},
      {"VARCHAR(10)", "' a \t\r\n'", " a \t\r\n", " a \t\r\n"},
      {"NVARCHAR(5)", "''", "", ""},
      {"TEXT", "'x '", "(WIDEMEMO)", "x "},
      {"TEXT", "''", "(WIDEMEMO)", ""},
      {"TEXT", "NULL", "(WideMemo)", ""},
      {"CLOB", "'long'", "(MEMO)", "long"},
      {"CLOB", "NULL", "(Memo)", ""},
      {"VARCHAR(40000)", "'v'", "(MEMO)", "v"},
      {"XML", "'<a/>'", "(XML)", "<a/>"},
      {"XML", "NULL", "(xml)", ""},
      {"GUID", "'{00000000-0000-0000-0000-000000000001}'", "{00000000-0000-0000-0000-000000000001}",
       "{00000000-0000-0000-0000-000000000001}"},
      {"INTERVAL", "'1 day'", "1 day", "1 day"},
      {"BLOB", "x'48E980'", "(BLOB)", "H\u00e9\u20ac"},  // Windows-1252
      {"BLOB", "NULL", "(Blob)", ""},
      {"VARBINARY(10)", "x'41004200'", "(VARBYTES)", "AB"},  // UTF-16 code units
      {"VARBINARY(10)", "x'3DD800DE'", "(VARBYTES)", "\U0001F600"},
      {"BINARY(4)", "x'41'", "(BYTES)", "A"},
      {"BINARY(4)", "NULL", "(Bytes)", ""},
  };
  for (const Case& c : cases) check(c);
}

TEST(ValueText, RegionalFormatsComeFromTheLocale) {
  // FromLocale takes its patterns from the locale, and the US short date keeps a two-digit year.
  const grid::RegionalFormats us = grid::RegionalFormats::FromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(us.shortDateFormat, "M/d/yy");
  EXPECT_EQ(us.longTimeFormat, "h:mm:ss AP");  // without the time zone
  EXPECT_EQ(us.decimalSeparator, ".");
  const grid::RegionalFormats cn = grid::RegionalFormats::FromLocale(QLocale(QLocale::Chinese, QLocale::China));
  EXPECT_EQ(cn.longTimeFormat, "HH:mm:ss");

  GridDb db;
  // With US formats the date-time joins the short date and the long time, money gets a leading
  // dollar sign and comma grouping, and AsString of a real uses the point.
  db.rs.SetFormats(us);
  db.exec("CREATE TABLE c(d DATETIME, m MONEY, r REAL); INSERT INTO c VALUES('2015-12-01 13:05:09', 1234.5, 2.5)");
  db.open("SELECT * FROM c");
  EXPECT_EQ(db.rs.FieldAt(0).DisplayText(), "12/1/15 1:05:09 PM");
  EXPECT_EQ(db.rs.FieldAt(1).DisplayText(), "$1,234.50");
  EXPECT_EQ(db.rs.FieldAt(2).AsString(), "2.5");
}

// The C library's locale never shows in a number's text: only the regional
// formats choose the separator.
TEST(ValueText, NumbersFollowTheRegionalFormatsWhateverTheCLocale) {
  // Each C library locale is paired with both regional formats, and the expected texts depend only
  // on the regional one.
  struct Case {
    const char* cLocale;
    QLocale regional;
    const char* oneAndAHalf;
    const char* withFraction;
  } cases[] = {
      {testsupport::kPlainLocale, QLocale::c(), "1.5", "1234.25"},
      {testsupport::kPlainLocale, QLocale(QLocale::German, QLocale::Germany), "1,5", "1234,25"},
      {testsupport::kCommaLocale, QLocale::c(), "1.5", "1234.25"},
      {testsupport::kCommaLocale, QLocale(QLocale::German, QLocale::Germany), "1,5", "1234,25"},
  };
  grid::ColumnInfo real;
  real.kind = grid::ColumnKind::dtDouble;
  grid::ColumnInfo money;
  money.kind = grid::ColumnKind::dtCurrency;
  for (const Case& c : cases) {
    // The C library locale is switched for this case, and a locale missing from the system fails
    // the case instead of letting it pass unchecked.
    testsupport::ScopedCLocale cLocale(c.cLocale);
    ASSERT_TRUE(cLocale.ok()) << c.cLocale << " is missing: run scripts/setup-deps.sh";
    const grid::RegionalFormats formats = grid::RegionalFormats::FromLocale(c.regional);
    EXPECT_EQ(grid::DisplayText(1.5, real, formats), c.oneAndAHalf) << c.cLocale;
    EXPECT_EQ(grid::DisplayText(1234.25, real, formats), c.withFraction) << c.cLocale;
    // 12342500 with four implied decimals is 1234.25, and AsString writes it without grouping,
    // using the regional separator.
    EXPECT_EQ(grid::AsString(grid::Currency{12342500}, money, formats), c.withFraction) << c.cLocale;
  }
}
