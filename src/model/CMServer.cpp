/*
 * Fills a connection wrapper's cache fields from the core library and derives icons, type texts,
 * sort order and info texts from them. The constructors record which property numbers a database
 * kind has, with -1 for a key it lacks. A kind's fetchProperties runs the shared
 * fetchServerProperties and then builds a dictionary from settings numbers to small functions.
 * SubObjectPropertyHandle calls these functions when a text is wanted, so they read the caches as
 * they are at that moment. The shared fetch has a fixed order, because some steps use values
 * cached by earlier ones.
 */
#include "model/CMServer.h"

#include "model/CMDbObjects.h"
#include "model/CMServerSettings.h"
#include "model/CMShownName.h"
#include "model/ConnectionKinds.h"

#include "core/DeverirTheme.h"
#include "core/Localization.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// The known code pages; an entry without words shows its number alone.
const std::pair<uint32_t, const char*> CodePageNames[] = {
  {37, "IBM EBCDIC - U.S./Canada"},
  {437, "OEM - United States"},
  {500, "IBM EBCDIC - International"},
  {708, "Arabic - ASMO"},
  {720, "Arabic - Transparent ASMO"},
  {737, "OEM - Greek 437G"},
  {775, "OEM - Baltic"},
  {850, "OEM - Multilingual Latin I"},
  {852, "OEM - Latin II"},
  {855, "OEM - Cyrillic"},
  {857, "OEM - Turkish"},
  {858, "OEM - Multilingual Latin I + Euro"},
  {860, "OEM - Portuguese"},
  {861, "OEM - Icelandic"},
  {862, "OEM - Hebrew"},
  {863, "OEM - Canadian French"},
  {864, "OEM - Arabic"},
  {865, "OEM - Nordic"},
  {866, "OEM - Russian"},
  {869, "OEM - Modern Greek"},
  {870, "IBM EBCDIC - Multilingual/ROECE (Latin-2)"},
  {874, "ANSI/OEM - Thai"},
  {875, "IBM EBCDIC - Modern Greek"},
  {932, "ANSI/OEM - Japanese Shift-JIS"},
  {936, "ANSI/OEM - Simplified Chinese GBK"},
  {949, "ANSI/OEM - Korean"},
  {950, "ANSI/OEM - Traditional Chinese Big5"},
  {1026, "IBM EBCDIC - Turkish (Latin-5)"},
  {1047, "IBM EBCDIC - Latin-1/Open System"},
  {1140, "IBM EBCDIC - U.S./Canada (37 + Euro)"},
  {1141, "IBM EBCDIC - Germany (20273 + Euro)"},
  {1142, "IBM EBCDIC - Denmark/Norway (20277 + Euro)"},
  {1143, "IBM EBCDIC - Finland/Sweden (20278 + Euro)"},
  {1144, "IBM EBCDIC - Italy (20280 + Euro)"},
  {1145, "IBM EBCDIC - Latin America/Spain (20284 + Euro)"},
  {1146, "IBM EBCDIC - United Kingdom (20285 + Euro)"},
  {1147, "IBM EBCDIC - France (20297 + Euro)"},
  {1148, "IBM EBCDIC - International (500 + Euro)"},
  {1149, "IBM EBCDIC - Icelandic (20871 + Euro)"},
  {1250, "ANSI - Central Europe"},
  {1251, "ANSI - Cyrillic"},
  {1252, "ANSI - Latin I"},
  {1253, "ANSI - Greek"},
  {1254, "ANSI - Turkish"},
  {1255, "ANSI - Hebrew"},
  {1256, "ANSI - Arabic"},
  {1257, "ANSI - Baltic"},
  {1258, "ANSI/OEM - Viet Nam"},
  {1361, "Korean - Johab"},
  {10000, "MAC - Roman"},
  {10001, "MAC - Japanese"},
  {10002, "MAC - Traditional Chinese Big5"},
  {10003, "MAC - Korean"},
  {10004, "MAC - Arabic"},
  {10005, "MAC - Hebrew"},
  {10006, "MAC - Greek I"},
  {10007, "MAC - Cyrillic"},
  {10008, "MAC - Simplified Chinese GB 2312"},
  {10010, "MAC - Romania"},
  {10017, "MAC - Ukraine"},
  {10021, "MAC - Thai"},
  {10029, "MAC - Latin II"},
  {10079, "MAC - Icelandic"},
  {10081, "MAC - Turkish"},
  {10082, "MAC - Croatia"},
  {20000, "CNS - Taiwan"},
  {20001, "TCA - Taiwan"},
  {20002, "Eten - Taiwan"},
  {20003, "IBM5550 - Taiwan"},
  {20004, "TeleText - Taiwan"},
  {20005, "Wang - Taiwan"},
  {20105, "IA5 IRV International Alphabet No.5"},
  {20106, "IA5 German"},
  {20107, "IA5 Swedish"},
  {20108, "IA5 Norwegian"},
  {20127, "US-ASCII"},
  {20261, "T.61"},
  {20269, "ISO 6937 Non-Spacing Accent"},
  {20273, "IBM EBCDIC - Germany"},
  {20277, "IBM EBCDIC - Denmark/Norway"},
  {20278, "IBM EBCDIC - Finland/Sweden"},
  {20280, "IBM EBCDIC - Italy"},
  {20284, "IBM EBCDIC - Latin America/Spain"},
  {20285, "IBM EBCDIC - United Kingdom"},
  {20290, "IBM EBCDIC - Japanese Katakana Extended"},
  {20297, "IBM EBCDIC - France"},
  {20420, "IBM EBCDIC - Arabic"},
  {20423, "IBM EBCDIC - Greek"},
  {20424, "IBM EBCDIC - Hebrew"},
  {20833, "IBM EBCDIC - Korean Extended"},
  {20838, "IBM EBCDIC - Thai"},
  {20866, "Russian - KOI8"},
  {20871, "IBM EBCDIC - Icelandic"},
  {20880, "IBM EBCDIC - Cyrillic (Russian)"},
  {20905, "IBM EBCDIC - Turkish"},
  {20924, "IBM EBCDIC - Latin-1/Open System (1047 + Euro)"},
  {20932, "Japanese EUC (JIS X 0208-1990 & 2012-1990)"},
  {20936, "Simplified Chinese GB2312"},
  {20949, ""},
  {21025, "IBM EBCDIC - Cyrillic (Serbian, Bulgarian)"},
  {21027, "Ext Alpha Lowercase"},
  {21866, "Ukrainian - KOI8-U"},
  {28591, "ISO 8859-1 Latin I"},
  {28592, "ISO 8859-2 Central Europe"},
  {28593, "ISO 8859-3 Latin 3"},
  {28594, "ISO 8859-4 Baltic"},
  {28595, "ISO 8859-5 Cyrillic"},
  {28596, "ISO 8859-6 Arabic"},
  {28597, "ISO 8859-7 Greek"},
  {28598, "ISO 8859-8 Hebrew: Visual Ordering"},
  {28599, "ISO 8859-9 Latin 5"},
  {28605, "ISO 8859-15 Latin 9"},
  {38598, "ISO 8859-8 Hebrew: Logical Ordering"},
  {50220, ""},
  {50221, ""},
  {50222, ""},
  {50225, ""},
  {50227, ""},
  {50229, ""},
  {51949, ""},
  {52936, ""},
  {57002, ""},
  {57003, ""},
  {57004, ""},
  {57005, ""},
  {57006, ""},
  {57007, ""},
  {57008, ""},
  {57009, ""},
  {57010, ""},
  {57011, ""},
  {65000, "UTF-7"},
  {65001, "UTF-8"},
};

// The families of label colours ($BBGGRR as stored) with their light and dark values.
struct TLabelColorFamily {
  // The stored values that count as this family. Light and Dark are among them in each row, so a
  // colour that has already been themed is recognised again and can change to the other theme.
  std::array<TColor, 3> Members;
  TColor Light, Dark;
};
// The last row has two distinct shades and repeats the dark one to fill its three places.
constexpr TLabelColorFamily LabelColorFamilies[] = {
  {{0x9D9DFF, 0xB4B4FF, 0x464B96}, 0xB4B4FF, 0x464B96}, {{0x93D6FF, 0x87DCFF, 0x1E7DA0}, 0x87DCFF, 0x1E7DA0},
  {{0x84FFFF, 0x91F5FA, 0x32828C}, 0x91F5FA, 0x32828C}, {{0xA0FFC8, 0xC8EBB4, 0x73964B}, 0xC8EBB4, 0x73964B},
  {{0xFFDCBE, 0xFFE1B4, 0xA57D41}, 0xFFE1B4, 0xA57D41}, {{0xFFC8FF, 0xFFCDD7, 0x9B5564}, 0xFFCDD7, 0x9B5564},
  {{0xE1D7C8, 0x8C7364, 0x8C7364}, 0xE1D7C8, 0x8C7364},
};

// The numbers MySQL, MariaDB, PostgreSQL and SQLite connections share.
void AssignCommonServerNumbers(TCMServer& server, int32_t children, int32_t settingsType)
{
  // Expects the key table to be filled with -1 already: it sets the shared entries and leaves the
  // rest, so a kind adds its own numbers after this call.
  AssignNameNumbers(server);
  server.FIsCloudObjectPropertyIndex = TCMServer::pnIsCloudObject;
  server.FCloudSyncStatusPropertyIndex = TCMServer::pnCloudSyncStatus;
  server.FChildrenPropertyIndex = children;
  server.FQueriesPropertyIndex = TCMServer::pnQueries;
  server.FQueriesExportProfilesPropertyIndex = TCMServer::pnQueriesExportProfiles;
  server.FQueriesVGroupsPropertyIndex = TCMServer::pnQueriesVGroups;
  server.FServerSettingsPropertyIndex = TCMServer::pnServerSettings;
  server.FDefaultServerSettingsPropertyIndex = TCMServer::pnDefaultServerSettings;
  server.ListPropertyIndex(TCMServerList::ServerSettingProfiles) = TCMServer::pnServerSettingProfiles;
  // Kept as a plain number because it serves twice: as the object type of a new settings profile
  // in addServerSettingProfile, and as the identifier that SubObjectPropertyHandle compares to
  // find the settings' texts.
  server.FServerSettingIndex = settingsType;
  server.FKeyPropertyIndex[svkServerVersionStr] = TCMServer::pnServerVersionStr;
  server.FKeyPropertyIndex[svkCloudExistInServer] = TCMServer::pnCloudExistInServer;
  server.FKeyPropertyIndex[svkCloudObjectUUID] = TCMServer::pnCloudObjectUUID;
  server.FKeyPropertyIndex[svkSettingsSavePath] = TCMServer::pnSettingsSavePath;
  server.FKeyPropertyIndex[svkIsStarred] = TCMServer::pnIsStarred;
  server.FKeyPropertyIndex[svkIsHidden] = TCMServer::pnIsHidden;
}

// The settings of the connection in a wrapper of their kind: the registered one, made when
// missing; nil when the connection has none.
TCMServerSettings* SettingsWrapper(TDeverirHandle settings)
{
  // The cast also gives nil when the registered wrapper is of another class, so callers need just
  // the one null test.
  return settings ? dynamic_cast<TCMServerSettings*>(ObtainCMBase(settings, true)) : nullptr;
}

// The core library keeps a MongoDB connection's folder of collection files on its settings under
// a number of its own.
enum TMongoDbSettingsProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/mongodb/MongoDbSettings.tbl"
#include "PropertyEnumerators.inc"
};

} // namespace

// Makes the display text of a code page. 0 gives "Auto", 65001 gives "65001 (UTF-8)", and 20949,
// listed without words, gives "20949", as does a number that is not in the table.
QString CodePageToDisplayText(uint32_t codePage)
{
  if (codePage == 0)
    return u"Auto"_s;
  for (const auto& [number, words] : CodePageNames)
    if (number == codePage && *words)
      return u"%1 (%2)"_s.arg(number).arg(QString::fromLatin1(words));
  return QString::number(codePage);
}

// Finds the family that holds the colour and returns its shade for the theme. 0x9D9DFF gives
// 0x464B96 in the dark theme and 0xB4B4FF in the light one; a colour outside the families comes
// back unchanged.
TColor ThemedLabelColor(TColor color, bool dark)
{
  for (const TLabelColorFamily& family : LabelColorFamilies)
    if (std::ranges::find(family.Members, color) != family.Members.end())
      return dark ? family.Dark : family.Light;
  return color;
}

// Gives the position of a connection's kind in the sorted list. The provider tests come before the
// table because the table looks at the type alone and would rank a variant like the plain database
// of the same type.
int32_t ServerSortRank(TCCConnType type, int32_t provider)
{
  if (IsRedshift(type, provider))
    return 14;
  if (IsGarnet(type, provider))
    return 15;
  // Within this family provider 13 ranks 17 and the others 16, so the two groups stay next to each
  // other.
  if (IsGaussDBFamily(type, provider))
    return provider == 13 ? 17 : 16;
  if (IsOceanBase(type, provider))
    return 18;
  if (type == ccDAMENG)
    return 19;
  if (IsTiDB(type, provider))
    return 20;
  if (IsKingbaseES(type, provider))
    return 21;
  if (IsFujitsuEnterprisePostgres(type, provider))
    return 22;
  if (IsIvorySQL(type, provider))
    return 23;
  if (IsHighGo(type, provider))
    return 24;
  // Indexed by the type number: type 5 gets rank 3, which moves it before types 3 and 4 with ranks
  // 4 and 5. The table's ranks end at 12, below the 14 to 24 used above. A type outside the table
  // ranks by its own number, so 13 stays 13.
  static constexpr int32_t kindRanks[] = {0, 1, 2, 4, 5, 3, 6, 7, 8, 9, 10, 11, 12};
  return type >= 0 && size_t(type) < std::size(kindRanks) ? kindRanks[type] : int32_t(type);
}

// The table has to start at -1 because 0 is a usable property number; a zeroed table would point
// the missing keys at property 0.
TCMServer::TCMServer() { std::fill(std::begin(FKeyPropertyIndex), std::end(FKeyPropertyIndex), -1); }

// Delegating to the default constructor fills the key table with -1 before the shared numbers are
// written; the other way round they would be wiped.
TCMServer::TCMServer(int32_t children, TCMObjectType settingsType) : TCMServer()
{
  AssignCommonServerNumbers(*this, children, int32_t(settingsType));
}

int32_t TCMServer::GetPropertyIndex(int32_t key)
{
  // A key inside the table is answered from it even when the entry is -1. Keys outside the range
  // go on to the base class.
  return key >= 0 && key < svkKeyCount ? FKeyPropertyIndex[key] : TCMHolder::GetPropertyIndex(key);
}

QString TCMServer::GetImage64StrOpened() { return GetServerImage64Str(GetConnType(), FServiceProvider_Cache, true); }

QString TCMServer::GetImage64StrClosed() { return GetServerImage64Str(GetConnType(), FServiceProvider_Cache, false); }

QString TCMServer::GetImagePaneStr()
{
  const QString pane = GetImagePaneSubStr();
  // A connection that is part of a model gets the model's form of the pane name, built from the
  // same kind-specific name.
  return GetIsStructureObjectInModel() ? getImagePaneStrForModel(pane) : pane;
}

QString TCMServer::GetImagePaneSubStr() { return GetServerImagePaneStr(GetConnType(), FServiceProvider_Cache); }

TDeverirHandle TCMServer::addServerSettingProfile()
{
  // The new profile takes the settings type that the constructor recorded, so one method serves
  // the different database kinds. The -1 is the position.
  return insertNewObject(ListPropertyIndex(TCMServerList::ServerSettingProfiles),
                         static_cast<TCMObjectType>(FServerSettingIndex), -1);
}

void TCMServer::removeServerSettingProfile(TDeverirHandle AObject)
{
  removeObject(ListPropertyIndex(TCMServerList::ServerSettingProfiles), AObject, true);
}

int32_t TCMServer::ImageIndexOpened()
{
  // The icon of an imported file type goes before the database's own; a negative index means that
  // there is none and the server icon is used.
  const int32_t file = GetFileTypeImageIndex(ImportFileType());
  return file >= 0 ? file : GetServerImageIndex(GetConnType(), FServiceProvider_Cache, true);
}

int32_t TCMServer::ImageIndexClosed()
{
  // The file type's icon is the same as for an opened connection; the open state matters for the
  // server icon alone.
  const int32_t file = GetFileTypeImageIndex(ImportFileType());
  return file >= 0 ? file : GetServerImageIndex(GetConnType(), FServiceProvider_Cache, false);
}

void TCMServer::SetImportFileType(int32_t type)
{
  // The type is stored as text, which fetchImportFileType parses back. The cache is set along with
  // it, so the new value is there without another fetch.
  writeString(pnImportFileType, QString::number(type), -1);
  FImportFileType_Cache = type;
}

void TCMServer::fetchImportFileType()
{
  bool known = false;
  // An empty or non-numeric text leaves known false and gives -1, so a missing value is not
  // mistaken for type 0: "3" gives 3 and an empty text gives -1.
  const int32_t type = readString(pnImportFileType, -1).toInt(&known);
  FImportFileType_Cache = known ? type : -1;
}

void TCMServer::fetchLabelColor()
{
  // The colour the connection keeps, whatever its kind and whether or not the settings store has
  // a value for it.
  const uint32_t rgba = readUInt(pnLabelColor, -1);
  // A stored 0 means that no colour was chosen. Otherwise the colour is matched to the theme in
  // force now, so the cached value belongs to the theme at the time of the fetch.
  FLabelColor_Cache = rgba == 0 ? clNoLabelColor : ThemedLabelColor(RgbaToColor(rgba), IsDarkTheme());
}

void TCMServer::fetchServiceProvider()
{
  // Without settings the cached provider keeps its earlier value. The read needs the settings' own
  // bracket, as they are an object apart from the connection.
  if (TCMServerSettings* settings = SettingsWrapper(getServerSettings())) {
    const TCMReadAccess access(*settings);
    FServiceProvider_Cache = settings->GetInt(skServiceProvider);
  }
}

// The settings' member hosts as "host:port" lines, each entry read in its own bracket inside the
// settings' one.
QString TCMServer::MemberListText(TCMServerSettings& settings)
{
  QStringList lines;
  for (uint32_t i = 0; i < settings.GetMemberListCount(); ++i) {
    TCMServerSettingsMemberEntry entry;
    // The handle is set before access is opened, because the bracket works on the handle that the
    // entry holds.
    entry.setCCHandle(settings.GetMemberEntry(i));
    // Declared after the entry, so at the end of each round the access is closed before the entry
    // is destroyed.
    const TCMUnsafeAccess access(entry);
    lines.append(entry.readString(TCMServerSettingsMemberEntry::pnHostname, -1) + u':' +
                 QString::number(entry.readUInt(TCMServerSettingsMemberEntry::pnPort, -1)));
  }
  // Two members give "db1:27017" and "db2:27018" with one line break between them and none at the
  // end; an empty list gives an empty text.
  return lines.join(u"\r\n"_s);
}

// Copies the active settings profile into the connection's caches. Texts and icons can then be
// made without opening the settings again. When there are no settings, the block is skipped and
// the caches filled in it keep their values.
void TCMServer::fetchServerSettingsCache()
{
  const TDeverirHandle active = getServerSettings();
  // The tunnels' handles are picked up inside the settings' bracket, but the tunnels themselves
  // are read after it has closed, each in a bracket of its own.
  TDeverirHandle sshTunnel = 0;
  TDeverirHandle httpTunnel = 0;
  if (TCMServerSettings* settings = SettingsWrapper(active)) {
    const TCMReadAccess access(*settings);
    // The main profile is recognised by its handle being the active one, and it shows a fixed text
    // instead of its stored name.
    FDefaultProfileActive_Cache = getDefaultServerSettings() == active;
    FProfileName_Cache = FDefaultProfileActive_Cache ? u"Main Profile"_s : settings->GetName();
    FHostname_Cache = settings->Hostname();
    FPort_Cache = settings->Port();
    FPortSpecified_Cache = settings->GetBool(skPortSpecified);
    FInitialDatabase_Cache = settings->GetString(skInitialDatabase);
    FUsername_Cache = settings->Username();
    FClientCharacterSet_Cache = settings->GetString(skClientCharacterSet);
    FEncoding_Cache = settings->GetUInt(skEncoding);
    FUseSSH_Cache = settings->GetBool(skUseSSH);
    FUseHTTP_Cache = settings->GetBool(skUseHTTP);
    sshTunnel = settings->GetSSHTunnel();
    httpTunnel = settings->GetHTTPTunnel();
    FDatabaseFile_Cache = settings->GetString(skDatabaseFile);
    FDataSourceName_Cache = settings->GetString(skDataSourceName);
    // This number belongs to the MongoDB settings' own table, so it is not read for other kinds,
    // which get an empty folder.
    FDocumentFolder_Cache = GetConnType() == ccMONGODB ? settings->readString(pnDocumentFolder, -1) : QString();
    // Has to run before the member test below, which uses the connection method that this call
    // caches.
    fetchKindSettingsCache(*settings);
    // A standalone MongoDB connection and every other kind keep the member list they had.
    const bool mongoMembers = GetConnType() == ccMONGODB && (FMongoConnMethod_Cache == ConnMethodShardCluster_MONGODB ||
                                                             FMongoConnMethod_Cache == ConnMethodReplicaSet_MONGODB);
    // The provider tested here was cached by fetchServiceProvider, which fetchServerProperties
    // calls earlier.
    if (mongoMembers || IsGaussDBFamily(GetConnType(), FServiceProvider_Cache))
      FMemberList_Cache = MemberListText(*settings);
  }
  // Reads one text of a tunnel. With no handle or no wrapper the cache is left as it was.
  const auto tunnelText = [](TDeverirHandle tunnel, int32_t property, QString& cache) {
    if (TCMBase* wrapper = tunnel ? ObtainCMBase(tunnel, true) : nullptr) {
      const TCMReadAccess access(*wrapper);
      cache = wrapper->readString(property, -1);
    }
  };
  tunnelText(sshTunnel, TCMSSHTunnel::pnHost, FSSHHost_Cache);
  tunnelText(httpTunnel, TCMHTTPTunnel::pnURL, FHTTPURL_Cache);
  FCloudProfileSyncStatus_Cache = FetchProfileSyncStatus();
  // Registers the addresses of the fields, not their values: the version, UUID, remarks and save
  // path are read later in fetchServerProperties.
  addObjectInfoDict(pnServerVersionStr, &FServerVersionStr_Cache);
  addObjectInfoDict(pnSessionsCount, &FSessionsCount_Cache);
  addObjectInfoDict(pnHTTPTunnelVersionStr, &FHTTPTunnelVersionStr_Cache);
  addObjectInfoDict(pnCloudObjectUUID, &FCloudObjectUUID_Cache);
  addObjectInfoDict(pnRemarks, &FRemarks_Cache);
  addObjectInfoDict(pnSettingsSavePath, &FSettingsLocation_Cache);
}

// The settings only some kinds have; a kind without one reads its default.
void TCMServer::fetchKindSettingsCache(TCMServerSettings& settings)
{
  FConnectionMode_Cache = settings.GetInt(skConnectionMode);
  FServiceName_Cache = settings.GetString(skServiceName);
  FConnectionRole_Cache = settings.GetInt(skConnectionRole);
  FUseOSAuthentication_Cache = settings.GetBool(skUseOSAuthentication);
  FAuthenticationType_Cache = settings.GetInt(skAuthenticationType);
  FMongoConnMethod_Cache = settings.GetInt(skConnMethod);
  FMongoAuthMechanism_Cache = settings.GetInt(skAuthMechanism);
  FUseSRVRecord_Cache = settings.GetBool(skUseSRVRecord);
  FKerberosServiceName_Cache = settings.GetString(skKerberosServiceName);
  FRedisConnectionType_Cache = settings.GetInt(skRedisConnectionType);
  FRedisConnectionRole_Cache = settings.GetInt(skRedisConnectionRole);
  FRedisAuthenticationMode_Cache = settings.GetInt(skAuthenticationMode);
  FRedisSentinelAuthenticationMode_Cache = settings.GetInt(skSentinelAuthenticationMode);
  FRedisSentinelHostnameMain_Cache = settings.GetString(skSentinelHostnameMain);
  FRedisSentinelPortMain_Cache = settings.GetUInt(skSentinelPortMain);
  FRedisSentinelUsername_Cache = settings.GetString(skSentinelUsername);
  FRedisSentinelMasterName_Cache = settings.GetString(skSentinelMasterName);
  FRedisSentinelAddressCount_Cache = settings.GetSentinelAddressCount();
  QStringList sentinels;
  // The loop runs to the count cached just above, so the cached count and the number of lines in
  // the list agree. Two sentinels give two "host:port" lines joined by one break.
  for (uint32_t i = 0; i < FRedisSentinelAddressCount_Cache; ++i) {
    const auto [host, port] = settings.GetSentinelAddressAtIndex(i);
    sentinels.append(host + u':' + QString::number(port));
  }
  FRedisSentinelAddressList_Cache = sentinels.join(u"\r\n"_s);
  FWarehouseName_Cache = settings.GetString(skWarehouseName);
  FSnowflakeConnectionRole_Cache = settings.GetString(skConnectionRole_SNOWFLAKE);
}

// Reduces the states of the settings profiles to one for the overlay icon. Conflict outranks
// pending and pending outranks ready: pending, ready, conflict gives conflict, while pending,
// ready gives pending.
TCMCloudSyncStatus TCMServer::FetchProfileSyncStatus()
{
  TCMCloudSyncStatus worst = CloudSyncStatusReady;
  // Asks the core library rather than the cached flag, because fetchServerProperties fills that
  // flag after this method has run.
  if (!GetIsCloudObject())
    return worst;
  // Stops at the first conflict, since no later profile could change the result.
  for (uint32_t i = 0, n = getServerSettingProfileCount(); i < n && worst != CloudSyncStatusConflict; ++i) {
    TCMServerSettings* profile = SettingsWrapper(getServerSettingProfileAtIndex(i));
    if (!profile)
      continue;
    const TCMReadAccess access(*profile);
    const TCMCloudSyncStatus state = profile->GetCloudSyncStatus();
    // Other states are passed over, so a ready profile after a pending one does not reset the
    // result.
    if (state == CloudSyncStatusConflict || state == CloudSyncStatusPending)
      worst = state;
  }
  return worst;
}

TDeverirHandle TCMServer::fetchModelHandle()
{
  FModel_Cache = readObject(pnModel, -1);
  return FModel_Cache;
}

// The fetch that the database kinds share; their fetchProperties methods call it first and then
// add their own values. It expects read access on the connection to be held by the caller, and
// opens brackets of its own for the settings, profiles and tunnels.
void TCMServer::fetchServerProperties()
{
  TCMHolder::fetchProperties();
  fetchLabelColor();
  FVirtualGroupHandle_Cache = readObject(pnVirtualGroup, -1);
  // Must come before fetchServerSettingsCache, which decides from the provider whether to read a
  // member list.
  fetchServiceProvider();
  fetchImportFileType();
  fetchServerSettingsCache();
  fetchModelHandle();
  // The mapped reads take a key and find the kind's property number in the table set up by the
  // constructor, so one line here serves kinds with different numbering.
  FEdition_Cache = GetMappedIntProperty(svkEdition);
  FEngineEdition_Cache = GetMappedIntProperty(svkEngineEdition);
  FDatabaseMode_Cache = GetMappedIntProperty(svkDatabaseMode);
  FServerVersionStr_Cache = GetMappedStringProperty(svkServerVersionStr);
  FHTTPTunnelVersionStr_Cache = GetMappedStringProperty(svkHTTPTunnelVersionStr);
  FCreateTime_Cache = ParseDateTimeString(readString(pnCreateTime, -1));
  FModifyTime_Cache = ParseDateTimeString(readString(pnModifyTime, -1));
  FAccessTime_Cache = ParseDateTimeString(readString(pnAccessTime, -1));
  FLowerCaseTableNames_Cache = GetMappedIntProperty(svkLowerCaseTableNames);
  FSettingsLocation_Cache = GetMappedStringProperty(svkSettingsSavePath);
  FIsCloudObject_Cache = GetIsCloudObject();
  FCloudCreatedUser_Cache = readString(pnCloudCreatedUser, -1);
  FCloudModifiedUser_Cache = readString(pnCloudModifiedUser, -1);
  FCloudModifiedUserUUID_Cache = readString(pnCloudModifiedUserUUID, -1);
  FCloudCreatedUnixTimestamp_Cache = readInt64(pnCloudCreatedUnixTimestamp, -1);
  FCloudModifiedUnixTimestamp_Cache = readInt64(pnCloudModifiedUnixTimestamp, -1);
  FCloudFileSizeInByte_Cache = readInt64(pnCloudFileSizeInByte, -1);
  FDefaultDirectory_Cache = readObject(FKeyPropertyIndex[svkDefaultDirectory], -1);
  // A kind without this property counts as existing on the server. A plain ODBC connection has -1
  // here and gets true, where a bare read would give the default false.
  FCloudExistInServer_Cache =
    FKeyPropertyIndex[svkCloudExistInServer] < 0 || GetMappedBoolProperty(svkCloudExistInServer);
  FCloudObjectUUID_Cache = GetMappedStringProperty(svkCloudObjectUUID);
  FCloudSyncStatus_Cache = GetCloudSyncStatus();
  FIsStarred_Cache = GetMappedBoolProperty(svkIsStarred);
  FIsHidden_Cache = GetMappedBoolProperty(svkIsHidden);
  FRemarks_Cache = Remarks();
}

bool TCMServer::formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString)
{
  // The session count is the one value formatted here; for other numbers the method answers false
  // and leaves the text alone.
  if (objectEnum != pnSessionsCount)
    return false;
  const uint32_t* count = objectPointer.As<uint32_t>();
  // A field pointer that does not yield a count shows as 0 instead of being dereferenced.
  HandledString = QString::number(count ? *count : 0);
  return true;
}

// Answers a text for a value that belongs to the connection's tunnel or settings. The result is
// true even when nothing matched, and the text is then whatever the base class left in it.
bool TCMServer::SubObjectPropertyHandle(int32_t objectEnum, int32_t SubObjectIdentifer, QString& HandledString)
{
  TCMHolder::SubObjectPropertyHandle(objectEnum, SubObjectIdentifer, HandledString);
  // Both the number and the object type are tested, because different objects use the same
  // numbers. In the settings alone, 18 is the host for MySQL and the user name for SQLite.
  if (objectEnum == TCMSSHTunnel::pnHost && SubObjectIdentifer == int32_t(TCMObjectType::SSHTunnel))
    HandledString = FSSHHost_Cache;
  else if (objectEnum == TCMHTTPTunnel::pnURL && SubObjectIdentifer == int32_t(TCMObjectType::HTTPTunnel))
    HandledString = FHTTPURL_Cache;
  else if (SubObjectIdentifer == FServerSettingIndex && FServerSettingDict.contains(objectEnum))
    HandledString = FServerSettingDict.value(objectEnum)();
  return true;
}

int32_t TCMServer::GetImageIndex()
{
  const TCCHolderStatus status = GetStatus();
  // A connection that is closing still shows the opened icon, and one that is opening shows the
  // closed icon until it is ready.
  return status == ssOpened || status == ssClosing ? ImageIndexOpened() : ImageIndexClosed();
}

int32_t TCMServer::GetImageOverlayIndex()
{
  if (!FIsCloudObject_Cache)
    return -1;
  // The connection's own state goes first, and the profiles' state counts when the connection is
  // ready. A ready connection with one pending profile therefore gets 372, the pending overlay.
  const TCMCloudSyncStatus state =
    FCloudSyncStatus_Cache == CloudSyncStatusReady ? FCloudProfileSyncStatus_Cache : FCloudSyncStatus_Cache;
  return state == CloudSyncStatusPending ? 372 : state == CloudSyncStatusConflict ? 127 : 411;
}

QString TCMServer::GetImage64Str()
{
  switch (GetStatus()) {
  case ssClosed:
  case ssOpening:
    return GetImage64StrClosed();
  case ssOpened:
  case ssClosing:
    return GetImage64StrOpened();
  }
  // Reached when the status is none of the four listed values.
  return QString();
}

QString TCMServer::GetObjectTypeString()
{
  QString suffix;
  // The suffix reflects the connection's own state and not that of its profiles, so the overlay
  // can say pending while this text has no suffix.
  if (FIsCloudObject_Cache && FCloudSyncStatus_Cache == CloudSyncStatusConflict)
    suffix = u" (Conflict)"_s;
  else if (FIsCloudObject_Cache && FCloudSyncStatus_Cache == CloudSyncStatusPending)
    suffix = u" (Pending)"_s;
  return GetServiceProviderDisplayName(GetConnType(), FServiceProvider_Cache, suffix);
}

int32_t TCMServer::compareWith(TCMBase* AObject, TLvMainColumn)
{
  auto* other = dynamic_cast<TCMServer*>(AObject);
  if (!other)
    return 0;
  // A negative difference puts this connection first: rank 3 against rank 14 gives -11. Names are
  // compared when the ranks are equal.
  const int32_t rank = ServerSortRank(GetConnType(), FServiceProvider_Cache) -
                       ServerSortRank(other->GetConnType(), other->FServiceProvider_Cache);
  return rank != 0 ? rank : CompareTextNatural(ShownName(*this), ShownName(*other));
}

// The default base constructor runs first and fills the key table with -1, so a key that is set
// neither here nor in the shared numbers stays marked as absent.
TCMServer_MYSQL::TCMServer_MYSQL()
{
  AssignCommonServerNumbers(*this, pnDatabases, int32_t(TCMObjectType::ServerSettings_MYSQL));
  FPrivilegeCollectionPropertyIndex = pnPrivilegeCollection;
  SetListNumbers({{TCMServerList::Tablespaces, pnTablespaces}, {TCMServerList::Users, pnUsers}});
  FKeyPropertyIndex[svkEdition] = pnEdition;
  FKeyPropertyIndex[svkHTTPTunnelVersionStr] = pnHTTPTunnelVersionStr;
  FKeyPropertyIndex[svkLowerCaseTableNames] = pnLowerCaseTableNames;
}

TCMServer_MARIADB::TCMServer_MARIADB()
{
  AssignCommonServerNumbers(*this, pnDatabases, int32_t(TCMObjectType::ServerSettings_MARIADB));
  FPrivilegeCollectionPropertyIndex = pnPrivilegeCollection;
  // Unlike MySQL, this kind registers roles and no tablespaces.
  SetListNumbers({{TCMServerList::Roles, pnRoles}, {TCMServerList::Users, pnUsers}});
  FKeyPropertyIndex[svkEdition] = pnEdition;
  FKeyPropertyIndex[svkHTTPTunnelVersionStr] = pnHTTPTunnelVersionStr;
  FKeyPropertyIndex[svkLowerCaseTableNames] = pnLowerCaseTableNames;
}

TCMServer_PGSQL::TCMServer_PGSQL()
{
  AssignCommonServerNumbers(*this, pnDatabases, int32_t(TCMObjectType::ServerSettings_PGSQL));
  FPrivilegeCollectionPropertyIndex = pnPrivilegeCollection;
  SetListNumbers({{TCMServerList::Groups, pnGroups},
                  {TCMServerList::Tablespaces, pnTablespaces},
                  {TCMServerList::Roles, pnRoles},
                  {TCMServerList::Users, pnUsers}});
  FKeyPropertyIndex[svkEdition] = pnEdition;
  // The database mode is a key that the MySQL and MariaDB constructors do not set.
  FKeyPropertyIndex[svkDatabaseMode] = pnDatabaseMode;
  FKeyPropertyIndex[svkHTTPTunnelVersionStr] = pnHTTPTunnelVersionStr;
}

TCMServer_SQLITE::TCMServer_SQLITE()
{
  AssignCommonServerNumbers(*this, pnDatabases, int32_t(TCMObjectType::ServerSettings_SQLITE));
  ListPropertyIndex(TCMServerList::Users) = pnUsers;
  FKeyPropertyIndex[svkEdition] = pnEdition;
  FKeyPropertyIndex[svkHTTPTunnelVersionStr] = pnHTTPTunnelVersionStr;
}

void TCMServer_SQLITE::fetchProperties()
{
  fetchServerProperties();
  // The keys are the settings' property numbers of this kind, so the same number can mean
  // something else in another kind's dictionary. The functions read the caches when they are
  // called, not when they are stored here.
  FServerSettingDict = {{0, [this] { return FProfileName_Cache; }},
                        {18, [this] { return FUsername_Cache; }},
                        {22, [this] { return FDatabaseFile_Cache; }}};
}

// Shared by MySQL and MariaDB, whose settings use the same numbers for these lines. An empty
// client character set shows as automatic. Encoding 0 shows as "--" and is tested here, because
// CodePageToDisplayText would turn it into "Auto"; 65001 shows as "65001 (UTF-8)".
void TCMServer::RegisterMySqlSettingLines()
{
  FServerSettingDict = {
    {0, [this] { return FProfileName_Cache; }},
    {18, [this] { return FHostname_Cache; }},
    {19, [this] { return QString::number(FPort_Cache); }},
    {20, [this] { return FUsername_Cache; }},
    {25, [this] { return FClientCharacterSet_Cache.isEmpty() ? rsAuto : FClientCharacterSet_Cache; }},
    {26, [this] { return FEncoding_Cache == 0 ? u"--"_s : CodePageToDisplayText(FEncoding_Cache); }},
  };
}

// Here 20 is the member list and 21 the user name, whereas 20 is the user name for MySQL. The
// member list gets its text for the GaussDB family in fetchServerSettingsCache and stays as it was
// for other providers.
void TCMServer::RegisterPgSqlSettingLines()
{
  FServerSettingDict = {
    {0, [this] { return FProfileName_Cache; }},
    {18, [this] { return FHostname_Cache; }},
    {19, [this] { return QString::number(FPort_Cache); }},
    {21, [this] { return FUsername_Cache; }},
    {20, [this] { return FMemberList_Cache; }},
    {26, [this] { return FInitialDatabase_Cache; }},
  };
}

void TCMServer_MYSQL::fetchProperties()
{
  fetchServerProperties();
  RegisterMySqlSettingLines();
}

void TCMServer_MARIADB::fetchProperties()
{
  fetchServerProperties();
  RegisterMySqlSettingLines();
}

void TCMServer_PGSQL::fetchProperties()
{
  fetchServerProperties();
  RegisterPgSqlSettingLines();
}

namespace {

// The text of a value in a kind's list of texts; empty outside it.
QString ListedText(std::initializer_list<QString> texts, int32_t value)
{
  // The sign is tested before the cast, since a negative value would turn into a huge index. With
  // three texts, 2 gives the last one, while 3 and -1 give an empty text.
  return value >= 0 && size_t(value) < texts.size() ? *(texts.begin() + value) : QString();
}

// 0 is no sign-in, 1 a password and 2 a user name with a password; the order of the list must
// follow these values.
QString SignInText(int32_t mode) { return ListedText({rsSignInNone, rsSignInPassword, rsSignInUserAndPassword}, mode); }

} // namespace

// An Oracle connection has schemas directly below it, so the children number is that of the
// schemas and not of a database list.
TCMServer_ORA::TCMServer_ORA() : TCMServer(pnSchemas, TCMObjectType::ServerSettings_ORA)
{
  FPrivilegeCollectionPropertyIndex = pnPrivilegeCollection;
  SetListNumbers({{TCMServerList::Tablespaces, pnTablespaces},
                  {TCMServerList::Roles, pnRoles},
                  {TCMServerList::Users, pnUsers},
                  {TCMServerList::Directories, pnDirectories},
                  {TCMServerList::PublicDatabaseLinks, pnPublicDatabaseLinks},
                  {TCMServerList::PublicSynonyms, pnPublicSynonyms},
                  {TCMServerList::DataPumpExportProfiles, pnDataPumpExportProfiles}});
  FKeyPropertyIndex[svkEdition] = pnEdition;
  // The shared fetch reads the default directory through this entry, which the other constructors
  // here leave unset.
  FKeyPropertyIndex[svkDefaultDirectory] = pnDefaultDirectory;
}

void TCMServer_ORA::fetchProperties()
{
  fetchServerProperties();
  FServerSettingDict = {
    {0, [this] { return FProfileName_Cache; }},
    {18, [this] { return FHostname_Cache; }},
    {19, [this] { return QString::number(FPort_Cache); }},
    {20, [this] { return FUsername_Cache; }},
    {23, [this] { return enumToString(23, FConnectionMode_Cache); }},
    {25, [this] { return FServiceName_Cache; }},
    {27, [this] { return enumToString(27, FConnectionRole_Cache); }},
    {30, [this] { return YesNoText(FUseOSAuthentication_Cache); }},
  };
}

// Turns a cached setting into its text, with the settings number choosing the list: 23 with 1
// gives "TNS" and 27 with 1 gives "SYSDBA". A value outside its list gives an empty text.
QString TCMServer_ORA::enumToString(int32_t objectEnum, int32_t convertEnum)
{
  if (objectEnum == 23)
    return ListedText({u"Basic"_s, u"TNS"_s}, convertEnum);
  if (objectEnum == 27)
    return ListedText({u"DEFAULT"_s, u"SYSDBA"_s, u"SYSOPER"_s}, convertEnum);
  return QString();
}

TCMServer_MSSQL::TCMServer_MSSQL() : TCMServer(pnDatabases, TCMObjectType::ServerSettings_MSSQL)
{
  FPrivilegeCollectionPropertyIndex = pnPrivilegeCollection;
  SetListNumbers({{TCMServerList::Roles, pnRoles},
                  {TCMServerList::FirewallRules, pnFirewallRules},
                  {TCMServerList::LinkedServers, pnLinkedServers},
                  {TCMServerList::Logins, pnLogins},
                  {TCMServerList::ServerTriggers, pnServerTriggers},
                  {TCMServerList::BackupDevices, pnBackupDevices}});
  FKeyPropertyIndex[svkEdition] = pnEdition;
  FKeyPropertyIndex[svkEngineEdition] = pnEngineEdition;
}

void TCMServer_MSSQL::fetchProperties()
{
  fetchServerProperties();
  FServerSettingDict = {
    {0, [this] { return FProfileName_Cache; }},
    // The default port goes unsaid unless the user gave it.
    {18,
     [this] {
       // For host "db1", port 1433 gives "db1" when unspecified and "db1,1433" when the user set
       // it; port 1434 gives "db1,1434" either way.
       return !FPortSpecified_Cache && FPort_Cache == 1433 ? FHostname_Cache
                                                           : FHostname_Cache + u',' + QString::number(FPort_Cache);
     }},
    {25, [this] { return enumToString(25, FAuthenticationType_Cache); }},
    {21, [this] { return FUsername_Cache; }},
  };
}

QString TCMServer_MSSQL::enumToString(int32_t objectEnum, int32_t convertEnum)
{
  if (objectEnum != 25)
    return QString();
  // The position of a text is the stored authentication type, so 1 gives "Windows Authentication";
  // a new type has to be added at its own number.
  return ListedText({u"SQL Server Authentication"_s, u"Windows Authentication"_s, u"Active Directory - Password"_s,
                     u"Active Directory - Integrated"_s, u"Active Directory - MFA"_s},
                    convertEnum);
}

TCMServer_MONGODB::TCMServer_MONGODB() : TCMServer(pnDatabases, TCMObjectType::ServerSettings_MONGODB)
{
  FPrivilegeCollectionPropertyIndex = pnPrivilegeCollection;
  ListPropertyIndex(TCMServerList::Documents) = pnDocuments;
}

void TCMServer_MONGODB::fetchProperties()
{
  fetchServerProperties();
  // The host, port and member list are separate lines, each with its own number. The member list
  // is refreshed for shard clusters and replica sets and otherwise keeps its last text.
  FServerSettingDict = {
    {0, [this] { return FProfileName_Cache; }}, {24, [this] { return enumToString(24, FMongoConnMethod_Cache); }},
    {29, [this] { return FHostname_Cache; }},   {31, [this] { return QString::number(FPort_Cache); }},
    {32, [this] { return FMemberList_Cache; }}, {18, [this] { return enumToString(18, FMongoAuthMechanism_Cache); }},
    {33, [this] { return FUsername_Cache; }},   {22, [this] { return FKerberosServiceName_Cache; }},
  };
}

QString TCMServer_MONGODB::enumToString(int32_t objectEnum, int32_t convertEnum)
{
  if (objectEnum == 18)
    return ListedText({rsSignInNone, rsSignInPassword, u"Kerberos"_s, u"LDAP"_s, u"X.509"_s}, convertEnum);
  if (objectEnum != 24)
    return QString();
  const QString method = ListedText({u"Standalone"_s, u"Shard Cluster"_s, u"Replica Set"_s}, convertEnum);
  // The suffix is added to a known method only: 2 with an SRV record gives "Replica Set (SRV)",
  // while an unknown method stays empty instead of showing a lone suffix.
  return method.isEmpty() || !FUseSRVRecord_Cache ? method : method + u" (SRV)"_s;
}

TCMServer_REDIS::TCMServer_REDIS() : TCMServer(pnDatabases, TCMObjectType::ServerSettings_REDIS)
{
  // No privilege collection number is set for this kind, in contrast to the MySQL, Oracle and
  // MongoDB constructors.
  SetListNumbers({{TCMServerList::Users, pnUsers},
                  {TCMServerList::RedisPubSubProfiles, pnRedisPubSubProfiles},
                  {TCMServerList::RedisPubSubArchives, pnRedisPubSubArchives},
                  {TCMServerList::RedisPubSubVGroups, pnRedisPubSubVGroups}});
}

void TCMServer_REDIS::fetchProperties()
{
  fetchServerProperties();
  // Holds the lines for direct and for sentinel connections together, whatever the connection type
  // is; the number that is asked for decides which one is used.
  FServerSettingDict = {
    {0, [this] { return FProfileName_Cache; }},
    {18, [this] { return enumToString(18, FRedisConnectionType_Cache); }},
    {19, [this] { return enumToString(19, FRedisConnectionRole_Cache); }},
    {43, [this] { return FRedisSentinelAddressList_Cache; }},
    {41, [this] { return FRedisSentinelHostnameMain_Cache; }},
    {42, [this] { return QString::number(FRedisSentinelPortMain_Cache); }},
    {37, [this] { return enumToString(37, FRedisSentinelAuthenticationMode_Cache); }},
    {38, [this] { return FRedisSentinelUsername_Cache; }},
    {47, [this] { return FRedisSentinelMasterName_Cache; }},
    {20, [this] { return FHostname_Cache; }},
    {21, [this] { return QString::number(FPort_Cache); }},
    {22, [this] { return enumToString(22, FRedisAuthenticationMode_Cache); }},
    {23, [this] { return FUsername_Cache; }},
  };
}

QString TCMServer_REDIS::enumToString(int32_t objectEnum, int32_t convertEnum)
{
  switch (objectEnum) {
  case 18:
    return ListedText({rsConnectionStandalone, rsConnectionCluster, rsConnectionSentinel}, convertEnum);
  case 19:
    return ListedText({rsConnectionMaster, rsConnectionReplica}, convertEnum);
  case 22:
  // The sign-in modes of the server and of the sentinel use the same three texts.
  case 37:
    return SignInText(convertEnum);
  }
  return QString();
}

void TCMServer_REDIS::fetchClusterNodeInfo()
{
  // For another connection type, or while the connection is not open, the list from an earlier
  // call stays in place.
  if (FRedisConnectionType_Cache != ConnectionTypeCluster_REDIS || GetStatus() != ssOpened)
    return;
  // The nodes are gathered into a local list first, and the lock is taken just for the assignment,
  // so a reader does not wait for the core library's call.
  TStringItems nodes;
  CCDeverir->obtainMiscList(FCCHandle, MiscClusterServerNodeInfo_REDIS, nullptr, false, false, &nodes);
  const QMutexLocker lock(&FClusterNodesLock);
  FRedisClusterNodeList = nodes;
}

TStringItems TCMServer_REDIS::RedisClusterNodeList() const
{
  const QMutexLocker lock(&FClusterNodesLock);
  // Returns a copy, made while the lock is still held, so the caller can use it while a later
  // fetch replaces the list.
  return FRedisClusterNodeList;
}

// A plain ODBC connection keeps no profiles, queries or cloud state: only its names, catalogs,
// settings and default catalog.
TCMServer_ODBC::TCMServer_ODBC()
{
  // The shared numbers are left out on purpose, so the key table keeps its -1 entries and the
  // connection has no edition, version or cloud keys.
  AssignNameNumbers(*this);
  FChildrenPropertyIndex = pnCatalogs;
  FServerSettingsPropertyIndex = pnServerSettings;
  FDefaultServerSettingsPropertyIndex = pnDefaultServerSettings;
  FServerSettingIndex = int32_t(TCMObjectType::ServerSettings_ODBC);
  FDefaultCatalogPropertyIndex = pnDefaultCatalog;
}

void TCMServer_ODBC::fetchProperties()
{
  fetchServerProperties();
  // There is no entry for 0, since this kind has no profiles to name; the data source name takes
  // the place of host and port.
  FServerSettingDict = {
    {19, [this] { return FDataSourceName_Cache; }},
    {20, [this] { return FUsername_Cache; }},
  };
}

TCMServer_SNOWFLAKE::TCMServer_SNOWFLAKE() : TCMServer_ODBC(pnDatabases, TCMObjectType::ServerSettings_SNOWFLAKE)
{
  FDefaultCatalogPropertyIndex = pnDefaultCatalog;
  FPrivilegeCollectionPropertyIndex = pnPrivilegeCollection;
  SetListNumbers({{TCMServerList::Roles, pnRoles}, {TCMServerList::Users, pnUsers}});
  // The current warehouse and role are reached through the key table, so fetchProperties below can
  // read them by key.
  FKeyPropertyIndex[svkCurrentWarehouse] = pnCurrentWarehouse;
  FKeyPropertyIndex[svkCurrentRole] = pnCurrentRole;
}

void TCMServer_SNOWFLAKE::fetchProperties()
{
  fetchServerProperties();
  // These describe the open session and come from the connection itself. The warehouse and role in
  // the dictionary below are the ones saved in the settings, so the two pairs can differ.
  FCurrentWarehouse_Cache = GetMappedStringProperty(svkCurrentWarehouse);
  FCurrentRole_Cache = GetMappedStringProperty(svkCurrentRole);
  FCurrentAccountName_Cache = readString(pnCurrentAccountName, -1);
  FCurrentOrganizationName_Cache = readString(pnCurrentOrganizationName, -1);
  FCurrentAccountLocator_Cache = readString(pnCurrentAccountLocator, -1);
  FServerSettingDict = {
    {0, [this] { return FProfileName_Cache; }},    {25, [this] { return FHostname_Cache; }},
    {31, [this] { return FWarehouseName_Cache; }}, {30, [this] { return FSnowflakeConnectionRole_Cache; }},
    {20, [this] { return FUsername_Cache; }},
  };
}

void TCMServer_SNOWFLAKE::getResourceIconSubInfo(TCMInfoLines& AInfo)
{
  // A connection inside a model gets no warehouse or role lines, as these come from the session
  // values.
  if (GetIsStructureObjectInModel())
    return;
  AddInfoLine(AInfo, u"-INFO_PANE_WAREHOUSE|"_s + rsInfoWarehouse, FCurrentWarehouse_Cache, 0);
  AddInfoLine(AInfo, u"-INFO_PANE_ROLE|"_s + rsInfoRole, FCurrentRole_Cache, 0);
}

TCMServer_DAMENG::TCMServer_DAMENG() : TCMServer_ODBC(pnSchemas, TCMObjectType::ServerSettings_DAMENG)
{
  // The default catalog number is this kind's own and is set after the base constructor has run,
  // so it replaces whatever that constructor left.
  FDefaultCatalogPropertyIndex = pnDefaultCatalog;
  FPrivilegeCollectionPropertyIndex = pnPrivilegeCollection;
  SetListNumbers(
    {{TCMServerList::Tablespaces, pnTablespaces}, {TCMServerList::Roles, pnRoles}, {TCMServerList::Users, pnUsers}});
}

void TCMServer_DAMENG::fetchProperties()
{
  fetchServerProperties();
  FDatabaseStatus_Cache = DatabaseStatus();
  FDatabaseRole_Cache = DatabaseRole();
  FIsDatabaseArchiveMode_Cache = IsDatabaseArchiveMode();
  FServerSettingDict = {
    {0, [this] { return FProfileName_Cache; }},
    {25, [this] { return FHostname_Cache; }},
    {20, [this] { return FUsername_Cache; }},
  };
  // Keyed by the connection's own property numbers and kept apart from the settings dictionary,
  // because the same number can stand for different things in the two objects.
  FServerPropertyDict = {{pnDatabaseStatus, [this] { return DatabaseStateText(); }}};
}

bool TCMServer_DAMENG::SubObjectPropertyHandle(int32_t objectEnum, int32_t SubObjectIdentifer, QString& HandledString)
{
  TCMServer_ODBC::SubObjectPropertyHandle(objectEnum, SubObjectIdentifer, HandledString);
  // Runs after the inherited lookup and replaces its text when the connection itself is meant; the
  // settings and tunnels have been dealt with by the base call.
  if (SubObjectIdentifer == int32_t(TCMObjectType::Server_DAMENG) && FServerPropertyDict.contains(objectEnum))
    HandledString = FServerPropertyDict.value(objectEnum)();
  return true;
}

// Joins status, role and archive mode into one line. With the status open, role 1 and archiving
// on, the result is the texts for open, primary and archive log with commas between them.
QString TCMServer_DAMENG::DatabaseStateText()
{
  // The cached values describe an open database, so a connection in another status shows "--"
  // instead of old values.
  if (GetStatus() != ssOpened)
    return u"--"_s;
  QStringList parts;
  switch (FDatabaseStatus_Cache) {
  case DatabaseStatusMount_DAMENG:
    parts.append(rsDatabaseMount);
    break;
  case DatabaseStatusOpen_DAMENG:
    parts.append(rsDatabaseOpen);
    break;
  case DatabaseStatusSuspend_DAMENG:
    parts.append(rsDatabaseSuspend);
    break;
  // An unlisted status adds no part, and the line then starts with the role or the archive mode.
  default:
    break;
  }
  const QString role = ListedText({rsDatabaseNormal, rsDatabasePrimary, rsDatabaseStandby}, FDatabaseRole_Cache);
  if (!role.isEmpty())
    parts.append(role);
  // Added without a condition, so an open connection gives a non-empty text even when status and
  // role are unknown.
  parts.append(FIsDatabaseArchiveMode_Cache ? rsArchiveLog : rsNoArchiveLog);
  return parts.join(u", "_s);
}
