// The connections of the engine (the core library calls them servers): the local project that
// holds them, one object type per database kind, the settings object of each kind with its
// profiles, tunnels and lists, and the numbers by which the program reaches their properties.
// The types register themselves on first use (RegisterServerTypes).
#pragma once

#include "ObjectTypes.h"
#include "PropertyNumbers.h"
#include "ServerSettingsNumbers.h"
#include "cc_engine.h"

#include <QString>

#include <optional>
#include <vector>

namespace Engine {

// The database kinds, in the order of the settings numbering's columns.
using TServerKind = ServerSettingsNumbers::TKindColumn;
inline constexpr int ServerKindCount = ServerSettingsNumbers::KindCount;

// A virtual group: its names, the kind of objects it groups, and them.
namespace VirtualGroupProp {
#define DEVERIR_PROPERTY_TABLE "properties/files/VirtualGroup.tbl"
#include "PropertyConstants.inc"
} // namespace VirtualGroupProp

// Properties shared by every kind.
namespace ServerProp {
#define DEVERIR_PROPERTY_TABLE "properties/servers/Server.tbl"
#include "PropertyConstants.inc"
// A cloud connection's revision on its service, which its settings were read from.
inline constexpr int32_t CloudRevision = 1000;
} // namespace ServerProp
// What every kind's settings object numbers alike.
namespace SettingsProp {
#define DEVERIR_PROPERTY_TABLE "properties/servers/ServerSettings.tbl"
#include "PropertyConstants.inc"
} // namespace SettingsProp
// Those of each kind: its child list (databases, schemas or catalogs) and its own.
namespace MySqlServerProp {
#define DEVERIR_PROPERTY_TABLE "properties/servers/MySqlServer.tbl"
#include "PropertyConstants.inc"
} // namespace MySqlServerProp
namespace MariaDbServerProp {
#define DEVERIR_PROPERTY_TABLE "properties/servers/MariaDbServer.tbl"
#include "PropertyConstants.inc"
} // namespace MariaDbServerProp
namespace PgServerProp {
#define DEVERIR_PROPERTY_TABLE "properties/servers/PgServer.tbl"
#include "PropertyConstants.inc"
} // namespace PgServerProp
namespace SqliteServerProp {
#define DEVERIR_PROPERTY_TABLE "properties/servers/SqliteServer.tbl"
#include "PropertyConstants.inc"
} // namespace SqliteServerProp
namespace ChartsFileServerProp {
#define DEVERIR_PROPERTY_TABLE "properties/servers/ChartsFileServer.tbl"
#include "PropertyConstants.inc"
} // namespace ChartsFileServerProp
namespace OracleServerProp {
#define DEVERIR_PROPERTY_TABLE "properties/servers/OracleServer.tbl"
#include "PropertyConstants.inc"
} // namespace OracleServerProp
namespace SqlServerServerProp {
#define DEVERIR_PROPERTY_TABLE "properties/servers/SqlServerServer.tbl"
#include "PropertyConstants.inc"
} // namespace SqlServerServerProp
namespace MongoDbServerProp {
#define DEVERIR_PROPERTY_TABLE "properties/servers/MongoDbServer.tbl"
#include "PropertyConstants.inc"
} // namespace MongoDbServerProp
namespace RedisServerProp {
#define DEVERIR_PROPERTY_TABLE "properties/servers/RedisServer.tbl"
#include "PropertyConstants.inc"
} // namespace RedisServerProp
namespace OdbcServerProp {
#define DEVERIR_PROPERTY_TABLE "properties/servers/OdbcServer.tbl"
#include "PropertyConstants.inc"
} // namespace OdbcServerProp
namespace SnowflakeServerProp {
#define DEVERIR_PROPERTY_TABLE "properties/servers/SnowflakeServer.tbl"
#include "PropertyConstants.inc"
} // namespace SnowflakeServerProp
namespace DamengServerProp {
#define DEVERIR_PROPERTY_TABLE "properties/servers/DamengServer.tbl"
#include "PropertyConstants.inc"
} // namespace DamengServerProp

// A saved query: the .sql file of that name in its connection's data folder.
namespace QueryProp {
#define DEVERIR_PROPERTY_TABLE "properties/files/FileProperties.tbl"
#include "PropertyConstants.inc"
#define DEVERIR_PROPERTY_TABLE "properties/files/Query.tbl"
#include "PropertyConstants.inc"
} // namespace QueryProp

// The sub-objects of a connection's settings.
namespace SslProp {
#define DEVERIR_PROPERTY_TABLE "properties/connections/SSL.tbl"
#include "PropertyConstants.inc"
} // namespace SslProp
namespace SshProp {
#define DEVERIR_PROPERTY_TABLE "properties/connections/SSHTunnel.tbl"
#include "PropertyConstants.inc"
} // namespace SshProp
namespace HttpTunnelProp {
#define DEVERIR_PROPERTY_TABLE "properties/connections/HTTPTunnel.tbl"
#include "PropertyConstants.inc"
} // namespace HttpTunnelProp
namespace MemberEntryProp {
#define DEVERIR_PROPERTY_TABLE "properties/connections/MemberEntry.tbl"
#include "PropertyConstants.inc"
} // namespace MemberEntryProp
namespace CustomDbEntryProp {
#define DEVERIR_PROPERTY_TABLE "properties/connections/CustomDbEntry.tbl"
#include "PropertyConstants.inc"
} // namespace CustomDbEntryProp
namespace AttachedDbEntryProp {
#define DEVERIR_PROPERTY_TABLE "properties/connections/AttachedDbEntry.tbl"
#include "PropertyConstants.inc"
} // namespace AttachedDbEntryProp
namespace MySqlCompatibilityProp {
#define DEVERIR_PROPERTY_TABLE "properties/connections/MySqlCompatibility.tbl"
#include "PropertyConstants.inc"
} // namespace MySqlCompatibilityProp
namespace RedisCompatibilityProp {
#define DEVERIR_PROPERTY_TABLE "properties/connections/RedisCompatibility.tbl"
#include "PropertyConstants.inc"
} // namespace RedisCompatibilityProp

namespace ProjectProp {
#define DEVERIR_PROPERTY_TABLE "properties/files/Project.tbl"
#include "PropertyConstants.inc"
} // namespace ProjectProp

// The settings keys that the engine itself reads.
namespace SettingsKey {
inline constexpr int ServiceProvider = 0;
inline constexpr int Hostname = 1;
inline constexpr int Port = 2;
inline constexpr int Username = 5;
inline constexpr int Password = 8;
inline constexpr int SavePassword = 10;
inline constexpr int UseConnectionTimeout = 20;
inline constexpr int ConnectionTimeout = 21;
inline constexpr int UseReadTimeout = 22;
inline constexpr int ReadTimeout = 23;
inline constexpr int UseWriteTimeout = 24;
inline constexpr int WriteTimeout = 25;
inline constexpr int UseSocketFile = 33;
inline constexpr int SocketFile = 34;
inline constexpr int UseHttp = 36;
inline constexpr int UseSsh = 37;
inline constexpr int UseSsl = 38;
inline constexpr int InitialDatabase = 43;
inline constexpr int DatabaseFile = 44;
inline constexpr int IsEncrypted = 45;
inline constexpr int SaveEncryptPassword = 46;
inline constexpr int EncryptPassword = 47;
inline constexpr int ConnectionString = 67;
inline constexpr int DataSourceName = 68;
inline constexpr int SentinelAuthenticationMode = 75;
inline constexpr int SentinelUsername = 76;
inline constexpr int SentinelPassword = 77;
inline constexpr int SentinelSavePassword = 78;
inline constexpr int SentinelHostname = 79;
inline constexpr int SentinelPort = 80;
inline constexpr int SentinelUseSsl = 81;
inline constexpr int CipherName = 84;
inline constexpr int CipherLegacyPageSize = 85;
} // namespace SettingsKey

int32_t ServerTypeOf(TServerKind kind);
// The core library's connection type (TCCConnType) of the kind.
int32_t ConnTypeOfKind(TServerKind kind);
int32_t SettingsTypeOf(TServerKind kind);
// The kind of a server or settings object type; nothing for any other type.
std::optional<TServerKind> ServerKindOfType(int32_t type);
bool IsServerType(int32_t type);
// The property of the server that holds its databases or schemas.
int32_t ServerChildrenProperty(TServerKind kind);
// The same for a connection object; -1 for any other object.
int32_t ServerChildrenPropertyOf(TDeverirHandle server);
// The property number of a settings key for the kind; -1 when the kind has no such setting.
int32_t SettingsProperty(TServerKind kind, int key);
// The settings' list of cluster members for the kind; -1 when the kind has none.
int32_t MemberListProperty(TServerKind kind);

// Whether objects of the type are kept in the saved connections: the project, its groups of
// connections, connections, their settings and the settings' sub-objects and entries (saved
// queries are files of their own).
bool IsStoredType(int32_t type);
// Whether the property of a stored object of the type holds a secret, written enciphered: the
// passwords, passphrases and keys of settings, tunnels, SSL options and attached databases.
bool IsSecretProperty(int32_t type, int32_t property);
// The flag of the object that says whether the secret in the property is saved (a tunnel's
// "save password" and "save passphrase"); -1 for a secret that no flag of its own governs.
int32_t SecretSaveFlag(int32_t type, int32_t property);

// Registers the project, server and settings types once; later calls do nothing.
void RegisterServerTypes();

// The settings object a server connects with: its active profile's, or its own; 0 for none.
TDeverirHandle ActiveSettingsOf(TDeverirHandle server);

} // namespace Engine
