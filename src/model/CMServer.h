// Connections ("servers" to the core library): one configured database connection with its
// settings profiles and child objects. TCMServer caches what trees, lists and information panes
// show of a connection (its settings, version, label colour, times) and orders connections in
// lists; the kinds (MySQL, PostgreSQL, MariaDB, SQLite) set the property numbers they have and
// fill the caches in fetchProperties, which runs under the caller's read access.
#pragma once

#include "model/CMHolder.h"

#include "core/ColorRoutines.h"
#include "DateTimeFormat.h"

#include <QHash>

#include <functional>

class TCMServerSettings;

// No label colour.
inline constexpr TColor clNoLabelColor = 0x1FFFFFFF;

// The display text of a Windows code page number: "Auto" for 0, "65001 (UTF-8)" for a known one,
// the number alone for any other.
QString CodePageToDisplayText(uint32_t codePage);
// A stored label colour adjusted to the theme: the colours of one family all show as the
// family's light or dark value; any other colour as it is.
TColor ThemedLabelColor(TColor color, bool dark);

// The keys of a connection's mapped properties.
enum TCMServerKey : int32_t {
  svkEdition = 0,
  svkEngineEdition = 1,
  svkDatabaseMode = 2,
  svkServerVersionStr = 3,
  svkCurrentWarehouse = 4,
  svkCurrentRole = 5,
  svkHTTPTunnelVersionStr = 6,
  svkDefaultDirectory = 7,
  svkLowerCaseTableNames = 8,
  svkCloudExistInServer = 9,
  svkCloudObjectUUID = 10,
  svkSettingsSavePath = 11,
  svkIsStarred = 12,
  svkIsHidden = 13,
  svkKeyCount = 14,
};

class TCMServer : public TCMHolder {
public:
  TCMServer();

  QString FCloudCreatedUser_Cache, FCloudModifiedUser_Cache, FCloudModifiedUserUUID_Cache;
  int64_t FCloudCreatedUnixTimestamp_Cache = 0, FCloudModifiedUnixTimestamp_Cache = 0, FCloudFileSizeInByte_Cache = 0;
  bool FCloudExistInServer_Cache = true;
  QString FCloudObjectUUID_Cache;
  TCMCloudSyncStatus FCloudProfileSyncStatus_Cache = CloudSyncStatusReady;
  int32_t FServiceProvider_Cache = 0;
  int32_t FImportFileType_Cache = -1;
  int32_t FEdition_Cache = 0;
  int32_t FDatabaseMode_Cache = 0;
  QString FServerVersionStr_Cache;
  QString FHTTPTunnelVersionStr_Cache;
  TColor FLabelColor_Cache = clNoLabelColor;
  uint32_t FSessionsCount_Cache = 0;
  TDateTime FCreateTime_Cache = 0, FModifyTime_Cache = 0, FAccessTime_Cache = 0;
  bool FIsStarred_Cache = false, FIsHidden_Cache = false;
  QString FRemarks_Cache;
  TDeverirHandle FModel_Cache = 0;
  QString FProfileName_Cache;
  bool FDefaultProfileActive_Cache = true;
  QString FHostname_Cache;
  uint32_t FPort_Cache = 0;
  bool FPortSpecified_Cache = false;
  QString FInitialDatabase_Cache, FUsername_Cache, FSettingsLocation_Cache, FClientCharacterSet_Cache;
  uint32_t FEncoding_Cache = 0;
  bool FUseSSH_Cache = false;
  QString FSSHHost_Cache;
  bool FUseHTTP_Cache = false;
  QString FHTTPURL_Cache;
  QString FDatabaseFile_Cache;
  // The folder of collection files a MongoDB connection reads; empty for any other connection.
  QString FDocumentFolder_Cache;
  // The ODBC data source a connection of that kind goes through.
  QString FDataSourceName_Cache;
  // The member hosts of a cluster connection, one "host:port" line each.
  QString FMemberList_Cache;
  int32_t FLowerCaseTableNames_Cache = 0;

  // Property numbers; -1 where the kind has none.
  int32_t FServerSettingsPropertyIndex = -1;
  int32_t FDefaultServerSettingsPropertyIndex = -1;
  int32_t FServerSettingProfilePropertyIndex = -1;
  int32_t FServerSettingIndex = -1; // the object type of the kind's settings
  int32_t FPrivilegeCollectionPropertyIndex = -1;
  int32_t FGroupPropertyIndex = -1;
  int32_t FTablespacePropertyIndex = -1;
  int32_t FRolePropertyIndex = -1;
  int32_t FUserPropertyIndex = -1;
  int32_t FKeyPropertyIndex[svkKeyCount];

  // The cached users, roles, groups and tablespaces that the group object-list routines fill.
  TCMHandleList& UserList() { return FUserList; }
  TCMHandleList& RoleList() { return FRoleList; }
  TCMHandleList& GroupList() { return FGroupList; }
  TCMHandleList& TablespaceList() { return FTablespaceList; }

  int32_t GetPropertyIndex(int32_t key) override;
  QString Remarks() { return readString(36, -1); }
  void SetRemarks(const QString& value) { writeString(36, value, -1); }

  virtual QString GetImage64StrOpened();
  virtual QString GetImage64StrClosed();
  // The information pane's picture by kind and provider; ODBC connections have none.
  QString GetImagePaneStr() override;
  QString GetImagePaneSubStr() override;
  TDeverirHandle getServerSettings() { return readObject(FServerSettingsPropertyIndex, -1); }
  void setActiveServerSettings(TDeverirHandle value) { writeObject(FServerSettingsPropertyIndex, value, -1); }
  TDeverirHandle getDefaultServerSettings() { return readObject(FDefaultServerSettingsPropertyIndex, -1); }
  uint32_t getServerSettingProfileCount() { return readListCount(FServerSettingProfilePropertyIndex); }
  TDeverirHandle getServerSettingProfileAtIndex(int64_t index)
  {
    return readObject(FServerSettingProfilePropertyIndex, index);
  }
  TDeverirHandle addServerSettingProfile();
  void removeServerSettingProfile(TDeverirHandle AObject);
  uint32_t getRoleCount() { return readListCount(FRolePropertyIndex); }
  TDeverirHandle getRoleAtIndex(int64_t index) { return readObject(FRolePropertyIndex, index); }
  uint32_t getUserCount() { return readListCount(FUserPropertyIndex); }
  TDeverirHandle getUserAtIndex(int64_t index) { return readObject(FUserPropertyIndex, index); }
  uint32_t getTablespaceCount() { return readListCount(FTablespacePropertyIndex); }
  TDeverirHandle getTablespaceAtIndex(int64_t index) { return readObject(FTablespacePropertyIndex, index); }
  uint32_t getGroupCount() { return readListCount(FGroupPropertyIndex); }
  TDeverirHandle getGroupAtIndex(int64_t index) { return readObject(FGroupPropertyIndex, index); }
  TDeverirHandle getPrivilegeCollection() { return readObject(FPrivilegeCollectionPropertyIndex, -1); }

  // The icons of the connection's kind and provider; a connection made by importing a file has
  // the icon of the file's kind, open or closed.
  int32_t ImageIndexOpened();
  int32_t ImageIndexClosed();
  // The kind of file the connection was imported from (a TCMImportType); -1 for any other.
  int32_t ImportFileType() const { return FImportFileType_Cache; }
  // The caller holds read-write access.
  void SetImportFileType(int32_t type);

  // The parts of a kind's fetch; the caller holds read access.
  void fetchLabelColor();
  void fetchServiceProvider();
  void fetchImportFileType();
  void fetchServerSettingsCache();
  static QString MemberListText(TCMServerSettings& settings);
  TDeverirHandle fetchModelHandle();
  // The whole sequence that every kind runs.
  void fetchServerProperties();

  bool formatToStringHandle(int32_t objectEnum, TCMFieldPointer objectPointer, QString& HandledString) override;
  int32_t GetImageIndex() override;
  int32_t GetImageOverlayIndex() override;
  QString GetImage64Str() override;
  QString GetObjectTypeString() override;
  void getObjectInfo(TCMInfoLines& AInfo) override { getObjectInfoGeneral(AInfo); }
  // By kind and provider (see ServerSortRank), then by display name in natural order.
  int32_t compareWith(TCMBase* AObject, TLvMainColumn ASortColumn) override;
  bool SubObjectPropertyHandle(int32_t objectEnum, int32_t SubObjectIdentifer, QString& HandledString) override;

protected:
  // A kind that has only the numbers every kind shares: its children's list and its settings'
  // object type.
  TCMServer(int32_t children, TCMObjectType settingsType);

  // The settings lines of the information pane: settings property number to the text of its
  // cache.
  QHash<int32_t, std::function<QString()>> FServerSettingDict;
  // The lines of a kind that connects to a host: MySQL and MariaDB, PostgreSQL.
  void RegisterMySqlSettingLines();
  void RegisterPgSqlSettingLines();

private:
  TCMHandleList FUserList, FRoleList, FGroupList, FTablespaceList;
};

// The place of a connection of the kind and provider among the others.
int32_t ServerSortRank(TCCConnType type, int32_t provider);

class TCMServer_MYSQL : public TCMServer {
public:
  TCMServer_MYSQL();
  bool IsSupportNDB() { return readBool(47, -1); }
  void fetchProperties() override;
};

class TCMServer_MARIADB : public TCMServer {
public:
  TCMServer_MARIADB();
  void fetchProperties() override;
};

class TCMServer_PGSQL : public TCMServer {
public:
  TCMServer_PGSQL();
  uint32_t PGLastSystemOID() { return readUInt(47, -1); }
  void fetchProperties() override;
};

class TCMServer_SQLITE : public TCMServer {
public:
  TCMServer_SQLITE();
  void fetchProperties() override;
  QString GetImagePaneStr() override { return QStringLiteral("INFO_PANE_CONN_SQLITE"); }
  QString GetImagePaneSubStr() override { return QStringLiteral("INFO_PANE_CONN_SQLITE"); }
};

// The kinds that the connection dialog edits and the object trees do not open yet: the numbers
// every kind shares, and the fetch of every kind.
template <int32_t Children, TCMObjectType SettingsType>
class TCMServerOfKind : public TCMServer {
public:
  TCMServerOfKind() : TCMServer(Children, SettingsType) {}
  void fetchProperties() override { fetchServerProperties(); }
};
using TCMServer_ORA = TCMServerOfKind<50, TCMObjectType::ServerSettings_ORA>;
using TCMServer_MSSQL = TCMServerOfKind<51, TCMObjectType::ServerSettings_MSSQL>;
using TCMServer_MONGODB = TCMServerOfKind<40, TCMObjectType::ServerSettings_MONGODB>;
using TCMServer_REDIS = TCMServerOfKind<40, TCMObjectType::ServerSettings_REDIS>;
using TCMServer_ODBC = TCMServerOfKind<40, TCMObjectType::ServerSettings_ODBC>;
using TCMServer_SNOWFLAKE = TCMServerOfKind<40, TCMObjectType::ServerSettings_SNOWFLAKE>;
using TCMServer_DAMENG = TCMServerOfKind<40, TCMObjectType::ServerSettings_DAMENG>;
