/*
 * Turns day-count values into dates and back, and turns the toolkit's format patterns into Qt's,
 * so that FormatDateTime can hand both to QLocale. The translator walks the pattern once from left
 * to right: a run of a known letter becomes one Qt field, and what else it meets gathers as
 * literal text, written out before the next field and at the end. Both conversions count from
 * 1899-12-30 and let the time of day run forwards on negative days too.
 */
#include "DateTimeFormat.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QDate DayZero() { return {1899, 12, 30}; }

bool IsAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// The locale's long time format without its time zone, which the toolkit's long time never shows.
QString LongTimeFormat(const QLocale& locale)
{
  // A run of t goes together with the blanks before it, unless a quote touches it: "h:mm:ss AP
  // tttt" becomes "h:mm:ss AP".
  static const QRegularExpression timeZone(u"\\s*(?<!')\\bt+\\b(?!')"_s);
  return locale.timeFormat(QLocale::LongFormat).remove(timeZone).trimmed();
}

class TPatternTranslator {
public:
  explicit TPatternTranslator(const QString& pattern) : FPattern(pattern) {}

  QString Translate()
  {
    while (FAt < FPattern.size())
      TranslateToken();
    FlushLiteral();
    return FResult;
  }

private:
  void TranslateToken()
  {
    const QChar starter = FPattern.at(FAt);
    QChar token = starter.toUpper();
    if (IsAsciiLetter(starter)) {
      // Only letters are remembered, so the colon in "hh:mm" leaves the H standing and the M after
      // it means minutes. It is then remembered as N: a further "mm" is the month again.
      if (token == u'M' && FLastToken == u'H')
        token = u'N';
      FLastToken = token;
    }
    const qsizetype count = RunLength(starter);
    switch (token.unicode()) {
    case u'\'':
    case u'"':
      return QuotedLiteral(starter);
    case u'Y':
      return Field(count <= 2 ? u"yy"_s : u"yyyy"_s, count);
    case u'M':
      return Field(QString(std::min<qsizetype>(count, 4), u'M'), count);
    case u'N':
      return Field(count == 1 ? u"m"_s : u"mm"_s, count);
    case u'D':
      return Field(DayField(count), count);
    case u'H':
      return Field(count == 1 ? u"h"_s : u"hh"_s, count);
    case u'S':
      return Field(count == 1 ? u"s"_s : u"ss"_s, count);
    case u'Z':
      return Field(count < 3 ? u"z"_s : u"zzz"_s, count);
    case u'T':
      return Field(count == 1 ? FLocale.timeFormat(QLocale::ShortFormat) : LongTimeFormat(FLocale), count);
    case u'C':
      return Field(FLocale.dateFormat(QLocale::ShortFormat) + u' ' + LongTimeFormat(FLocale), count);
    case u'A':
      return DayHalfOrDayName(starter);
    default:
      FLiteral += starter;
      ++FAt;
    }
  }

  QString DayField(qsizetype count) const
  {
    if (count == 5)
      return FLocale.dateFormat(QLocale::ShortFormat);
    if (count >= 6)
      return FLocale.dateFormat(QLocale::LongFormat);
    return QString(count, u'd');
  }

  // "am/pm" and "a/p" show the day half in the letter case written; "ampm" in the locale's own
  // texts; "aaaa" and "aaa" are day names.
  void DayHalfOrDayName(QChar starter)
  {
    const QString dayHalf = starter.isUpper() ? u"AP"_s : u"ap"_s;
    if (Ahead(u"am/pm"_s))
      return Field(dayHalf, 5);
    if (Ahead(u"ampm"_s))
      return Field(u"AP"_s, 4);
    // Asked before "aaa", which would match the first three letters of "aaaa" and leave one over.
    if (Ahead(u"aaaa"_s))
      return Field(u"dddd"_s, 4);
    if (Ahead(u"a/p"_s))
      return Field(dayHalf, 3);
    if (Ahead(u"aaa"_s))
      return Field(u"ddd"_s, 3);
    FLiteral += starter;
    ++FAt;
  }

  void QuotedLiteral(QChar quote)
  {
    const qsizetype close = FPattern.indexOf(quote, FAt + 1);
    // A quote that is not closed takes the rest of the pattern; FAt then ends one past the size,
    // which the loop in Translate takes as the end.
    const qsizetype end = close < 0 ? FPattern.size() : close;
    FLiteral += FPattern.mid(FAt + 1, end - FAt - 1);
    FAt = end + 1;
  }

  bool Ahead(const QString& text) const
  {
    return FPattern.mid(FAt, text.size()).compare(text, Qt::CaseInsensitive) == 0;
  }

  qsizetype RunLength(QChar c) const
  {
    qsizetype end = FAt;
    while (end < FPattern.size() && FPattern.at(end) == c)
      ++end;
    return end - FAt;
  }

  void Field(const QString& qtField, qsizetype length)
  {
    FlushLiteral();
    FResult += qtField;
    FAt += length;
  }

  // Literal text goes in quotes only when Qt would otherwise read letters or quotes in it.
  void FlushLiteral()
  {
    if (FLiteral.isEmpty())
      return;
    const bool needsQuotes =
      std::any_of(FLiteral.begin(), FLiteral.end(), [](QChar c) { return c.isLetter() || c == u'\''; });
    if (needsQuotes)
      FResult += u'\'' + QString(FLiteral).replace(u"'"_s, u"''"_s) + u'\'';
    else
      FResult += FLiteral;
    FLiteral.clear();
  }

  // Held by reference: the pattern must outlive the translator.
  const QString& FPattern;
  const QLocale FLocale;
  qsizetype FAt = 0;
  QChar FLastToken;
  // Neighbouring literals gather here to be quoted as one: a and b quoted apart would give 'a''b',
  // where Qt reads the doubled quote as a quote character.
  QString FLiteral;
  QString FResult;
};

} // namespace

QDateTime DateTimeToQDateTime(TDateTime value, Qt::TimeSpec spec)
{
  // Truncation goes towards zero: -2.5 gives day -2 and half a day, 1899-12-28 12:00.
  const double days = std::trunc(value);
  qint64 msecs = std::llround(std::abs(value - days) * MSecsPerDay);
  qint64 dayCount = static_cast<qint64>(days);
  // The fraction runs forwards on either side of day zero, so a rounded-up fraction is the next day.
  if (msecs >= MSecsPerDay) {
    // QTime takes less than a whole day: 1.9999999999 rounds to 86400000 ms of day 1 and becomes
    // day 2 at 00:00.
    msecs -= MSecsPerDay;
    ++dayCount;
  }
  return {DayZero().addDays(dayCount), QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs)), spec};
}

TDateTime QDateTimeToDateTime(const QDateTime& value)
{
  const auto days = static_cast<double>(DayZero().daysTo(value.date()));
  const double fraction = static_cast<double>(value.time().msecsSinceStartOfDay()) / MSecsPerDay;
  // On a negative day the fraction is taken off: day -1 at 06:00 is -1.25. Day zero adds it, so
  // -0.25 read in comes back as 0.25.
  return days >= 0 ? days + fraction : days - fraction;
}

TDateTime NowDateTime() { return QDateTimeToDateTime(QDateTime::currentDateTime()); }

QString ToQtDateTimePattern(const QString& pattern) { return TPatternTranslator(pattern).Translate(); }

QString FormatDateTime(const QString& pattern, TDateTime value)
{
  // A wall clock without a time zone: no daylight-saving gap can move it.
  return QLocale().toString(DateTimeToQDateTime(value, Qt::UTC), ToQtDateTimePattern(pattern));
}
