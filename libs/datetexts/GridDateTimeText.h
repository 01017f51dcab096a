// How a stored date, time or date-time text shows: the grid's cells and the profiling statistics
// of a column write their dates alike.
#pragma once

#include <QString>

// A stored date, time or date-time text ("yyyy-mm-dd", "hh:nn:ss", both with a space or a "T"
// between, seconds with a fraction or not, a UTC zone or not) written in the pattern. Unchanged
// when the text does not read in those forms; with an empty pattern unchanged too, but for a
// document's date (its "T" or its zone), which shows as "yyyy-mm-dd hh:nn:ss" as a database's does.
QString GridDateTimeText(const QString& text, const QString& pattern);
