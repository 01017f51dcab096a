#include "GridDateTimeText.h"

#include "DateTimeFormat.h"

#include <QRegularExpression>
#include <QTimeZone>

using namespace Qt::StringLiterals;

QString GridDateTimeText(const QString& text, const QString& pattern)
{
  // A trailing "Z" or "+00:00" marks a time in UTC, as documents hold their dates; the time shows
  // in UTC. Other offsets are shown as stored.
  static const QRegularExpression form(
    u"^(?:(\\d{4})-(\\d{2})-(\\d{2}))?([ T]?)(?:(\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d{1,9}))?(Z|[+-]00:00)?)?$"_s);
  const QRegularExpressionMatch match = form.match(text.trimmed());
  const bool hasDate = match.hasMatch() && match.capturedLength(1) > 0;
  const bool hasTime = match.hasMatch() && match.capturedLength(5) > 0;
  // With no pattern a value shows as stored, but for a document's date (its "T" and its zone),
  // which shows as a database's date and time does.
  const bool documentForm = match.captured(4) == u"T"_s || match.capturedLength(9) > 0;
  if ((!hasDate && !hasTime) || (pattern.isEmpty() && !documentForm))
    return text;
  const QDate date = hasDate ? QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt())
                             : QDate(1899, 12, 30);
  const QString fraction = (match.captured(8) + u"000"_s).left(3);
  const QTime time = hasTime ? QTime(match.captured(5).toInt(), match.captured(6).toInt(), match.captured(7).toInt(),
                                     fraction.toInt())
                             : QTime(0, 0);
  if (!date.isValid() || !time.isValid())
    return text;
  const QString shown = !pattern.isEmpty() ? pattern
                        : !hasTime         ? u"yyyy-mm-dd"_s
                                           : (hasDate ? u"yyyy-mm-dd "_s : QString()) + u"hh:nn:ss"_s +
                                               (time.msec() != 0 ? u".zzz"_s : QString());
  return FormatDateTime(shown, QDateTimeToDateTime(QDateTime(date, time, QTimeZone::utc())));
}
