// A moment as the program shows it in the local time zone, for comparing texts the program made.
#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

inline QString LocalText(int64_t secondsSinceEpoch)
{
  return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, Qt::UTC)
    .toLocalTime()
    .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}
