/*
 * Turns Unix seconds into a day count and day counts into display text.
 */
#include "model/CMTimeTexts.h"

#include "core/SizeDateTexts.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double UnixEpochDay = 25569.0; // 1970-01-01 as a day count
constexpr double SecondsPerDay = 86400.0;

} // namespace

// For example, 86400 seconds give 25569 + 1 = 25570.0, which is 1970-01-02.
TDateTime UnixTimeToDateTime(int64_t seconds) { return UnixEpochDay + double(seconds) / SecondsPerDay; }

QString ObjectTimeText(TDateTime value)
{
  return value == 0 ? QString() : FormatDateTime(u"yyyy-mm-dd hh:nn:ss"_s, value);
}

QString UnixTimeText(int64_t seconds)
{
  // Zero must be caught before the conversion, which would make it 25569.0, a printable date.
  return seconds == 0 ? QString() : ObjectTimeText(UtcToLocalDateTime(UnixTimeToDateTime(seconds)));
}
