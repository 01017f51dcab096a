// The settings of one profile of a connection (host, port, user, password, timeouts, tunnels,
// SSL, database lists and every kind's own options), their sub-objects and list entries.
//
// One class serves every kind: its 86 settings are addressed by a class-local key (the
// TCMServerSettingKey values), and the per-kind classes only choose the column of the shared
// numbering (ServerSettingsNumbers.h). A setting the kind lacks reads as the default and ignores
// writes, so callers never test the kind first. Every secret (passwords, passphrases, key
// passwords) is written enciphered, on every kind. Reads and writes run inside a bracket that
// the caller holds.
#pragma once

#include "PropertyNumbers.h"
#include "model/CMBase.h"

#include "ServerSettingsNumbers.h"

#include <optional>
#include <utility>

enum TCMServerSettingKey : int32_t {
  skServiceProvider = 0,
  skHostname = 1,
  skPort = 2,
  skAuthenticationMode = 3,
  skReplicaSetName = 4,
  skUsername = 5,
  skKerberosServiceName = 6,
  skX509SubjectName = 7,
  skPassword = 8,
  skKerberosPrincipal = 9,
  skSavePassword = 10,
  skIsAutoConnect = 11,
  skClientDriverVersion = 12,
  skClientCharacterSet = 13,
  skClientDriverEncoding = 14,
  skOracleCharsetID = 15,
  skEncoding = 16,
  skUseCompression = 17,
  skUseKeepAlive = 18,
  skKeepAliveInterval = 19,
  skUseConnectionTimeout = 20,
  skConnectionTimeout = 21,
  skUseReadTimeout = 22,
  skReadTimeout = 23,
  skUseWriteTimeout = 24,
  skWriteTimeout = 25,
  skUseExecutionTimeout = 26,
  skExecutionTimeout = 27,
  skUseServerSelectionTimeout = 28,
  skServerSelectionTimeout = 29,
  skUseSocketTimeout = 30,
  skSocketTimeout = 31,
  skTrustServerCertificate = 32,
  skUseSocketFile = 33,
  skSocketFile = 34,
  skUseCustomDbList = 35,
  skUseHTTP = 36,
  skUseSSH = 37,
  skUseSSL = 38,
  skUseCompatibilityMode = 39,
  skSessionLimit = 40,
  skConnectionParameters = 41,
  skInitialSessionQueries = 42,
  skInitialDatabase = 43,
  skDatabaseFile = 44,
  skIsEncrypted = 45,
  skSaveEncryptPassword = 46,
  skEncryptPassword = 47,
  skConnectionMode = 48,
  skServiceNameType = 49,
  skServiceName = 50,
  skTNS = 51,
  skConnectionRole = 52,
  skUseOSAuthentication = 53,
  skAuthenticationType = 54,
  skAuthSource = 55,
  skAuthMechanism = 56,
  skConnMethod = 57,
  skUseSRVRecord = 58,
  skRetryReads = 59,
  skRetryWrites = 60,
  skReadPreference = 61,
  skDomain = 62,
  skUseEncryption = 63,
  skNativeClientDriver = 64,
  skPortSpecified = 65,
  skConfigMethod = 66,
  skConnectionString = 67,
  skDataSourceName = 68,
  skConnectionRole_SNOWFLAKE = 69,
  skWarehouseName = 70,
  skNativeSSOUrl = 71,
  skUseMFAPasscode = 72,
  skRedisConnectionType = 73,
  skRedisConnectionRole = 74,
  skSentinelAuthenticationMode = 75,
  skSentinelUsername = 76,
  skSentinelPassword = 77,
  skSentinelSavePassword = 78,
  skSentinelHostnameMain = 79,
  skSentinelPortMain = 80,
  skSentinelUseSSL = 81,
  skSentinelMasterName = 82,
  skPGSQLHostTypePreference = 83,
  skCipherName = 84,
  skCipherLegacyPageSize = 85,
};

class TCMServerSettings : public TCMBase {
public:
  // No kind: every number -1 (a temporary wrapper that reads nothing).
  TCMServerSettings() : TCMServerSettings(std::nullopt) {}

  QString FCloudCreatedUser_Cache;
  QString FCloudModifiedUser_Cache;
  QString FCloudModifiedUserUUID_Cache;
  int64_t FCloudCreatedUnixTimestamp_Cache = 0;
  int64_t FCloudModifiedUnixTimestamp_Cache = 0;
  int64_t FCloudFileSizeInByte_Cache = 0;
  bool FCloudExistInServer_Cache = true;
  QString FCloudObjectUUID_Cache;

  // Keys 0 to 85 to the kind's number; -1 for a setting the kind lacks and any other key.
  int32_t GetPropertyIndex(int32_t key) override;

  // The settings by key, through the read or write of their kind; enumerations as Integer.
  QString GetString(TCMServerSettingKey key) { return GetMappedStringProperty(key); }
  void SetString(TCMServerSettingKey key, const QString& value);
  int32_t GetInt(TCMServerSettingKey key) { return GetMappedIntProperty(key); }
  void SetInt(TCMServerSettingKey key, int32_t value) { SetMappedIntProperty(key, value); }
  uint32_t GetUInt(TCMServerSettingKey key) { return GetMappedUIntProperty(key); }
  void SetUInt(TCMServerSettingKey key, uint32_t value) { SetMappedUIntProperty(key, value); }
  bool GetBool(TCMServerSettingKey key) { return GetMappedBoolProperty(key); }
  void SetBool(TCMServerSettingKey key, bool value) { SetMappedBoolProperty(key, value); }

  QString Hostname() { return GetString(skHostname); }
  uint32_t Port() { return GetUInt(skPort); }
  QString Username() { return GetString(skUsername); }
  virtual QString GetPassword() { return GetString(skPassword); }
  // Enciphered by the core library, on every kind.
  virtual void SetPassword(const QString& value) { SetString(skPassword, value); }

  // Sub-objects (nil when the kind has none) and lists.
  TDeverirHandle GetHTTPTunnel() { return readObject(Structure(&TStructure::HTTPTunnel), -1); }
  TDeverirHandle GetSSHTunnel() { return readObject(Structure(&TStructure::SSHTunnel), -1); }
  TDeverirHandle GetSSL() { return readObject(Structure(&TStructure::SSL), -1); }
  TDeverirHandle GetCompatibility() { return readObject(Structure(&TStructure::Compatibility), -1); }
  TDeverirHandle GetSentinelSSL() { return readObject(Structure(&TStructure::SentinelSSL), -1); }
  uint32_t GetCustomDatabaseCount() { return readListCount(Structure(&TStructure::CustomDbList)); }
  uint32_t GetMemberListCount() { return readListCount(Structure(&TStructure::MemberList)); }
  uint32_t GetAttachedDatabaseCount() { return readListCount(Structure(&TStructure::AttachedDbList)); }
  TDeverirHandle GetCustomDatabases(int64_t index) { return readObject(Structure(&TStructure::CustomDbList), index); }
  TDeverirHandle GetMemberEntry(int64_t index) { return readObject(Structure(&TStructure::MemberList), index); }
  TDeverirHandle GetAttachedDatabases(int64_t index)
  {
    return readObject(Structure(&TStructure::AttachedDbList), index);
  }
  virtual TDeverirHandle AddCustomDatabase();
  virtual void RemoveCustomDatabase(TDeverirHandle AObject);
  virtual TDeverirHandle AddMemberEntry();
  virtual void RemoveMemberEntry(TDeverirHandle AObject);
  virtual TDeverirHandle AddAttachedDatabase();
  virtual void RemoveAttachedDatabase(TDeverirHandle AObject);
  uint32_t GetSentinelAddressCount() { return readListCount(Structure(&TStructure::SentinelHostnames)); }
  std::pair<QString, uint32_t> GetSentinelAddressAtIndex(int64_t index);
  virtual void AddSentinelAddress(const QString& AHost, uint32_t APort);
  virtual void ClearSentinelAddressList();

  void fetchProperties() override;
  // Natural order of the live names; 0 against anything but settings.
  int32_t compareWith(TCMBase* AObject, TLvMainColumn ASortColumn) override;

protected:
  explicit TCMServerSettings(std::optional<ServerSettingsNumbers::TKindColumn> kind);

private:
  using TStructure = ServerSettingsNumbers::TStructure;
  int32_t Structure(std::array<int8_t, ServerSettingsNumbers::KindCount> TStructure::*member) const;

  const std::optional<ServerSettingsNumbers::TKindColumn> FKind;
};

// The settings of each kind: the column of the numbering is all that differs.
template <ServerSettingsNumbers::TKindColumn Kind>
class TCMServerSettingsOfKind : public TCMServerSettings {
public:
  TCMServerSettingsOfKind() : TCMServerSettings(Kind) {}
};
using TCMServerSettings_MYSQL = TCMServerSettingsOfKind<ServerSettingsNumbers::TKindColumn::MySql>;
using TCMServerSettings_MARIADB = TCMServerSettingsOfKind<ServerSettingsNumbers::TKindColumn::MariaDb>;
using TCMServerSettings_PGSQL = TCMServerSettingsOfKind<ServerSettingsNumbers::TKindColumn::PostgreSql>;
using TCMServerSettings_ORA = TCMServerSettingsOfKind<ServerSettingsNumbers::TKindColumn::Oracle>;
using TCMServerSettings_MSSQL = TCMServerSettingsOfKind<ServerSettingsNumbers::TKindColumn::SqlServer>;
using TCMServerSettings_SQLITE = TCMServerSettingsOfKind<ServerSettingsNumbers::TKindColumn::Sqlite>;
using TCMServerSettings_MONGODB = TCMServerSettingsOfKind<ServerSettingsNumbers::TKindColumn::MongoDb>;
using TCMServerSettings_REDIS = TCMServerSettingsOfKind<ServerSettingsNumbers::TKindColumn::Redis>;
using TCMServerSettings_ODBC = TCMServerSettingsOfKind<ServerSettingsNumbers::TKindColumn::Odbc>;
using TCMServerSettings_ODBC_SNOWFLAKE = TCMServerSettingsOfKind<ServerSettingsNumbers::TKindColumn::Snowflake>;
using TCMServerSettings_ODBC_DAMENG = TCMServerSettingsOfKind<ServerSettingsNumbers::TKindColumn::Dameng>;

// Sub-objects whose numbers are the same for every kind. Each is made for a moment on the handle
// that the settings give, read or written in its own bracket, and freed.
class TCMSSHTunnel : public TCMBase {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/connections/SSHTunnel.tbl"
#include "PropertyEnumerators.inc"
  };
  // The secrets go through the enciphered write.
  void SetPassword(const QString& value) { writeEncryptedString(pnPassword, value, -1); }
  void SetPassphrase(const QString& value) { writeEncryptedString(pnPassphrase, value, -1); }
};

class TCMHTTPTunnel : public TCMBase {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/connections/HTTPTunnel.tbl"
#include "PropertyEnumerators.inc"
  };
  void SetPassword(const QString& value) { writeEncryptedString(pnPassword, value, -1); }
  void SetPassphrase(const QString& value) { writeEncryptedString(pnPassphrase, value, -1); }
  void SetProxyPassword(const QString& value) { writeEncryptedString(pnProxyPassword, value, -1); }
};

class TCMServerSettingsMemberEntry : public TCMBase {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/connections/MemberEntry.tbl"
#include "PropertyEnumerators.inc"
  };
};

class TCMServerSettingsCustomDbEntry : public TCMBase {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/connections/CustomDbEntry.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMServerSettingsCustomDbEntry() { FNamePropertyIndex = 0; }
};

class TCMServerSettingsAttachedDbEntry : public TCMBase {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/connections/AttachedDbEntry.tbl"
#include "PropertyEnumerators.inc"
  };
  TCMServerSettingsAttachedDbEntry() { FNamePropertyIndex = 0; }
  // The key of an encrypted database file is a secret like any password.
  void SetEncryptPassword(const QString& value) { writeEncryptedString(pnEncryptPassword, value, -1); }
};

class TCMSSL : public TCMBase {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/connections/SSL.tbl"
#include "PropertyEnumerators.inc"
  };
  void SetClientKeyPassword(const QString& value) { writeEncryptedString(pnClientKeyPassword, value, -1); }
};
