/*
 * Reads texts as dates, times, numbers and bytes by the rules of a TImportValueFormat and gives
 * nothing when a text does not fit. Dates and times go through patterns built from the format's
 * order and delimiters. The pattern builders make capturing groups or plain ones:
 * ParseFormattedDateTime uses plain ones to find the date and the time, then passes each to
 * ParseFormattedDate and ParseFormattedTime, which capture the numbers.
 */
#include "import/EngineImportValueFormat.h"

#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// The letters stand in the order of the capture groups, which is how ParseFormattedDate tells the
// parts apart.
QString PartOrder(TImportDateOrder order)
{
  switch (order) {
  case TImportDateOrder::MDY:
    return u"MDY"_s;
  case TImportDateOrder::DMY:
    return u"DMY"_s;
  case TImportDateOrder::YDM:
    return u"YDM"_s;
  case TImportDateOrder::DYM:
    return u"DYM"_s;
  case TImportDateOrder::MYD:
    return u"MYD"_s;
  case TImportDateOrder::YMD:
    break;
  }
  return u"YMD"_s;
}

// A date in the format's order; with capture, day, month and year each a group. Parts without a
// delimiter between them have their full width.
QString DatePattern(const TImportValueFormat& format, bool capture)
{
  const QString order = PartOrder(format.DateOrder);
  const QString open = capture ? u"("_s : u"(?:"_s;
  QString pattern;
  for (qsizetype i = 0; i < order.size(); ++i) {
    QString delimiter;
    if (i > 0) {
      // The year delimiter applies on either side of the year: MDY with "/" and the year delimiter
      // "-" takes 12/31-2024.
      const bool nextToYear = order.at(i) == u'Y' || order.at(i - 1) == u'Y';
      delimiter = format.UseYearDelimiter && nextToYear ? format.YearDelimiter : format.DateDelimiter;
      // Without the escape a "." delimiter would match any character.
      pattern += QRegularExpression::escape(delimiter);
    }
    const bool fixed = delimiter.isEmpty() && (i > 0 || order.size() > 1);
    pattern += open + (order.at(i) == u'Y' ? u"\\d{4}"_s : fixed ? u"\\d{2}"_s : u"\\d{1,2}"_s) + u')';
  }
  return pattern;
}

QString TimePattern(const TImportValueFormat& format, bool capture)
{
  // With capture, groups 1 to 4 are hours, minutes, seconds and fraction. Seconds may be missing,
  // and a fraction is taken only after seconds, so 14:30 and 14:30:05.25 both fit a ":" delimiter.
  const QString open = capture ? u"("_s : u"(?:"_s;
  const QString delimiter = QRegularExpression::escape(format.TimeDelimiter);
  const QString hours = format.TimeDelimiter.isEmpty() ? u"\\d{2}"_s : u"\\d{1,2}"_s;
  return open + hours + u")"_s + delimiter + open + u"\\d{2})(?:"_s + delimiter + open + u"\\d{2})(?:[.,]"_s + open +
         u"\\d{1,3}))?)?"_s;
}

const QString ZonePattern = u"(?:Z|[+-]\\d{2}:?\\d{2})"_s;

std::optional<QRegularExpressionMatch> WholeMatch(const QString& pattern, const QString& text)
{
  // An alternative inside a pattern has to stand in a group, as in ZonePattern; a bare one would
  // split the anchors between its sides and let part of a text match.
  const QRegularExpression expression(u"^"_s + pattern + u"$"_s);
  QRegularExpressionMatch match = expression.match(text.trimmed());
  if (!match.hasMatch())
    return std::nullopt;
  return match;
}

// Seconds ahead of UTC of a zone text ("Z", "+01:00", "-0530").
int ZoneOffset(const QString& zone)
{
  if (zone.isEmpty() || zone == u"Z"_s)
    return 0;
  // "-0530" leaves the digits 0530, which are 5 * 3600 + 30 * 60 = 19800 seconds, and gives
  // -19800.
  const QString digits = QString(zone.mid(1)).remove(u':');
  const int seconds = digits.left(2).toInt() * 3600 + digits.mid(2, 2).toInt() * 60;
  return zone.front() == u'-' ? -seconds : seconds;
}

std::optional<QDate> IsoDate(const QString& text)
{
  const QDate date = QDate::fromString(text.trimmed(), Qt::ISODate);
  return date.isValid() ? std::optional(date) : std::nullopt;
}

} // namespace

std::optional<QDate> ParseFormattedDate(const QString& text, const TImportValueFormat& format)
{
  const std::optional<QRegularExpressionMatch> match = WholeMatch(DatePattern(format, true), text);
  // Only a text of another shape is tried as an ISO date. One that fits is read in the format's
  // order even if it looks like ISO: with YDM and "-", 2024-12-05 is 12 May 2024.
  if (!match)
    return IsoDate(text);
  const QString order = PartOrder(format.DateOrder);
  int year = 0;
  int month = 0;
  int day = 0;
  for (qsizetype i = 0; i < order.size(); ++i) {
    const int value = match->captured(int(i) + 1).toInt();
    (order.at(i) == u'Y' ? year : order.at(i) == u'M' ? month : day) = value;
  }
  const QDate date(year, month, day);
  return date.isValid() ? std::optional(date) : std::nullopt;
}

std::optional<QTime> ParseFormattedTime(const QString& text, const TImportValueFormat& format)
{
  const std::optional<QRegularExpressionMatch> match = WholeMatch(TimePattern(format, true), text);
  if (!match)
    return std::nullopt;
  const QString fraction = match->captured(4);
  // The fraction is padded on the right to thousandths: "5" becomes 500 and "25" becomes 250.
  const int milliseconds = fraction.isEmpty() ? 0 : (fraction + u"00"_s).left(3).toInt();
  // Missing seconds are an empty capture, which toInt reads as 0.
  const QTime time(match->captured(1).toInt(), match->captured(2).toInt(), match->captured(3).toInt(), milliseconds);
  return time.isValid() ? std::optional(time) : std::nullopt;
}

std::optional<QDateTime> ParseFormattedDateTime(const QString& text, const TImportValueFormat& format)
{
  const QString date = u"(?<date>"_s + DatePattern(format, false) + u')';
  const QString time = u"(?<time>"_s + TimePattern(format, false) + u')';
  const QString zone = u"\\s*(?<zone>"_s + ZonePattern + u')';
  QString pattern;
  switch (format.DateTimeOrder) {
  case TImportDateTimeOrder::DateTime:
    pattern = date + u"\\s+"_s + time;
    break;
  case TImportDateTimeOrder::TimeDate:
    pattern = time + u"\\s+"_s + date;
    break;
  case TImportDateTimeOrder::DateTimeTimeZone:
    pattern = date + u"\\s+"_s + time + zone;
    break;
  case TImportDateTimeOrder::TimeDateTimeZone:
    pattern = time + u"\\s+"_s + date + zone;
    break;
  case TImportDateTimeOrder::TimeTimeZoneDate:
    pattern = time + zone + u"\\s+"_s + date;
    break;
  }
  const std::optional<QRegularExpressionMatch> match = WholeMatch(pattern, text);
  if (!match) {
    // A date alone is that day's midnight.
    if (const std::optional<QDate> day = ParseFormattedDate(text, format))
      return QDateTime(*day, QTime(0, 0));
    const QDateTime iso = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    return iso.isValid() ? std::optional(iso) : std::nullopt;
  }
  const std::optional<QDate> day = ParseFormattedDate(match->captured(u"date"), format);
  const std::optional<QTime> clock = ParseFormattedTime(match->captured(u"time"), format);
  if (!day || !clock)
    return std::nullopt;
  // Without a zone the result is a local time; with one, 14:30+01:00 becomes 13:30 UTC.
  if (!match->hasCaptured(u"zone"))
    return QDateTime(*day, *clock);
  // The wall time less the zone's offset is the moment in UTC.
  return QDateTime(*day, *clock, Qt::UTC).addSecs(-ZoneOffset(match->captured(u"zone")));
}

std::optional<double> ParseFormattedNumber(const QString& text, const TImportValueFormat& format)
{
  QString number = text.trimmed();
  // With another decimal symbol a point is no decimal point: such a text is refused, not misread.
  if (!format.DecimalSymbol.isEmpty() && format.DecimalSymbol != u"."_s) {
    // The check comes before the replacement, after which a point from the source could not be
    // told from the decimal symbol. With "," the text 3,5 gives 3.5 and 1.234 is refused.
    if (number.contains(u'.'))
      return std::nullopt;
    number.replace(format.DecimalSymbol, u"."_s);
  }
  bool ok = false;
  const double value = number.toDouble(&ok);
  return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
}

std::optional<QByteArray> ParseFormattedBinary(const QString& text, const TImportValueFormat& format)
{
  switch (format.BinaryEncoding) {
  case TImportBinaryEncoding::Base64: {
    // Without the abort option Qt skips characters outside the Base64 alphabet and decodes what is
    // left.
    const auto decoded =
      QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? std::optional(*decoded) : std::nullopt;
  }
  case TImportBinaryEncoding::Hex: {
    static const QRegularExpression hex(u"^([0-9A-Fa-f]{2})*$"_s);
    QString digits = text.trimmed();
    if (digits.startsWith(u"0x"_s, Qt::CaseInsensitive))
      digits.remove(0, 2);
    // fromHex skips characters that are no hex digits, so the check has to come first. ABC is
    // refused for its odd length; an empty text passes and gives empty bytes.
    if (!hex.match(digits).hasMatch())
      return std::nullopt;
    return QByteArray::fromHex(digits.toLatin1());
  }
  case TImportBinaryEncoding::Text:
    break;
  }
  // The text is not trimmed here, so blanks around it stay part of the value.
  return text.toUtf8();
}

} // namespace Engine
