// The program's side of the usage-statistics library: start and stop, one event at a time, and
// the settings that tell the library where it keeps its data, how it reaches the network and
// what system, application and options it reports. Every routine does nothing while the library
// is not loaded.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

void StartUsageStatistics();
void StopUsageStatistics();
// An event is a kind, an area and an action joined by ":" ("Event:App:Launch").
void SendUsageEvent(const QString& event);
// Start-up, once the facade exists.
void WriteUsageStatisticsSettings();
// Tells the statistics library whether the user shares usage data (the option).
void HandShareUsageDataToStatistics();

// One run of the program as the usage-data viewer shows it: its title and its data as JSON.
struct TUsageJson {
  QString Name;
  QString Json;
};
// This run first, titled "Current", then the earlier runs in the library's order; empty while
// the library is not loaded.
QList<TUsageJson> LoadUsageSessions();

// The data folder's "stats" folder, with a trailing path delimiter.
QString GetStatsFolder();
// The distribution's version ("12"), or "Unknown".
QString GetOSVersionText();
QString GetOSArchText();

// A secret as the core library enciphers it, for the sibling libraries that decipher it with
// the core library's scheme (the statistics and updater libraries' proxy password): the
// enciphered text, never the clear one. Empty while the core library offers no encipherment.
QByteArray EngineEncryptedText(const QString& plainText);
