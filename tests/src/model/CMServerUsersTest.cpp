// The users and roles of a connection's server, fetched through the engine's entries and listed
// through the connection's group routines, against the servers' catalogs read directly: MariaDB
// accounts and roles (also through a connection of the MySQL kind), PostgreSQL roles that may and
// may not log in, Redis ACL users; a SQLite database has none, and a kind without a client here
// says that it cannot read them. The server parts need scripts/with-test-servers.sh and skip
// without it.
#include "model/CMServer.h"
#include "model/CMServerObjectTypeRows.h"
#include "model/CMServerUsers.h"
#include "model/GroupObjectLists.h"
#include "FetchedWrapper.h"

#include "libs/engine/SavedConnections.h"
#include "support/FacadeContext.h"
#include "support/QtPrinters.h"
#include "support/TestServers.h"

#include "sql/EngineRedisClient.h"
#include "cc_engine.h"
#include "WrapperInfoLines.h"

using namespace Qt::StringLiterals;

// Fixture of the tests: each adds a server to the saved connections, fetches its users or roles
// through the engine, lists the wrappers with Listed and compares them with what the server's own
// catalog says. FShown collects the messages told to the user, so a test can demand silence or an
// exact text.
class CMServerUsersTest : public testing::Test {
protected:
  // A failed assertion here keeps the test body from running.
  void SetUp() override
  {
    ASSERT_TRUE(FFacade.IsOpen());
    RegisterServerObjectTypeRows();
  }
  // Runs after a skipped or failed test too, so the next SetUp registers the rows anew.
  void TearDown() override { UnregisterServerObjectTypeRows(); }

  // The group's objects as the connection lists them after a refresh: their wrappers.
  template <class T>
  static std::vector<T*> Listed(TDeverirHandle server, TGroupName group)
  {
    TCMBase* holder = ObtainCMBase(server, true);
    // The update must come before the list is read: it brings the group's list up to date after a
    // fetch, which a test relies on when it lists the same group a second time.
    UpdateGroupObjectLists(holder, group);
    std::vector<T*> wrappers;
    // The list stays locked while its handles are walked. The lock ends with this function, but
    // the wrappers are used afterwards; the tests never delete them.
    const auto locked = GetGroupObjectList(holder, group)->LockList();
    for (const TDeverirHandle handle : locked.Items())
      wrappers.push_back(ExpectedFetchedWrapper<T>(handle));
    return wrappers;
  }
  template <class T>
  static QStringList Names(const std::vector<T*>& wrappers)
  {
    QStringList names;
    // A missing wrapper becomes "(none)", so it shows up as a difference in the name comparison
    // instead of a crash.
    for (T* wrapper : wrappers)
      names.append(wrapper ? wrapper->FName_Cache : u"(none)"_s);
    return names;
  }
  template <class T>
  static T* Named(const std::vector<T*>& wrappers, const QString& name)
  {
    // The first match wins and an absent name gives null, so callers assert the result before they
    // use it.
    for (T* wrapper : wrappers)
      if (wrapper && wrapper->FName_Cache == name)
        return wrapper;
    return nullptr;
  }

  // Declared before the connections, so it is built first and destroyed last.
  TFacadeContext FFacade;
  SavedConnections FConnections;
  TShownErrors FShown;
};

TEST_F(CMServerUsersTest, PostgreSqlListsItsLoginRolesAsUsersAndTheOthersAsRoles)
{
  Engine::TConnectionSettings settings;
  if (!TestServerSettings(Engine::TConnectionKind::PostgreSql, settings))
    GTEST_SKIP() << "no PostgreSQL server: set " << TestServerVariable(Engine::TConnectionKind::PostgreSql);
  const QString connection = u"pg-users-direct"_s;
  // Runs SQL on a Qt connection of its own, past the engine, so the expected values do not depend
  // on the code under test.
  const auto direct = [&](const QString& sql) { return DirectRows(connection, settings, sql); };
  // IF EXISTS lets this run both before the test, against leftovers of a broken-off run, and after
  // it. Doubled quotes inside a quoted identifier stand for one, so the first role is named Login
  // "Äbc".
  const auto dropRoles = [&] {
    direct(u"DROP ROLE IF EXISTS \"Login \"\"Äbc\"\"\""_s);
    direct(u"DROP ROLE IF EXISTS \"Readers ü\""_s);
  };
  dropRoles();
  // NOLOGIN puts this one among the roles. It must exist before the login role is created, which
  // joins it through IN ROLE.
  direct(u"CREATE ROLE \"Readers ü\" NOLOGIN CREATEDB"_s);
  direct(u"COMMENT ON ROLE \"Readers ü\" IS 'may read'"_s);
  direct(u"CREATE ROLE \"Login \"\"Äbc\"\"\" LOGIN CONNECTION LIMIT 3 VALID UNTIL '2030-01-02 03:04:05+00' "
         "IN ROLE \"Readers ü\""_s);
  const TDeverirHandle server =
    FConnections.Add(Engine::TServerKind::PostgreSql, u"Warehouse"_s,
                     {settings.Host, uint32_t(settings.Port), settings.User, settings.Password, settings.Database});
  const TDeverirHandle context = FConnections.Context();
  ASSERT_TRUE(Engine::FetchUsers(context, server)) << FShown.Text();
  ASSERT_TRUE(Engine::FetchRoles(context, server)) << FShown.Text();

  const std::vector<TCMUser_PGSQL*> users = Listed<TCMUser_PGSQL>(server, gnServerUser);
  const std::vector<TCMRole_PGSQL*> roles = Listed<TCMRole_PGSQL>(server, gnServerRole);
  // The prefix test leaves out PostgreSQL's predefined pg_ roles. Names are compared as ordered
  // lists, so the order of the listing is checked as well.
  EXPECT_EQ(Names(users), direct(u"SELECT rolname FROM pg_roles WHERE rolcanlogin AND left(rolname, 3) <> 'pg_' "
                                 "ORDER BY rolname"_s));
  EXPECT_EQ(Names(roles), direct(u"SELECT rolname FROM pg_roles WHERE NOT rolcanlogin AND left(rolname, 3) <> 'pg_' "
                                 "ORDER BY rolname"_s));
  TCMUser_PGSQL* login = Named(users, u"Login \"Äbc\""_s);
  TCMRole_PGSQL* readers = Named(roles, u"Readers ü"_s);
  ASSERT_TRUE(login && readers);
  EXPECT_EQ(login->GetObjectTypeString(), u"User"_s);
  EXPECT_EQ(readers->GetObjectTypeString(), u"Role"_s);
  EXPECT_NE(login->GetImageIndex(), readers->GetImageIndex());
  {
    // Access is held while the wrapper's properties are read and ends with this block.
    const TCMReadAccess access(*login);
    // The direct query yields text, so the number is turned into text too. value(0) gives an empty
    // string when no row came back, which fails the comparison without reading out of range.
    EXPECT_EQ(QString::number(login->OID()),
              direct(u"SELECT oid FROM pg_roles WHERE rolname = 'Login \"Äbc\"'"_s).value(0));
    EXPECT_EQ(login->ConnectionLimit(), 3);
    // Only the start of the date is compared because the server may show the moment in another
    // time zone: 03:04:05 UTC on 2 January is 22:04:05 on 1 January at five hours behind.
    EXPECT_TRUE(login->ValidUntil().startsWith(u"2030-01-0"_s)) << login->ValidUntil().toStdString();
    EXPECT_FALSE(login->IsSuperuser());
  }
  // Membership is read in one direction: the login role belongs to the readers, while the readers
  // belong to nothing and show "--".
  EXPECT_EQ(InfoLineValue(*login, u"Member Of"_s), u"Readers ü"_s);
  EXPECT_EQ(InfoLineValue(*readers, u"Comment"_s), u"may read"_s);
  EXPECT_EQ(InfoLineValue(*readers, u"Can Create Database"_s), u"Yes"_s);
  EXPECT_EQ(InfoLineValue(*readers, u"Member Of"_s), u"--"_s);

  // Fetched again after a role went, the lists follow the server.
  direct(u"DROP ROLE \"Login \"\"Äbc\"\"\""_s);
  ASSERT_TRUE(Engine::FetchUsers(context, server)) << FShown.Text();
  // Looked up by name in a fresh listing; the earlier login pointer is not touched once its role
  // is dropped.
  EXPECT_FALSE(Names(Listed<TCMUser_PGSQL>(server, gnServerUser)).contains(u"Login \"Äbc\""_s));
  // The login role is already gone here, which IF EXISTS tolerates; this removes the readers.
  dropRoles();
  EXPECT_TRUE(FShown.Messages.empty()) << FShown.Text();
  QSqlDatabase::removeDatabase(connection);
}

TEST_F(CMServerUsersTest, MariaDbListsItsAccountsAsUserAtHostAndItsRolesApart)
{
  Engine::TConnectionSettings settings;
  if (!TestServerSettings(Engine::TConnectionKind::MySql, settings))
    GTEST_SKIP() << "no MariaDB server: set " << TestServerVariable(Engine::TConnectionKind::MySql);
  const QString connection = u"mariadb-users-direct"_s;
  const auto direct = [&](const QString& sql) { return DirectRows(connection, settings, sql); };
  const auto dropAccounts = [&] {
    direct(u"DROP USER IF EXISTS 'locked ü'@'10.0.0.%'"_s);
    direct(u"DROP ROLE IF EXISTS `report readers`"_s);
  };
  dropAccounts();
  direct(u"CREATE ROLE `report readers`"_s);
  direct(u"CREATE USER 'locked ü'@'10.0.0.%' IDENTIFIED BY 'not used' PASSWORD EXPIRE ACCOUNT LOCK"_s);
  const SavedConnections::TSettings row{settings.Host, uint32_t(settings.Port), settings.User, settings.Password, settings.Database};
  const TDeverirHandle context = FConnections.Context();
  const QStringList accounts =
    direct(u"SELECT CONCAT(User, '@', Host) FROM mysql.user WHERE is_role = 'N' ORDER BY User, Host"_s);
  const QStringList catalogRoles = direct(u"SELECT User FROM mysql.user WHERE is_role = 'Y' ORDER BY User"_s);
  // Makes sure the expected lists hold the new account and role, so the comparisons below cannot
  // pass without them.
  ASSERT_TRUE(accounts.contains(u"locked ü@10.0.0.%"_s));
  ASSERT_TRUE(catalogRoles.contains(u"report readers"_s));

  const TDeverirHandle mariaDb = FConnections.Add(Engine::TServerKind::MariaDb, u"Shop"_s, row);
  ASSERT_TRUE(Engine::FetchUsers(context, mariaDb)) << FShown.Text();
  ASSERT_TRUE(Engine::FetchRoles(context, mariaDb)) << FShown.Text();
  const std::vector<TCMUser_MARIADB*> users = Listed<TCMUser_MARIADB>(mariaDb, gnServerUser);
  EXPECT_EQ(Names(users), accounts);
  EXPECT_EQ(Names(Listed<TCMServerRole>(mariaDb, gnServerRole)), catalogRoles);
  TCMUser_MARIADB* locked = Named(users, u"locked ü@10.0.0.%"_s);
  ASSERT_NE(locked, nullptr);
  {
    const TCMReadAccess access(*locked);
    EXPECT_EQ(QStringList({locked->UserName(), locked->Host(), locked->Plugin()}),
              (QStringList{u"locked ü"_s, u"10.0.0.%"_s, u"mysql_native_password"_s}));
    EXPECT_TRUE(locked->IsLocked());
    EXPECT_TRUE(locked->IsPasswordExpired());
  }
  EXPECT_EQ(InfoLineValue(*locked, u"Locked"_s), u"Yes"_s);
  TCMUser_MARIADB* self = Named(users, settings.User + u"@127.0.0.1"_s);
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(InfoLineValue(*self, u"Locked"_s), u"No"_s);
  EXPECT_EQ(InfoLineValue(*self, u"Password Expired"_s), u"No"_s);

  // A connection of the MySQL kind to the same server lists the same accounts; that kind lists
  // no roles, and says so.
  const TDeverirHandle mySql = FConnections.Add(Engine::TServerKind::MySql, u"Shop as MySQL"_s, row);
  ASSERT_TRUE(Engine::FetchUsers(context, mySql)) << FShown.Text();
  EXPECT_EQ(Names(Listed<TCMUser_MYSQL>(mySql, gnServerUser)), accounts);
  // Checked before the roles are asked for, since that refusal adds the one message counted below.
  EXPECT_TRUE(FShown.Messages.empty()) << FShown.Text();
  EXPECT_FALSE(Engine::FetchRoles(context, mySql));
  ASSERT_EQ(FShown.Messages.size(), 1u);
  EXPECT_NE(FShown.Messages.front().find("has no roles"), std::string::npos) << FShown.Text();
  dropAccounts();
  QSqlDatabase::removeDatabase(connection);
}

TEST_F(CMServerUsersTest, RedisListsItsAclUsersWithoutTheirPasswordHashes)
{
  // Declared first and so destroyed last, after the guard below has removed the users.
  const TRedisServerTurn turn;
  const QMap<QString, QString> redis = TestServerValues("DEVERIR_TEST_REDIS");
  if (redis.isEmpty())
    GTEST_SKIP() << "no Redis server: set DEVERIR_TEST_REDIS";
  Engine::TRedisClient client;
  QString error;
  ASSERT_TRUE(client.Connect({redis.value(u"host"_s), redis.value(u"port"_s).toInt(), {}, {}}, error))
    << error.toStdString();
  // The > rule sets a password, which Redis keeps as a hash and reports with a leading #.
  ASSERT_TRUE(client.Command({"ACL", "SETUSER", "report-reader", "on", ">not-shown", "~reports:*", "+get"}, error));
  ASSERT_TRUE(client.Command({"ACL", "SETUSER", "retired", "off"}, error));
  // Runs on every exit from here on, failed assertions included. It uses client and error by
  // reference, so both must be declared before it.
  const auto removeUsers = qScopeGuard([&] { client.Command({"ACL", "DELUSER", "report-reader", "retired"}, error); });

  const TDeverirHandle server = FConnections.Add(Engine::TServerKind::Redis, u"Cache"_s,
                                                 {redis.value(u"host"_s), redis.value(u"port"_s).toUInt(), {}, {}, {}});
  ASSERT_TRUE(Engine::FetchUsers(FConnections.Context(), server)) << FShown.Text();
  const std::vector<TCMUser_REDIS*> users = Listed<TCMUser_REDIS>(server, gnServerUser);
  // The comparison is exact, so the server may have no ACL users besides its built-in default and
  // these two.
  EXPECT_EQ(Names(users), (QStringList{u"default"_s, u"report-reader"_s, u"retired"_s}));
  TCMUser_REDIS* reader = Named(users, u"report-reader"_s);
  TCMUser_REDIS* retired = Named(users, u"retired"_s);
  ASSERT_TRUE(reader && retired);
  {
    const TCMReadAccess access(*reader);
    EXPECT_TRUE(reader->IsEnabled());
    EXPECT_TRUE(reader->Rules().contains(u"~reports:*"_s)) << reader->Rules().toStdString();
    EXPECT_FALSE(reader->Rules().contains(u'#')) << "the password's hash is kept: " << reader->Rules().toStdString();
  }
  EXPECT_EQ(InfoLineValue(*retired, u"Enabled"_s), u"No"_s);
  EXPECT_TRUE(FShown.Messages.empty()) << FShown.Text();
}

// A SQLite database knows no users and has no role list; a kind whose server this program does
// not reach says that it cannot read them, naming the connection.
TEST_F(CMServerUsersTest, KindsWithoutUsersOrAClientSaySo)
{
  const TDeverirHandle context = FConnections.Context();
  const TDeverirHandle sqlite = FConnections.Add(Engine::TServerKind::Sqlite, u"Local"_s, {});
  // Having no users is not an error for SQLite: the fetch succeeds, silently, with an empty list.
  // Asking for its roles is refused, as the first case below shows.
  ASSERT_TRUE(Engine::FetchUsers(context, sqlite)) << FShown.Text();
  EXPECT_TRUE(Listed<TCMServerUser>(sqlite, gnServerUser).empty());
  EXPECT_TRUE(FShown.Messages.empty()) << FShown.Text();

  const struct {
    const char* Name;
    TDeverirHandle Server;
    // Chooses the call: true fetches roles, false fetches users.
    bool Roles;
    const char* Told;
  } cases[] = {
    {"SQLite roles", sqlite, true, "Connection \"Local\": this kind of connection has no roles."},
    {"Oracle users", FConnections.Add(Engine::TServerKind::Oracle, u"Ledger"_s, {}), false,
     "Connection \"Ledger\": reading the users of this kind of connection is not available."},
    {"SQL Server roles", FConnections.Add(Engine::TServerKind::SqlServer, u"Sales"_s, {}), true,
     "Connection \"Sales\": reading the roles of this kind of connection is not available."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Drops the previous case's message, as each case expects exactly one.
    FShown.Messages.clear();
    EXPECT_FALSE(c.Roles ? Engine::FetchRoles(context, c.Server) : Engine::FetchUsers(context, c.Server));
    EXPECT_EQ(FShown.Messages, std::vector<std::string>{c.Told});
  }
}
