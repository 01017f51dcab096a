// The numbering of the properties of a connection's settings objects, which differs by
// database kind: for each of the 86 settings (by key) its value kind, whether it is a secret, and
// its property number for each kind (-1: the kind has no such setting); then the numbers of the
// settings' sub-objects and lists. The engine builds settings objects by it and the program's
// wrappers read them by it, so both sides share this one table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ServerSettingsNumbers {

// The kinds in the order of the table's columns.
enum class TKindColumn {
  MySql,
  MariaDb,
  PostgreSql,
  Oracle,
  SqlServer,
  Sqlite,
  MongoDb,
  Redis,
  Odbc,
  Snowflake,
  Dameng
};
inline constexpr int KindCount = 11;

enum class TSettingKind { Text, Int, UInt, Bool };

struct TSettingRow {
  TSettingKind Kind;
  bool Secret; // written enciphered
  std::array<int8_t, KindCount> Numbers;
};

inline constexpr int SettingCount = 86;

inline constexpr TSettingRow Settings[SettingCount] = {
  {TSettingKind::Int, false, {17, 17, 17, 17, 17, 17, 17, 17, -1, -1, -1}},  // ServiceProvider
  {TSettingKind::Text, false, {18, 18, 18, 18, 18, -1, 29, 20, -1, 25, 25}}, // Hostname
  {TSettingKind::UInt, false, {19, 19, 19, 19, 19, -1, 31, 21, -1, -1, 26}}, // Port
  {TSettingKind::Int, false, {-1, -1, -1, -1, -1, -1, -1, 22, -1, -1, -1}},  // AuthenticationMode
  {TSettingKind::Text, false, {-1, -1, -1, -1, -1, -1, 28, -1, -1, -1, -1}}, // ReplicaSetName
  {TSettingKind::Text, false, {20, 20, 21, 20, 21, 18, 33, 23, 20, 20, 20}}, // Username
  {TSettingKind::Text, false, {-1, -1, -1, -1, -1, -1, 22, -1, -1, -1, -1}}, // KerberosServiceName
  {TSettingKind::Text, false, {-1, -1, -1, -1, -1, -1, 23, -1, -1, -1, -1}}, // X509SubjectName
  {TSettingKind::Text, true, {21, 21, 22, 21, 22, 19, 34, 24, 21, 21, 21}},  // Password
  {TSettingKind::Text, false, {-1, -1, -1, -1, -1, -1, 20, -1, -1, -1, -1}}, // KerberosPrincipal
  {TSettingKind::Bool, false, {22, 22, 23, 22, 23, 20, 35, 25, 22, 22, 22}}, // SavePassword
  {TSettingKind::Bool, false, {23, 23, 25, 31, 24, 21, 36, 26, -1, 32, 27}}, // IsAutoConnect
  {TSettingKind::Int, false, {24, 24, -1, -1, -1, -1, 52, -1, -1, -1, -1}},  // ClientDriverVersion
  {TSettingKind::Text, false, {25, 25, -1, -1, -1, -1, -1, -1, -1, -1, -1}}, // ClientCharacterSet
  {TSettingKind::Text, false, {-1, -1, 31, -1, -1, -1, -1, -1, -1, -1, -1}}, // ClientDriverEncoding
  {TSettingKind::UInt, false, {-1, -1, -1, 34, -1, -1, -1, -1, -1, -1, -1}}, // OracleCharsetID
  {TSettingKind::UInt, false, {26, 26, 32, 35, -1, -1, -1, -1, -1, -1, -1}}, // Encoding
  {TSettingKind::Bool, false, {27, 27, -1, -1, -1, -1, -1, -1, -1, -1, -1}}, // UseCompression
  {TSettingKind::Bool, false, {28, 28, 27, 28, 28, -1, 37, 27, -1, -1, -1}}, // UseKeepAlive
  {TSettingKind::UInt, false, {29, 29, 28, 29, 29, -1, 38, 28, -1, -1, -1}}, // KeepAliveInterval
  {TSettingKind::Bool, false, {30, 30, -1, -1, 30, -1, 41, 31, -1, -1, -1}}, // UseConnectionTimeout
  {TSettingKind::UInt, false, {31, 31, -1, -1, 31, -1, 42, 32, -1, -1, -1}}, // ConnectionTimeout
  {TSettingKind::Bool, false, {32, 32, -1, -1, -1, -1, -1, -1, -1, -1, -1}}, // UseReadTimeout
  {TSettingKind::UInt, false, {33, 33, -1, -1, -1, -1, -1, -1, -1, -1, -1}}, // ReadTimeout
  {TSettingKind::Bool, false, {34, 34, -1, -1, -1, -1, -1, -1, -1, -1, -1}}, // UseWriteTimeout
  {TSettingKind::UInt, false, {35, 35, -1, -1, -1, -1, -1, -1, -1, -1, -1}}, // WriteTimeout
  {TSettingKind::Bool, false, {-1, -1, -1, -1, 32, -1, -1, -1, -1, -1, -1}}, // UseExecutionTimeout
  {TSettingKind::UInt, false, {-1, -1, -1, -1, 33, -1, -1, -1, -1, -1, -1}}, // ExecutionTimeout
  {TSettingKind::Bool, false, {-1, -1, -1, -1, -1, -1, 39, -1, -1, -1, -1}}, // UseServerSelectionTimeout
  {TSettingKind::UInt, false, {-1, -1, -1, -1, -1, -1, 40, -1, -1, -1, -1}}, // ServerSelectionTimeout
  {TSettingKind::Bool, false, {-1, -1, -1, -1, -1, -1, 43, -1, -1, -1, -1}}, // UseSocketTimeout
  {TSettingKind::UInt, false, {-1, -1, -1, -1, -1, -1, 44, -1, -1, -1, -1}}, // SocketTimeout
  {TSettingKind::Bool, false, {-1, -1, -1, -1, 34, -1, -1, -1, -1, -1, -1}}, // TrustServerCertificate
  {TSettingKind::Bool, false, {36, 36, -1, -1, -1, -1, -1, -1, -1, -1, -1}}, // UseSocketFile
  {TSettingKind::Text, false, {37, 37, -1, -1, -1, -1, -1, -1, -1, -1, -1}}, // SocketFile
  {TSettingKind::Bool, false, {38, 38, 29, 32, 36, -1, 45, 29, -1, -1, -1}}, // UseCustomDbList
  {TSettingKind::Bool, false, {40, 40, 33, -1, -1, 32, -1, -1, -1, -1, -1}}, // UseHTTP
  {TSettingKind::Bool, false, {42, 42, 35, 36, 38, -1, 47, 33, -1, 33, 28}}, // UseSSH
  {TSettingKind::Bool, false, {44, 44, 37, -1, -1, -1, 49, 35, -1, -1, -1}}, // UseSSL
  {TSettingKind::Bool, false, {46, -1, -1, -1, -1, -1, -1, 48, -1, -1, -1}}, // UseCompatibilityMode
  {TSettingKind::UInt, false, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}},            // SessionLimit
  {TSettingKind::Text, false, {-1, -1, 39, -1, 40, -1, 51, -1, -1, 23, 23}}, // ConnectionParameters
  {TSettingKind::Text, false, {4, 4, 4, 4, 4, 4, 4, -1, 4, 4, 4}},           // InitialSessionQueries
  {TSettingKind::Text, false, {-1, -1, 26, -1, 27, -1, -1, -1, -1, -1, -1}}, // InitialDatabase
  {TSettingKind::Text, false, {-1, -1, -1, -1, -1, 22, -1, -1, -1, -1, -1}}, // DatabaseFile
  {TSettingKind::Bool, false, {-1, -1, -1, -1, -1, 26, -1, -1, -1, -1, -1}}, // IsEncrypted
  {TSettingKind::Bool, false, {-1, -1, -1, -1, -1, 27, -1, -1, -1, -1, -1}}, // SaveEncryptPassword
  {TSettingKind::Text, true, {-1, -1, -1, -1, -1, 28, -1, -1, -1, -1, -1}},  // EncryptPassword
  {TSettingKind::Int, false, {-1, -1, -1, 23, -1, -1, -1, -1, -1, -1, -1}},  // ConnectionMode
  {TSettingKind::Int, false, {-1, -1, -1, 24, -1, -1, -1, -1, -1, -1, -1}},  // ServiceNameType
  {TSettingKind::Text, false, {-1, -1, -1, 25, -1, -1, -1, -1, -1, -1, -1}}, // ServiceName
  {TSettingKind::Text, false, {-1, -1, -1, 26, -1, -1, -1, -1, -1, -1, -1}}, // TNS
  {TSettingKind::Int, false, {-1, -1, -1, 27, -1, -1, -1, -1, -1, -1, -1}},  // ConnectionRole
  {TSettingKind::Bool, false, {-1, -1, -1, 30, -1, -1, -1, -1, -1, -1, -1}}, // UseOSAuthentication
  {TSettingKind::Int, false, {-1, -1, -1, -1, 25, -1, -1, -1, -1, -1, -1}},  // AuthenticationType
  {TSettingKind::Text, false, {-1, -1, -1, -1, -1, -1, 19, -1, -1, -1, -1}}, // AuthSource
  {TSettingKind::Int, false, {-1, -1, -1, -1, -1, -1, 18, -1, -1, -1, -1}},  // AuthMechanism
  {TSettingKind::Int, false, {-1, -1, -1, -1, -1, -1, 24, -1, -1, -1, -1}},  // ConnMethod
  {TSettingKind::Bool, false, {-1, -1, -1, -1, -1, -1, 30, -1, -1, -1, -1}}, // UseSRVRecord
  {TSettingKind::Bool, false, {-1, -1, -1, -1, -1, -1, 25, -1, -1, -1, -1}}, // RetryReads
  {TSettingKind::Bool, false, {-1, -1, -1, -1, -1, -1, 26, -1, -1, -1, -1}}, // RetryWrites
  {TSettingKind::Int, false, {-1, -1, -1, -1, -1, -1, 27, -1, -1, -1, -1}},  // ReadPreference
  {TSettingKind::Text, false, {-1, -1, -1, -1, 26, -1, -1, -1, -1, -1, -1}}, // Domain
  {TSettingKind::Bool, false, {-1, -1, -1, -1, 35, -1, -1, -1, -1, -1, -1}}, // UseEncryption
  {TSettingKind::Text, false, {-1, -1, -1, -1, 41, -1, -1, -1, -1, -1, -1}}, // NativeClientDriver
  {TSettingKind::Bool, false, {-1, -1, -1, -1, 20, -1, -1, -1, -1, -1, -1}}, // PortSpecified
  {TSettingKind::Int, false, {-1, -1, -1, -1, -1, -1, -1, -1, -1, 17, 17}},  // ConfigMethod
  {TSettingKind::Text, false, {-1, -1, -1, -1, -1, -1, -1, -1, 18, 18, 18}}, // ConnectionString
  {TSettingKind::Text, false, {-1, -1, -1, -1, -1, -1, -1, -1, 19, 19, 19}}, // DataSourceName
  {TSettingKind::Text, false, {-1, -1, -1, -1, -1, -1, -1, -1, -1, 30, -1}}, // ConnectionRole_SNOWFLAKE
  {TSettingKind::Text, false, {-1, -1, -1, -1, -1, -1, -1, -1, -1, 31, -1}}, // WarehouseName
  {TSettingKind::Text, false, {-1, -1, -1, -1, -1, -1, -1, -1, -1, 27, -1}}, // NativeSSOUrl
  {TSettingKind::Bool, false, {-1, -1, -1, -1, -1, -1, -1, -1, -1, 28, -1}}, // UseMFAPasscode
  {TSettingKind::Int, false, {-1, -1, -1, -1, -1, -1, -1, 18, -1, -1, -1}},  // RedisConnectionType
  {TSettingKind::Int, false, {-1, -1, -1, -1, -1, -1, -1, 19, -1, -1, -1}},  // RedisConnectionRole
  {TSettingKind::Int, false, {-1, -1, -1, -1, -1, -1, -1, 37, -1, -1, -1}},  // SentinelAuthenticationMode
  {TSettingKind::Text, false, {-1, -1, -1, -1, -1, -1, -1, 38, -1, -1, -1}}, // SentinelUsername
  {TSettingKind::Text, true, {-1, -1, -1, -1, -1, -1, -1, 39, -1, -1, -1}},  // SentinelPassword
  {TSettingKind::Bool, false, {-1, -1, -1, -1, -1, -1, -1, 40, -1, -1, -1}}, // SentinelSavePassword
  {TSettingKind::Text, false, {-1, -1, -1, -1, -1, -1, -1, 41, -1, -1, -1}}, // SentinelHostnameMain
  {TSettingKind::UInt, false, {-1, -1, -1, -1, -1, -1, -1, 42, -1, -1, -1}}, // SentinelPortMain
  {TSettingKind::Bool, false, {-1, -1, -1, -1, -1, -1, -1, 45, -1, -1, -1}}, // SentinelUseSSL
  {TSettingKind::Text, false, {-1, -1, -1, -1, -1, -1, -1, 47, -1, -1, -1}}, // SentinelMasterName
  {TSettingKind::Int, false, {-1, -1, 24, -1, -1, -1, -1, -1, -1, -1, -1}},  // PGSQLHostTypePreference
  {TSettingKind::Text, false, {-1, -1, -1, -1, -1, 29, -1, -1, -1, -1, -1}}, // CipherName
  {TSettingKind::Int, false, {-1, -1, -1, -1, -1, 30, -1, -1, -1, -1, -1}},  // CipherLegacyPageSize
};

// The sub-objects and lists of a settings object, per kind.
struct TStructure {
  std::array<int8_t, KindCount> HTTPTunnel, SSHTunnel, SSL, Compatibility, SentinelSSL, CustomDbList, MemberList,
    AttachedDbList, SentinelHostnames, SentinelPorts;
};
inline constexpr TStructure Structure{
  {41, 41, 34, -1, -1, 33, -1, -1, -1, -1, -1}, {43, 43, 36, 37, 39, -1, 48, 34, -1, 34, 29},
  {45, 45, 38, -1, -1, -1, 50, 36, -1, -1, -1}, {47, -1, -1, -1, -1, -1, -1, 49, -1, -1, -1},
  {-1, -1, -1, -1, -1, -1, -1, 46, -1, -1, -1}, {39, 39, 30, 33, 37, -1, 46, 30, -1, -1, -1},
  {-1, -1, 20, -1, -1, -1, 32, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, 31, -1, -1, -1, -1, -1},
  {-1, -1, -1, -1, -1, -1, -1, 43, -1, -1, -1}, {-1, -1, -1, -1, -1, -1, -1, 44, -1, -1, -1},
};

// The number of a setting for a kind; -1 for a key outside the table or a setting the kind lacks.
constexpr int32_t Number(TKindColumn kind, int key)
{
  return key < 0 || key >= SettingCount ? -1 : Settings[key].Numbers[std::size_t(kind)];
}

} // namespace ServerSettingsNumbers
