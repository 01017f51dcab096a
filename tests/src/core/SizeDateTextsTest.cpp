/*
 * Checks the texts made for byte sizes, durations, dates and relative times, and the reading of a
 * date and time text into its parts. Points in time and durations are day numbers: whole days
 * counted from 1899-12-30 plus a fraction of a day. Tables of cases drive the larger suites, and
 * several suites run in an English locale fixture so that their separators are known. The time
 * zone test changes a setting of the whole process and restores it afterwards.
 */
#include "core/SizeDateTexts.h"

#include <QLocale>

#include "support/LocaleFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// 2024-03-05.
constexpr TDateTime March5 = 45356;

// Turns clock parts into a fraction of a day of 86400 seconds: Span(6, 0, 0, 0) is 21600 / 86400 =
// 0.25. Hours above 23 are allowed and give more than one day, and the 60.0 keeps the arithmetic
// in floating point.
TDateTime Span(int hours, int minutes, int seconds, int msecs)
{
  return ((hours * 60.0 + minutes) * 60.0 + seconds + msecs / 1000.0) / 86400.0;
}

using InLocale = TEnglishLocaleTest;

struct TSizeCase {
  int64_t Bytes;
  QString Size;
  QString SizeWithBytes;
};

class ByteSize : public InLocale, public testing::WithParamInterface<TSizeCase> {};

TEST_P(ByteSize, Formats)
{
  EXPECT_EQ(FormatByteSize(GetParam().Bytes), GetParam().Size);
  EXPECT_EQ(FormatByteSizeWithBytes(GetParam().Bytes), GetParam().SizeWithBytes);
}

constexpr int64_t KB = 1024;

// The unit is chosen before rounding: 1048575 bytes are 1023.999 KB, still below one MB, and so
// show as "1024.00 KB". Only the count in brackets is grouped. A negative size stays in bytes
// however large it is, as -5000 shows.
INSTANTIATE_TEST_SUITE_P(
  SizeDateTexts, ByteSize,
  testing::Values(TSizeCase{0, u"0 bytes"_s, u"0 bytes (0)"_s}, TSizeCase{512, u"512 bytes"_s, u"512 bytes (512)"_s},
                  TSizeCase{1023, u"1023 bytes"_s, u"1023 bytes (1,023)"_s},
                  TSizeCase{1024, u"1.00 KB"_s, u"1.00 KB (1,024)"_s},
                  TSizeCase{1536, u"1.50 KB"_s, u"1.50 KB (1,536)"_s},
                  TSizeCase{KB * KB - 1, u"1024.00 KB"_s, u"1024.00 KB (1,048,575)"_s},
                  TSizeCase{KB * KB, u"1.00 MB"_s, u"1.00 MB (1,048,576)"_s},
                  TSizeCase{KB * KB * KB * 5 / 2, u"2.50 GB"_s, u"2.50 GB (2,684,354,560)"_s},
                  TSizeCase{KB * KB * KB * KB, u"1.00 TB"_s, u"1.00 TB (1,099,511,627,776)"_s},
                  // The unit stops at TB.
                  TSizeCase{KB * KB * KB * KB * KB, u"1024.00 TB"_s, u"1024.00 TB (1,125,899,906,842,624)"_s},
                  TSizeCase{-5000, u"-5000 bytes"_s, u"-5000 bytes (-5,000)"_s}),
  [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(InLocale, ByteSizeFollowsTheLocale)
{
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(FormatByteSize(1536), u"1,50 KB"_s);
  EXPECT_EQ(FormatByteSizeWithBytes(1536), u"1,50 KB (1.536)"_s);
  // The plain byte count has no grouping in German either, although the number in brackets above
  // does.
  EXPECT_EQ(FormatByteSize(1000), u"1000 bytes"_s);
}

TEST(SizeDateTexts, KiloBytesRoundUp)
{
  EXPECT_EQ(FormatKiloBytes(0), u"0 KB"_s);
  EXPECT_EQ(FormatKiloBytes(1), u"1 KB"_s);
  EXPECT_EQ(FormatKiloBytes(1024), u"1 KB"_s);
  EXPECT_EQ(FormatKiloBytes(1025), u"2 KB"_s);
  // INT64_MAX is 2^63 - 1, which rounds up to 2^53 KB. Rounding up by adding 1023 before the
  // division would overflow here.
  EXPECT_EQ(FormatKiloBytes(INT64_MAX), u"9007199254740992 KB"_s);
}

struct TDurationCase {
  TDateTime Span;
  QString Seconds;
  QString Clock;
};

class Duration : public testing::TestWithParam<TDurationCase> {};

TEST_P(Duration, Formats)
{
  EXPECT_EQ(FormatDurationSeconds(GetParam().Span), GetParam().Seconds);
  EXPECT_EQ(FormatDurationClock(GetParam().Span), GetParam().Clock);
}

// Span(1, 2, 3, 456) is 3600 + 120 + 3.456 = 3723.456 seconds. The clock form leaves out the hours
// below one hour and never shows days: one day and one second is "24:00:01.00". A negative span is
// the positive text with a minus sign in front.
INSTANTIATE_TEST_SUITE_P(SizeDateTexts, Duration,
                         testing::Values(TDurationCase{0, u"0.000"_s, u"00:00.00"_s},
                                         TDurationCase{Span(1, 2, 3, 456), u"3723.456"_s, u"01:02:03.45"_s},
                                         // Hundredths are cut, not rounded.
                                         TDurationCase{Span(0, 0, 59, 999), u"59.999"_s, u"00:59.99"_s},
                                         TDurationCase{Span(0, 12, 5, 7), u"725.007"_s, u"12:05.00"_s},
                                         TDurationCase{Span(25, 0, 0, 0), u"90000.000"_s, u"25:00:00.00"_s},
                                         TDurationCase{Span(99, 59, 59, 999), u"359999.999"_s, u"99:59:59.99"_s},
                                         TDurationCase{Span(100, 0, 0, 0), u"360000.000"_s, u"100:00:00.00"_s},
                                         TDurationCase{1 + Span(0, 0, 1, 0), u"86401.000"_s, u"24:00:01.00"_s},
                                         TDurationCase{-Span(1, 2, 3, 456), u"-3723.456"_s, u"-01:02:03.45"_s}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

struct TParseCase {
  QString Text;
  TDateTime Date;
  TDateTime Time;
  // The digits after the seconds as text, padded to at least three; empty when the text has none.
  QString Fraction;
};

class ParseParts : public testing::TestWithParam<TParseCase> {};

TEST_P(ParseParts, Reads)
{
  const TParseCase& c = GetParam();
  // Neither -99 nor "stale" is an expected result, so an output that is left unwritten shows up.
  TDateTime date = -99;
  TDateTime time = -99;
  QString fraction = u"stale"_s;
  ParseDateTimeParts(c.Text, date, time, fraction);
  EXPECT_EQ(date, c.Date);
  // Fractions of a day are seldom exact in binary. The tolerance of 1e-10 days is about 9
  // microseconds, far below the millisecond being checked.
  EXPECT_NEAR(time, c.Time, 1e-10);
  EXPECT_EQ(fraction, c.Fraction);
}

// A fraction of "5" means 500 ms and reads as "500". Of "123456" the time takes only 123 ms, while
// the text keeps all six digits. A missing date gives day 0 and a missing time gives 0. On the day
// before day zero the time is still positive: -1 and 0.25.
INSTANTIATE_TEST_SUITE_P(
  SizeDateTexts, ParseParts,
  testing::Values(TParseCase{u"2024-03-05 10:20:30.5"_s, March5, Span(10, 20, 30, 500), u"500"_s},
                  TParseCase{u"2024-03-05 10:20:30.12"_s, March5, Span(10, 20, 30, 120), u"120"_s},
                  TParseCase{u"2024-03-05 10:20:30.123456"_s, March5, Span(10, 20, 30, 123), u"123456"_s},
                  TParseCase{u"2024-03-05 10:20:30"_s, March5, Span(10, 20, 30, 0), QString()},
                  TParseCase{u" 2024-3-5 7:05 "_s, March5, Span(7, 5, 0, 0), QString()},
                  TParseCase{u"2024-03-05"_s, March5, 0, QString()},
                  TParseCase{u"10:20"_s, 0, Span(10, 20, 0, 0), QString()},
                  TParseCase{u"24-03-05 00:00:00"_s, March5, 0, QString()},
                  TParseCase{u"1899-12-29 06:00:00"_s, -1, 0.25, QString()}),
  [](const auto& info) { return "Case" + std::to_string(info.index); });

class ParsePartsFailure : public testing::TestWithParam<QString> {};

TEST_P(ParsePartsFailure, GivesTodayAndNow)
{
  TDateTime date = -99;
  TDateTime time = -99;
  QString fraction = u"stale"_s;
  // The clock is read on both sides of the call, so the result must lie between the two readings.
  // Adding date and time before comparing keeps this right across midnight.
  const TDateTime before = NowDateTime();
  ParseDateTimeParts(GetParam(), date, time, fraction);
  const TDateTime after = NowDateTime();
  // The date part has to be whole days; the time of day belongs in the other output alone.
  EXPECT_EQ(date, std::trunc(date));
  EXPECT_GE(date + time, before - 1e-9);
  EXPECT_LE(date + time, after + 1e-9);
  EXPECT_TRUE(fraction.isEmpty());
}

// One bad part spoils the whole text: "2024-03-05 25:00:00" has a valid date, yet gives today's. A
// point without digits behind it, a missing blank and slashes are refused as well.
INSTANTIATE_TEST_SUITE_P(SizeDateTexts, ParsePartsFailure,
                         testing::Values(u"not a date"_s, QString(), u"2024-02-30 10:00:00"_s, u"2024-03-05 25:00:00"_s,
                                         u"2024-03-05 10:61"_s, u"2024-03-05 10:20:30."_s, u"2024-03-0510:20"_s,
                                         u"2024/03/05"_s),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(InLocale, FormatDateTimeParts)
{
  const QString format = u"yyyy-mm-dd hh:nn:ss"_s;
  // The first flag asks for milliseconds and the second for showing them even when they are 0.
  // Here the first is off, so the 7 is ignored. In the format nn stands for minutes, as mm is the
  // month.
  EXPECT_EQ(FormatDateTimeParts(March5, 0.5, false, false, 7, format), u"2024-03-05 12:00:00"_s);
  EXPECT_EQ(FormatDateTimeParts(March5, 0.5, true, false, 0, format), u"2024-03-05 12:00:00"_s);
  EXPECT_EQ(FormatDateTimeParts(March5, 0.5, true, true, 0, format), u"2024-03-05 12:00:00.000"_s);
  EXPECT_EQ(FormatDateTimeParts(March5, 0.5, true, false, 7, format), u"2024-03-05 12:00:00.007"_s);
  // Only the date's whole days and the time's fraction count.
  EXPECT_EQ(FormatDateTimeParts(March5 + 0.9, 3.25, false, false, 0, format), u"2024-03-05 06:00:00"_s);
  // At and before day zero the time still runs forwards.
  EXPECT_EQ(FormatDateTimeParts(0, 0.75, false, false, 0, format), u"1899-12-30 18:00:00"_s);
  // Simply adding the parts would give -0.75, which as a day number of this kind means 1899-12-30
  // 18:00. The time must be counted away from zero, as -1.25, to land on 06:00 of the day before.
  EXPECT_EQ(FormatDateTimeParts(-1, 0.25, false, false, 0, format), u"1899-12-29 06:00:00"_s);
}

TEST_F(InLocale, ParsedPartsFormatBack)
{
  // 1850 lies on the negative side of the day count. The times one second from midnight would
  // reveal a rounding that slips into the neighbouring second or day.
  for (const QString& text : {u"2024-03-05 10:20:30"_s, u"1850-07-01 23:59:59"_s, u"1899-12-30 00:00:01"_s}) {
    TDateTime date;
    TDateTime time;
    QString fraction;
    ParseDateTimeParts(text, date, time, fraction);
    EXPECT_EQ(FormatDateTimeParts(date, time, false, false, 0, u"yyyy-mm-dd hh:nn:ss"_s), text);
  }
}

struct TRelativeCase {
  TDateTime Then;
  TDateTime Now;
  QString Text;
};

class RelativeTime : public InLocale, public testing::WithParamInterface<TRelativeCase> {};

TEST_P(RelativeTime, Describes) { EXPECT_EQ(FormatRelativeTime(GetParam().Then, GetParam().Now), GetParam().Text); }

// Less than a minute, or a moment still to come, is "Just now". Minutes are cut, so 59:59 is 59
// minutes. From an hour on the calendar day decides: 23:30 seen at 1:00 is only 90 minutes back,
// but already shows the full date.
INSTANTIATE_TEST_SUITE_P(
  SizeDateTexts, RelativeTime,
  testing::Values(TRelativeCase{March5 + Span(10, 0, 0, 0), March5 + Span(9, 0, 0, 0), u"Just now"_s},
                  TRelativeCase{March5 + Span(10, 0, 0, 0), March5 + Span(10, 0, 59, 999), u"Just now"_s},
                  TRelativeCase{March5 + Span(10, 0, 0, 0), March5 + Span(10, 1, 0, 0), u"1 minute ago"_s},
                  TRelativeCase{March5 + Span(10, 0, 0, 0), March5 + Span(10, 59, 59, 0), u"59 minutes ago"_s},
                  TRelativeCase{March5 + Span(9, 5, 0, 0), March5 + Span(10, 5, 0, 0), u"Today 9:05"_s},
                  TRelativeCase{March5 + Span(0, 0, 0, 0), March5 + Span(23, 59, 0, 0), u"Today 0:00"_s},
                  TRelativeCase{March5 - 1 + Span(23, 30, 0, 0), March5 + Span(1, 0, 0, 0), u"2024-03-04 23:30"_s}),
  [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(SizeDateTexts, RelativeTimeAgainstTheCurrentTime)
{
  // A second argument of 0 stands for the current time. It is read after the one used here, so the
  // gap is not less than five minutes and a short delay does not change the text.
  EXPECT_EQ(FormatRelativeTime(NowDateTime() - Span(0, 5, 0, 0), 0), u"5 minutes ago"_s);
  EXPECT_EQ(FormatRelativeTime(NowDateTime() + 1, 0), u"Just now"_s);
}

// Points the C library's local time at a fixed zone for the length of a test.
class FixedTimeZone : public testing::Test {
protected:
  void SetUp() override
  {
    if (const char* zone = std::getenv("TZ"))
      FSaved = zone;
    // In a POSIX zone text the sign is reversed: "-02:30" means local time is two and a half hours
    // ahead of UTC. Having no daylight rule, the zone gives the same offset on every date.
    setenv("TZ", "XYZ-02:30", 1);
    // Makes the C library take over the changed variable; TearDown needs it again for the same
    // reason.
    tzset();
  }
  void TearDown() override
  {
    if (FSaved)
      setenv("TZ", FSaved->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

private:
  // Empty when TZ was not set at all, in which case it is removed again and not set to an empty
  // text, which would mean something else.
  std::optional<std::string> FSaved;
};

TEST_F(FixedTimeZone, UtcToLocalDateTime)
{
  // 22:00 plus 2:30 passes midnight, so the day number must grow as well: 00:30 on the next day.
  EXPECT_NEAR(UtcToLocalDateTime(March5 + Span(22, 0, 0, 0)), March5 + 1 + Span(0, 30, 0, 0), 1e-9);
  EXPECT_NEAR(UtcToLocalDateTime(March5), March5 + Span(2, 30, 0, 0), 1e-9);
}

TEST(SizeDateTexts, OperatingSystemName) { EXPECT_FALSE(WindowsVersionText().isEmpty()); }

} // namespace
