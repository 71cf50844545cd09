// The user's regional settings that value texts use: short date and long
// time formats, decimal separator and the currency format. Taken from
// QLocale::system(); tests and callers may supply their own.
//
// The texts of values are written from plans made once (Prepare): the
// short date and long time laid out with what they need of the locale
// (FormatPlan.h), the decimal separator in UTF-8. Plans count only while
// the formats are those they were made from (Plans); a caller that changes
// a format prepares again or is served by the locale itself, value by
// value. The settings of the system are read again when they change: the
// window takes FromSystem anew then.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QLocale>
#include <QString>

#include "grid/FormatPlan.h"

namespace grid {

// What the regional formats were laid out into once, and what from.
struct RegionalPlans {
  QLocale locale;
  QString shortDateFormat;
  QString longTimeFormat;
  QString decimalSeparator;
  std::optional<FormatPlan> shortDate;  // nothing: the locale writes the date
  std::optional<FormatPlan> longTime;
  std::string decimalSeparatorText;  // UTF-8
};

struct RegionalFormats {
  QLocale locale;            // month and day names, currency symbol and pattern
  QString shortDateFormat;   // QLocale format text, e.g. "dd.MM.yy"
  // The short date with its year in four digits ("dd.MM.yyyy"): what the
  // cell editor starts with, so that its text reads back to the same date.
  QString editDateFormat;
  QString longTimeFormat;    // without a time-zone designator, e.g. "HH:mm:ss"
  QString decimalSeparator;  // e.g. "," or "."

  // The formats of the given locale. Its long time format loses any
  // time-zone designator ("t"), since the values carry no zone.
  static RegionalFormats FromLocale(const QLocale& locale);
  // The formats of the user's settings.
  static RegionalFormats FromSystem();

  // Lays the formats out as they are now (the formats of FromLocale and
  // FromSystem are laid out already).
  void Prepare();
  // The plans, when they were made from the formats as they are now;
  // null otherwise.
  const RegionalPlans* Plans() const noexcept;
  // The decimal separator in UTF-8.
  std::string DecimalSeparatorText() const;

  std::shared_ptr<const RegionalPlans> plans;
};

}  // namespace grid
