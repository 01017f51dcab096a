/*
 * Turns an account's plan, dates and usage figures into translated strings, a bar width and
 * colours. The functions keep no state between calls, and a kind or status they do not know falls
 * to a neutral result instead of an error.
 */
#include "cloud/CloudUsageTexts.h"

#include "core/Localization.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <cmath>

using namespace Qt::StringLiterals;

QString CloudPlanText(TCloudKind kind, int32_t planKind)
{
  if (kind == TCloudKind::Other)
    return u"--"_s;
  const QString usage = Translate(u"Usage"_s);
  if (kind == TCloudKind::Private)
    return usage;
  if (planKind == 0)
    return usage + u" - "_s + Translate(u"Deverir Cloud Basic Plan"_s);
  if (planKind == 1)
    return usage + u" - "_s + Translate(u"Deverir Cloud Pro Plan"_s);
  return usage;
}

QString CloudDateText(TCloudKind kind, int32_t dateKind, int64_t unixSeconds)
{
  if (kind != TCloudKind::Public)
    return QString();
  QString prefix;
  if (dateKind == 1)
    prefix = Translate(u"Expiry Date"_s);
  else if (dateKind == 2 || dateKind == 3)
    prefix = Translate(u"Next Payment Date"_s);
  else
    return QString();
  // The seconds count in UTC and are turned to local time before formatting, so the day shown can
  // differ from the UTC day.
  const QString date =
    unixSeconds == 0
      ? Translate(u"N/A"_s)
      : QLocale().toString(QDateTime::fromSecsSinceEpoch(unixSeconds, Qt::UTC).toLocalTime(), u"dd, MMMM yyyy"_s);
  return prefix + u": "_s + date;
}

QString CloudUnitsText(const TCloudUsageInfo& usage)
{
  QString text = Translate(u"%s of %s Units Used"_s);
  // Each replace takes the first marker left, so a translation must keep both, with the used count
  // first.
  text.replace(text.indexOf(u"%s"_s), 2, QString::number(usage.used));
  text.replace(text.indexOf(u"%s"_s), 2, QString::number(usage.total));
  // With 10 used and kinds adding up to 7, the text ends in "(Including 3 unsupported)".
  const int64_t sum = usage.connections + usage.queries + usage.pipelines + usage.modelWorkspaces +
                      usage.chartsWorkspaces + usage.snippets + usage.virtualGroups + usage.connectionProfiles +
                      usage.tableProfiles;
  if (usage.used > sum)
    text +=
      u" ("_s + Translate(u"Including %s unsupported"_s).replace(u"%s"_s, QString::number(usage.used - sum)) + u')';
  return text;
}

int CloudUsageBarWidth(const TCloudUsageInfo& usage, int trackWidth)
{
  if (usage.used <= 0 || usage.total <= 0)
    return 0;
  // 150 of 200 on a track of 101 gives 75.75, cut to 75; 3 of 2 on a track of 100 gives 150.
  return int(std::floor(double(usage.used) / double(usage.total) * trackWidth));
}

TThemeColor CloudUsageBarColor(int32_t status)
{
  switch (status) {
  case 2:
    return TThemeColor::CloudUsageFullBar;
  case 1:
    return TThemeColor::CloudUsageAlmostFullBar;
  default:
    return TThemeColor::CloudUsageBar;
  }
}

// Status 1 changes the bar's colour but does not alarm the text.
bool CloudUnitsTextIsAlarm(int32_t status) { return status == 2; }

QString FormatUnitCount(int32_t count)
{
  return QString::number(count) + u' ' + (count > 1 ? Translate(u"Units"_s) : Translate(u"Unit"_s));
}
