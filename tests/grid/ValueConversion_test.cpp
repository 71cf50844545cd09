// Decimal text, dates and times, the general number form, and the values
// written into statements.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <optional>
#include <string>

#include "grid/DateTime.h"
#include "grid/DecimalText.h"
#include "grid/ValueConversion.h"
#include "grid/ValueText.h"
#include "support/GridFixture.h"

using grid::ColumnKind;
using grid::DateTime;
using grid::FieldValue;
using K = grid::ColumnKind;

// The expected texts show the normal form: a plus sign and leading or trailing zeros are dropped,
// an exponent is spelled out in plain digits, surrounding blanks are trimmed and negative zero
// becomes 0. A 32-digit value keeps more digits than a double holds. A second point, an inner
// blank, a bare point or exponent, and an empty text all give nullopt.
TEST(DecimalText, NormalizesToPlainDecimalText) {
  struct Case {
    const char* in;
    std::optional<std::string> out;
  } cases[] = {
      {"12.50", "12.5"}, {"+3", "3"}, {"-0.0", "0"}, {".5", "0.5"}, {"5.", "5"}, {"1e3", "1000"},
      {"1.5E-3", "0.0015"}, {" 7 ", "7"}, {"00012.3400", "12.34"}, {"-000.000100", "-0.0001"},
      {"12345678901234567890.123456789012", "12345678901234567890.123456789012"},
      {"abc", std::nullopt}, {"1e", std::nullopt}, {"", std::nullopt}, {".", std::nullopt},
      {"1.2.3", std::nullopt}, {"1 2", std::nullopt}, {"1e5000", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(grid::NormalizeDecimal(c.in), c.out) << c.in;

  // The result is the shortest text that reads back as the same double, so 0.1 gives "0.1" rather
  // than its binary expansion, and 1e-7 is written out without an exponent.
  EXPECT_EQ(grid::DecimalFromDouble(0.1), "0.1");
  EXPECT_EQ(grid::DecimalFromDouble(1e-7), "0.0000001");
  EXPECT_EQ(grid::DecimalFromDouble(123456789.125), "123456789.125");
  EXPECT_EQ(grid::DecimalFromDouble(INFINITY), std::nullopt);
  EXPECT_EQ(grid::DecimalFromDouble(-0.0), "0");
}

// A double's decimal text is its shortest round-trip text normalised,
// whatever its size: random bit patterns and values of every magnitude.
TEST(DecimalText, DoubleTextIsTheNormalisedShortestText) {
  std::mt19937_64 rng(20261216);
  for (int i = 0; i < 200000; ++i) {
    double d;
    // Odd iterations copy 64 random bits into the double, which reaches NaNs, infinities and
    // subnormals. Even ones scale a 53-bit integer (rng() >> 11) by a power of two from 2^-120 to
    // 2^39, and negate it when i is a multiple of 4.
    if (i % 2) {
      const std::uint64_t bits = rng();
      std::memcpy(&d, &bits, sizeof d);
    } else {
      d = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 160) - 120) * (i % 4 ? 1 : -1);
    }
    char buf[64];
    // Called without a format, std::to_chars gives the shortest round-trip text, and any such text
    // fits in 64 bytes.
    const auto r = std::to_chars(buf, buf + sizeof buf, d);
    const std::optional<std::string> expected =
        std::isfinite(d) ? grid::NormalizeDecimal(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)))
                         : std::nullopt;
    ASSERT_EQ(grid::DecimalFromDouble(d), expected) << std::string(buf, r.ptr);
  }
}

// Currency is an integer scaled by 10^4. "1.23456" is 12345.6 and rounds to 12346, while
// "-1.23455" is -12345.5 and rounds away from zero to -12346. The int64 limits divided by 10^4 are
// the extreme texts, and one step past the maximum gives nullopt.
TEST(DecimalText, ScalesCurrencyWithRoundingHalfAwayFromZero) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  struct Case {
    const char* in;
    std::optional<std::int64_t> out;
  } cases[] = {
      {"1.23456", 12346}, {"-1.23455", -12346}, {"0.00004", 0}, {"12", 120000}, {"1e2", 1000000},
      {"922337203685477.5807", kMax}, {"922337203685477.5808", std::nullopt}, {"-922337203685477.5808", kMin},
      {"x", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(grid::ScaledFromDecimal(c.in), c.out) << c.in;
  // Scaled through its decimal text, 2.00005 is 20000.5, which rounds to 20001. Scaling 1e300
  // leaves the int64 range, so it gives nullopt.
  EXPECT_EQ(grid::ScaledFromDouble(2.00005), 20001);
  EXPECT_EQ(grid::ScaledFromDouble(1e300), std::nullopt);
  EXPECT_EQ(grid::DecimalFromScaled(12345), "1.2345");
  EXPECT_EQ(grid::DecimalFromScaled(-10000), "-1");
  EXPECT_EQ(grid::DecimalFromScaled(5), "0.0005");
}

// digits counts significant digits. 999999999999999 has 15 and stays fixed, while 1e15 needs 16
// and turns scientific. 9999999.5 at 7 digits rounds to 10000000, which has eight digits, so it is
// written 1E7. The exponent carries no plus sign and no leading zeros.
TEST(FormatGeneral, FixedWhileItFitsElseScientific) {
  struct Case {
    double v;
    int digits;
    const char* out;
  } cases[] = {
      {0, 15, "0"}, {-0.0, 15, "0"}, {1.5, 15, "1.5"}, {100, 15, "100"}, {0.0001, 15, "0.0001"},
      {0.00009, 15, "9E-5"}, {1e15, 15, "1E15"}, {999999999999999, 15, "999999999999999"},
      {123456789.987654321, 15, "123456789.987654"}, {1.0 / 3, 7, "0.3333333"}, {9999999.5, 7, "1E7"},
      {-2.5e-7, 15, "-2.5E-7"}, {1.5e300, 15, "1.5E300"}, {INFINITY, 15, "INF"}, {-INFINITY, 15, "-INF"},
      {NAN, 15, "NAN"},
  };
  for (const auto& c : cases) EXPECT_EQ(grid::FormatGeneral(c.v, c.digits, "."), c.out) << c.v;
  EXPECT_EQ(grid::FormatGeneral(-1.25e-9, 15, ","), "-1,25E-9");
}

TEST(DateTime, ParsesTheTextForms) {
  const std::int32_t dec1 = *grid::DayFromDate(2015, 12, 1);
  EXPECT_EQ(dec1, 2457358);
  // Times are milliseconds since midnight: 10:30 is 37800000, and 15.5 seconds more adds 15500. A
  // time on its own has day 0, and a fraction has one to three digits.
  struct Case {
    const char* in;
    std::optional<DateTime> out;
  } cases[] = {
      {"2015-12-01", DateTime{dec1, 0}},
      {"01.12.2015", DateTime{dec1, 0}},
      {"2015-12-01 10:30", DateTime{dec1, 37800000}},
      {"2015-12-01T10:30:15.5", DateTime{dec1, 37815500}},
      {"2015-12-01 t T 10:30:15.123", DateTime{dec1, 37815123}},
      {"23:59:59.999", DateTime{0, 86399999}},
      {"2016-02-29", DateTime{*grid::DayFromDate(2016, 2, 29), 0}},
      {"2015-02-29", std::nullopt}, {"2015-13-01", std::nullopt}, {"2015-12-00", std::nullopt},
      {"0000-12-01", std::nullopt}, {"2015-12-0110:30", std::nullopt}, {"2015-12-01 10:60", std::nullopt},
      {"2015-12-01 10:30:15.", std::nullopt}, {"2015-12-01 10:30:15.1234", std::nullopt},
      {"2015/12/01", std::nullopt}, {"1.12.2015", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(grid::ParseDateTimeText(c.in), c.out) << c.in;

  // A Julian day starts at noon. So 2457357.5 is the midnight that starts day 2457358, and
  // 2457358.25 is six hours past that day's noon, which is 18:00. 1721425.5 is the first moment of
  // year 1, so 1721425.4 comes before it.
  EXPECT_EQ(grid::FromJulianDay(2457357.5), (DateTime{dec1, 0}));
  EXPECT_EQ(grid::FromJulianDay(2457358.25), (DateTime{dec1, 18 * 3600000}));
  EXPECT_EQ(grid::FromJulianDay(1721425.5), (DateTime{*grid::DayFromDate(1, 1, 1), 0}));
  EXPECT_EQ(grid::FromJulianDay(1721425.4), std::nullopt);
  EXPECT_EQ(grid::FromJulianDay(5373484.5), std::nullopt);  // 10000-01-01
}

// Each expected year lies between 50 years before and 49 years after the current one. In 2025, 74
// becomes 2074 but 75 falls back to 1975. In 2000, 49 becomes 2049 and 50 becomes 1950.
TEST(DateTime, TwoDigitYearsFallWithinFiftyYearsOfTheCurrentOne) {
  struct Case {
    int twoDigits, current, year;
  } cases[] = {
      {21, 2025, 2021}, {15, 2025, 2015}, {74, 2025, 2074}, {75, 2025, 1975}, {99, 2025, 1999},
      {0, 2025, 2000},  {0, 2051, 2100}, {1, 2051, 2001},  {50, 2000, 1950}, {49, 2000, 2049},
  };
  for (const Case& c : cases)
    EXPECT_EQ(grid::WindowedYear(c.twoDigits, c.current), c.year) << c.twoDigits << " in " << c.current;
}

TEST(StatementValue, WritesEachKindInItsStatementForm) {
  using dbaccess::ParamType;
  using dbaccess::ParamValue;
  const std::int32_t dec1 = *grid::DayFromDate(2015, 12, 1);
  // 12:34:56 is 45296 seconds, so with 789 milliseconds the value is 45296789, the same value used
  // in the round-trip test.
  const std::int32_t t = ((12 * 60 + 34) * 60 + 56) * 1000 + 789;
  // Booleans go out as the integers 1 and 0, and currency and BCD values as decimal strings.
  // Date-times go out as text cut to the kind: a date kind drops the time and a time kind drops
  // the date. A date-time kind leaves out a zero time or day 0. An empty value becomes an empty
  // parameter, but its type still follows the kind.
  struct Case {
    FieldValue value;
    ColumnKind kind;
    ParamValue out;
    ParamType type;
  } cases[] = {
      {std::int64_t{5}, K::dtInt32, std::int64_t{5}, ParamType::ptInteger},
      {true, K::dtBoolean, std::int64_t{1}, ParamType::ptInteger},
      {false, K::dtBoolean, std::int64_t{0}, ParamType::ptInteger},
      {2.5, K::dtDouble, 2.5, ParamType::ptFloat},
      {grid::Currency{12345}, K::dtCurrency, std::string("1.2345"), ParamType::ptString},
      {grid::Decimal{"-12.5", false}, K::dtFmtBCD, std::string("-12.5"), ParamType::ptString},
      {DateTime{dec1, t}, K::dtDate, std::string("2015-12-01"), ParamType::ptString},
      {DateTime{dec1, t}, K::dtTime, std::string("12:34:56.789"), ParamType::ptString},
      {DateTime{dec1, t}, K::dtDateTime, std::string("2015-12-01 12:34:56.789"), ParamType::ptString},
      {DateTime{dec1, 0}, K::dtDateTimeStamp, std::string("2015-12-01"), ParamType::ptString},
      {DateTime{0, t}, K::dtDateTime, std::string("12:34:56.789"), ParamType::ptString},
      {std::string("x"), K::dtWideMemo, std::string("x"), ParamType::ptString},
      {grid::Bytes{1, 2}, K::dtBlob, dbaccess::Blob{1, 2}, ParamType::ptBlob},
      {FieldValue{}, K::dtInt64, ParamValue{}, ParamType::ptInteger},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(grid::StatementValue(c.value, c.kind), c.out) << grid::KindName(c.kind);
    EXPECT_EQ(grid::StatementParamType(c.kind), c.type) << grid::KindName(c.kind);
  }
}

// Each value is written through StatementValue into a column of a matching declared type and must
// read back equal through the result set. The day-0 time goes to both the TIME and the DATETIME
// column.
TEST(StatementValue, WrittenValuesReadBackTheSame) {
  testsupport::GridDb db;
  db.exec("CREATE TABLE w(d DATE, t TIME, dt DATETIME, m MONEY, n NUMERIC(30,10), b BOOLEAN)");
  const std::int32_t dec1 = *grid::DayFromDate(2015, 12, 1);
  const std::vector<FieldValue> values = {DateTime{dec1, 0}, DateTime{0, 45296789}, DateTime{0, 45296789},
                                          grid::Currency{-12345}, grid::Decimal{"12.5", false}, true};
  const ColumnKind kinds[] = {K::dtDate, K::dtTime, K::dtDateTime, K::dtCurrency, K::dtFmtBCD, K::dtBoolean};
  std::vector<dbaccess::ParamValue> params;
  for (std::size_t i = 0; i < values.size(); ++i) params.push_back(grid::StatementValue(values[i], kinds[i]));
  db.conn.ExecSQL("INSERT INTO w VALUES(:d, :t, :dt, :m, :n, :b)", params);
  db.open("SELECT * FROM w");
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(db.rs.FieldAt(static_cast<int>(i)).Value(), values[i]) << i;
  }
}
