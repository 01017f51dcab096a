/*
 * Declares the object types of projects, saved connections, their settings and sub-objects, and
 * answers questions about them by type number. Two sets of tables drive it, ServerKinds here and
 * the numbers of ServerSettingsNumbers.h, both indexed by the value of TServerKind, so their order
 * must match that enumeration. RegisterServerTypes comes first: it registers the types once per
 * process and attaches InitializeServer and InitializeSettings, which give a new connection its
 * settings and new settings their tunnel, SSL and compatibility objects. The remaining functions
 * map between kinds, types and property numbers, tell which properties are secret, or read a
 * connection's active settings from the object store.
 */
#include "sql/EngineServers.h"

#include "sql/EngineDbObjects.h"
#include "sql/EngineFilterCriteria.h"
#include "sql/EngineServerUsers.h"
#include "sql/EngineSqlCipher.h"
#include "store/EngineFilterSorts.h"
#include "sql/EngineMongoDbObjects.h"
#include "store/EngineObjectStore.h"
#include "store/EngineObjectTypes.h"
#include "sql/EngineSnippets.h"
#include "ServerSettingsNumbers.h"

#include <array>
#include <mutex>

namespace Engine {

namespace {

using enum TPropertyKind;

// A connection kind has two object types, one for the connection and one for its settings; a row
// ties them together, so either number leads back to the kind.
struct TServerKindRow {
  int32_t ServerType;
  int32_t SettingsType;
  // InitializeServer writes this into each new connection's ConnType property. It follows neither
  // the row order nor the type numbers: the second row has 6, the third 2.
  int32_t ConnType; // TCCConnType
  // The property that holds the connection's children, whose number depends on the kind.
  int32_t Children;
};

// In the order of TServerKind.
constexpr std::array<TServerKindRow, ServerKindCount> ServerKinds{{
  {798, 813, 1, MySqlServerProp::Children},
  {796, 811, 6, MariaDbServerProp::Children},
  {801, 816, 2, PgServerProp::Children},
  {800, 815, 3, OracleServerProp::Children},
  {806, 821, 5, SqlServerServerProp::Children},
  {805, 820, 4, SqliteServerProp::Children},
  {797, 812, 8, MongoDbServerProp::Children},
  {802, 817, 11, RedisServerProp::Children},
  {799, 814, 7, OdbcServerProp::Children},
  {803, 818, 12, SnowflakeServerProp::Children},
  {804, 819, 13, DamengServerProp::Children},
}};

namespace Numbers = ServerSettingsNumbers;

// The switch has no default, so a compiler can point out a setting kind added later; the return
// after it covers a value outside the enumeration.
TPropertyKind SettingPropertyKind(Numbers::TSettingKind kind)
{
  switch (kind) {
  case Numbers::TSettingKind::Text:
    return Text;
  case Numbers::TSettingKind::Int:
    return Int32;
  case Numbers::TSettingKind::UInt:
    return UInt32;
  case Numbers::TSettingKind::Bool:
    return Bool;
  }
  return Text;
}

// The settings' own holder of its sub-objects, which its handle properties point at.
constexpr int32_t SettingsOwned = 1001;

// The kind's value serves as row in ServerKinds and as column in the settings' number tables.
// PostgreSQL, the third row, is 2 in both, so a new kind needs its place in each of them at the
// same position.
int KindColumnOf(TServerKind kind) { return int(kind); }

// Passed as the test of a list that takes connections of different kinds, where naming a single
// object type would not do.
bool AcceptsServer(int32_t type) { return IsServerType(type); }
// A type has properties once it is registered, so this admits registered types and refuses unknown
// numbers. The Owned lists use it because their members differ in type.
bool AcceptsAnyType(int32_t type) { return PropertiesOf(type) != nullptr; }

// Children uses a test instead of a type because a project mixes connection kinds. The two lists
// of virtual groups share one object type and are told apart by property alone.
TPropertyDefs ProjectProperties()
{
  return {
    {ProjectProp::Name, {Text}},
    {ProjectProp::DisplayName, {Text}},
    {ProjectProp::ProjectType, {Int32}},
    {ProjectProp::Children, {Objects, {}, AcceptsServer}},
    {ProjectProp::ServerVirtualGroups, {Objects, TObjectType(ObjectTypeNumber::VirtualGroup)}},
    {ProjectProp::Snippets, {Objects, TObjectType(ObjectTypeNumber::Snippet)}},
    {ProjectProp::AIAssistantQueries, {Objects, TObjectType(ObjectTypeNumber::AIAssistantQuery)}},
    // A cloud project's own: its owner, UUID and the user's role in it, and its charts workspaces.
    {ProjectProp::CloudOwnerUserID, {Text}},
    {ProjectProp::CloudOwnerUUID, {Text}},
    {ProjectProp::CloudProjectUUID, {Text}},
    {ProjectProp::CloudProjectIsSharedByOthers, {Bool}},
    {ProjectProp::CloudProjectRole, {Text}},
    {ProjectProp::CloudProjectMembersCount, {Int32}},
    {ProjectProp::CloudOwnerFullName, {Text}},
    {ProjectProp::ChartsWorkspaces, {Objects, TObjectType(ObjectTypeNumber::ChartsWorkspace)}},
    {ProjectProp::ChartsWorkspaceVirtualGroups, {Objects, TObjectType(ObjectTypeNumber::VirtualGroup)}},
  };
}

// Builds the definitions in three layers: what connections have in common, what the kind adds, and
// the lists of users and roles. RegisterServerTypes also uses SQLite's result as the base of the
// charts file connection.
TPropertyDefs ServerProperties(TServerKind kind)
{
  // Profiles accept settings of the connection's own kind only. Owned holds the settings object
  // itself, while ActiveSettings and DefaultSettings merely point at one. The last entry's number
  // comes from ServerKinds, as the children's property differs by kind.
  TPropertyDefs defs{
    {ServerProp::Name, {Text}},
    {ServerProp::OldName, {Text}},
    {ServerProp::DisplayName, {Text}},
    {ServerProp::ServerVersionStr, {Text}},
    {ServerProp::HTTPTunnelVersionStr, {Text}},
    {ServerProp::VirtualGroup, {Handle}},
    {ServerProp::ActiveSettings, {Handle}},
    {ServerProp::DefaultSettings, {Handle}},
    {ServerProp::Profiles, {Objects, TObjectType(SettingsTypeOf(kind))}},
    {ServerProp::Queries, {Objects, TObjectType(ObjectTypeNumber::Query)}},
    {ServerProp::IsCloudObject, {Bool}},
    {ServerProp::CloudCreatedUser, {Text}},
    {ServerProp::CloudModifiedUser, {Text}},
    {ServerProp::CloudModifiedUserUUID, {Text}},
    {ServerProp::CloudCreatedUnixTimestamp, {Int64}},
    {ServerProp::CloudModifiedUnixTimestamp, {Int64}},
    {ServerProp::CloudFileSizeInByte, {Int64}},
    {ServerProp::CloudObjectUUID, {Text}},
    {ServerProp::CloudRevision, {Int32}},
    {ServerProp::CloudExistInServer, {Bool}},
    {ServerProp::CloudSyncStatus, {Int32}},
    {ServerProp::CreateTime, {Text}},
    {ServerProp::ModifyTime, {Text}},
    {ServerProp::AccessTime, {Text}},
    {ServerProp::SettingsSavePath, {Text}},
    {ServerProp::IsStarred, {Bool}},
    {ServerProp::IsHidden, {Bool}},
    {ServerProp::LabelColor, {UInt32}},
    {ServerProp::Remarks, {Text}},
    {ServerProp::Model, {Handle}},
    {ServerProp::ConnType, {Int32}},
    {ServerProp::Owned, {Objects, {}, AcceptsAnyType}},
    {ServerProp::DataFolder, {Text}},
    {ServerProp::ImportFileType, {Text}},
    {ServerProp::ImportSourceFile, {Text}},
    {ServerChildrenProperty(kind), {Objects, {}, IsServerChildType}},
  };
  // MongoDB, Redis and ODBC add nothing of their own and take the default.
  switch (kind) {
  case TServerKind::MySql:
    defs.insert({{MySqlServerProp::Edition, {Int32}},
                 {MySqlServerProp::LowerCaseTableNames, {Int32}},
                 {MySqlServerProp::IsSupportNDB, {Bool}}});
    break;
  case TServerKind::MariaDb:
    defs.insert({{MariaDbServerProp::Edition, {Int32}}, {MariaDbServerProp::LowerCaseTableNames, {Int32}}});
    break;
  case TServerKind::PostgreSql:
    defs.insert({{PgServerProp::Edition, {Int32}},
                 {PgServerProp::PGLastSystemOID, {UInt32}},
                 {PgServerProp::DatabaseMode, {Int32}}});
    break;
  case TServerKind::Oracle:
    defs.insert({{OracleServerProp::Edition, {Int32}}});
    break;
  case TServerKind::SqlServer:
    defs.insert({{SqlServerServerProp::Edition, {Int32}}});
    break;
  case TServerKind::Sqlite:
    defs.insert({{SqliteServerProp::Edition, {Int32}}});
    break;
  case TServerKind::Snowflake:
    // Organization, account and account locator; the warehouse and role in use.
    defs.insert({{SnowflakeServerProp::CurrentOrganizationName, {Text}},
                 {SnowflakeServerProp::CurrentAccountName, {Text}},
                 {SnowflakeServerProp::CurrentAccountLocator, {Text}},
                 {SnowflakeServerProp::CurrentWarehouse, {Text}},
                 {SnowflakeServerProp::CurrentRole, {Text}}});
    break;
  case TServerKind::Dameng:
    defs.insert({{DamengServerProp::DatabaseStatus, {Int32}},
                 {DamengServerProp::DatabaseRole, {Int32}},
                 {DamengServerProp::IsDatabaseArchiveMode, {Bool}}});
    break;
  default:
    break;
  }
  // The numbers come from the same table that FetchServerUsers and FetchServerRoles look up, so a
  // list they fill is one declared here.
  AddServerUserLists(kind, defs);
  return defs;
}

// The settings' own names and cloud fields are fixed; the rest is taken from tables that hold one
// property number per kind, a negative one meaning that the kind lacks the setting.
TPropertyDefs SettingsProperties(TServerKind kind)
{
  using namespace SettingsProp;
  TPropertyDefs defs{
    {Name, {Text}},
    {OldName, {Text}},
    {DisplayName, {Text}},
    {IsCloudObject, {Bool}},
    {CloudCreatedUser, {Text}},
    {CloudModifiedUser, {Text}},
    {CloudModifiedUserUUID, {Text}},
    {CloudCreatedUnixTimestamp, {Int64}},
    {CloudModifiedUnixTimestamp, {Int64}},
    {CloudFileSizeInByte, {Int64}},
    {CloudCommitUUID, {Text}},
    {CloudObjectUUID, {Text}},
    {CloudChecksum, {Text}},
    {CloudExistInServer, {Bool}},
    {CloudSyncStatus, {Int32}},
  };
  // The same setting may have a different number in each kind, so the row is read at the kind's
  // column and skipped when that is negative.
  for (const Numbers::TSettingRow& row : Numbers::Settings)
    if (const int number = row.Numbers[size_t(KindColumnOf(kind))]; number >= 0)
      defs.insert({number, {SettingPropertyKind(row.Kind)}});
  const Numbers::TStructure& s = Numbers::Structure;
  const size_t c = size_t(KindColumnOf(kind));
  // These properties only point at sub-objects; the objects live in the SettingsOwned list
  // declared further down and are made by InitializeSettings.
  for (const int8_t handle : {s.HTTPTunnel[c], s.SSHTunnel[c], s.SSL[c], s.Compatibility[c], s.SentinelSSL[c]})
    if (handle >= 0)
      defs.insert({handle, {Handle}});
  // Declares a list property unless the kind has no number for it.
  auto list = [&](int8_t number, TPropertyDef def) {
    if (number >= 0)
      defs.insert({number, def});
  };
  list(s.CustomDbList[c], {Objects, TObjectType(ObjectTypeNumber::ServerSettingsCustomDbEntry)});
  list(s.MemberList[c], {Objects, TObjectType(ObjectTypeNumber::ServerSettingsMemberEntry)});
  list(s.AttachedDbList[c], {Objects, TObjectType(ObjectTypeNumber::ServerSettingsAttachedDbEntry)});
  list(s.SentinelHostnames[c], {TextList});
  list(s.SentinelPorts[c], {IntList});
  // Needed by every kind, since InitializeSettings creates the sub-objects in this list. Its
  // number has to stay clear of the settings' own numbers.
  defs.insert({SettingsOwned, {Objects, {}, AcceptsAnyType}});
  if (kind == TServerKind::MongoDb)
    defs.insert({MongoDbProp::DocumentFolder, {Text}});
  return defs;
}

// A new sub-object of the owner's own list, and the handle property that names it.
void AddOwnedSubObject(TObjectWriter& writer, int32_t ownedList, int32_t handleProperty, int32_t type)
{
  // When no child could be made the handle property is left unset, so it never names an object
  // that does not exist.
  if (const TDeverirHandle child = writer.NewChild(ownedList, type))
    writer.Set(handleProperty, THandleRef{child});
}

// Set as the Initialize hook of the settings types. It makes the sub-objects that the kind has and
// does nothing for an object of another type.
void InitializeSettings(TDeverirHandle settings)
{
  const std::optional<TServerKind> kind = ServerKindOfType(ObjectTypeOf(settings));
  if (!kind)
    return;
  const size_t c = size_t(KindColumnOf(*kind));
  const Numbers::TStructure& s = Numbers::Structure;
  TObjectWriter writer(settings);
  // Each pair gives the handle property and the type to create, with a negative property for a
  // sub-object that the kind lacks. SSL appears twice: the connection's and the sentinels' are
  // objects of one type, told apart by the property that points at them.
  const std::pair<int8_t, int32_t> subObjects[] = {
    {s.HTTPTunnel[c], ObjectTypeNumber::HTTPTunnel},
    {s.SSHTunnel[c], ObjectTypeNumber::SSHTunnel},
    {s.SSL[c], ObjectTypeNumber::SSL},
    {s.Compatibility[c], *kind == TServerKind::Redis ? ObjectTypeNumber::ServerCompatibility_REDIS
                                                     : ObjectTypeNumber::ServerCompatibility_MYSQL},
    {s.SentinelSSL[c], ObjectTypeNumber::SSL},
  };
  for (const auto& [number, type] : subObjects)
    if (number >= 0)
      AddOwnedSubObject(writer, SettingsOwned, number, type);
}

// Set as the Initialize hook of the connection types, the charts file connection included; that
// one resolves to SQLite and so gets SQLite's connection type, 4, and its settings type, 820.
void InitializeServer(TDeverirHandle server)
{
  const std::optional<TServerKind> kind = ServerKindOfType(ObjectTypeOf(server));
  if (!kind)
    return;
  TObjectWriter writer(server);
  writer.Set(ServerProp::ConnType, ServerKinds[size_t(KindColumnOf(*kind))].ConnType);
  // Both references start out at the same settings object, so a new connection uses its default
  // settings until another one is made active. If the object cannot be made, both stay unset and
  // ActiveSettingsOf has nothing to return.
  if (const TDeverirHandle settings = writer.NewChild(ServerProp::Owned, SettingsTypeOf(*kind))) {
    // Wrapped in THandleRef because GetServiceProvider and ActiveSettingsOf read the property back
    // as that type; a bare number would not be recognised.
    writer.Set(ServerProp::DefaultSettings, THandleRef{settings});
    writer.Set(ServerProp::ActiveSettings, THandleRef{settings});
  }
}

// Types that hang below connections and settings. Their text properties include secrets, and a
// secret added here also has to be entered in IsSecretProperty to be recognised as one.
void RegisterSubObjectTypes()
{
  RegisterObjectType(ObjectTypeNumber::Query, {{QueryProp::OldName, {Text}},
                                               {QueryProp::Name, {Text}},
                                               {QueryProp::DisplayName, {Text}},
                                               {QueryProp::VirtualGroup, {Handle}},
                                               {QueryProp::FileSize, {Int64}},
                                               {QueryProp::CreateTime, {Text}},
                                               {QueryProp::ModifyTime, {Text}},
                                               {QueryProp::AccessTime, {Text}},
                                               {QueryProp::Path, {Text}},
                                               {QueryProp::IsExternalQuery, {Bool}}});
  // Password and Passphrase each have a save flag beside them; SecretSaveFlag holds the pairing.
  RegisterObjectType(ObjectTypeNumber::SSHTunnel, {{SshProp::Host, {Text}},
                                                   {SshProp::Port, {UInt32}},
                                                   {SshProp::Username, {Text}},
                                                   {SshProp::AuthenticationMethod, {Int32}},
                                                   {SshProp::Password, {Text}},
                                                   {SshProp::SavePassword, {Bool}},
                                                   {SshProp::Passphrase, {Text}},
                                                   {SshProp::SavePassphrase, {Bool}},
                                                   {SshProp::PrivateKey, {Text}}});
  RegisterObjectType(ObjectTypeNumber::HTTPTunnel, {{HttpTunnelProp::URL, {Text}},
                                                    {HttpTunnelProp::EncodeBase64, {Bool}},
                                                    {HttpTunnelProp::UsePasswordAuth, {Bool}},
                                                    {HttpTunnelProp::Username, {Text}},
                                                    {HttpTunnelProp::Password, {Text}},
                                                    {HttpTunnelProp::SavePassword, {Bool}},
                                                    {HttpTunnelProp::UseCA, {Bool}},
                                                    {HttpTunnelProp::ClientKey, {Text}},
                                                    {HttpTunnelProp::ClientCert, {Text}},
                                                    {HttpTunnelProp::CACert, {Text}},
                                                    {HttpTunnelProp::Passphrase, {Text}},
                                                    {HttpTunnelProp::UseProxy, {Bool}},
                                                    {HttpTunnelProp::Host, {Text}},
                                                    {HttpTunnelProp::Port, {UInt32}},
                                                    {HttpTunnelProp::ProxyUsername, {Text}},
                                                    {HttpTunnelProp::ProxyPassword, {Text}},
                                                    {HttpTunnelProp::SaveProxyPassword, {Bool}}});
  // Filled by kind of value in two loops, text first and then flags, so a new SSL property goes
  // into the loop that matches its type. The connection's SSL and the sentinels' SSL both use this
  // one definition.
  TPropertyDefs ssl;
  for (const int32_t text :
       {SslProp::ClientKeyFile, SslProp::ClientCertFile, SslProp::ClientKeyPassword, SslProp::CA, SslProp::Cipher,
        SslProp::RootCert, SslProp::CRLFile, SslProp::Mode, SslProp::ServerNameIndication})
    ssl[text] = {Text};
  for (const int32_t flag : {SslProp::UseAuthentication, SslProp::SaveClientKeyPassword, SslProp::VerifyCAName,
                             SslProp::WeakCertValidation, SslProp::AllowInvalidHostName})
    ssl[flag] = {Bool};
  RegisterObjectType(ObjectTypeNumber::SSL, ssl);
  // The properties come in pairs, a value and the flag that goes with it, so an addition here
  // usually means two entries.
  RegisterObjectType(ObjectTypeNumber::ServerCompatibility_MYSQL,
                     {{MySqlCompatibilityProp::OverrideLowerCaseTableNames, {Bool}},
                      {MySqlCompatibilityProp::LowerCaseTableNames, {Int32}},
                      {MySqlCompatibilityProp::OverrideSQLMode, {Bool}},
                      {MySqlCompatibilityProp::SQLMode, {Text}},
                      {MySqlCompatibilityProp::OverrideIsSupportNDB, {Bool}},
                      {MySqlCompatibilityProp::IsSupportNDB, {Bool}},
                      {MySqlCompatibilityProp::OverrideDatabaseListingMethod, {Bool}},
                      {MySqlCompatibilityProp::DatabaseListingMethod, {Int32}},
                      {MySqlCompatibilityProp::OverrideViewListingMethod, {Bool}},
                      {MySqlCompatibilityProp::ViewListingMethod, {Int32}}});
  RegisterObjectType(
    ObjectTypeNumber::ServerCompatibility_REDIS,
    {{RedisCompatibilityProp::OverrideServerVersion, {Bool}}, {RedisCompatibilityProp::ServerVersion, {Int32}}});
  // This entry type and the two after it are the members of the MemberList, CustomDbList and
  // AttachedDbList properties that SettingsProperties declares for the kinds that have them.
  RegisterObjectType(ObjectTypeNumber::ServerSettingsMemberEntry, {{MemberEntryProp::Hostname, {Text}},
                                                                   {MemberEntryProp::Port, {UInt32}},
                                                                   {MemberEntryProp::Status, {Int32}},
                                                                   {MemberEntryProp::State, {Text}}});
  RegisterObjectType(ObjectTypeNumber::ServerSettingsCustomDbEntry,
                     {{CustomDbEntryProp::Name, {Text}}, {CustomDbEntryProp::AutoOpen, {Bool}}});
  RegisterObjectType(ObjectTypeNumber::ServerSettingsAttachedDbEntry, {{AttachedDbEntryProp::Name, {Text}},
                                                                       {AttachedDbEntryProp::Path, {Text}},
                                                                       {AttachedDbEntryProp::IsEncrypted, {Bool}},
                                                                       {AttachedDbEntryProp::EncryptPassword, {Text}}});
}

} // namespace

// This lookup and the three after it index the table without a range check, so the kind has to be
// a real one, such as ServerKindOfType returns.
int32_t ServerTypeOf(TServerKind kind) { return ServerKinds[size_t(KindColumnOf(kind))].ServerType; }
int32_t SettingsTypeOf(TServerKind kind) { return ServerKinds[size_t(KindColumnOf(kind))].SettingsType; }
int32_t ConnTypeOfKind(TServerKind kind) { return ServerKinds[size_t(KindColumnOf(kind))].ConnType; }
int32_t ServerChildrenProperty(TServerKind kind) { return ServerKinds[size_t(KindColumnOf(kind))].Children; }

int32_t ServerChildrenPropertyOf(TDeverirHandle server)
{
  const int32_t type = ObjectTypeOf(server);
  // The dereference relies on the test before it: IsServerType is true only for a type that has a
  // kind. A settings object has a kind too, yet gets -1 here, as it holds no children of a
  // connection.
  return IsServerType(type) ? ServerChildrenProperty(*ServerKindOfType(type)) : -1;
}

std::optional<TServerKind> ServerKindOfType(int32_t type)
{
  // A workspace's file connection is an SQLite connection that knows the file it came from.
  if (type == ObjectTypeNumber::ChartsFileServer)
    return TServerKind::Sqlite;
  // Either type number of a row leads to its kind: 801 and 816 both stand in the third row, index
  // 2, and give PostgreSQL. The cast back from the index is right only while the table keeps the
  // order of TServerKind.
  for (size_t i = 0; i < ServerKinds.size(); ++i)
    if (ServerKinds[i].ServerType == type || ServerKinds[i].SettingsType == type)
      return TServerKind(i);
  return std::nullopt;
}

// Separates connections from their settings, which ServerKindOfType does not. Type 813 belongs to
// MySQL, but that kind's server type is 798, so the answer is false. The charts file connection
// has no row of its own and is admitted by name.
bool IsServerType(int32_t type)
{
  const std::optional<TServerKind> kind = ServerKindOfType(type);
  return kind && (ServerTypeOf(*kind) == type || type == ObjectTypeNumber::ChartsFileServer);
}

// The cast assumes that TKindColumn lists the kinds in the order of TServerKind.
int32_t SettingsProperty(TServerKind kind, int key) { return Numbers::Number(Numbers::TKindColumn(kind), key); }

// Negative for a kind whose settings have no member list, so the result needs a test before it is
// used as a property.
int32_t MemberListProperty(TServerKind kind) { return Numbers::Structure.MemberList[size_t(KindColumnOf(kind))]; }

// The sub-object types are listed by name, and the default adds the connections and settings of
// each kind. Types such as Query and Snippet are in neither group and answer false.
bool IsStoredType(int32_t type)
{
  switch (type) {
  case ObjectTypeNumber::Project:
  case ObjectTypeNumber::HTTPTunnel:
  case ObjectTypeNumber::SSHTunnel:
  case ObjectTypeNumber::SSL:
  case ObjectTypeNumber::ServerCompatibility_MYSQL:
  case ObjectTypeNumber::ServerCompatibility_REDIS:
  case ObjectTypeNumber::ServerSettingsMemberEntry:
  case ObjectTypeNumber::ServerSettingsCustomDbEntry:
  case ObjectTypeNumber::ServerSettingsAttachedDbEntry:
  case ObjectTypeNumber::VirtualGroup:
    return true;
  default:
    return ServerKindOfType(type).has_value();
  }
}

// Property numbers have meaning only together with their type, so the type is settled first. The
// sub-objects are answered by name, the settings from the Secret mark of the number table.
bool IsSecretProperty(int32_t type, int32_t property)
{
  switch (type) {
  case ObjectTypeNumber::SSHTunnel:
    return property == SshProp::Password || property == SshProp::Passphrase;
  case ObjectTypeNumber::HTTPTunnel:
    return property == HttpTunnelProp::Password || property == HttpTunnelProp::Passphrase ||
           property == HttpTunnelProp::ProxyPassword;
  case ObjectTypeNumber::SSL:
    return property == SslProp::ClientKeyPassword;
  case ObjectTypeNumber::ServerSettingsAttachedDbEntry:
    return property == AttachedDbEntryProp::EncryptPassword; // the database file's key
  default:
    break;
  }
  const std::optional<TServerKind> kind = ServerKindOfType(type);
  // A connection's properties must not be looked up among the settings' numbers: the same number
  // can mean something else there. The secrets are kept in the settings and their sub-objects.
  if (!kind || IsServerType(type))
    return false;
  // The mark belongs to the setting as a whole, but the number compared is that of this kind.
  for (const Numbers::TSettingRow& row : Numbers::Settings)
    if (row.Secret && row.Numbers[size_t(KindColumnOf(*kind))] == property)
      return true;
  return false;
}

// Gives the property that says whether a secret is to be saved. The -1 means that the table names
// no flag for the pair, not that the property is no secret: the HTTP tunnel's Passphrase is secret
// and yet yields -1.
int32_t SecretSaveFlag(int32_t type, int32_t property)
{
  struct TSavedSecret {
    int32_t Type;
    int32_t Secret;
    int32_t SaveFlag;
  };
  static constexpr TSavedSecret Rows[] = {
    {ObjectTypeNumber::SSHTunnel, SshProp::Password, SshProp::SavePassword},
    {ObjectTypeNumber::SSHTunnel, SshProp::Passphrase, SshProp::SavePassphrase},
    {ObjectTypeNumber::HTTPTunnel, HttpTunnelProp::Password, HttpTunnelProp::SavePassword},
    {ObjectTypeNumber::HTTPTunnel, HttpTunnelProp::ProxyPassword, HttpTunnelProp::SaveProxyPassword}};
  // Both columns are compared because the two tunnel types number their properties independently.
  for (const TSavedSecret& row : Rows)
    if (row.Type == type && row.Secret == property)
      return row.SaveFlag;
  return -1;
}

// May be called repeatedly and from several threads: the first call registers, and others arriving
// meanwhile wait until it is done. Nothing called from the lambda may call this function again, as
// it would wait for itself.
void RegisterServerTypes()
{
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterDbObjectTypes();
    RegisterServerUserTypes();
    RegisterSubObjectTypes();
    RegisterSnippetTypes();
    RegisterFilterSortTypes();
    RegisterFilterCriteriaList();
    RegisterCipherSchemeList();
    RegisterObjectType(ObjectTypeNumber::Project, ProjectProperties(), {TAncestorKind::Project});
    RegisterObjectType(ObjectTypeNumber::VirtualGroup, {{VirtualGroupProp::OldName, {Text}},
                                                        {VirtualGroupProp::Name, {Text}},
                                                        {VirtualGroupProp::DisplayName, {Text}},
                                                        {VirtualGroupProp::GroupType, {Int32}},
                                                        {VirtualGroupProp::CloudObjectUUID, {Text}},
                                                        {VirtualGroupProp::Objects, {HandleList}}});
    // Each kind gets two types, settings and connection, with their own traits. A kind added to
    // the tables is registered here without further code.
    for (int i = 0; i < ServerKindCount; ++i) {
      const auto kind = TServerKind(i);
      TObjectTraits settingsTraits;
      settingsTraits.Initialize = InitializeSettings;
      RegisterObjectType(SettingsTypeOf(kind), SettingsProperties(kind), settingsTraits);
      TObjectTraits serverTraits;
      // Marks the type as the ancestor that AncestorOf looks for when asked for a connection,
      // which is how GetServiceProvider gets from an object below to its connection.
      serverTraits.Kind = TAncestorKind::Server;
      serverTraits.ConnTypeProperty = ServerProp::ConnType;
      serverTraits.Initialize = InitializeServer;
      RegisterObjectType(ServerTypeOf(kind), ServerProperties(kind), serverTraits);
      if (kind == TServerKind::Sqlite) {
        // The charts file connection is SQLite's definition with four properties added. It shares
        // the connection traits, so it too counts as an ancestor and is given settings when it is
        // created.
        TPropertyDefs file = ServerProperties(kind);
        file.insert({{ChartsFileServerProp::FileDatabaseName, {Text}},
                     {ChartsFileServerProp::Import, {Handle}},
                     {ChartsFileServerProp::SourceFile, {Text}},
                     {ChartsFileServerProp::FileType, {Int32}}});
        RegisterObjectType(ObjectTypeNumber::ChartsFileServer, std::move(file), serverTraits);
      }
    }
  });
}

// A connection keeps its service provider in its active settings; whatever lies below a
// connection answers its connection's.
int32_t GetServiceProvider(TDeverirHandle object)
{
  // The object may be the connection itself or lie below one; without either, as for a project,
  // the type's own trait answers.
  const TDeverirHandle server = IsServerType(ObjectTypeOf(object)) ? object : AncestorOf(object, TAncestorKind::Server);
  const std::optional<TServerKind> kind = server ? ServerKindOfType(ObjectTypeOf(server)) : std::nullopt;
  if (!kind)
    return ServiceProviderTrait(object);
  const std::optional<TPropertyValue> active = ReadObjectProperty(server, ServerProp::ActiveSettings);
  const THandleRef* settings = active ? std::get_if<THandleRef>(&*active) : nullptr;
  // Each step of the way may come up empty: no active settings, a zero handle, no stored value. In
  // each case the provider stays unset and the result is 0. The property number depends on the
  // kind, hence the lookup by key.
  const std::optional<TPropertyValue> provider =
    settings && settings->Handle
      ? ReadObjectProperty(settings->Handle, SettingsProperty(*kind, SettingsKey::ServiceProvider))
      : std::nullopt;
  const int32_t* value = provider ? std::get_if<int32_t>(&*provider) : nullptr;
  return value ? *value : 0;
}

// Returns 0 when the property cannot be read as a handle or holds none, so callers have to test
// the result before using it.
TDeverirHandle ActiveSettingsOf(TDeverirHandle server)
{
  const std::optional<THandleRef> settings = ReadPlain<THandleRef>(server, ServerProp::ActiveSettings);
  return settings ? settings->Handle : 0;
}

} // namespace Engine
