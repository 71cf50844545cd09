// The user's regional settings that value texts use: short date and long
// time formats, decimal separator and the currency format. Taken from
// QLocale::system(); tests and callers may supply their own.
#pragma once

#include <QLocale>
#include <QString>

namespace grid {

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
};

}  // namespace grid
