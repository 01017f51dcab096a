/*
 * Reads the users or roles of a connection's server and makes the server object's list hold them.
 * UserListsOf says which list property and object type a kind uses; it serves both the declaration
 * of the lists (AddServerUserLists) and their filling, so the two agree. FetchAccounts picks the
 * reader for the kind, the reader gathers rows into a TFetchedList, and only a complete read
 * reaches Listed, which stores it and tells the observers. A failed read leaves the old list in
 * place and puts a reason that names the connection in error. The object types are registered
 * through RegisterTypes, where MySQL's users have to come before MariaDB's.
 */
#include "sql/EngineServerUsers.h"

#include "sql/EngineCatalogQueries.h"
#include "sql/EngineDbObjects.h"
#include "sql/EngineRedisClient.h"
#include "sql/EngineServerConnections.h"

#include <array>
#include <optional>

using namespace Qt::StringLiterals;

namespace Engine {

// The file's own, named apart from the helpers of the files it is compiled with.
namespace Accounts {

namespace ServerUserProp {
// The same include is read once per table, each time inside a namespace of its own, so equal names
// in two tables do not collide.
#define DEVERIR_PROPERTY_TABLE "properties/servers/ServerUser.tbl"
#include "PropertyConstants.inc"
} // namespace ServerUserProp
namespace MySqlUserProp {
#define DEVERIR_PROPERTY_TABLE "properties/mysql/MySqlFamilyUser.tbl"
#include "PropertyConstants.inc"
} // namespace MySqlUserProp
namespace PgRoleProp {
#define DEVERIR_PROPERTY_TABLE "properties/postgresql/PgRole.tbl"
#include "PropertyConstants.inc"
} // namespace PgRoleProp
namespace RedisUserProp {
#define DEVERIR_PROPERTY_TABLE "properties/redis/RedisUser.tbl"
#include "PropertyConstants.inc"
} // namespace RedisUserProp

using enum TPropertyKind;

// Value kinds of the information lines: 1 Boolean, 2 text, 3 32-bit integer.
constexpr int32_t InfoBool = 1, InfoText = 2, InfoInt = 3;

// Where a kind's server holds its users and roles, and of which object types; -1 where it has none.
struct TUserLists {
  // The -1 defaults matter to the short rows of UserListsOf: {Users, type} leaves Roles and
  // RoleType at -1, which is how a kind with users but no roles is told.
  int32_t Users = -1, UserType = -1, Roles = -1, RoleType = -1;
};

// The property numbers differ from kind to kind, so callers go through this table and test for a
// negative number before using one. MongoDB and ODBC fall to the default and have neither list.
TUserLists UserListsOf(TServerKind kind)
{
  namespace T = ObjectTypeNumber;
  switch (kind) {
  case TServerKind::MySql:
    return {MySqlServerProp::Users, T::User_MYSQL};
  case TServerKind::MariaDb:
    return {MariaDbServerProp::Users, T::User_MARIADB, MariaDbServerProp::Roles, T::Role_MARIADB};
  case TServerKind::PostgreSql:
    return {PgServerProp::Users, T::User_PGSQL, PgServerProp::Roles, T::Role_PGSQL};
  case TServerKind::Oracle:
    return {OracleServerProp::Users, T::User_ORA, OracleServerProp::Roles, T::Role_ORA};
  case TServerKind::SqlServer:
    // SQL Server's logins stand in for users here, so FetchServerUsers and the users' list mean
    // logins for that kind.
    return {SqlServerServerProp::Logins, T::Login_MSSQL, SqlServerServerProp::Roles, T::Role_MSSQL};
  case TServerKind::Sqlite:
    return {SqliteServerProp::Users, T::User_SQLITE};
  case TServerKind::Redis:
    return {RedisServerProp::Users, T::User_REDIS};
  case TServerKind::Snowflake:
    return {SnowflakeServerProp::Users, T::User_SNOWFLAKE, SnowflakeServerProp::Roles, T::Role_SNOWFLAKE};
  case TServerKind::Dameng:
    return {DamengServerProp::Users, T::User_DAMENG, DamengServerProp::Roles, T::Role_DAMENG};
  default:
    return {};
  }
}

// Adds the three name properties that the user and role types share to a type's own definitions.
// The argument is taken by value, so the caller's table is not changed; Names({}) gives a type
// with names alone.
TPropertyDefs Names(TPropertyDefs defs)
{
  for (const int32_t name : {ServerUserProp::Name, ServerUserProp::OldName, ServerUserProp::DisplayName})
    defs[name] = {Text};
  return defs;
}

// One set of information lines for both User_PGSQL and Role_PGSQL, whose objects carry the same
// properties. The last value of each line has to suit the property's kind in RegisterTypes, as
// InfoInt does for OID and ConnectionLimit.
const TObjectInfoRows PgRoleInfo{{"OID", PgRoleProp::OID, -1, InfoInt},
                                 {"Superuser", PgRoleProp::IsSuperuser, -1, InfoBool},
                                 {"Can Create Database", PgRoleProp::CanCreateDatabase, -1, InfoBool},
                                 {"Can Create Role", PgRoleProp::CanCreateRole, -1, InfoBool},
                                 {"Inherit Privileges", PgRoleProp::Inherit, -1, InfoBool},
                                 {"Can Replicate", PgRoleProp::CanReplicate, -1, InfoBool},
                                 {"Connection Limit", PgRoleProp::ConnectionLimit, -1, InfoInt},
                                 {"Valid Until", PgRoleProp::ValidUntil, -1, InfoText},
                                 {"Member Of", PgRoleProp::MemberOf, -1, InfoText},
                                 {"Comment", PgRoleProp::Comment, -1, InfoText}};

// A database NULL arrives as a null variant and becomes an empty string.
QString TextOf(const QVariant& value) { return value.toString(); }
// A switch as the MySQL family writes it: 'Y' or 'N' in its tables, 1 or true in its JSON.
bool Flag(const QVariant& value)
{
  // Lower case first, so 'Y' and "TRUE" count as set; whatever else comes, NULL and empty text
  // included, reads as not set.
  const QString text = value.toString().toLower();
  return text == u"y"_s || text == u"1"_s || text == u"true"_s;
}

// Empty when the object's type belongs to no connection kind. A settings object's type also yields
// a kind, so the handle given has to be the connection itself.
std::optional<TServerKind> KindOf(TDeverirHandle server) { return ServerKindOfType(ObjectTypeOf(server)); }

// Makes the server's list hold the fetched users or roles and tells the observers.
void Listed(TDeverirHandle context, TDeverirHandle server, int32_t property, int32_t type, TFetchedList&& fetched)
{
  // The list is brought up to date before the notice goes out, so an observer that reads the list
  // in answer to it finds the new objects. The fetched rows are given away here and must not be
  // used afterwards.
  SyncChildren(context, server, property, std::move(fetched));
  PostObjectListFetched(context, "ServerObjectListFetched", server, type);
}

bool Query(TDeverirHandle server, const QString& sql, TCatalogRows& rows, QString& error)
{
  // Accounts belong to the whole server, so no database is named.
  return RunServerCatalogQuery(server, QString(), sql, {}, rows, error);
}

// A MySQL account or MariaDB account or role, by the server's flavour: MariaDB keeps roles among
// the accounts and an account's lock in its privileges.
bool FetchMySqlFamilyAccounts(TDeverirHandle server, bool roles, int32_t type, TFetchedList& fetched, QString& error)
{
  // The flavour is asked of the server and not taken from the connection's kind, since a MySQL
  // connection can reach a MariaDB server and the other way round, and the two need different
  // queries.
  TCatalogRows version, rows;
  if (!Query(server, u"SELECT VERSION()"_s, version, error))
    return false;
  // "10.6.12-MariaDB" makes this true, "8.0.36" false; an empty result is treated as MySQL.
  const bool mariaDb = !version.empty() && TextOf(version.front()[0]).contains(u"MariaDB"_s, Qt::CaseInsensitive);
  // Reached when a MariaDB connection talks to a MySQL server: the read succeeds with nothing
  // fetched, so the roles' list ends up empty instead of the call failing.
  if (roles && !mariaDb)
    return true;
  // Both queries return the same six columns in the same order, so one loop reads either; MySQL's
  // has the constant 'N' where MariaDB has is_role. The LEFT JOIN keeps accounts without a
  // global_priv row, and IFNULL counts a missing lock entry as not locked.
  const QString sql =
    mariaDb ? u"SELECT u.User, u.Host, u.plugin, IFNULL(JSON_VALUE(g.Priv, '$.account_locked'), 0), "
              "u.password_expired, u.is_role FROM mysql.user u LEFT JOIN mysql.global_priv g "
              "ON g.User = u.User AND g.Host = u.Host ORDER BY u.User, u.Host"_s
            : u"SELECT User, Host, plugin, account_locked, password_expired, 'N' FROM mysql.user "
              "ORDER BY User, Host"_s;
  if (!Query(server, sql, rows, error))
    return false;
  for (const TCatalogRow& row : rows) {
    // One query brings accounts and roles together; the rows of the other sort are dropped here.
    // With roles false, a row whose is_role is 'Y' is skipped.
    if (Flag(row[5]) != roles)
      continue;
    // A role is named without a host, and Role_MARIADB is registered with names alone, so no
    // further properties are passed.
    if (roles) {
      fetched.push_back({TextOf(row[0]), type, {}});
      continue;
    }
    // The host is part of the name because one user name may exist for several hosts: app@% and
    // app@localhost are two accounts and need two objects.
    fetched.push_back({TextOf(row[0]) + u'@' + TextOf(row[1]),
                       type,
                       {{MySqlUserProp::UserName, TextOf(row[0])},
                        {MySqlUserProp::Host, TextOf(row[1])},
                        {MySqlUserProp::Plugin, TextOf(row[2])},
                        {MySqlUserProp::IsLocked, Flag(row[3])},
                        {MySqlUserProp::IsPasswordExpired, Flag(row[4])}}});
  }
  return true;
}

// PostgreSQL's roles that may log in, or those that may not; the predefined pg_ roles stay out.
bool FetchPgRoles(TDeverirHandle server, bool canLogin, int32_t type, TFetchedList& fetched, QString& error)
{
  TCatalogRows rows;
  // The adjacent literals are joined before arg runs, so the single %1 may stand in any of them.
  // COALESCE turns a missing expiry, membership or comment into empty text. A connection limit of
  // -1 is PostgreSQL's way of saying unlimited.
  if (!Query(server,
             u"SELECT r.oid, r.rolname, r.rolsuper, r.rolcreatedb, r.rolcreaterole, r.rolinherit, r.rolreplication, "
             "r.rolconnlimit, COALESCE(r.rolvaliduntil::text, ''), COALESCE((SELECT string_agg(g.rolname, ', ' "
             "ORDER BY g.rolname) FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid "
             "WHERE m.member = r.oid), ''), COALESCE(shobj_description(r.oid, 'pg_authid'), '') FROM pg_roles r "
             "WHERE r.rolcanlogin = %1 AND left(r.rolname, 3) <> 'pg_' ORDER BY r.rolname"_s.arg(
               canLogin ? u"true"_s : u"false"_s),
             rows, error))
    return false;
  // The indexes follow the select list, from 0 for oid to 10 for the comment, so a column added in
  // the middle shifts those after it. The oid is read as unsigned because it may exceed
  // 2147483647.
  for (const TCatalogRow& row : rows)
    fetched.push_back({TextOf(row[1]),
                       type,
                       {{PgRoleProp::OID, uint32_t(row[0].toUInt())},
                        {PgRoleProp::IsSuperuser, row[2].toBool()},
                        {PgRoleProp::CanCreateDatabase, row[3].toBool()},
                        {PgRoleProp::CanCreateRole, row[4].toBool()},
                        {PgRoleProp::Inherit, row[5].toBool()},
                        {PgRoleProp::CanReplicate, row[6].toBool()},
                        {PgRoleProp::ConnectionLimit, row[7].toInt()},
                        {PgRoleProp::ValidUntil, TextOf(row[8])},
                        {PgRoleProp::MemberOf, TextOf(row[9])},
                        {PgRoleProp::Comment, TextOf(row[10])}}});
  return true;
}

// A Redis server's ACL users, each line "user <name> <rules>"; the hashes of their passwords
// ("#..." rules) are left out of what is kept.
bool FetchRedisUsers(TDeverirHandle server, int32_t type, TFetchedList& fetched, QString& error)
{
  TRedisClient client;
  if (!ConnectRedisServer(server, client, error))
    return false;
  QString cause;
  const TRedisClient::TReply list = client.Command({"ACL", "LIST"}, cause);
  // Three failures meet here: no reply, where cause holds the client's reason; an error reply,
  // whose text is the server's own; and a reply that is no array. The null test has to come first,
  // as the others look into the reply.
  if (!list || TRedisClient::IsError(list.get()) || !TRedisClient::IsArray(list.get())) {
    error = ServerErrorText(server, list ? TRedisClient::Text(list.get()) : cause);
    return false;
  }
  for (size_t i = 0; i < TRedisClient::Count(list.get()); ++i) {
    // "user alice on #ab12 ~cache:* +get" gives the name alice, enabled, with the rules "on
    // ~cache:* +get". Lines of another shape are passed over.
    QStringList words = TRedisClient::Text(TRedisClient::Element(list.get(), i)).split(u' ', Qt::SkipEmptyParts);
    if (words.size() < 2 || words.front() != u"user"_s)
      continue;
    const QString name = words.at(1);
    // The leading word and the name go before "on" is looked for; otherwise a disabled user who is
    // called "on" would count as enabled.
    words.remove(0, 2);
    words.removeIf([](const QString& rule) { return rule.startsWith(u'#'); });
    fetched.push_back({name,
                       type,
                       {{RedisUserProp::IsEnabled, words.contains(u"on"_s)}, {RedisUserProp::Rules, words.join(u' ')}}});
  }
  return true;
}

// Shared body of FetchServerUsers and FetchServerRoles; roles chooses which of the kind's two
// lists is read and filled.
bool FetchAccounts(TDeverirHandle context, TDeverirHandle server, bool roles, QString& error)
{
  const std::optional<TServerKind> kind = KindOf(server);
  if (!kind)
    return false;
  const TUserLists lists = UserListsOf(*kind);
  const int32_t property = roles ? lists.Roles : lists.Users;
  const int32_t type = roles ? lists.RoleType : lists.UserType;
  TFetchedList fetched;
  bool read = false;
  // A reader runs only if the kind has the list asked for. MySQL, Redis and SQLite have no roles'
  // list, so asking for roles leaves read false and error empty, and the text is supplied below.
  // PostgreSQL has both lists and needs no test.
  switch (*kind) {
  case TServerKind::MySql:
  case TServerKind::MariaDb:
    read = property >= 0 && FetchMySqlFamilyAccounts(server, roles, type, fetched, error);
    break;
  case TServerKind::PostgreSql:
    // The flag turns over here: the reader asks whether the role may log in, and those that may
    // are the users.
    read = FetchPgRoles(server, !roles, type, fetched, error);
    break;
  case TServerKind::Redis:
    read = property >= 0 && FetchRedisUsers(server, type, fetched, error);
    break;
  case TServerKind::Sqlite:
    // A SQLite database knows no users: its list is empty, and there is nothing to ask.
    read = property >= 0;
    break;
  default:
    error = ServerErrorText(server, roles ? u"reading the roles of this kind of connection is not available."_s
                                          : u"reading the users of this kind of connection is not available."_s);
    return false;
  }
  if (!read) {
    // An empty error means that the list does not exist for this kind, while a reader that failed
    // has already written its reason. The caller therefore has to pass error in empty, or its old
    // text would be kept.
    if (error.isEmpty())
      error = ServerErrorText(server, roles ? u"this kind of connection has no roles."_s
                                            : u"this kind of connection has no users."_s);
    return false;
  }
  Listed(context, server, property, type, std::move(fetched));
  return true;
}

void RegisterTypes()
{
  namespace T = ObjectTypeNumber;
  using namespace MySqlUserProp;
  RegisterObjectType(T::User_MYSQL,
                     Names({{UserName, {Text}}, {Host, {Text}}, {Plugin, {Text}}, {IsLocked, {Bool}},
                            {IsPasswordExpired, {Bool}}}),
                     {},
                     {{"User Name", UserName, -1, InfoText},
                      {"Host", Host, -1, InfoText},
                      {"Plugin", Plugin, -1, InfoText},
                      {"Locked", IsLocked, -1, InfoBool},
                      {"Password Expired", IsPasswordExpired, -1, InfoBool}});
  // Copies what was registered for MySQL's users just above, so that registration has to stay
  // first: there would be no definitions to copy before it.
  RegisterObjectType(T::User_MARIADB, *PropertiesOf(T::User_MYSQL), {}, ObjectTypeInfo(T::User_MYSQL)->Info);
  using namespace PgRoleProp;
  // PostgreSQL's users and roles differ only in the right to log in, so one set of definitions
  // serves both types.
  const TPropertyDefs pgRole = Names({{OID, {UInt32}},
                                      {IsSuperuser, {Bool}},
                                      {CanCreateDatabase, {Bool}},
                                      {CanCreateRole, {Bool}},
                                      {Inherit, {Bool}},
                                      {CanReplicate, {Bool}},
                                      {ConnectionLimit, {Int32}},
                                      {ValidUntil, {Text}},
                                      {MemberOf, {Text}},
                                      {Comment, {Text}}});
  RegisterObjectType(T::User_PGSQL, pgRole, {}, PgRoleInfo);
  RegisterObjectType(T::Role_PGSQL, pgRole, {}, PgRoleInfo);
  RegisterObjectType(T::User_REDIS, Names({{RedisUserProp::IsEnabled, {Bool}}, {RedisUserProp::Rules, {Text}}}), {},
                     {{"Enabled", RedisUserProp::IsEnabled, -1, InfoBool},
                      {"Rules", RedisUserProp::Rules, -1, InfoText}});
  // The kinds whose servers list only names here.
  for (const int32_t type : {T::Role_MARIADB, T::User_SQLITE, T::User_ORA, T::Role_ORA, T::Login_MSSQL, T::Role_MSSQL,
                             T::User_SNOWFLAKE, T::Role_SNOWFLAKE, T::User_DAMENG, T::Role_DAMENG})
    RegisterObjectType(type, Names({}));
}

} // namespace Accounts

void RegisterServerUserTypes() { Accounts::RegisterTypes(); }

// Declares the lists on a kind's server type, each accepting just the matching object type. A
// negative number is left out, as it names no property.
void AddServerUserLists(TServerKind kind, TPropertyDefs& defs)
{
  const Accounts::TUserLists lists = Accounts::UserListsOf(kind);
  if (lists.Users >= 0)
    defs[lists.Users] = {TPropertyKind::Objects, TObjectType(lists.UserType)};
  if (lists.Roles >= 0)
    defs[lists.Roles] = {TPropertyKind::Objects, TObjectType(lists.RoleType)};
}

bool FetchServerUsers(TDeverirHandle context, TDeverirHandle server, QString& error)
{
  return Accounts::FetchAccounts(context, server, false, error);
}

bool FetchServerRoles(TDeverirHandle context, TDeverirHandle server, QString& error)
{
  return Accounts::FetchAccounts(context, server, true, error);
}

} // namespace Engine
