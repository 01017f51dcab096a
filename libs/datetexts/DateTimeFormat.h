// Date-time values as day counts, the form the core library and the program's routines use, and
// the one translation of the toolkit's date-time format letters into Qt's.
#pragma once

#include <QDateTime>
#include <QString>

// Days since 1899-12-30 with the time of day as the fraction. A negative value counts its whole
// days backwards while its fraction still runs forwards: -1.25 is 1899-12-29 06:00.
using TDateTime = double;
// The milliseconds of one day, the unit of a TDateTime.
inline constexpr qint64 MSecsPerDay = 86400000;

// Both keep the wall-clock date and time (no time-zone conversion), rounded to the millisecond;
// the day count itself names no time zone, the caller says which one it means.
QDateTime DateTimeToQDateTime(TDateTime value, Qt::TimeSpec spec = Qt::LocalTime);
TDateTime QDateTimeToDateTime(const QDateTime& value);
TDateTime NowDateTime();

// The toolkit's format letters in Qt's terms: "mm" after an hour is minutes and months elsewhere,
// "nn" minutes, "zzz" milliseconds, "am/pm" and "ampm" the day half; "ddddd", "dddddd", "t",
// "tt" and "c" stand for the user locale's own date and time formats; any other letter, and
// text in single or double quotes, is literal.
QString ToQtDateTimePattern(const QString& pattern);

// Formats with the toolkit's letters in the user's locale.
QString FormatDateTime(const QString& pattern, TDateTime value);
