// Byte counts, durations and timestamps as the texts that object lists, information panes, logs
// and the crash report show, and the reading of the value editors' date-time texts. Number and
// date texts follow the user's locale. No state; any thread.
#pragma once

#include "DateTimeFormat.h"

#include <QString>

#include <cstdint>

// "512 bytes", "1.50 KB" and so on up to TB; a negative count stays in bytes.
QString FormatByteSize(int64_t bytes);
// Whole kilobytes, rounded up: "2 KB" for 1025 bytes.
QString FormatKiloBytes(int64_t bytes);
// FormatByteSize with the grouped byte count in parentheses.
QString FormatByteSizeWithBytes(int64_t bytes);

// Whole seconds and milliseconds: "3723.456".
QString FormatDurationSeconds(TDateTime span);
// "01:02:03.45": hours (when any), minutes, seconds and hundredths.
QString FormatDurationClock(TDateTime span);

// Reads a "yyyy-mm-dd hh:nn:ss.fff" text (either part may stand alone): the whole days, the time
// of day, and the digits after the first "." padded to at least three. A text that does not read
// gives today, the current time and no digits.
void ParseDateTimeParts(const QString& text, TDateTime& date, TDateTime& time, QString& fractionDigits);
// The day of date and the time of day of time, formatted with the toolkit's letters; then "." and
// the milliseconds when they are asked for and not 0 (or shown even when 0).
QString FormatDateTimeParts(TDateTime date, TDateTime time, bool showFraction, bool showZeroFraction, int milliseconds,
                            const QString& format);
// "Just now", "5 minutes ago", "Today 9:05" or the date and time; a now of 0 means the current time.
QString FormatRelativeTime(TDateTime then, TDateTime now);
TDateTime UtcToLocalDateTime(TDateTime utc);

// The operating system's name and version, for reports.
QString WindowsVersionText();
