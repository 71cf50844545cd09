/*
 * Converts between calendar dates and Julian day numbers with integer arithmetic, and reads and
 * writes the DateTime pair of day and milliseconds. ParseDateTimeText finds an ISO or dotted date
 * by separator positions, validates it through DayFromDate, then hands the rest to parseTime,
 * which must consume it exactly. FromJulianDay turns the engine's fractional day count into the
 * same pair. DateText and TimeText write the statement forms, DateText going through DateFromDay.
 */
#include "grid/DateTime.h"

#include <cmath>
#include <cstdio>

#include "dbaccess/SqlLexing.h"

namespace grid {
namespace {

constexpr std::int64_t kMsPerDay = 86400000;
// These bounds are the day numbers DayFromDate gives for 0001-01-01 and 9999-12-31.
constexpr std::int32_t kFirstDay = 1721426;  // 0001-01-01
constexpr std::int32_t kLastDay = 5373484;   // 9999-12-31

using dbaccess::isDigit;

// The number written by the n digits at s[at], or -1 when one is not a digit.
int digitsAt(std::string_view s, std::size_t at, std::size_t n) {
  // Running past the end counts as a missing digit, so callers need not check lengths first.
  if (at + n > s.size()) return -1;
  int v = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (!isDigit(s[i])) return -1;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

// A time of day at the start of s; length receives the characters read.
std::optional<std::int32_t> parseTime(std::string_view s, std::size_t& length) {
  const int h = digitsAt(s, 0, 2);
  // Two hour digits and a colon are required, so a single-digit hour such as "9:30" is rejected.
  if (h < 0 || s.size() < 5 || s[2] != ':') return std::nullopt;
  const int m = digitsAt(s, 3, 2);
  if (m < 0) return std::nullopt;
  std::size_t i = 5;
  int sec = 0, ms = 0;
  if (i < s.size() && s[i] == ':') {
    sec = digitsAt(s, i + 1, 2);
    if (sec < 0) return std::nullopt;
    i += 3;
    if (i < s.size() && s[i] == '.') {
      ++i;
      int scale = 100, n = 0;
      // At most three fraction digits are read, weighted 100, 10 and 1, so ".5" gives 500 and
      // ".25" gives 250; a fourth digit is left unread and fails the whole-text check in
      // ParseDateTimeText.
      for (; i < s.size() && isDigit(s[i]) && n < 3; ++i, ++n, scale /= 10) ms += (s[i] - '0') * scale;
      if (n == 0) return std::nullopt;
    }
  }
  // Ranges are checked only after every part has been read, so "24:00" is rejected here.
  if (h > 23 || m > 59 || sec > 59) return std::nullopt;
  length = i;
  // For example, 13:05:07.25 gives ((13*60+5)*60+7)*1000+250 = 47107250.
  return ((h * 60 + m) * 60 + sec) * 1000 + ms;
}

}  // namespace

std::optional<std::int32_t> DayFromDate(int year, int month, int day) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return std::nullopt;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // February gets its 29th day only in a leap year, for example 2000 but not 1900.
  if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return std::nullopt;
  // The proleptic Gregorian calendar's day number (Fliegel and Van Flandern).
  const int a = (14 - month) / 12;
  const int y = year + 4800 - a;
  const int m = month + 12 * a - 3;
  // For 2000-01-01, a=1, y=6799 and m=10, so 1+306+2481635+1699-67+16-32045 = 2451545.
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

int WindowedYear(int twoDigitYear, int currentYear) noexcept {
  const int low = currentYear - 50;
  // The first year from low on that ends in twoDigitYear.
  const int offset = ((twoDigitYear - low) % 100 + 100) % 100;
  return low + offset;
}

// Inverse of DayFromDate: 2451545 gives b=67, d=99, e=306 and m=10, so 2000, 1, 1.
void DateFromDay(std::int32_t day, int& year, int& month, int& dayOfMonth) {
  const int a = day + 32044;
  const int b = (4 * a + 3) / 146097;
  const int c = a - 146097 * b / 4;
  const int d = (4 * c + 3) / 1461;
  const int e = c - 1461 * d / 4;
  const int m = (5 * e + 2) / 153;
  dayOfMonth = e - (153 * m + 2) / 5 + 1;
  month = m + 3 - 12 * (m / 10);
  year = 100 * b + d - 4800 + m / 10;
}

std::optional<DateTime> FromJulianDay(double julian) {
  // The bounds are one day wider than the valid days because the value is rounded and moved by
  // half a day before the exact check below.
  if (!std::isfinite(julian) || julian < kFirstDay - 1 || julian > kLastDay + 1) return std::nullopt;
  // Milliseconds counted from the noon that starts Julian day 0, then moved
  // by half a day so that days start at midnight.
  const auto ms = static_cast<std::int64_t>(std::llround(julian * static_cast<double>(kMsPerDay))) + kMsPerDay / 2;
  const auto day = static_cast<std::int32_t>(ms / kMsPerDay);
  if (day < kFirstDay || day > kLastDay) return std::nullopt;
  // For example, 2451544.5 becomes exactly 2451545 days of milliseconds, so day 2451545
  // (2000-01-01) at msec 0.
  return DateTime{day, static_cast<std::int32_t>(ms % kMsPerDay)};
}

std::optional<DateTime> ParseDateTimeText(std::string_view s) {
  DateTime v;
  std::size_t at = 0;
  // Only the separator positions decide the form; digitsAt and DayFromDate reject wrong digits
  // afterwards.
  const bool isoDate = s.size() >= 10 && s[4] == '-' && s[7] == '-';
  const bool dottedDate = !isoDate && s.size() >= 10 && s[2] == '.' && s[5] == '.';
  if (isoDate || dottedDate) {
    const int y = digitsAt(s, isoDate ? 0 : 6, 4);
    const int mo = digitsAt(s, isoDate ? 5 : 3, 2);
    const int d = digitsAt(s, isoDate ? 8 : 0, 2);
    const auto day = DayFromDate(y, mo, d);
    if (!day) return std::nullopt;
    v.day = *day;
    at = 10;
    // A date alone has msec 0.
    if (at == s.size()) return v;
    const std::size_t sep = at;
    while (at < s.size() && (s[at] == ' ' || s[at] == 'T' || s[at] == 't')) ++at;
    // A date followed directly by other text, with no space or T between, is rejected.
    if (at == sep) return std::nullopt;
  }
  // When no date was read, at stays 0 and the whole text must be a time, so day remains 0 (no
  // date).
  std::size_t length = 0;
  const auto time = parseTime(s.substr(at), length);
  // The time must reach exactly to the end of the text; any trailing character rejects it.
  if (!time || at + length != s.size()) return std::nullopt;
  v.msec = *time;
  return v;
}

std::string DateText(const DateTime& v) {
  int y = 0, m = 0, d = 0;
  DateFromDay(v.day, y, m, d);
  char buf[48];
  // The precision pads with zeros, so year 1 prints as "0001".
  std::snprintf(buf, sizeof buf, "%.4d-%.2d-%.2d", y, m, d);
  return buf;
}

std::string TimeText(const DateTime& v) {
  // The hour takes no modulo; msec below 86400000 keeps it at 23 or less.
  const int ms = v.msec % 1000, s = v.msec / 1000 % 60, m = v.msec / 60000 % 60, h = v.msec / 3600000;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.2d:%.2d:%.2d.%.3d", h, m, s, ms);
  return buf;
}

}  // namespace grid
