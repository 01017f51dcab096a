/*
 * Reports the program's launch and quit to the statistics library and describes the program to it.
 * Settings go over in batches: a handle is created, filled with pairs of name and text, then
 * applied, once for the library's own settings and once for the application's.
 */
#include "startup/UsageStatistics.h"

#include "engine/LibStat.h"
#include "startup/DeverirFolders.h"

#include <QSysInfo>

using namespace Qt::StringLiterals;

namespace {

bool StatisticsLoaded()
{
  // Any other load state counts as not loaded.
  return LibStatLoadState() == lsLoaded;
}

void SetStatValueText(TDeverirHandle settings, const char* name, const QString& value)
{
  LibStat::statSetSettingsValue(settings, name, value.toUtf8().constData());
}

void SetStatValueInt(TDeverirHandle settings, const char* name, int value)
{
  // Numbers travel as decimal text too, so 8 arrives as "8".
  SetStatValueText(settings, name, QString::number(value));
}

void WriteLibrarySettings()
{
  const TDeverirHandle settings = LibStat::statCreateSettings();
  SetStatValueText(settings, "DBDir", GetStatsFolder());
  LibStat::statApplyLibrarySettings(settings);
}

void WriteApplicationSettings()
{
  const TDeverirHandle settings = LibStat::statCreateSettings();
  SetStatValueText(settings, "OS:Platform", u"Linux"_s);
  SetStatValueText(settings, "OS:Ver", QSysInfo::kernelVersion());
  SetStatValueText(settings, "OS:Arch", u"x64"_s);
  SetStatValueText(settings, "App:Arch", u"x64"_s);
  SetStatValueText(settings, "App:Name", u"Deverir Dravent"_s);
  SetStatValueText(settings, "App:Product", u"BI"_s);
  SetStatValueText(settings, "App:ProductLine", u"Dravent"_s);
  SetStatValueText(settings, "App:Lite", u"N"_s);
  SetStatValueInt(settings, "App:Ver_Major", 3);
  SetStatValueInt(settings, "App:Ver_Minor", 0);
  SetStatValueInt(settings, "App:Ver_Release", 8);
  SetStatValueText(settings, "App:Language", u"EN"_s);
  LibStat::statApplyApplicationSettings(nullptr, settings, 1);
}

} // namespace

void StartUsageStatistics()
{
  if (!StatisticsLoaded())
    return;
  // The library is started before the launch event is sent, and in StopUsageStatistics the quit
  // event goes before statStop, so both events fall within the library's run.
  LibStat::statStart();
  SendUsageEvent(u"Event:App:Launch"_s);
}

void StopUsageStatistics()
{
  if (!StatisticsLoaded())
    return;
  SendUsageEvent(u"Event:App:QuitCompleted"_s);
  LibStat::statStop(0);
}

void SendUsageEvent(const QString& event)
{
  // Checked here as well, since this routine can be called on its own.
  if (StatisticsLoaded())
    LibStat::statSendEvent(nullptr, event.toUtf8().constData(), 0, 0);
}

void WriteUsageStatisticsSettings()
{
  if (!StatisticsLoaded())
    return;
  WriteLibrarySettings();
  WriteApplicationSettings();
}

QString GetStatsFolder()
{
  return IncludeTrailingPathDelimiter(CombinePath(DataFolders.DataFolder, u"stats"_s));
}
