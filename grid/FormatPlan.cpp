/*
 * Make reads a Qt date or time format once into a list of parts, merging adjacent literal texts
 * and recording each field with its width and name-table index. It first copies the locale's ten
 * digits, month and day names, and AM/PM texts as UTF-8. AppendDate and AppendTime then walk those
 * parts for each value, writing numbers through appendNumber. A plan is returned only after
 * matches has rendered the probe values both ways and found them equal, so a format read
 * differently from QLocale yields no plan.
 */
#include "grid/FormatPlan.h"

#include <QCalendar>
#include <QDate>
#include <QTime>

#include "dbaccess/TextUtil.h"
#include "grid/DateTime.h"

namespace grid {
namespace {

// How often the character at i repeats from there.
qsizetype repeatCount(const QString& format, qsizetype i) {
  // Counts the run of one letter, e.g. 5 at the start of "yyyyy"; the caller may use fewer and
  // leave the rest for the next loop step.
  const QChar c = format[i];
  qsizetype n = 1;
  while (i + n < format.size() && format[i + n] == c) ++n;
  return n;
}

// Quoted text starting at the quote at i, which moves past it: '' alone is
// a quote, '' inside quoted text is a quote, and quoted text runs to the
// next single quote or the end.
QString quotedText(const QString& format, qsizetype& i) {
  // Steps over the opening quote; a quote that ends the format gives empty text.
  ++i;
  if (i == format.size()) return {};
  // A quote right after the opening one is the "''" form: one literal quote, with i moved past
  // both.
  if (format[i] == u'\'') {
    ++i;
    return QStringLiteral("'");
  }
  QString text;
  while (i < format.size()) {
    if (format[i] == u'\'') {
      // Inside quoted text a doubled quote is one quote, and the text goes on.
      if (i + 1 < format.size() && format[i + 1] == u'\'') {
        text += u'\'';
        i += 2;
        continue;
      }
      break;
    }
    text += format[i++];
  }
  // Steps past the closing quote; unterminated quoted text has already run to the end.
  if (i < format.size()) ++i;
  return text;
}

// Whether the format holds an AM/PM field ("a" or "A" outside quoted
// text): its hours then count 1 to 12.
bool holdsAmPm(const QString& format) {
  // Quoted text is skipped via quotedText, so an "a" inside "'at'" does not make the hours
  // 12-hour.
  for (qsizetype i = 0; i < format.size();) {
    if (format[i] == u'\'') {
      quotedText(format, i);
      continue;
    }
    if (format[i] == u'a' || format[i] == u'A') return true;
    ++i;
  }
  return false;
}

}  // namespace

std::optional<FormatPlan> FormatPlan::Make(const QLocale& locale, const QString& format, Mode mode) {
  FormatPlan plan;
  // The digits are built from the locale's zero as one code point; a zero that takes more than one
  // gives no plan.
  const QList<uint> zero = locale.zeroDigit().toUcs4();
  if (zero.size() != 1) return std::nullopt;
  // Digit k is taken as zero plus k; matches probes every digit, so a locale whose digits are not
  // consecutive loses the plan there.
  for (std::size_t k = 0; k < 10; ++k) dbaccess::AppendUtf8(plan.m_digits[k], static_cast<char32_t>(zero[0] + k));
  const QCalendar calendar;
  for (int m = 1; m <= 12; ++m)
    for (int t = 0; t < 2; ++t)
      plan.m_months[static_cast<std::size_t>(t)][static_cast<std::size_t>(m)] =
          calendar.monthName(locale, m, QCalendar::Unspecified, t ? QLocale::LongFormat : QLocale::ShortFormat)
              .toStdString();
  for (int d = 1; d <= 7; ++d)
    for (int t = 0; t < 2; ++t)
      plan.m_days[static_cast<std::size_t>(t)][static_cast<std::size_t>(d)] =
          locale.dayName(d, t ? QLocale::LongFormat : QLocale::ShortFormat).toStdString();

  // Empty texts are skipped and a text right after another text joins it, so literal runs stay one
  // part.
  auto text = [&](const QString& t) {
    if (t.isEmpty()) return;
    if (!plan.m_parts.empty() && plan.m_parts.back().field == Field::Text) plan.m_parts.back().text += t.toStdString();
    else plan.m_parts.push_back(Part{Field::Text, 0, 0, t.toStdString()});
  };
  auto field = [&](Field f, qsizetype width, std::size_t names = 0) {
    plan.m_parts.push_back(Part{f, static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(names), {}});
  };
  // Found over the whole format before the loop, since an AM/PM field after the hours still makes
  // a lowercase h count 1 to 12; H stays 24-hour.
  const bool twelveHours = holdsAmPm(format);
  for (qsizetype i = 0; i < format.size();) {
    const QChar c = format[i];
    if (c == u'\'') {
      text(quotedText(format, i));
      continue;
    }
    qsizetype repeat = repeatCount(format, i);
    bool used = true;
    if (mode == Mode::Date) {
      switch (c.unicode()) {
        case 'y':
          // "yyyyy" becomes Year4 and then a literal "y"; "yyy" becomes Year2 and a literal "y"; a
          // lone "y" is text.
          if (repeat >= 4) field(Field::Year4, repeat = 4);
          else if (repeat >= 2) field(Field::Year2, repeat = 2);
          else used = false;
          break;
        case 'M':
          // Four or more M's are one long name (table 1), three a short name (table 0); "MMMMM"
          // leaves a fifth M for the next step.
          repeat = std::min<qsizetype>(repeat, 4);
          if (repeat <= 2) field(Field::Month, repeat);
          else field(Field::MonthName, repeat, repeat == 3 ? 0 : 1);
          break;
        case 'd':
          repeat = std::min<qsizetype>(repeat, 4);
          if (repeat <= 2) field(Field::Day, repeat);
          else field(Field::DayName, repeat, repeat == 3 ? 0 : 1);
          break;
        default: used = false;
      }
    } else {
      switch (c.unicode()) {
        case 'h':
        case 'H':
          repeat = std::min<qsizetype>(repeat, 2);
          field(c == u'h' && twelveHours ? Field::Hour12 : Field::Hour, repeat);
          break;
        case 'm': field(Field::Minute, repeat = std::min<qsizetype>(repeat, 2)); break;
        case 's': field(Field::Second, repeat = std::min<qsizetype>(repeat, 2)); break;
        case 'z':
          // Only three or more z's make zero-padded milliseconds; "z" and "zz" are read one z at a
          // time as trimmed fractions.
          repeat = repeat >= 3 ? 3 : 1;
          field(repeat == 3 ? Field::Msec : Field::MsecTrimmed, 3);
          break;
        case 'a':
        case 'A': {
          const QChar next = i + 1 < format.size() ? format[i + 1] : QChar();
          // "ap" style pairs are consumed together; the case of the pair's second letter decides
          // the case, so "Ap" and "aP" keep the locale's own text.
          repeat = next == u'p' || next == u'P' ? 2 : 1;
          std::array<std::string, 2> amPm;
          for (int pm = 0; pm < 2; ++pm) {
            QString t = pm ? locale.pmText() : locale.amText();
            if (c == u'A' && (repeat == 1 || next == u'P')) t = t.toUpper();
            else if (c == u'a' && (repeat == 1 || next == u'p')) t = t.toLower();
            amPm[static_cast<std::size_t>(pm)] = t.toStdString();
          }
          // Each AM/PM field keeps its own pair of texts, and its part's names holds the pair's
          // index.
          plan.m_amPm.push_back(std::move(amPm));
          field(Field::AmPm, 0, plan.m_amPm.size() - 1);
          break;
        }
        case 't': return std::nullopt;  // a time zone: the values carry none
        default: used = false;
      }
    }
    // A letter the mode does not use is written as literal text for its whole repeat.
    if (!used) text(format.mid(i, repeat));
    i += repeat;
  }
  if (!plan.matches(locale, format, mode)) return std::nullopt;
  return plan;
}

void FormatPlan::appendNumber(std::string& out, int value, int width) const {
  // Digits are collected least significant first; the do-while writes at least one, so zero gives
  // one zero digit, and 7 with width 2 gives "07".
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>(value % 10);
    value /= 10;
  } while (value > 0);
  for (int pad = width - n; pad > 0; --pad) out += m_digits[0];
  while (n > 0) out += m_digits[static_cast<std::size_t>(digits[--n])];
}

void FormatPlan::AppendDate(std::string& out, std::int32_t julianDay) const {
  int year = 0, month = 0, day = 0;
  DateFromDay(julianDay, year, month, day);
  for (const Part& p : m_parts) {
    switch (p.field) {
      case Field::Text: out += p.text; break;
      case Field::Day: appendNumber(out, day, p.width); break;
      // Julian day 0 is a Monday, so day % 7 is 0 on Mondays and indexes the Monday-first table
      // from 1.
      case Field::DayName: out += m_days[p.names][static_cast<std::size_t>(julianDay % 7 + 1)]; break;
      case Field::Month: appendNumber(out, month, p.width); break;
      case Field::MonthName: out += m_months[p.names][static_cast<std::size_t>(month)]; break;
      // The year within its century, always two digits: 2009 writes "09".
      case Field::Year2: appendNumber(out, year % 100, 2); break;
      // Padded to at least four digits: year 1 writes "0001", year 9999 "9999".
      case Field::Year4: appendNumber(out, year, 4); break;
      default: break;  // time fields are not made in a date plan
    }
  }
}

void FormatPlan::AppendTime(std::string& out, std::int32_t msec) const {
  const int hour = msec / 3600000;
  for (const Part& p : m_parts) {
    switch (p.field) {
      case Field::Text: out += p.text; break;
      case Field::Hour: appendNumber(out, hour, p.width); break;
      // Midnight reads 12, 13 reads 1, and noon stays 12.
      case Field::Hour12: appendNumber(out, hour > 12 ? hour - 12 : hour == 0 ? 12 : hour, p.width); break;
      case Field::Minute: appendNumber(out, msec / 60000 % 60, p.width); break;
      case Field::Second: appendNumber(out, msec / 1000 % 60, p.width); break;
      case Field::Msec: appendNumber(out, msec % 1000, 3); break;
      case Field::MsecTrimmed: {
        // The milliseconds as a fraction of the second: up to two trailing
        // zeros left out.
        const std::size_t start = out.size();
        appendNumber(out, msec % 1000, 3);
        // Drops at most two trailing zero digits and always keeps one: 120 gives "12", 100 "1", 0
        // "0", 5 "005".
        for (int k = 0; k < 2 && out.size() - start > m_digits[0].size() &&
                        out.compare(out.size() - m_digits[0].size(), m_digits[0].size(), m_digits[0]) == 0;
             ++k)
          out.resize(out.size() - m_digits[0].size());
        break;
      }
      // Hours 0 to 11 take the AM text, 12 to 23 the PM text.
      case Field::AmPm: out += m_amPm[p.names][hour < 12 ? 0 : 1]; break;
      default: break;  // date fields are not made in a time plan
    }
  }
}

bool FormatPlan::matches(const QLocale& locale, const QString& format, Mode mode) const {
  std::string mine;
  auto same = [&](const QString& theirs) { return mine == theirs.toStdString(); };
  if (mode == Mode::Date) {
    auto probe = [&](int y, int m, int d) {
      mine.clear();
      AppendDate(mine, *DayFromDate(y, m, d));
      return same(locale.toString(QDate(y, m, d), format));
    };
    // Every day of a month (every digit, every weekday), every month, and
    // years of every length.
    for (int d = 1; d <= 31; ++d)
      if (!probe(2024, 1, d)) return false;
    for (int m = 1; m <= 12; ++m)
      if (!probe(2015, m, m + 9)) return false;
    // Years of one to four digits and their edges, so Year2 and Year4 padding are checked.
    for (int y : {1, 9, 10, 99, 100, 999, 1000, 1900, 1999, 2000, 2009, 9999})
      if (!probe(y, 12, 31)) return false;
    return true;
  }
  auto probe = [&](int h, int m, int s, int ms) {
    mine.clear();
    AppendTime(mine, ((h * 60 + m) * 60 + s) * 1000 + ms);
    return same(locale.toString(QTime(h, m, s, ms), format));
  };
  for (int h = 0; h < 24; ++h)
    if (!probe(h, h * 2 + 5, 59 - h * 2, h * 41)) return false;
  // Millisecond values with zero, one and two trailing zeros, checked at both ends of the day.
  for (int ms : {0, 2, 20, 200, 123, 999, 100, 10})
    if (!probe(0, 0, 0, ms) || !probe(23, 59, 59, ms)) return false;
  return true;
}

}  // namespace grid
