/*
 * Feeds the program's launch and quit events, options and system facts to the statistics library
 * and reads its recorded sessions back. The public routines that reach that library first check
 * that it is loaded; the two settings writers rely on their one caller for this. Each writer fills
 * a settings handle with name and value pairs and then applies it as a whole. The proxy password
 * is enciphered anew by the core library on the way, so that library has to exist before the
 * settings are written.
 */
#include "model/UsageStatistics.h"

#include "core/DeverirFolders.h"
#include "core/DeverirOptions.h"
#include "core/Localization.h"
#include "core/StoredSecrets.h"
#include "engine/CCDeverir.h"
#include "engine/LibStat.h"
#include "engine/StatValueHelpers.h"
#include "model/AIAssistantOptions.h"

#include "ProductInfo.h"

#include <QSysInfo>

using namespace Qt::StringLiterals;

namespace {

bool StatisticsLoaded() { return LibStatLoadState() == lsLoaded; }

const char* YesNo(bool value) { return value ? "Y" : "N"; }

void SetStatValueFlag(TDeverirHandle settings, const char* name, bool value)
{
  LibStat::statSetSettingsValue(settings, name, YesNo(value));
}

// Null for an option value outside 0 to 2; WriteApplicationSettings then leaves the setting out.
const char* StartupStyleText(int32_t startupOption)
{
  switch (startupOption) {
  case 0:
    return "ObjectsTab";
  case 1:
    return "Continue";
  case 2:
    return "SpecificTabs";
  default:
    return nullptr;
  }
}

void WriteLibrarySettings()
{
  const TDeverirOptions& options = DeverirOptions;
  const TDeverirHandle settings = LibStat::statCreateSettings();
  SetStatValueText(settings, "DBDir", GetStatsFolder());
  SetStatValueFlag(settings, "VerifyCACertificate", options.DeverirVerifyCA);
  SetStatValueFlag(settings, "UseProxy", options.DeverirUseProxy);
  // Two names only: a type other than CURLPROXY_HTTP is reported as SOCKS5.
  SetStatValueText(settings, "ProxyType", options.DeverirProxyType == CURLPROXY_HTTP ? u"HTTP"_s : u"SOCKS5"_s);
  SetStatValueText(settings, "ProxyHost", options.DeverirProxyHost);
  SetStatValueInt(settings, "ProxyPort", options.DeverirProxyPort);
  SetStatValueText(settings, "ProxyUserName", options.DeverirProxyUsername);
  // The stored password is first deciphered from the program's own form, then enciphered in the
  // core library's; the temporary byte array lives until the call returns, so the pointer is valid
  // only during it.
  LibStat::statSetSettingsValue(settings, "ProxyPassword",
                                EngineEncryptedText(DecryptUserSecret(options.DeverirProxyPassword)).constData());
  LibStat::statApplyLibrarySettings(settings);
}

void WriteApplicationSettings()
{
  const TDeverirOptions& options = DeverirOptions;
  const TDeverirHandle settings = LibStat::statCreateSettings();
  SetStatValueText(settings, "OS:Platform", u"Linux"_s);
  SetStatValueText(settings, "OS:Ver", GetOSVersionText());
  SetStatValueText(settings, "OS:Arch", GetOSArchText());
  SetStatValueText(settings, "App:Arch", u"x64"_s);
  SetStatValueText(settings, "App:Name", ApplicationTitle.toString());
  SetStatValueText(settings, "App:Product", u"BI"_s);
  SetStatValueText(settings, "App:ProductLine", ProductLineText.toString());
  SetStatValueFlag(settings, "App:Lite", false);
  SetStatValueInt(settings, "App:Ver_Major", ProductVersionMajor);
  SetStatValueInt(settings, "App:Ver_Minor", ProductVersionMinor);
  SetStatValueInt(settings, "App:Ver_Release", ProductVersionRelease);
  SetStatValueText(settings, "App:Language", LanguageIdToCode(BuildLanguageId()).toUpper());
  SetStatValueText(settings, "Option:Language", LanguageIdToCode(options.UILanguage).toUpper());
  SetStatValueFlag(settings, "Option:DarkMode", options.DeverirTheme == themeDark);
  if (const char* style = StartupStyleText(options.StartupOption))
    LibStat::statSetSettingsValue(settings, "Option:StartupStyle", style);
  SetStatValueFlag(settings, "Option:ShowAI", AIAssistantOptions.AIAssistantShow);
  SetStatValueFlag(settings, "Option:EnableAI", AIAssistantOptions.AIAssistantEnable);
  LibStat::statApplyApplicationSettings(nullptr, settings, 1);
}

} // namespace

void StartUsageStatistics()
{
  if (!StatisticsLoaded())
    return;
  LibStat::statStart();
  SendUsageEvent(u"Event:App:Launch"_s);
}

void StopUsageStatistics()
{
  if (!StatisticsLoaded())
    return;
  // Sent before statStop, while the library still runs; StartUsageStatistics mirrors this by
  // starting first and sending after.
  SendUsageEvent(u"Event:App:QuitCompleted"_s);
  LibStat::statStop(0);
}

void SendUsageEvent(const QString& event)
{
  if (StatisticsLoaded())
    LibStat::statSendEvent(nullptr, event.toUtf8().constData(), 0, 0);
}

void HandShareUsageDataToStatistics()
{
  if (StatisticsLoaded())
    LibStat::statSetShareUsageData(DeverirOptions.ShareUsageData ? 1 : 0);
}

void WriteUsageStatisticsSettings()
{
  if (!StatisticsLoaded())
    return;
  WriteLibrarySettings();
  WriteApplicationSettings();
}

QString GetStatsFolder() { return IncludeTrailingPathDelimiter(CombinePath(DataFolders.DataFolder, u"stats"_s)); }

QString GetOSVersionText()
{
  const QString version = QSysInfo::productVersion();
  // QSysInfo answers "unknown" when it cannot tell the version; that and an empty answer both
  // become "Unknown".
  return version.isEmpty() || version == u"unknown"_s ? u"Unknown"_s : version;
}

QString GetOSArchText() { return u"x64"_s; }

QByteArray EngineEncryptedText(const QString& plainText)
{
  return CCDeverir ? CCDeverir->encryptStr(plainText.toUtf8()) : QByteArray();
}

QList<TUsageJson> LoadUsageSessions()
{
  if (!StatisticsLoaded())
    return {};
  // Copies both texts into QStrings at once, so the returned item stays valid after its list
  // handle is freed; a null pointer becomes an empty string.
  const auto item = [](TDeverirHandle list, uint32_t index) {
    const char* name = nullptr;
    const char* json = nullptr;
    LibStat::statGetUsageDataItem(list, index, &name, &json);
    return TUsageJson{QString::fromUtf8(name), QString::fromUtf8(json)};
  };
  QList<TUsageJson> sessions;
  const TDeverirHandle current = LibStat::statObtainCurrentUsageData();
  // This run is entry 0 of its own list; its stored name is dropped for the translated title.
  sessions.append({Translate(u"Current"_s), item(current, 0).Json});
  LibStat::statFreeUsageData(current);
  const TDeverirHandle history = LibStat::statObtainUsageDataHistory();
  // A count of zero or less adds nothing, which leaves just the current run.
  const int32_t count = LibStat::statGetUsageDataCount(history);
  for (int32_t index = 0; index < count; ++index)
    sessions.append(item(history, uint32_t(index)));
  LibStat::statFreeUsageData(history);
  return sessions;
}
