// Dates and times of day as the result set holds them: a day (its Julian day
// number, 0 when the value has no date) and the milliseconds since midnight.
// Valid days lie between 0001-01-01 and 9999-12-31.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace grid {

struct DateTime {
  std::int32_t day = 0;   // Julian day number (2451545 is 2000-01-01); 0: no date
  std::int32_t msec = 0;  // 0 .. 86399999

  bool HasDate() const noexcept { return day != 0; }
  bool operator==(const DateTime&) const = default;
};

// The day of a calendar date; nothing when the date is not valid (year,
// month or day 0, a day past the month's end, a year past 9999).
std::optional<std::int32_t> DayFromDate(int year, int month, int day);
void DateFromDay(std::int32_t day, int& year, int& month, int& dayOfMonth);

// The year that a two-digit year (0-99) stands for: the one within 50
// years of currentYear (from currentYear - 50 to currentYear + 49).
int WindowedYear(int twoDigitYear, int currentYear) noexcept;

// A Julian day number with its fraction, as the engine's date functions
// count (midnight at .5), to the millisecond. Nothing outside the valid days.
std::optional<DateTime> FromJulianDay(double julian);

// Reads the text forms of a date and time:
//   YYYY-MM-DD or DD.MM.YYYY (characters 5 and 8 "-", or 3 and 6 "."),
//   optionally followed by a run of spaces, "T" or "t" and a time;
//   a time alone;
// where a time is HH:MM, optionally ":SS", then optionally "." and up to 3
// digits of a fraction of a second. Any other text, or a date or time that
// does not exist, gives nothing.
std::optional<DateTime> ParseDateTimeText(std::string_view text);

// The statement forms: "YYYY-MM-DD", "HH:MM:SS.mmm" and the two joined by a
// space.
std::string DateText(const DateTime& v);
std::string TimeText(const DateTime& v);

}  // namespace grid
