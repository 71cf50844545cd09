// A date or time format of the regional settings, laid out once: the
// format's literal texts, and its fields with everything they need from the
// locale (the digits, month and day names, the AM/PM texts) taken as UTF-8
// when the plan is made. A value's text is then written straight into a
// std::string, with no call into the locale per value: asking a system
// locale costs a look-up under a lock every time.
//
// What always holds: a plan writes exactly the text that
// QLocale::toString(QDate or QTime, format) gives for its locale. The fields
// are read as that function reads them (quoted text with '' for a quote; d,
// dd, ddd, dddd; M to MMMM; yy and yyyy; h, hh, H, HH with a 12-hour clock
// where the format holds an AM/PM field; m, mm, s, ss; z, zzz; AP, ap, Ap,
// aP; in a date format the time letters are text, in a time format the date
// letters), and Make compares the plan's texts with the locale's own for
// probe values covering every month, weekday, digit, hour and year length;
// where they differ, or where the format holds a field the plan does not
// lay out (a time zone), there is no plan and the caller asks the locale.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QLocale>
#include <QString>

namespace grid {

class FormatPlan {
public:
  enum class Mode { Date, Time };

  // The plan of format for locale; nothing where it could not be laid out
  // exactly (see above).
  static std::optional<FormatPlan> Make(const QLocale& locale, const QString& format, Mode mode);

  // Appends the text of a date (a valid Julian day number) / of a time of
  // day (milliseconds since midnight, below 86400000).
  void AppendDate(std::string& out, std::int32_t julianDay) const;
  void AppendTime(std::string& out, std::int32_t msec) const;

private:
  enum class Field : std::uint8_t {
    Text, Day, DayName, Month, MonthName, Year2, Year4, Hour, Hour12, Minute, Second, Msec, MsecTrimmed, AmPm,
  };
  struct Part {
    Field field;
    std::uint8_t width = 0;   // digits of a number (zero-padded), 3/4 short/long for names
    std::uint8_t names = 0;   // which name table (DayName, MonthName, AmPm)
    std::string text;         // literal text
  };

  void appendNumber(std::string& out, int value, int width) const;
  // Whether the plan gives the locale's own texts for the probe values.
  bool matches(const QLocale& locale, const QString& format, Mode mode) const;

  std::vector<Part> m_parts;
  std::array<std::string, 10> m_digits;
  // Names by index: [table][1..12] months or [1..7] days (Monday first);
  // tables: 0 short, 1 long. AM/PM texts: [variant][0 am, 1 pm].
  std::array<std::array<std::string, 13>, 2> m_months;
  std::array<std::array<std::string, 8>, 2> m_days;
  std::vector<std::array<std::string, 2>> m_amPm;
};

}  // namespace grid
