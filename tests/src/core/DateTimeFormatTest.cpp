/*
 * Checks the conversion between day-count TDateTime values and QDateTime, the translation of the
 * toolkit's date patterns into Qt ones, and the text FormatDateTime makes from a pattern and a
 * value. Two parameterized suites run tables of cases, one through both directions of the
 * conversion and one through ToQtDateTimePattern. The formatting tests run on TEnglishLocaleTest,
 * because day names, month names and locale formats would otherwise vary with the machine.
 */
#include "DateTimeFormat.h"

#include <QLocale>

#include "support/LocaleFixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace Qt::StringLiterals;

namespace {

// 2024-03-05, a Tuesday.
constexpr TDateTime March5Of2024 = 45356;

// Gives a time of day as the fraction of a day that is added to a whole day number: At(12, 0, 0,
// 0) is 43200 / 86400 = 0.5. The factors are doubles, so no division is cut to an integer.
TDateTime At(int hours, int minutes, int seconds, int msecs)
{
  return ((hours * 60.0 + minutes) * 60.0 + seconds + msecs / 1000.0) / 86400.0;
}

struct TConversionCase {
  TDateTime Value;
  QDateTime Expected;
};

class DayCount : public testing::TestWithParam<TConversionCase> {};

// The QDateTime must match exactly, as it holds whole milliseconds. The way back is compared
// within 1e-9 of a day, about 0.09 ms, because most times of day have no exact double.
TEST_P(DayCount, ConvertsBothWays)
{
  const TConversionCase& c = GetParam();
  EXPECT_EQ(DateTimeToQDateTime(c.Value), c.Expected);
  EXPECT_NEAR(QDateTimeToDateTime(c.Expected), c.Value, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(DateTimeFormat, DayCount,
                         testing::Values(TConversionCase{0, QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
                                         TConversionCase{2.5, QDateTime(QDate(1900, 1, 1), QTime(12, 0))},
                                         // Before day zero the whole days count back while the time runs forwards.
                                         TConversionCase{-1.25, QDateTime(QDate(1899, 12, 29), QTime(6, 0))},
                                         TConversionCase{March5Of2024 + At(14, 7, 9, 45),
                                                         QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 45))}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(DateTimeFormat, RoundsToTheMillisecondAndReadsDayZero)
{
  // The value lies less than a microsecond before midnight, so rounding to milliseconds has to
  // carry into the next date and not stop at 24:00.
  EXPECT_EQ(DateTimeToQDateTime(March5Of2024 + 0.99999999999), QDateTime(QDate(2024, 3, 6), QTime(0, 0)));
  // Day -1 is 1899-12-29; the fraction runs forwards from there and rounds up to a full day, which
  // ends at day zero.
  EXPECT_EQ(DateTimeToQDateTime(-1.99999999999), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
  // Within day zero a negative value reads as the positive one.
  EXPECT_EQ(DateTimeToQDateTime(-0.75), QDateTime(QDate(1899, 12, 30), QTime(18, 0)));
  EXPECT_EQ(DateTimeToQDateTime(March5Of2024, Qt::UTC).timeSpec(), Qt::UTC);
}

struct TPatternCase {
  QString Toolkit;
  QString Qt;
};

class PatternTranslation : public testing::TestWithParam<TPatternCase> {};

TEST_P(PatternTranslation, Translates) { EXPECT_EQ(ToQtDateTimePattern(GetParam().Toolkit), GetParam().Qt); }

// A lone "y" widens to "yy", and "am/pm" keeps its case while "ampm" gives capitals. Neighbouring
// literals share one pair of quotes, blanks included, and a quote inside them is doubled.
INSTANTIATE_TEST_SUITE_P(
  DateTimeFormat, PatternTranslation,
  testing::Values(TPatternCase{u"yyyy-mm-dd"_s, u"yyyy-MM-dd"_s},
                  TPatternCase{u"yyyy-mm-dd hh:nn:ss"_s, u"yyyy-MM-dd hh:mm:ss"_s},
                  TPatternCase{u"YYYY-MM-DD hh:nn:ss"_s, u"yyyy-MM-dd hh:mm:ss"_s},
                  // "mm" right after an hour is minutes, elsewhere months.
                  TPatternCase{u"hh:mm"_s, u"hh:mm"_s}, TPatternCase{u"h:mm:ss"_s, u"h:mm:ss"_s},
                  TPatternCase{u"hh:mm mm"_s, u"hh:mm MM"_s}, TPatternCase{u"mm/dd/yy"_s, u"MM/dd/yy"_s},
                  TPatternCase{u"m/d/y"_s, u"M/d/yy"_s}, TPatternCase{u"hh:nn:ss.zzz"_s, u"hh:mm:ss.zzz"_s},
                  TPatternCase{u"hh:nn:ss.z"_s, u"hh:mm:ss.z"_s}, TPatternCase{u"h:nn am/pm"_s, u"h:mm ap"_s},
                  TPatternCase{u"h:nn AM/PM"_s, u"h:mm AP"_s}, TPatternCase{u"h:nn ampm"_s, u"h:mm AP"_s},
                  TPatternCase{u"dddd, mmmm d, yyyy"_s, u"dddd, MMMM d, yyyy"_s},
                  TPatternCase{u"ddd mmm"_s, u"ddd MMM"_s}, TPatternCase{u"aaaa"_s, u"dddd"_s},
                  // Quoted and stray letters stay literal.
                  TPatternCase{u"'at' hh"_s, u"'at 'hh"_s}, TPatternCase{u"\"Time\": hh:nn"_s, u"'Time: 'hh:mm"_s},
                  TPatternCase{u"yyyy'T'hh"_s, u"yyyy'T'hh"_s}, TPatternCase{u"yyyy x"_s, u"yyyy' x'"_s},
                  TPatternCase{u"\"it's\" d"_s, u"'it''s 'd"_s}, TPatternCase{QString(), QString()}),
  [](const auto& info) { return "Case" + std::to_string(info.index); });

using FormatInEnglish = TEnglishLocaleTest;

TEST_F(FormatInEnglish, FormatsWithTheToolkitLetters)
{
  const TDateTime value = March5Of2024 + At(14, 7, 9, 45);
  EXPECT_EQ(FormatDateTime(u"yyyy-mm-dd hh:nn:ss.zzz"_s, value), u"2024-03-05 14:07:09.045"_s);
  EXPECT_EQ(FormatDateTime(u"h:nn am/pm"_s, value), u"2:07 pm"_s);
  EXPECT_EQ(FormatDateTime(u"d/m/yy"_s, value), u"5/3/24"_s);
  EXPECT_EQ(FormatDateTime(u"dddd, mmm d"_s, value), u"Tuesday, Mar 5"_s);
  // Day -1 with a quarter day added forwards: 0.25 * 24 = 6 hours.
  EXPECT_EQ(FormatDateTime(u"yyyy-mm-dd hh:nn"_s, -1.25), u"1899-12-29 06:00"_s);
}

TEST_F(FormatInEnglish, LocaleFormatsStandInForTheirLetters)
{
  const TDateTime value = March5Of2024 + At(14, 7, 9, 45);
  EXPECT_EQ(FormatDateTime(u"ddddd"_s, value), u"3/5/24"_s);
  EXPECT_EQ(FormatDateTime(u"dddddd"_s, value), u"Tuesday, March 5, 2024"_s);
  EXPECT_EQ(FormatDateTime(u"t"_s, value), u"2:07 PM"_s);
  // The long time never shows a time zone.
  EXPECT_EQ(FormatDateTime(u"tt"_s, value), u"2:07:09 PM"_s);
  // "c" is the short date and the long time, joined by a blank.
  EXPECT_EQ(FormatDateTime(u"c"_s, value), u"3/5/24 2:07:09 PM"_s);
}

} // namespace
