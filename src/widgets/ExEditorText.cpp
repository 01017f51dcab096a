/*
 * Turns picked dates, times and checked items into field text, and works out where the editor
 * opens. The functions hold no state. Both date-time writers first cut the time to whole seconds,
 * then differ on midnight: one leaves it out, the other writes it.
 */
#include "widgets/ExEditorText.h"

namespace {

QString ExEditorDateText(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

QString ExEditorTimeText(const QTime& time) { return time.toString(QStringLiteral("HH:mm:ss")); }

QString ExEditorFractionText(const TExEditorTimeParts& parts)
{
  // Digits that were read go back unpadded: "5" with FSPrecision 3 gives ".5", while no digits
  // give ".000".
  if (!parts.FractionalSeconds.isEmpty())
    return QLatin1Char('.') + parts.FractionalSeconds;
  if (parts.FSPrecision > 0)
    return QLatin1Char('.') + QString(parts.FSPrecision, QLatin1Char('0'));
  return {};
}

// The seconds are the finest unit the time picker offers.
QTime ExEditorWholeSeconds(const QTime& time)
{
  return time.isValid() ? QTime(time.hour(), time.minute(), time.second()) : QTime(0, 0);
}

} // namespace

QString ExEditorDateTimeText(const QDate& date, const QTime& time)
{
  const QTime seconds = ExEditorWholeSeconds(time);
  // Milliseconds are already gone, so 00:00:00.500 counts as midnight and gives the date alone, as
  // an invalid time does.
  if (seconds == QTime(0, 0))
    return ExEditorDateText(date);
  return ExEditorDateText(date) + QLatin1Char(' ') + ExEditorTimeText(seconds);
}

QString ExEditorValueText(TExEditorType kind, const QDate& date, const QTime& time, const TExEditorTimeParts& parts)
{
  const QTime seconds = ExEditorWholeSeconds(time);
  switch (kind) {
  case TExEditorType::eeDate:
    return ExEditorDateText(date);
  case TExEditorType::eeTime:
    return ExEditorTimeText(seconds) + ExEditorFractionText(parts);
  case TExEditorType::eeDateTime:
  case TExEditorType::eeTimestamp:
  case TExEditorType::eeTimestampTZ: {
    // The time is always written, midnight too.
    QString text = ExEditorDateText(date) + QLatin1Char(' ') + ExEditorTimeText(seconds) + ExEditorFractionText(parts);
    if (kind == TExEditorType::eeTimestampTZ && !parts.TimeZone.isEmpty())
      text += QLatin1Char(' ') + parts.TimeZone;
    return text;
  }
  case TExEditorType::eeSet:
  case TExEditorType::eeBFile:
    break;
  }
  return {};
}

QString ExEditorSetText(const QStringList& checked) { return checked.join(QLatin1Char(',')); }

QString ExEditorToDateText(const QString& dateTimeText)
{
  return QStringLiteral("To_Date('%1', 'YYYY-MM-DD HH24:MI:SS')").arg(dateTimeText);
}

QPoint ExEditorPlacement(const QRect& workArea, const QSize& size, const QPoint& pos, const QRect& cell)
{
  QPoint place = pos;
  // QRect::bottom() is the last row inside, hence the + 1. With work area rows 0 to 1079, a 200
  // high editor at y 1000 under a 20 high cell would end at 1200, so it moves to 780 and ends at
  // the cell's top.
  if (pos.y() + size.height() > workArea.bottom() + 1)
    place.setY(pos.y() - size.height() - cell.height());
  if (place.y() < workArea.top())
    place.setY(workArea.top());
  if (pos.x() + size.width() > workArea.right() + 1)
    place.setX(pos.x() + cell.width() - size.width());
  if (place.x() < workArea.left())
    place.setX(workArea.left());
  return place;
}
