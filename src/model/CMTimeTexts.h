// The times of objects as object lists and information panes show them: "yyyy-mm-dd hh:nn:ss"
// in local time, and the empty text for a time of 0 ("none"), never 1970-01-01 or 1899-12-30.
#pragma once

#include "DateTimeFormat.h"

#include <QString>

#include <cstdint>

// Seconds since 1970-01-01 UTC as a UTC day count.
TDateTime UnixTimeToDateTime(int64_t seconds);
// A local date-time as text; empty for 0.
QString ObjectTimeText(TDateTime value);
// Seconds since 1970-01-01 UTC as local time text; empty for 0.
QString UnixTimeText(int64_t seconds);
