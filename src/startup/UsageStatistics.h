// The program's side of the usage-statistics library: start and stop, one event at a time, and
// the settings that tell the library where it keeps its data and what application it serves.
// Every routine does nothing while the library is not loaded.
#pragma once

#include <QString>

void StartUsageStatistics();
void StopUsageStatistics();
// An event is a kind, an area and an action joined by ":" ("Event:App:Launch").
void SendUsageEvent(const QString& event);
void WriteUsageStatisticsSettings();

// The data folder's "stats" folder, with a trailing path delimiter.
QString GetStatsFolder();
