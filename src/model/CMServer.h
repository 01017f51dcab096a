// Connections ("servers" to the core library): one configured database connection with its
// settings profiles and child objects. TCMServer caches what trees, lists and information panes
// show of a connection (its settings, version, label colour, times) and orders connections in
// lists; each kind sets the property numbers it has, fills the caches in fetchProperties (which runs
// under the caller's read access) and gives the settings lines of its information pane.
#pragma once

#include "PropertyNumbers.h"
#include "model/CMChildLists.h"
#include "model/CMHolder.h"
#include "model/CMServerSettings.h"

#include "core/ColorRoutines.h"
#include "DateTimeFormat.h"
#include "engine/CCDeverirConventions.h"

#include <QHash>
#include <QMutex>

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

// The child lists of a connection: each with the kind's number (-1 where the kind has none) and
// the cache list the group object-list routines fill. Data-pump files have a cache only: no kind
// numbers a list of them.
enum class TCMServerList : int32_t {
  BackupDevices,
  DataPumpExportProfiles,
  DataPumpFiles,
  Directories,
  Documents,
  FirewallRules,
  Groups,
  LinkedServers,
  Logins,
  PublicDatabaseLinks,
  PublicSynonyms,
  RedisPubSubArchives,
  RedisPubSubProfiles,
  RedisPubSubVGroups,
  Roles,
  ServerSettingProfiles,
  ServerTriggers,
  Tablespaces,
  Users,
  Count
};

class TCMServer : public TCMHolder {
public:
#define DEVERIR_PROPERTY_TABLE "properties/servers/Server.tbl"
#include "model/PropertyMembers.inc"
  TCMServer();

  QString FCloudCreatedUser_Cache, FCloudModifiedUser_Cache, FCloudModifiedUserUUID_Cache;
  int64_t FCloudCreatedUnixTimestamp_Cache = 0, FCloudModifiedUnixTimestamp_Cache = 0, FCloudFileSizeInByte_Cache = 0;
  bool FCloudExistInServer_Cache = true;
  QString FCloudObjectUUID_Cache;
  TCMCloudSyncStatus FCloudProfileSyncStatus_Cache = CloudSyncStatusReady;
  int32_t FServiceProvider_Cache = 0;
  int32_t FImportFileType_Cache = -1;
  int32_t FEdition_Cache = 0;
  int32_t FEngineEdition_Cache = 0;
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
  // An Oracle connection's default directory.
  TDeverirHandle FDefaultDirectory_Cache = 0;
  // The kinds' own settings the information pane shows.
  int32_t FConnectionMode_Cache = 0, FConnectionRole_Cache = 0;
  QString FServiceName_Cache;
  bool FUseOSAuthentication_Cache = false;
  int32_t FAuthenticationType_Cache = 0;
  int32_t FMongoConnMethod_Cache = 0, FMongoAuthMechanism_Cache = 0;
  bool FUseSRVRecord_Cache = false;
  QString FKerberosServiceName_Cache;
  int32_t FRedisConnectionType_Cache = 0, FRedisConnectionRole_Cache = 0;
  int32_t FRedisAuthenticationMode_Cache = 0, FRedisSentinelAuthenticationMode_Cache = 0;
  // The sentinels of a Redis connection, one "host:port" line each.
  uint32_t FRedisSentinelAddressCount_Cache = 0;
  QString FRedisSentinelAddressList_Cache;
  QString FRedisSentinelHostnameMain_Cache, FRedisSentinelUsername_Cache, FRedisSentinelMasterName_Cache;
  uint32_t FRedisSentinelPortMain_Cache = 0;
  QString FWarehouseName_Cache, FSnowflakeConnectionRole_Cache;
  QString FCurrentWarehouse_Cache, FCurrentRole_Cache;

  // Property numbers; -1 where the kind has none.
  int32_t FServerSettingsPropertyIndex = -1;
  int32_t FDefaultServerSettingsPropertyIndex = -1;
  int32_t FServerSettingIndex = -1; // the object type of the kind's settings
  int32_t FDefaultCatalogPropertyIndex = -1;
  int32_t FPrivilegeCollectionPropertyIndex = -1;
  int32_t FKeyPropertyIndex[svkKeyCount];

  // The list's number, -1 where the kind has none; its cache list.
  int32_t& ListPropertyIndex(TCMServerList list) { return FLists.Number(list); }
  TCMHandleList& CacheList(TCMServerList list) { return FLists.Cache(list); }
  void SetListNumbers(std::initializer_list<std::pair<TCMServerList, int32_t>> numbers) { FLists.SetNumbers(numbers); }
  // Inside the caller's bracket: 0 and nil for a list the kind lacks, without a library call.
  uint32_t getCount(TCMServerList list) { return FLists.Count(*this, list); }
  TDeverirHandle getAtIndex(TCMServerList list, int64_t index) { return FLists.At(*this, list, index); }

  int32_t GetPropertyIndex(int32_t key) override;

  virtual QString GetImage64StrOpened();
  virtual QString GetImage64StrClosed();
  // The information pane's picture by kind and provider; ODBC connections have none. A connection
  // that stands inside a model passes it through getImagePaneStrForModel.
  QString GetImagePaneStr() override;
  // The same picture without the model's say.
  QString GetImagePaneSubStr() override;
  // The pictures of a connection inside a model, given the one already chosen: the same picture
  // unless a kind draws its modelled connections apart.
  virtual QString getImagePaneStrForModel(const QString& current) { return current; }
  virtual QString getOutlineImagePaneStrForModel(const QString& current) { return current; }
  // The picture of the connection in a model's outline.
  QString OutlineImagePaneStrForModel() { return getOutlineImagePaneStrForModel(GetImagePaneSubStr()); }
  TDeverirHandle getServerSettings() { return readObject(FServerSettingsPropertyIndex, -1); }
  void setActiveServerSettings(TDeverirHandle value) { writeObject(FServerSettingsPropertyIndex, value, -1); }
  TDeverirHandle getDefaultServerSettings() { return readObject(FDefaultServerSettingsPropertyIndex, -1); }
  uint32_t getServerSettingProfileCount() { return getCount(TCMServerList::ServerSettingProfiles); }
  TDeverirHandle getServerSettingProfileAtIndex(int64_t index)
  {
    return getAtIndex(TCMServerList::ServerSettingProfiles, index);
  }
  TDeverirHandle addServerSettingProfile();
  void removeServerSettingProfile(TDeverirHandle AObject);
  TDeverirHandle getPrivilegeCollection() { return readObject(FPrivilegeCollectionPropertyIndex, -1); }
  TDeverirHandle getDefaultCatalog() { return readObject(FDefaultCatalogPropertyIndex, -1); }

  // The icons of the connection's kind and provider; a connection made by importing a file has
  // the icon of the file's kind, open or closed.
  int32_t ImageIndexOpened();
  int32_t ImageIndexClosed();
  // The kind of file the connection was imported from (a TCMImportType); -1 for any other. A
  // connection that keeps its file's kind elsewhere answers from there.
  virtual int32_t ImportFileType() const { return FImportFileType_Cache; }
  // The caller holds read-write access.
  void SetImportFileType(int32_t type);

  // The parts of a kind's fetch; the caller holds read access.
  void fetchLabelColor();
  void fetchServiceProvider();
  void fetchImportFileType();
  void fetchServerSettingsCache();
  void fetchKindSettingsCache(TCMServerSettings& settings);
  static QString MemberListText(TCMServerSettings& settings);
  // The worst sync state of the setting profiles of a cloud connection: a conflict before a
  // pending change before ready; ready for a connection that is not a cloud object.
  TCMCloudSyncStatus FetchProfileSyncStatus();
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
  TCMChildLists<TCMServerList> FLists;
};

// The place of a connection of the kind and provider among the others.
int32_t ServerSortRank(TCCConnType type, int32_t provider);

class TCMServer_MYSQL : public TCMServer {
public:
#define DEVERIR_PROPERTY_TABLE "properties/servers/MySqlServer.tbl"
#include "model/PropertyMembers.inc"
  TCMServer_MYSQL();
  void fetchProperties() override;
};

class TCMServer_MARIADB : public TCMServer {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/servers/MariaDbServer.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMServer_MARIADB();
  void fetchProperties() override;
};

class TCMServer_PGSQL : public TCMServer {
public:
#define DEVERIR_PROPERTY_TABLE "properties/servers/PgServer.tbl"
#include "model/PropertyMembers.inc"
  TCMServer_PGSQL();
  void fetchProperties() override;
};

class TCMServer_SQLITE : public TCMServer {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/servers/SqliteServer.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMServer_SQLITE();
  void fetchProperties() override;
  QString GetImagePaneStr() override { return QStringLiteral("INFO_PANE_CONN_SQLITE"); }
  QString GetImagePaneSubStr() override { return QStringLiteral("INFO_PANE_CONN_SQLITE"); }
};

// A Dameng database's state and role as its server reports them.
enum TCMDatabaseStatus_DAMENG : int32_t {
  DatabaseStatusStartup_DAMENG = 0,
  DatabaseStatusMount_DAMENG = 1,
  DatabaseStatusOpen_DAMENG = 2,
  DatabaseStatusSuspend_DAMENG = 3
};
enum TCMDatabaseRole_DAMENG : int32_t {
  DatabaseRoleNormal_DAMENG = 0,
  DatabaseRolePrimary_DAMENG = 1,
  DatabaseRoleStandby_DAMENG = 2
};

// The core library's list of the nodes of an open Redis cluster.
inline constexpr int32_t MiscClusterServerNodeInfo_REDIS = 519;

class TCMServer_ORA : public TCMServer {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/servers/OracleServer.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMServer_ORA();
  void fetchProperties() override;
  // The text of a settings value (connection mode 23, role 27); empty for any other pair.
  QString enumToString(int32_t objectEnum, int32_t convertEnum);
};

class TCMServer_MSSQL : public TCMServer {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/servers/SqlServerServer.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMServer_MSSQL();
  void fetchProperties() override;
  // The text of an authentication type (25); empty for any other pair.
  QString enumToString(int32_t objectEnum, int32_t convertEnum);
};

class TCMServer_MONGODB : public TCMServer {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/servers/MongoDbServer.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMServer_MONGODB();
  void fetchProperties() override;
  // The text of an authentication mechanism (18) or a connection method (24), which names SRV
  // records when they are used; empty for any other pair.
  QString enumToString(int32_t objectEnum, int32_t convertEnum);
};

class TCMServer_REDIS : public TCMServer {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/servers/RedisServer.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMServer_REDIS();
  void fetchProperties() override;
  // The text of a connection type (18), role (19) or sign-in way (22, 37); empty for any other.
  QString enumToString(int32_t objectEnum, int32_t convertEnum);
  // Replaces the node list by the core library's list of the cluster's nodes, on an open cluster
  // connection only.
  void fetchClusterNodeInfo();
  // A copy of the nodes of the last fetch; readers on other threads never see it half filled.
  TStringItems RedisClusterNodeList() const;

private:
  mutable QMutex FClusterNodesLock;
  TStringItems FRedisClusterNodeList;
};

class TCMServer_ODBC : public TCMServer {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/servers/OdbcServer.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMServer_ODBC();
  void fetchProperties() override;

protected:
  // A kind reached through an ODBC driver: its children's list and its settings' object type.
  TCMServer_ODBC(int32_t children, TCMObjectType settingsType) : TCMServer(children, settingsType) {}
};

class TCMServer_SNOWFLAKE : public TCMServer_ODBC {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/servers/SnowflakeServer.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMServer_SNOWFLAKE();
  void fetchProperties() override;
  void getResourceIconSubInfo(TCMInfoLines& AInfo) override;
  QString CurrentAccountName_Cache() const { return FCurrentAccountName_Cache; }

private:
  QString FCurrentOrganizationName_Cache, FCurrentAccountName_Cache, FCurrentAccountLocator_Cache;
};

class TCMServer_DAMENG : public TCMServer_ODBC {
public:
#define DEVERIR_PROPERTY_TABLE "properties/servers/DamengServer.tbl"
#include "model/PropertyMembers.inc"
  TCMServer_DAMENG();
  void fetchProperties() override;
  bool SubObjectPropertyHandle(int32_t objectEnum, int32_t SubObjectIdentifer, QString& HandledString) override;
  TCMDatabaseStatus_DAMENG DatabaseStatus_Cache() const { return FDatabaseStatus_Cache; }
  TCMDatabaseRole_DAMENG DatabaseRole_Cache() const { return FDatabaseRole_Cache; }
  bool IsDatabaseArchiveMode_Cache() const { return FIsDatabaseArchiveMode_Cache; }

private:
  // The server's state line: "--" unless open, else its state, role and archive mode.
  QString DatabaseStateText();

  TCMDatabaseStatus_DAMENG FDatabaseStatus_Cache = DatabaseStatusOpen_DAMENG;
  TCMDatabaseRole_DAMENG FDatabaseRole_Cache = DatabaseRoleNormal_DAMENG;
  bool FIsDatabaseArchiveMode_Cache = false;
  // The server's own lines of the information pane.
  QHash<int32_t, std::function<QString()>> FServerPropertyDict;
};
