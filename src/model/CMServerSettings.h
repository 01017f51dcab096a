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
#include "engine/CCConnType.h"

#include <memory>
#include <optional>
#include <utility>

// The value of a key is also its position in the shared settings table: SetString looks up
// Settings[key] to learn whether the setting is secret, and GetPropertyIndex passes the key on to
// find the kind's number. With skPassword at 8, a password write checks Settings[8] and then asks
// for number 8 of the kind's column. A new key therefore needs a table row at the same position,
// and reordering the keys alone would send reads and writes to other settings.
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

// The enumerations of the kind-specific settings, read and written as Integer.
enum TCMServerAuthenticationMode_REDIS : int32_t {
  // This enumeration serves two separate settings, the sign-in to the Redis server itself (key 3)
  // and the sign-in to its sentinels (key 75).
  ServerAuthenticationModeNone_REDIS = 0,
  ServerAuthenticationModePassword_REDIS = 1,
  ServerAuthenticationModeUsernamePassword_REDIS = 2
};
// Oracle's two ways to name the target: host details given directly, or an entry resolved through
// TNS. The texts are kept under separate keys, skServiceName and skTNS, so changing the mode does
// not overwrite either.
enum TCMConnMode_ORA : int32_t {
  ConnModeBasic_ORA = 0,
  ConnModeTNS_ORA = 1
};
// Tells whether the name in a basic connection is a service name or a SID. Oracle treats the two
// differently in a connect descriptor, so the text alone is not enough.
enum TCMServiceNameType_ORA : int32_t {
  ServiceNameTypeServiceName_ORA = 0,
  ServiceNameTypeSID_ORA = 1
};
// SYSDBA and SYSOPER are Oracle's administrative privileges, requested at sign-in rather than
// granted afterwards.
enum TCMConnRole_ORA : int32_t {
  ConnRoleDefault_ORA = 0,
  ConnRoleSYSDBA_ORA = 1,
  ConnRoleSYSOPER_ORA = 2
};
// The values are stored as plain integers, so an existing number must keep its meaning; add new
// ways to sign in at the end.
enum TCMAuthType_MSSQL : int32_t {
  AuthTypeDefault_MSSQL = 0,
  AuthTypeWindows_MSSQL = 1,
  AuthTypeActiveDirectoryPassword_MSSQL = 2,
  AuthTypeActiveDirectoryIntegrated_MSSQL = 3,
  AuthTypeActiveDirectoryInteractive_MSSQL = 4,
  AuthTypeActiveDirectoryMsi_MSSQL = 5,
  AuthTypeActiveDirectoryServicePrincipal_MSSQL = 6,
  AuthTypeWindowsKerberos_MSSQL = 7
};
// None and Password are different choices: with None the connection signs in without credentials,
// whatever the user name setting holds.
enum TCMAuthMechanism_MONGODB : int32_t {
  AuthMechanismNone_MONGODB = 0,
  AuthMechanismPassword_MONGODB = 1,
  AuthMechanismKerberos_MONGODB = 2,
  AuthMechanismLDAP_MONGODB = 3,
  AuthMechanismX509_MONGODB = 4
};
// The member list of the settings goes with the methods that have several hosts, a sharded cluster
// or a replica set.
enum TCMConnMethod_MONGODB : int32_t {
  ConnMethodStandalone_MONGODB = 0,
  ConnMethodShardCluster_MONGODB = 1,
  ConnMethodReplicaSet_MONGODB = 2
};
// The five modes are those MongoDB drivers define for routing reads within a replica set. The two
// Preferred modes fall back to the other sort of member, while plain Primary and Secondary do not.
enum TCMReadPreference_MONGODB : int32_t {
  ReadPreferencePrimary_MONGODB = 0,
  ReadPreferencePrimaryPreferred_MONGODB = 1,
  ReadPreferenceSecondary_MONGODB = 2,
  ReadPreferenceSecondaryPreferred_MONGODB = 3,
  ReadPreferenceNearest_MONGODB = 4
};
// The two single sign-on values differ in who runs the sign-in, a native client or a browser.
enum TCMConfigMethod_ODBC : int32_t {
  ConfigMethodDefault_ODBC = 0,
  ConfigMethodDSN_ODBC = 1,
  ConfigMethodSSOUseNative_ODBC = 2,
  ConfigMethodSSOUseBrowser_ODBC = 3
};
// The sentinel keys, 75 to 82, and the sentinel address list belong to the third type. A cluster
// connection instead has nodes that the connection object asks for once it is open.
enum TCMConnectionType_REDIS : int32_t {
  ConnectionTypeStandalone_REDIS = 0,
  ConnectionTypeCluster_REDIS = 1,
  ConnectionTypeSentinel_REDIS = 2
};
enum TCMConnectionRole_REDIS : int32_t {
  ConnectionRoleMaster_REDIS = 0,
  ConnectionRoleReplica_REDIS = 1
};
// Apart from Default, the values match the choices of libpq's target_session_attrs. Any is an
// explicit choice and is kept apart from Default, so the two should not be merged.
enum TCMHostTypePreference_PGSQL : int32_t {
  HostTypePreferenceDefault_PGSQL = 0,
  HostTypePreferenceAny_PGSQL = 1,
  HostTypePreferenceReadWrite_PGSQL = 2,
  HostTypePreferenceReadOnly_PGSQL = 3,
  HostTypePreferencePrimary_PGSQL = 4,
  HostTypePreferenceStandby_PGSQL = 5,
  HostTypePreferencePreferStandby_PGSQL = 6
};
// The combined method is a value of its own, not a bit mask: 2 does not contain the bit of 1, so
// test for equality and not with a bitwise and.
enum TCMSSHAuthMethod : int32_t {
  SSHAuthMethodPassword = 0,
  SSHAuthMethodPublicKey = 1,
  SSHAuthMethodPasswordAndPublicKey = 2
};
// Three states instead of a flag. Code that tests only for "not online" would count members of
// unknown state as offline.
enum TCMServerSettingsMemberStatus : int32_t {
  ServerSettingsMemberStatusUnknown = 0,
  ServerSettingsMemberStatusOnline = 1,
  ServerSettingsMemberStatusOffline = 2
};

// Two kinds of data meet here. The named settings are live: each getter goes through the property
// number at the moment of the call and needs the caller's bracket. The _Cache fields are plain
// copies from the last fetchProperties; they can be read without a library call but do not follow
// later changes. Code that writes a setting does not need to refresh the caches, since none of
// them holds a setting.
class TCMServerSettings : public TCMBase {
public:
  // No kind: every number -1 (a temporary wrapper that reads nothing).
  TCMServerSettings() : TCMServerSettings(std::nullopt) {}

  // The cloud fields below hold their initial values until the first fetchProperties, so an empty
  // user or a zero time can also mean that nothing has been fetched yet.
  QString FCloudCreatedUser_Cache;
  QString FCloudModifiedUser_Cache;
  QString FCloudModifiedUserUUID_Cache;
  int64_t FCloudCreatedUnixTimestamp_Cache = 0;
  int64_t FCloudModifiedUnixTimestamp_Cache = 0;
  int64_t FCloudFileSizeInByte_Cache = 0;
  // Starts as true, so settings that have not been fetched are not taken for ones missing from the
  // cloud server.
  bool FCloudExistInServer_Cache = true;
  QString FCloudObjectUUID_Cache;

  // Keys 0 to 85 to the kind's number; -1 for a setting the kind lacks and any other key.
  int32_t GetPropertyIndex(int32_t key) override;

  // The settings by key, through the read or write of their kind; enumerations as Integer.
  QString GetString(TCMServerSettingKey key) { return GetMappedStringProperty(key); }
  // The only one of the four setters by key that chooses between two writes: keys marked as secret
  // go through the enciphered write, the others through the mapped one. A new secret setting needs
  // the mark in the table and no code here. Calling the mapped string write directly with a
  // password key would go round that choice.
  void SetString(TCMServerSettingKey key, const QString& value);
  int32_t GetInt(TCMServerSettingKey key) { return GetMappedIntProperty(key); }
  // The enumerations above are unscoped, so the typed setters below pass their values here without
  // a cast. Turning one into an enum class would need a cast in its setter.
  void SetInt(TCMServerSettingKey key, int32_t value) { SetMappedIntProperty(key, value); }
  uint32_t GetUInt(TCMServerSettingKey key) { return GetMappedUIntProperty(key); }
  void SetUInt(TCMServerSettingKey key, uint32_t value) { SetMappedUIntProperty(key, value); }
  // For a setting the kind lacks this gives false, the same as a stored false, so the result does
  // not show whether the setting exists. GetPropertyIndex does: it gives -1.
  bool GetBool(TCMServerSettingKey key) { return GetMappedBoolProperty(key); }
  void SetBool(TCMServerSettingKey key, bool value) { SetMappedBoolProperty(key, value); }

  // Each setting by its name, through the key of the same name.
  int32_t ServiceProvider() { return GetInt(skServiceProvider); }
  void SetServiceProvider(int32_t value) { SetInt(skServiceProvider, value); }
  QString Hostname() { return GetString(skHostname); }
  void SetHostname(const QString& value) { SetString(skHostname, value); }
  uint32_t Port() { return GetUInt(skPort); }
  void SetPort(uint32_t value) { SetUInt(skPort, value); }
  // The enumeration getters cast the stored integer without checking its range. A number outside
  // the list comes back as a value with no enumerator, so a switch over the result needs a default
  // branch. A kind that lacks the setting gives 0, the first enumerator.
  TCMServerAuthenticationMode_REDIS AuthenticationMode() { return TCMServerAuthenticationMode_REDIS(GetInt(skAuthenticationMode)); }
  void SetAuthenticationMode(TCMServerAuthenticationMode_REDIS value) { SetInt(skAuthenticationMode, value); }
  QString ReplicaSetName() { return GetString(skReplicaSetName); }
  void SetReplicaSetName(const QString& value) { SetString(skReplicaSetName, value); }
  QString Username() { return GetString(skUsername); }
  void SetUsername(const QString& value) { SetString(skUsername, value); }
  QString KerberosServiceName() { return GetString(skKerberosServiceName); }
  void SetKerberosServiceName(const QString& value) { SetString(skKerberosServiceName, value); }
  QString X509SubjectName() { return GetString(skX509SubjectName); }
  void SetX509SubjectName(const QString& value) { SetString(skX509SubjectName, value); }
  QString KerberosPrincipal() { return GetString(skKerberosPrincipal); }
  void SetKerberosPrincipal(const QString& value) { SetString(skKerberosPrincipal, value); }
  // Only a flag. Changing it does not touch the stored password, so code that turns it off and
  // wants the password gone must also set an empty one.
  bool SavePassword() { return GetBool(skSavePassword); }
  void SetSavePassword(bool value) { SetBool(skSavePassword, value); }
  bool IsAutoConnect() { return GetBool(skIsAutoConnect); }
  void SetIsAutoConnect(bool value) { SetBool(skIsAutoConnect, value); }
  int32_t ClientDriverVersion() { return GetInt(skClientDriverVersion); }
  void SetClientDriverVersion(int32_t value) { SetInt(skClientDriverVersion, value); }
  // Four settings concern text encoding: this one and ClientDriverEncoding as text,
  // OracleCharsetID and Encoding as numbers. They are stored apart and no setter adjusts another,
  // so the caller keeps them consistent.
  QString ClientCharacterSet() { return GetString(skClientCharacterSet); }
  void SetClientCharacterSet(const QString& value) { SetString(skClientCharacterSet, value); }
  QString ClientDriverEncoding() { return GetString(skClientDriverEncoding); }
  void SetClientDriverEncoding(const QString& value) { SetString(skClientDriverEncoding, value); }
  uint32_t OracleCharsetID() { return GetUInt(skOracleCharsetID); }
  void SetOracleCharsetID(uint32_t value) { SetUInt(skOracleCharsetID, value); }
  uint32_t Encoding() { return GetUInt(skEncoding); }
  void SetEncoding(uint32_t value) { SetUInt(skEncoding, value); }
  bool UseCompression() { return GetBool(skUseCompression); }
  void SetUseCompression(bool value) { SetBool(skUseCompression, value); }
  // From here to SocketTimeout the settings come as a flag and a number with separate keys.
  // Clearing the flag keeps the number: after SetKeepAliveInterval(30) and SetUseKeepAlive(false),
  // KeepAliveInterval() still gives 30. A reader that wants the effective value must test the flag
  // first.
  bool UseKeepAlive() { return GetBool(skUseKeepAlive); }
  void SetUseKeepAlive(bool value) { SetBool(skUseKeepAlive, value); }
  uint32_t KeepAliveInterval() { return GetUInt(skKeepAliveInterval); }
  void SetKeepAliveInterval(uint32_t value) { SetUInt(skKeepAliveInterval, value); }
  bool UseConnectionTimeout() { return GetBool(skUseConnectionTimeout); }
  void SetUseConnectionTimeout(bool value) { SetBool(skUseConnectionTimeout, value); }
  uint32_t ConnectionTimeout() { return GetUInt(skConnectionTimeout); }
  void SetConnectionTimeout(uint32_t value) { SetUInt(skConnectionTimeout, value); }
  bool UseReadTimeout() { return GetBool(skUseReadTimeout); }
  void SetUseReadTimeout(bool value) { SetBool(skUseReadTimeout, value); }
  uint32_t ReadTimeout() { return GetUInt(skReadTimeout); }
  void SetReadTimeout(uint32_t value) { SetUInt(skReadTimeout, value); }
  bool UseWriteTimeout() { return GetBool(skUseWriteTimeout); }
  void SetUseWriteTimeout(bool value) { SetBool(skUseWriteTimeout, value); }
  uint32_t WriteTimeout() { return GetUInt(skWriteTimeout); }
  void SetWriteTimeout(uint32_t value) { SetUInt(skWriteTimeout, value); }
  bool UseExecutionTimeout() { return GetBool(skUseExecutionTimeout); }
  void SetUseExecutionTimeout(bool value) { SetBool(skUseExecutionTimeout, value); }
  uint32_t ExecutionTimeout() { return GetUInt(skExecutionTimeout); }
  void SetExecutionTimeout(uint32_t value) { SetUInt(skExecutionTimeout, value); }
  bool UseServerSelectionTimeout() { return GetBool(skUseServerSelectionTimeout); }
  void SetUseServerSelectionTimeout(bool value) { SetBool(skUseServerSelectionTimeout, value); }
  uint32_t ServerSelectionTimeout() { return GetUInt(skServerSelectionTimeout); }
  void SetServerSelectionTimeout(uint32_t value) { SetUInt(skServerSelectionTimeout, value); }
  bool UseSocketTimeout() { return GetBool(skUseSocketTimeout); }
  void SetUseSocketTimeout(bool value) { SetBool(skUseSocketTimeout, value); }
  uint32_t SocketTimeout() { return GetUInt(skSocketTimeout); }
  void SetSocketTimeout(uint32_t value) { SetUInt(skSocketTimeout, value); }
  bool TrustServerCertificate() { return GetBool(skTrustServerCertificate); }
  void SetTrustServerCertificate(bool value) { SetBool(skTrustServerCertificate, value); }
  // Stored beside the host and port, which keep their values while a socket file is in use.
  bool UseSocketFile() { return GetBool(skUseSocketFile); }
  void SetUseSocketFile(bool value) { SetBool(skUseSocketFile, value); }
  QString SocketFile() { return GetString(skSocketFile); }
  void SetSocketFile(const QString& value) { SetString(skSocketFile, value); }
  // Says whether the custom database list applies. The entries are managed separately through
  // AddCustomDatabase and RemoveCustomDatabase, and clearing the flag does not remove them.
  bool UseCustomDbList() { return GetBool(skUseCustomDbList); }
  void SetUseCustomDbList(bool value) { SetBool(skUseCustomDbList, value); }
  // The three flags UseHTTP, UseSSH and UseSSL say whether a feature is on; its details sit in the
  // sub-object from GetHTTPTunnel, GetSSHTunnel or GetSSL. Neither follows from the other: the
  // sub-object can be there with the flag off, and it depends on the kind, not on the flag.
  bool UseHTTP() { return GetBool(skUseHTTP); }
  void SetUseHTTP(bool value) { SetBool(skUseHTTP, value); }
  bool UseSSH() { return GetBool(skUseSSH); }
  void SetUseSSH(bool value) { SetBool(skUseSSH, value); }
  bool UseSSL() { return GetBool(skUseSSL); }
  void SetUseSSL(bool value) { SetBool(skUseSSL, value); }
  // The switch for the compatibility options, which are themselves in the sub-object from
  // GetCompatibility and carry an override flag for each value.
  bool UseCompatibilityMode() { return GetBool(skUseCompatibilityMode); }
  void SetUseCompatibilityMode(bool value) { SetBool(skUseCompatibilityMode, value); }
  uint32_t SessionLimit() { return GetUInt(skSessionLimit); }
  void SetSessionLimit(uint32_t value) { SetUInt(skSessionLimit, value); }
  QString ConnectionParameters() { return GetString(skConnectionParameters); }
  void SetConnectionParameters(const QString& value) { SetString(skConnectionParameters, value); }
  QString InitialSessionQueries() { return GetString(skInitialSessionQueries); }
  void SetInitialSessionQueries(const QString& value) { SetString(skInitialSessionQueries, value); }
  QString InitialDatabase() { return GetString(skInitialDatabase); }
  void SetInitialDatabase(const QString& value) { SetString(skInitialDatabase, value); }
  QString DatabaseFile() { return GetString(skDatabaseFile); }
  void SetDatabaseFile(const QString& value) { SetString(skDatabaseFile, value); }
  // Three settings describe an encrypted database file: this flag, whether its key is saved, and
  // the key itself. They are written one by one, so setting a key does not mark the file as
  // encrypted.
  bool IsEncrypted() { return GetBool(skIsEncrypted); }
  void SetIsEncrypted(bool value) { SetBool(skIsEncrypted, value); }
  bool SaveEncryptPassword() { return GetBool(skSaveEncryptPassword); }
  void SetSaveEncryptPassword(bool value) { SetBool(skSaveEncryptPassword, value); }
  QString EncryptPassword() { return GetString(skEncryptPassword); }
  void SetEncryptPassword(const QString& value) { SetString(skEncryptPassword, value); }
  // A result of Basic can also mean that the kind has no connection mode, because a missing
  // setting reads as 0.
  TCMConnMode_ORA ConnectionMode() { return TCMConnMode_ORA(GetInt(skConnectionMode)); }
  void SetConnectionMode(TCMConnMode_ORA value) { SetInt(skConnectionMode, value); }
  TCMServiceNameType_ORA ServiceNameType() { return TCMServiceNameType_ORA(GetInt(skServiceNameType)); }
  void SetServiceNameType(TCMServiceNameType_ORA value) { SetInt(skServiceNameType, value); }
  QString ServiceName() { return GetString(skServiceName); }
  void SetServiceName(const QString& value) { SetString(skServiceName, value); }
  QString TNS() { return GetString(skTNS); }
  void SetTNS(const QString& value) { SetString(skTNS, value); }
  // Oracle's role, a fixed choice. Snowflake's role is free text and the Redis role is master or
  // replica; each has its own key, so they cannot stand in for one another.
  TCMConnRole_ORA ConnectionRole() { return TCMConnRole_ORA(GetInt(skConnectionRole)); }
  void SetConnectionRole(TCMConnRole_ORA value) { SetInt(skConnectionRole, value); }
  bool UseOSAuthentication() { return GetBool(skUseOSAuthentication); }
  void SetUseOSAuthentication(bool value) { SetBool(skUseOSAuthentication, value); }
  TCMAuthType_MSSQL AuthenticationType() { return TCMAuthType_MSSQL(GetInt(skAuthenticationType)); }
  void SetAuthenticationType(TCMAuthType_MSSQL value) { SetInt(skAuthenticationType, value); }
  QString AuthSource() { return GetString(skAuthSource); }
  void SetAuthSource(const QString& value) { SetString(skAuthSource, value); }
  TCMAuthMechanism_MONGODB AuthMechanism() { return TCMAuthMechanism_MONGODB(GetInt(skAuthMechanism)); }
  void SetAuthMechanism(TCMAuthMechanism_MONGODB value) { SetInt(skAuthMechanism, value); }
  TCMConnMethod_MONGODB ConnMethod() { return TCMConnMethod_MONGODB(GetInt(skConnMethod)); }
  void SetConnMethod(TCMConnMethod_MONGODB value) { SetInt(skConnMethod, value); }
  // With SRV records a MongoDB client looks the hosts up in DNS. The flag is separate from
  // ConnMethod, so both are needed to describe how the hosts are found.
  bool UseSRVRecord() { return GetBool(skUseSRVRecord); }
  void SetUseSRVRecord(bool value) { SetBool(skUseSRVRecord, value); }
  bool RetryReads() { return GetBool(skRetryReads); }
  void SetRetryReads(bool value) { SetBool(skRetryReads, value); }
  bool RetryWrites() { return GetBool(skRetryWrites); }
  void SetRetryWrites(bool value) { SetBool(skRetryWrites, value); }
  TCMReadPreference_MONGODB ReadPreference() { return TCMReadPreference_MONGODB(GetInt(skReadPreference)); }
  void SetReadPreference(TCMReadPreference_MONGODB value) { SetInt(skReadPreference, value); }
  QString Domain() { return GetString(skDomain); }
  void SetDomain(const QString& value) { SetString(skDomain, value); }
  bool UseEncryption() { return GetBool(skUseEncryption); }
  void SetUseEncryption(bool value) { SetBool(skUseEncryption, value); }
  QString NativeClientDriver() { return GetString(skNativeClientDriver); }
  void SetNativeClientDriver(const QString& value) { SetString(skNativeClientDriver, value); }
  // Tells whether a port was given explicitly. SetPort does not set it, so code that stores a port
  // for a kind with this setting has to write both.
  bool PortSpecified() { return GetBool(skPortSpecified); }
  void SetPortSpecified(bool value) { SetBool(skPortSpecified, value); }
  TCMConfigMethod_ODBC ConfigMethod() { return TCMConfigMethod_ODBC(GetInt(skConfigMethod)); }
  void SetConfigMethod(TCMConfigMethod_ODBC value) { SetInt(skConfigMethod, value); }
  QString ConnectionString() { return GetString(skConnectionString); }
  void SetConnectionString(const QString& value) { SetString(skConnectionString, value); }
  QString DataSourceName() { return GetString(skDataSourceName); }
  void SetDataSourceName(const QString& value) { SetString(skDataSourceName, value); }
  // The suffix is needed because ConnectionRole above already takes the plain name, and C++ cannot
  // overload on the return type alone.
  QString ConnectionRole_SNOWFLAKE() { return GetString(skConnectionRole_SNOWFLAKE); }
  void SetConnectionRole_SNOWFLAKE(const QString& value) { SetString(skConnectionRole_SNOWFLAKE, value); }
  QString WarehouseName() { return GetString(skWarehouseName); }
  void SetWarehouseName(const QString& value) { SetString(skWarehouseName, value); }
  QString NativeSSOUrl() { return GetString(skNativeSSOUrl); }
  void SetNativeSSOUrl(const QString& value) { SetString(skNativeSSOUrl, value); }
  bool UseMFAPasscode() { return GetBool(skUseMFAPasscode); }
  void SetUseMFAPasscode(bool value) { SetBool(skUseMFAPasscode, value); }
  // Read this before the other Redis settings: the role, the sentinel values and the member list
  // keep what was last stored, even when the type no longer uses them.
  TCMConnectionType_REDIS RedisConnectionType() { return TCMConnectionType_REDIS(GetInt(skRedisConnectionType)); }
  void SetRedisConnectionType(TCMConnectionType_REDIS value) { SetInt(skRedisConnectionType, value); }
  TCMConnectionRole_REDIS RedisConnectionRole() { return TCMConnectionRole_REDIS(GetInt(skRedisConnectionRole)); }
  void SetRedisConnectionRole(TCMConnectionRole_REDIS value) { SetInt(skRedisConnectionRole, value); }
  // Shares its enumeration with AuthenticationMode but not its value: a connection may use a
  // password for the server and none for the sentinels.
  TCMServerAuthenticationMode_REDIS SentinelAuthenticationMode() { return TCMServerAuthenticationMode_REDIS(GetInt(skSentinelAuthenticationMode)); }
  void SetSentinelAuthenticationMode(TCMServerAuthenticationMode_REDIS value) { SetInt(skSentinelAuthenticationMode, value); }
  QString SentinelUsername() { return GetString(skSentinelUsername); }
  void SetSentinelUsername(const QString& value) { SetString(skSentinelUsername, value); }
  QString SentinelPassword() { return GetString(skSentinelPassword); }
  // A secret of its own, apart from SetPassword. It reaches the enciphered write through
  // SetString, like the main password.
  void SetSentinelPassword(const QString& value) { SetString(skSentinelPassword, value); }
  bool SentinelSavePassword() { return GetBool(skSentinelSavePassword); }
  void SetSentinelSavePassword(bool value) { SetBool(skSentinelSavePassword, value); }
  // The main sentinel's host and port are settings by key. The further sentinels are in the
  // address list, and writing this host adds nothing to that list.
  QString SentinelHostnameMain() { return GetString(skSentinelHostnameMain); }
  void SetSentinelHostnameMain(const QString& value) { SetString(skSentinelHostnameMain, value); }
  uint32_t SentinelPortMain() { return GetUInt(skSentinelPortMain); }
  void SetSentinelPortMain(uint32_t value) { SetUInt(skSentinelPortMain, value); }
  bool SentinelUseSSL() { return GetBool(skSentinelUseSSL); }
  void SetSentinelUseSSL(bool value) { SetBool(skSentinelUseSSL, value); }
  QString SentinelMasterName() { return GetString(skSentinelMasterName); }
  void SetSentinelMasterName(const QString& value) { SetString(skSentinelMasterName, value); }
  // Default and Any are different stored values, 0 and 1, and a kind without the setting reads as
  // Default.
  TCMHostTypePreference_PGSQL PGSQLHostTypePreference() { return TCMHostTypePreference_PGSQL(GetInt(skPGSQLHostTypePreference)); }
  void SetPGSQLHostTypePreference(TCMHostTypePreference_PGSQL value) { SetInt(skPGSQLHostTypePreference, value); }
  QString CipherName() { return GetString(skCipherName); }
  void SetCipherName(const QString& value) { SetString(skCipherName, value); }
  int32_t CipherLegacyPageSize() { return GetInt(skCipherLegacyPageSize); }
  void SetCipherLegacyPageSize(int32_t value) { SetInt(skCipherLegacyPageSize, value); }
  // Virtual, unlike the other named settings, so that a subclass can change where the password
  // comes from and code holding a base pointer still gets the right one. An override should
  // replace the getter and the setter together.
  virtual QString GetPassword() { return GetString(skPassword); }
  // Enciphered by the core library, on every kind.
  virtual void SetPassword(const QString& value) { SetString(skPassword, value); }

  // Sub-objects (nil when the kind has none) and lists.
  TDeverirHandle GetHTTPTunnel() { return readObject(Structure(&TStructure::HTTPTunnel), -1); }
  // The sub-object numbers come from the structure table, not from the setting keys, so no key
  // leads to a tunnel. The result is a bare handle: put it in a TCMSSHTunnel to read or write its
  // properties.
  TDeverirHandle GetSSHTunnel() { return readObject(Structure(&TStructure::SSHTunnel), -1); }
  TDeverirHandle GetSSL() { return readObject(Structure(&TStructure::SSL), -1); }
  // Give this handle to NewServerCompatibility with the kind of the same connection. Another kind
  // would choose a class that maps the keys to numbers meant for a different sub-object.
  TDeverirHandle GetCompatibility() { return readObject(Structure(&TStructure::Compatibility), -1); }
  // Separate from GetSSL: the link to the sentinels has its own certificates and its own flag,
  // SentinelUseSSL.
  TDeverirHandle GetSentinelSSL() { return readObject(Structure(&TStructure::SentinelSSL), -1); }
  // The count and the reads by index belong in one bracket; between two brackets the list may
  // change, and an index from the first would no longer fit.
  uint32_t GetCustomDatabaseCount() { return readListCount(Structure(&TStructure::CustomDbList)); }
  uint32_t GetMemberListCount() { return readListCount(Structure(&TStructure::MemberList)); }
  uint32_t GetAttachedDatabaseCount() { return readListCount(Structure(&TStructure::AttachedDbList)); }
  // The index goes on as given, with no range check here, so the caller keeps it below the
  // matching count.
  TDeverirHandle GetCustomDatabases(int64_t index) { return readObject(Structure(&TStructure::CustomDbList), index); }
  TDeverirHandle GetMemberEntry(int64_t index) { return readObject(Structure(&TStructure::MemberList), index); }
  TDeverirHandle GetAttachedDatabases(int64_t index)
  {
    return readObject(Structure(&TStructure::AttachedDbList), index);
  }
  // Gives the handle of the new entry, which starts without the caller's values; wrap it in a
  // TCMServerSettingsCustomDbEntry to fill it in. The member and attached-database lists work the
  // same way with their own entry classes.
  virtual TDeverirHandle AddCustomDatabase();
  // Takes the entry's handle, not its index. To remove several entries, collect the handles first,
  // because removing one can move the others to new positions.
  virtual void RemoveCustomDatabase(TDeverirHandle AObject);
  virtual TDeverirHandle AddMemberEntry();
  virtual void RemoveMemberEntry(TDeverirHandle AObject);
  virtual TDeverirHandle AddAttachedDatabase();
  virtual void RemoveAttachedDatabase(TDeverirHandle AObject);
  // Counts the host list alone. The ports are a second list of the same order, so the result is
  // right for pairs only while both are changed together through the two methods below.
  uint32_t GetSentinelAddressCount() { return readListCount(Structure(&TStructure::SentinelHostnames)); }
  // Gives an empty host and port 0 for a kind without sentinels, and port 0 when only the host
  // list exists.
  std::pair<QString, uint32_t> GetSentinelAddressAtIndex(int64_t index);
  // To replace the whole list, call ClearSentinelAddressList first and then this once for each
  // address, in the wanted order.
  virtual void AddSentinelAddress(const QString& AHost, uint32_t APort);
  virtual void ClearSentinelAddressList();

  // Fills the cloud caches after the base class has filled its own. The settings themselves are
  // not read here; they stay live. The caller holds read access.
  void fetchProperties() override;
  // Natural order of the live names; 0 against anything but settings.
  int32_t compareWith(TCMBase* AObject, TLvMainColumn ASortColumn) override;

protected:
  // Protected, so that only a subclass can choose a kind. The public constructor passes no kind,
  // and the template below passes its own argument.
  explicit TCMServerSettings(std::optional<ServerSettingsNumbers::TKindColumn> kind);

private:
  using TStructure = ServerSettingsNumbers::TStructure;
  // Gives the number of a sub-object or list for this kind, -1 without one. The table stores the
  // numbers as int8_t, so an entry must lie between -128 and 127; the result is widened to
  // int32_t.
  int32_t Structure(std::array<int8_t, ServerSettingsNumbers::KindCount> TStructure::*member) const;

  // Constant for the life of the object, since every number depends on it. A const member also
  // removes copy assignment, so a wrapper cannot be turned into one of another kind by assignment.
  const std::optional<ServerSettingsNumbers::TKindColumn> FKind;
};

// The settings of each kind: the column of the numbering is all that differs.
template <ServerSettingsNumbers::TKindColumn Kind>
class TCMServerSettingsOfKind : public TCMServerSettings {
public:
  // Each argument makes a class of its own, which lets the object-type table list the settings of
  // every kind separately although the code is the same.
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
// The table supplies the pn names that the setters below use, so renaming a row there breaks the
// build here instead of changing a number unnoticed.
#define DEVERIR_PROPERTY_TABLE "properties/connections/SSHTunnel.tbl"
#include "model/PropertyMembers.inc"
  // The secrets go through the enciphered write.
  void SetPassword(const QString& value) { writeEncryptedString(pnPassword, value, -1); }
  // Protects the private key, apart from the password of the sign-in;
  // SSHAuthMethodPasswordAndPublicKey can need both.
  void SetPassphrase(const QString& value) { writeEncryptedString(pnPassphrase, value, -1); }
};

// Holds three secrets: the password for the web server, the passphrase of a client key and the
// password of a proxy. Each has its own number and its own enciphered setter, so a secret added to
// the table needs such a setter as well.
class TCMHTTPTunnel : public TCMBase {
public:
#define DEVERIR_PROPERTY_TABLE "properties/connections/HTTPTunnel.tbl"
#include "model/PropertyMembers.inc"
  void SetPassword(const QString& value) { writeEncryptedString(pnPassword, value, -1); }
  void SetPassphrase(const QString& value) { writeEncryptedString(pnPassphrase, value, -1); }
  // The proxy's sign-in is independent of the tunnel's, so setting one password leaves the other
  // as it was.
  void SetProxyPassword(const QString& value) { writeEncryptedString(pnProxyPassword, value, -1); }
};

// One host of the member list, wrapped around a handle from AddMemberEntry or GetMemberEntry. It
// does not set a name number, unlike the two database entries below.
class TCMServerSettingsMemberEntry : public TCMBase {
public:
#define DEVERIR_PROPERTY_TABLE "properties/connections/MemberEntry.tbl"
#include "model/PropertyMembers.inc"
};

// One entry of the custom database list, on a handle from AddCustomDatabase or GetCustomDatabases.
class TCMServerSettingsCustomDbEntry : public TCMBase {
public:
#define DEVERIR_PROPERTY_TABLE "properties/connections/CustomDbEntry.tbl"
#include "model/PropertyMembers.inc"
  // The name of such an entry has the number 0. Setting it here lets the name methods of the base
  // class work on the entry; note that 0 is a real number and only negative ones mean none.
  TCMServerSettingsCustomDbEntry() { FNamePropertyIndex = 0; }
};

// One further database file of the connection, with its own key, so attached files need not share
// the key of the main file in skEncryptPassword.
class TCMServerSettingsAttachedDbEntry : public TCMBase {
public:
#define DEVERIR_PROPERTY_TABLE "properties/connections/AttachedDbEntry.tbl"
#include "model/PropertyMembers.inc"
  TCMServerSettingsAttachedDbEntry() { FNamePropertyIndex = 0; }
  // The key of an encrypted database file is a secret like any password.
  void SetEncryptPassword(const QString& value) { writeEncryptedString(pnEncryptPassword, value, -1); }
};

// Wraps the handle from GetSSL. Its one secret is the password of the client key, which has an
// enciphered setter; certificate settings come from the table.
class TCMSSL : public TCMBase {
public:
#define DEVERIR_PROPERTY_TABLE "properties/connections/SSL.tbl"
#include "model/PropertyMembers.inc"
  void SetClientKeyPassword(const QString& value) { writeEncryptedString(pnClientKeyPassword, value, -1); }
};

// How a MySQL connection lists databases and views when the user overrides what the server
// suggests.
enum TCMServerDatabaseListingMethod_MYSQL : int32_t {
  // Default is a stored choice too, so it is not the same as the override flag being off. The
  // other two stand for MySQL's SHOW DATABASES statement and a query on INFORMATION_SCHEMA.
  ServerDatabaseListingMethodDefault_MYSQL = 0,
  ServerDatabaseListingMethodShowDatabasesStatement_MYSQL = 1,
  ServerDatabaseListingMethodInformationSchema_MYSQL = 2
};
// SHOW FULL TABLES adds a column with the type of each table, which is how views can be told from
// base tables without INFORMATION_SCHEMA.
enum TCMServerViewListingMethod_MYSQL : int32_t {
  ServerViewListingMethodDefault_MYSQL = 0,
  ServerViewListingMethodShowFullTablesStatement_MYSQL = 1,
  ServerViewListingMethodInformationSchema_MYSQL = 2
};

// The keys of the compatibility options: each value follows the flag that overrides it.
enum TCMServerCompatibilityKey : int32_t {
  // Even keys are flags and the odd key after each is its value: 2 is the flag for the SQL mode
  // and 3 the mode itself. The MySQL class uses keys 0 to 9 as array positions, so they must stay
  // without gaps and in this order; the Redis class has 10 and 11.
  ckOverrideLowerCaseTableNames = 0,
  ckLowerCaseTableNames = 1,
  ckOverrideSQLMode = 2,
  ckSQLMode = 3,
  ckOverrideIsSupportNDB = 4,
  ckIsSupportNDB = 5,
  ckOverrideDatabaseListingMethod = 6,
  ckDatabaseListingMethod = 7,
  ckOverrideViewListingMethod = 8,
  ckViewListingMethod = 9,
  ckOverrideServerVersion = 10,
  ckServerVersion = 11,
};

// The compatibility sub-object of a connection's settings: options that override what the
// server reports. This class has none of them (every value reads False, 0 or empty and a write
// does nothing); the MySQL and Redis kinds map the ones they keep. Like the other sub-objects it
// is made for a moment on the handle the settings give (NewServerCompatibility) and never
// registered.
class TCMServerCompatibility : public TCMBase {
public:
  // The accessors are written once, here, and pass a key. The GetPropertyIndex of the actual class
  // turns it into a number or -1, so a new kind needs only that one override.
  bool OverrideLowerCaseTableNames() { return GetMappedBoolProperty(ckOverrideLowerCaseTableNames); }
  void SetOverrideLowerCaseTableNames(bool value) { SetMappedBoolProperty(ckOverrideLowerCaseTableNames, value); }
  // Gives the stored value whether or not the override flag is set, so a reader must test
  // OverrideLowerCaseTableNames first. An integer and not a flag, since MySQL's
  // lower_case_table_names can be 0, 1 or 2.
  int32_t LowerCaseTableNames() { return GetMappedIntProperty(ckLowerCaseTableNames); }
  void SetLowerCaseTableNames(int32_t value) { SetMappedIntProperty(ckLowerCaseTableNames, value); }
  bool OverrideSQLMode() { return GetMappedBoolProperty(ckOverrideSQLMode); }
  void SetOverrideSQLMode(bool value) { SetMappedBoolProperty(ckOverrideSQLMode, value); }
  // An empty text with the flag set is an override by an empty mode, which differs from having no
  // override.
  QString SQLMode() { return GetMappedStringProperty(ckSQLMode); }
  void SetSQLMode(const QString& value) { SetMappedStringProperty(ckSQLMode, value); }
  // The two flags together give three cases: no override, forced on and forced off. With this flag
  // false, a false IsSupportNDB says nothing about the server.
  bool OverrideIsSupportNDB() { return GetMappedBoolProperty(ckOverrideIsSupportNDB); }
  void SetOverrideIsSupportNDB(bool value) { SetMappedBoolProperty(ckOverrideIsSupportNDB, value); }
  bool IsSupportNDB() { return GetMappedBoolProperty(ckIsSupportNDB); }
  void SetIsSupportNDB(bool value) { SetMappedBoolProperty(ckIsSupportNDB, value); }
  bool OverrideDatabaseListingMethod() { return GetMappedBoolProperty(ckOverrideDatabaseListingMethod); }
  void SetOverrideDatabaseListingMethod(bool value) { SetMappedBoolProperty(ckOverrideDatabaseListingMethod, value); }
  TCMServerDatabaseListingMethod_MYSQL DatabaseListingMethod()
  {
    // On a wrapper without this option the mapped read gives 0, which becomes the Default method.
    return TCMServerDatabaseListingMethod_MYSQL(GetMappedIntProperty(ckDatabaseListingMethod));
  }
  void SetDatabaseListingMethod(TCMServerDatabaseListingMethod_MYSQL value)
  {
    // Writes only the method. It takes effect as an override together with
    // SetOverrideDatabaseListingMethod(true).
    SetMappedIntProperty(ckDatabaseListingMethod, value);
  }
  bool OverrideViewListingMethod() { return GetMappedBoolProperty(ckOverrideViewListingMethod); }
  void SetOverrideViewListingMethod(bool value) { SetMappedBoolProperty(ckOverrideViewListingMethod, value); }
  TCMServerViewListingMethod_MYSQL ViewListingMethod()
  {
    // The listing of views has its own flag and method, so views and databases can be listed in
    // different ways.
    return TCMServerViewListingMethod_MYSQL(GetMappedIntProperty(ckViewListingMethod));
  }
  void SetViewListingMethod(TCMServerViewListingMethod_MYSQL value)
  {
    SetMappedIntProperty(ckViewListingMethod, value);
  }
  // On the MySQL wrapper this pair maps to -1, so the flag reads false and the version 0, and
  // writes do nothing.
  bool OverrideServerVersion() { return GetMappedBoolProperty(ckOverrideServerVersion); }
  void SetOverrideServerVersion(bool value) { SetMappedBoolProperty(ckOverrideServerVersion, value); }
  // A number, unlike the version text that the connection object caches, so the two cannot be
  // compared directly.
  int32_t ServerVersion() { return GetMappedIntProperty(ckServerVersion); }
  void SetServerVersion(int32_t value) { SetMappedIntProperty(ckServerVersion, value); }
};

// Has no state of its own; the override of GetPropertyIndex is all that makes the inherited
// accessors reach the MySQL numbers.
class TCMServerCompatibility_MYSQL : public TCMServerCompatibility {
public:
  // Every option but the server-version pair.
  int32_t GetPropertyIndex(int32_t key) override;
};

// The inherited MySQL accessors still compile on this class but read defaults, since keys 0 to 9
// give -1.
class TCMServerCompatibility_REDIS : public TCMServerCompatibility {
public:
  // Only the server-version pair.
  int32_t GetPropertyIndex(int32_t key) override;
};

// The compatibility wrapper of a connection kind, on the settings' sub-object handle: MySQL's
// or Redis's; the empty one for a kind that keeps none.
std::unique_ptr<TCMServerCompatibility> NewServerCompatibility(TCCConnType kind, TDeverirHandle compatibility);
