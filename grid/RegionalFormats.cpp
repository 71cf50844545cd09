/*
 * Builds regional formats from a locale and adjusts two of its patterns: the short date gets a
 * four-digit year for editing, and the long time loses its zone letters. Prepare caches plans made
 * from the current field values in a shared object. Plans hands that object out only while every
 * field still equals what it was made from, so a changed field silently falls back to null.
 */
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
    // A quote toggles quoted text and is itself copied, so letters inside quotes are never
    // touched.
    if (c == u'\'') quoted = !quoted;
    // A run of t letters is dropped along with the blanks before it; blanks after it are dropped
    // only when nothing precedes it. So "HH:mm:ss t" becomes "HH:mm:ss".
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

// The format with every two-letter year ("yy") outside quoted text made
// four letters ("yyyy").
QString withFourDigitYear(const QString& format) {
  QString out;
  bool quoted = false;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format[i];
    if (c == u'\'') quoted = !quoted;
    if (quoted || c != u'y') {
      out += c;
      continue;
    }
    // The whole run is measured so that only exactly two letters widen: "dd.MM.yy" becomes
    // "dd.MM.yyyy", while "y" and "yyyy" are kept.
    qsizetype run = 1;
    while (i + run < format.size() && format[i + run] == u'y') ++run;
    out += QString(run == 2 ? 4 : run, u'y');
    i += run - 1;
  }
  return out;
}

}  // namespace

RegionalFormats RegionalFormats::FromLocale(const QLocale& locale) {
  RegionalFormats f;
  f.locale = locale;
  f.shortDateFormat = locale.dateFormat(QLocale::ShortFormat);
  f.editDateFormat = withFourDigitYear(f.shortDateFormat);
  f.longTimeFormat = withoutTimeZone(locale.timeFormat(QLocale::LongFormat));
  f.decimalSeparator = locale.decimalPoint();
  f.Prepare();
  return f;
}

RegionalFormats RegionalFormats::FromSystem() { return FromLocale(QLocale::system()); }

void RegionalFormats::Prepare() {
  // Matching plans are kept; otherwise a new object replaces the pointer, and copies still holding
  // the old plans keep them unchanged.
  if (Plans()) return;
  auto p = std::make_shared<RegionalPlans>();
  p->locale = locale;
  p->shortDateFormat = shortDateFormat;
  p->longTimeFormat = longTimeFormat;
  p->decimalSeparator = decimalSeparator;
  p->shortDate = FormatPlan::Make(locale, shortDateFormat, FormatPlan::Mode::Date);
  p->longTime = FormatPlan::Make(locale, longTimeFormat, FormatPlan::Mode::Time);
  p->decimalSeparatorText = decimalSeparator.toStdString();
  plans = std::move(p);
}

const RegionalPlans* RegionalFormats::Plans() const noexcept {
  const RegionalPlans* p = plans.get();
  if (!p || p->decimalSeparator != decimalSeparator || p->shortDateFormat != shortDateFormat ||
      p->longTimeFormat != longTimeFormat || p->locale != locale)
    return nullptr;
  return p;
}

std::string RegionalFormats::DecimalSeparatorText() const {
  if (const RegionalPlans* p = Plans()) return p->decimalSeparatorText;
  return decimalSeparator.toStdString();
}

}  // namespace grid
