// The texts the pop-out value editor writes, in one locale-independent form: dates as yyyy-mm-dd,
// times as hh:nn:ss on the 24-hour clock, sets as their checked items joined by commas, and where
// the editor opens against the screen's work area.
#pragma once

#include <QDate>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTime>

// What the editor edits; the values are stored in forms, keep their order.
enum class TExEditorType { eeSet, eeDateTime, eeDate, eeTime, eeBFile, eeTimestamp, eeTimestampTZ };

// How a column's fractional seconds and time zone are written back.
struct TExEditorTimeParts {
  // The digits after the seconds' decimal point as the value was read; empty when none were.
  QString FractionalSeconds;
  // The column's number of fractional-second digits: zeros written when no digits were read.
  int FSPrecision = 0;
  // Appended after a blank to a timestamp with time zone when not empty.
  QString TimeZone;
};

// The date, then a blank and the time unless the time is midnight.
QString ExEditorDateTimeText(const QDate& date, const QTime& time);

// The text a date, time or timestamp kind writes into its field; empty for the set and file kinds.
QString ExEditorValueText(TExEditorType kind, const QDate& date, const QTime& time, const TExEditorTimeParts& parts);

// The checked items in list order joined by "," (no blank); empty when none is checked.
QString ExEditorSetText(const QStringList& checked);

// The database date expression of a date-time text made by ExEditorDateTimeText.
QString ExEditorToDateText(const QString& dateTimeText);

// The top-left corner of an editor of that size asked for at pos under a cell: above the cell when
// it would pass the work area's bottom, its right edge on the cell's when it would pass the right,
// and never above or left of the work area.
QPoint ExEditorPlacement(const QRect& workArea, const QSize& size, const QPoint& pos, const QRect& cell);
