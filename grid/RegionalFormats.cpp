#include "grid/RegionalFormats.h"

namespace grid {
namespace {

// Removes the time-zone pattern letters ("t" runs) outside quoted text, and
// the blanks that stood beside them.
QString withoutTimeZone(const QString& format) {
  QString out;
  bool quoted = false;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format[i];
    if (c == u'\'') quoted = !quoted;
    if (!quoted && c == u't') {
      while (i + 1 < format.size() && format[i + 1] == u't') ++i;
      while (!out.isEmpty() && out.back() == u' ') out.chop(1);
      while (i + 1 < format.size() && format[i + 1] == u' ' && out.isEmpty()) ++i;
      continue;
    }
    out += c;
  }
  return out.trimmed();
}

}  // namespace

RegionalFormats RegionalFormats::FromLocale(const QLocale& locale) {
  RegionalFormats f;
  f.locale = locale;
  f.shortDateFormat = locale.dateFormat(QLocale::ShortFormat);
  f.longTimeFormat = withoutTimeZone(locale.timeFormat(QLocale::LongFormat));
  f.decimalSeparator = locale.decimalPoint();
  return f;
}

RegionalFormats RegionalFormats::FromSystem() { return FromLocale(QLocale::system()); }

}  // namespace grid
