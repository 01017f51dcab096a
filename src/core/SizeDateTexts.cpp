/*
 * Turns byte counts and day-based time values into display texts, and reads date-time texts back
 * into such values. Durations are first rounded to whole milliseconds and then split by integer
 * division, so their sign and digits come from the same number. The parser matches one pattern,
 * hands its named groups to ReadDate and ReadTime, and falls back to the current moment for both
 * parts when either is invalid.
 */
#include "core/SizeDateTexts.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSysInfo>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The user's locale, with group separators on or off whatever the locale's default.
QLocale NumberLocale(bool grouped)
{
  QLocale locale;
  locale.setNumberOptions(grouped ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
  return locale;
}

// Rounded, since a fraction of a day seldom holds a millisecond exactly and cutting could lose
// one.
qint64 SpanMSecs(TDateTime span) { return std::llround(span * MSecsPerDay); }

// A span that runs backwards shows as its length with a minus sign.
QString SignOf(TDateTime span) { return SpanMSecs(span) < 0 ? u"-"_s : QString(); }

QString Padded(qint64 value, int width) { return QString::number(value).rightJustified(width, u'0'); }

QString ReplaceOnce(QString text, const QString& placeholder, const QString& value)
{
  const qsizetype at = text.indexOf(placeholder);
  return at < 0 ? text : text.replace(at, placeholder.size(), value);
}

int CenturyYear(int year, qsizetype digits)
{
  if (digits > 2)
    return year;
  // Two-digit years fall within fifty years of the current one.
  const int base = QDate::currentDate().year() - 50;
  // With 2030 as the current year the base is 1980: 85 becomes 1985 and stays, 75 becomes 1975,
  // lies below the base and ends as 2075.
  year += base / 100 * 100;
  return year < base ? year + 100 : year;
}

QDate ReadDate(const QRegularExpressionMatch& match)
{
  // A time standing alone takes the day of date-time value 0.
  if (!match.hasCaptured(u"year"_s))
    return DateTimeToQDateTime(0).date();
  const QString year = match.captured(u"year"_s);
  return {CenturyYear(year.toInt(), year.size()), match.captured(u"month"_s).toInt(), match.captured(u"day"_s).toInt()};
}

QTime ReadTime(const QRegularExpressionMatch& match)
{
  if (!match.hasCaptured(u"hour"_s))
    return {0, 0};
  // Padded on the right because these are decimals: "5" means 500 ms, and "123456" is cut to 123.
  const int msecs = match.captured(u"fraction"_s).left(3).leftJustified(3, u'0').toInt();
  return {match.captured(u"hour"_s).toInt(), match.captured(u"minute"_s).toInt(), match.captured(u"second"_s).toInt(),
          msecs};
}

QString FractionDigits(const QString& text)
{
  const qsizetype point = text.indexOf(u'.');
  if (point < 0 || point == text.size() - 1)
    return {};
  const QString digits = text.mid(point + 1);
  // Kept as text, so digits beyond the milliseconds survive: ".5" gives "500", ".1234567" gives
  // "1234567".
  return digits.size() < 3 ? digits.leftJustified(3, u'0') : digits;
}

} // namespace

QString FormatByteSize(int64_t bytes)
{
  static const QString Units[] = {u" bytes"_s, u" KB"_s, u" MB"_s, u" GB"_s, u" TB"_s};
  int64_t divisor = 1;
  int unit = 0;
  // Whole division picks the unit: 1536 gives 1 at KB and stops there. Counts past 1024 TB stay in
  // TB.
  while (bytes / divisor >= 1024 && unit < 4) {
    divisor *= 1024;
    ++unit;
  }
  const double value = static_cast<double>(bytes) / static_cast<double>(divisor);
  return NumberLocale(false).toString(value, 'f', unit == 0 ? 0 : 2) + Units[unit];
}

QString FormatKiloBytes(int64_t bytes)
{
  // The remainder decides the rounding up; adding 1023 first could overflow near the largest
  // count.
  const int64_t kiloBytes = bytes / 1024 + (bytes % 1024 > 0 ? 1 : 0);
  return QString::number(kiloBytes) + u" KB"_s;
}

QString FormatByteSizeWithBytes(int64_t bytes)
{
  return FormatByteSize(bytes) + u" ("_s + NumberLocale(true).toString(static_cast<qlonglong>(bytes)) + u')';
}

QString FormatDurationSeconds(TDateTime span)
{
  const qint64 msecs = std::abs(SpanMSecs(span));
  return SignOf(span) + QString::number(msecs / 1000) + u'.' + Padded(msecs % 1000, 3);
}

QString FormatDurationClock(TDateTime span)
{
  const qint64 msecs = std::abs(SpanMSecs(span));
  // Hours do not wrap into days: a span of 30 hours starts with "30:".
  const qint64 hours = msecs / 3600000;
  // Hundredths, cut rather than rounded.
  const QString minutesSeconds =
    Padded(msecs / 60000 % 60, 2) + u':' + Padded(msecs / 1000 % 60, 2) + u'.' + Padded(msecs % 1000 / 10, 2);
  if (hours == 0)
    return SignOf(span) + minutesSeconds;
  return SignOf(span) + (hours >= 100 ? QString::number(hours) : Padded(hours, 2)) + u':' + minutesSeconds;
}

void ParseDateTimeParts(const QString& text, TDateTime& date, TDateTime& time, QString& fractionDigits)
{
  // The lookahead keeps a date and a time that run together, as in "2024-01-0512:30", from
  // matching. Both parts are optional, so a blank text matches too and hasPart has to turn it
  // away.
  static const QRegularExpression Pattern(
    uR"(^\s*(?:(?<year>\d{1,4})-(?<month>\d{1,2})-(?<day>\d{1,2})(?=\s|$))?\s*)"
    uR"((?:(?<hour>\d{1,2}):(?<minute>\d{1,2})(?::(?<second>\d{1,2})(?:\.(?<fraction>\d+))?)?)?\s*$)"_s);
  const QRegularExpressionMatch match = Pattern.match(text);
  const bool hasPart = match.hasMatch() && (match.hasCaptured(u"year"_s) || match.hasCaptured(u"hour"_s));
  const QDate day = hasPart ? ReadDate(match) : QDate();
  const QTime clock = hasPart ? ReadTime(match) : QTime();
  // Month 13 or hour 25 passes the pattern and is caught here, as are the null values of a text
  // without parts.
  if (!day.isValid() || !clock.isValid()) {
    const TDateTime now = NowDateTime();
    date = std::trunc(now);
    time = now - date;
    fractionDigits.clear();
    return;
  }
  // UTC has no clock changes, so midnight exists on every day.
  date = QDateTimeToDateTime(QDateTime(day, QTime(0, 0), Qt::UTC));
  time = static_cast<double>(clock.msecsSinceStartOfDay()) / MSecsPerDay;
  fractionDigits = FractionDigits(text);
}

QString FormatDateTimeParts(TDateTime date, TDateTime time, bool showFraction, bool showZeroFraction, int milliseconds,
                            const QString& format)
{
  const double days = std::trunc(date);
  // The fraction is subtracted for day 0 and earlier: day -2 with 0.25 gives -2.25, while adding
  // would give -1.75, whose whole part is another day.
  const double fraction = time - std::trunc(time);
  QString result = FormatDateTime(format, days > 0 ? days + fraction : days - fraction);
  if (showFraction && (showZeroFraction || milliseconds != 0))
    result += u'.' + Padded(milliseconds, 3);
  return result;
}

QString FormatRelativeTime(TDateTime then, TDateTime now)
{
  if (now == 0)
    now = NowDateTime();
  // A moment in the future counts as the present and reads "Just now".
  if (now < then)
    then = now;
  const QDateTime thenClock = DateTimeToQDateTime(then, Qt::UTC);
  const QDateTime nowClock = DateTimeToQDateTime(now, Qt::UTC);
  // Whole minutes, cut: 119 seconds still read "1 minute ago".
  const qint64 minutes = thenClock.msecsTo(nowClock) / 60000;
  if (minutes <= 0)
    return u"Just now"_s;
  if (minutes == 1)
    return u"1 minute ago"_s;
  if (minutes < 60)
    return ReplaceOnce(u"{minutes} minutes ago"_s, u"{minutes}"_s, QString::number(minutes));
  // Reached from 60 minutes on, so 23:30 seen at 00:10 still reads "40 minutes ago", while at
  // 00:40 it shows the full date.
  if (thenClock.date() == nowClock.date())
    return ReplaceOnce(u"Today {time}"_s, u"{time}"_s, FormatDateTime(u"h:nn"_s, then));
  return FormatDateTime(u"yyyy-mm-dd hh:nn"_s, then);
}

TDateTime UtcToLocalDateTime(TDateTime utc)
{
  // The number carries no zone, so the caller must know that it holds UTC.
  return QDateTimeToDateTime(DateTimeToQDateTime(utc, Qt::UTC).toLocalTime());
}

QString WindowsVersionText() { return QSysInfo::prettyProductName(); }
