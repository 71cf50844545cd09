// Dates and times written from a plan made once give the locale's own texts,
// for every locale's short date and long time (and the cell editor's date
// with its four-digit year), and for the formats a user may set.
#include <gtest/gtest.h>

#include <QDate>
#include <QTime>

#include <cstdio>
#include <random>

#include "grid/DateTime.h"
#include "grid/FormatPlan.h"
#include "grid/RegionalFormats.h"

namespace {

using grid::FormatPlan;

std::string planDate(const FormatPlan& plan, const QDate& d) {
  std::string out;
  plan.AppendDate(out, static_cast<std::int32_t>(d.toJulianDay()));
  return out;
}

std::string planTime(const FormatPlan& plan, const QTime& t) {
  std::string out;
  plan.AppendTime(out, t.msecsSinceStartOfDay());
  return out;
}

// Random dates and times through a plan and through the locale.
void compareRandom(std::mt19937& random, const QLocale& locale, const QString& format, FormatPlan::Mode mode,
                   int count) {
  const std::optional<FormatPlan> plan = FormatPlan::Make(locale, format, mode);
  if (!plan) return;  // the locale writes them itself
  std::uniform_int_distribution<std::int32_t> days(1721426, 5373484);  // 0001-01-01 .. 9999-12-31
  std::uniform_int_distribution<std::int32_t> msecs(0, 86399999);
  for (int i = 0; i < count; ++i) {
    if (mode == FormatPlan::Mode::Date) {
      const QDate d = QDate::fromJulianDay(days(random));
      ASSERT_EQ(planDate(*plan, d), locale.toString(d, format).toStdString())
          << locale.name().toStdString() << " " << format.toStdString() << " " << d.toString(Qt::ISODate).toStdString();
    } else {
      const QTime t = QTime::fromMSecsSinceStartOfDay(msecs(random));
      ASSERT_EQ(planTime(*plan, t), locale.toString(t, format).toStdString())
          << locale.name().toStdString() << " " << format.toStdString() << " " << t.toString().toStdString();
    }
  }
}

TEST(FormatPlan, EveryLocaleWritesAsTheLocaleDoes) {
  const unsigned seed = std::random_device{}();
  std::printf("FormatPlan seed %u\n", seed);
  std::mt19937 random(seed);
  for (const QLocale& locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
    const grid::RegionalFormats f = grid::RegionalFormats::FromLocale(locale);
    compareRandom(random, locale, f.shortDateFormat, FormatPlan::Mode::Date, 60);
    compareRandom(random, locale, f.editDateFormat, FormatPlan::Mode::Date, 20);
    compareRandom(random, locale, f.longTimeFormat, FormatPlan::Mode::Time, 60);
    if (HasFatalFailure()) return;
  }
}

// The locales most users have, and those with digits of their own, are
// written from plans, not value by value by the locale.
TEST(FormatPlan, CommonLocalesHavePlans) {
  for (const char* name : {"de_DE", "en_US", "en_GB", "fr_FR", "zh_CN", "ja_JP", "ru_RU", "ar_EG", "fa_IR", "hi_IN"}) {
    const grid::RegionalFormats f = grid::RegionalFormats::FromLocale(QLocale(QString::fromLatin1(name)));
    const grid::RegionalPlans* plans = f.Plans();
    ASSERT_NE(plans, nullptr) << name;
    EXPECT_TRUE(plans->shortDate) << name << " " << f.shortDateFormat.toStdString();
    EXPECT_TRUE(plans->longTime) << name << " " << f.longTimeFormat.toStdString();
  }
}

// Formats with every field form, quoted text, repeated letters beyond a
// field's longest form, and letters of the other mode as text.
TEST(FormatPlan, FieldFormsAsTheLocaleReadsThem) {
  struct Case {
    const char* format;
    FormatPlan::Mode mode;
  } cases[] = {
      {"d dd ddd dddd ddddd", FormatPlan::Mode::Date},
      {"M MM MMM MMMM MMMMM", FormatPlan::Mode::Date},
      {"y yy yyy yyyy yyyyy", FormatPlan::Mode::Date},
      {"'d''M' '' 'y'yyyy'", FormatPlan::Mode::Date},
      {"dd.MM.yyyy hh:mm AP", FormatPlan::Mode::Date},
      {"h hh hhh H HH m mm s ss z zz zzz zzzz", FormatPlan::Mode::Time},
      {"h:mm AP ap Ap aP A a", FormatPlan::Mode::Time},
      {"HH 'h' mm 'min' dd.MM.yy", FormatPlan::Mode::Time},
      {"hh:mm:ss 'ap'", FormatPlan::Mode::Time},
      {"'unterminated", FormatPlan::Mode::Time},
  };
  const unsigned seed = std::random_device{}();
  std::printf("FormatPlan seed %u\n", seed);
  std::mt19937 random(seed);
  for (const char* name : {"de_DE", "en_US", "ko_KR", "ar_EG"}) {
    const QLocale locale{QString::fromLatin1(name)};
    for (const Case& c : cases) {
      const QString format = QString::fromUtf8(c.format);
      EXPECT_TRUE(FormatPlan::Make(locale, format, c.mode)) << name << " " << c.format;
      compareRandom(random, locale, format, c.mode, 200);
    }
  }
}

TEST(FormatPlan, TimeZoneIsLeftToTheLocale) {
  EXPECT_FALSE(FormatPlan::Make(QLocale(QLocale::German, QLocale::Germany), "HH:mm:ss t", FormatPlan::Mode::Time));
}

// Plans count only for the formats they were made from.
TEST(FormatPlan, ChangedFormatsAreNotServedByOldPlans) {
  grid::RegionalFormats f = grid::RegionalFormats::FromLocale(QLocale(QLocale::German, QLocale::Germany));
  ASSERT_NE(f.Plans(), nullptr);
  f.shortDateFormat = "dd.MM.yyyy";
  EXPECT_EQ(f.Plans(), nullptr);
  f.Prepare();
  ASSERT_NE(f.Plans(), nullptr);
  EXPECT_EQ(f.Plans()->shortDateFormat, "dd.MM.yyyy");
  f.decimalSeparator = ".";
  EXPECT_EQ(f.Plans(), nullptr);
  EXPECT_EQ(f.DecimalSeparatorText(), ".");
}

}  // namespace
