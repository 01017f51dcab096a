// The advanced settings of a saved connection that reach the database drivers: MySQL/MariaDB's
// connection, read and write timeouts and socket file, on the live connection (and so on
// everything that reads through it) as on its test.
#include "sql/EngineServerConnections.h"
#include "SavedConnections.h"

#include "support/TestServers.h"

#include <QString>
#include <QStringList>

#include <cstdlib>
#include <variant>

using namespace Qt::StringLiterals;

namespace {

using Engine::SettingsKey::ConnectionTimeout;
using Engine::SettingsKey::ReadTimeout;
using Engine::SettingsKey::SocketFile;
using Engine::SettingsKey::UseConnectionTimeout;
using Engine::SettingsKey::UseReadTimeout;
using Engine::SettingsKey::UseSocketFile;
using Engine::SettingsKey::UseWriteTimeout;
using Engine::SettingsKey::WriteTimeout;
using Engine::TServerKind;

// One advanced setting as the connection dialog writes it.
struct TSetting {
  // The key alone names no property: Write pairs it with the server kind through SettingsProperty.
  int Key;
  // The alternative held here is the type the property value is built from, so numbers are spelled
  // uint32_t(7) in the cases to be written as unsigned values.
  std::variant<bool, uint32_t, QString> Value;
};

// Follows the server object's reference to its settings object. Gives 0 when the property cannot
// be read; std::get throws if the property holds something other than a handle reference.
TDeverirHandle ActiveSettings(TDeverirHandle server)
{
  const std::optional<Engine::TPropertyValue> held = Engine::ReadObjectProperty(server, Engine::ServerProp::ActiveSettings);
  return held ? std::get<Engine::THandleRef>(*held).Handle : 0;
}

// Writes the settings in list order under a single write access. The access is opened on the
// settings object, not on the server itself, and kind has to be the one the connection was added
// with, because the property is looked up from kind and key together.
void Write(TDeverirHandle server, TServerKind kind, const std::vector<TSetting>& settings)
{
  const TDeverirHandle writer = Engine::BeginAccess(ActiveSettings(server), Engine::TAccessKind::ReadWrite);
  for (const TSetting& setting : settings)
    std::visit(
      [&](const auto& value) {
        Engine::WriteProperty(writer, Engine::SettingsProperty(kind, setting.Key), Engine::TPropertyValue(value), -1);
      },
      setting.Value);
  // Ended before the callers ask for driver options or an executor, so those read the finished
  // settings.
  Engine::EndAccess(writer);
}

// Checks the options twice per case: as DriverConnectOptions makes them from the settings object,
// and as they arrive in the connection settings of the live connection.
TEST(EngineDriverOptions, TheAdvancedSettingsBecomeTheOptionsOfTheKindsDriver)
{
  struct TCase {
    const char* Name;
    TServerKind Kind;
    std::vector<TSetting> Settings;
    // Compared as a list, so order counts: connection, read and write timeout, then the socket
    // file.
    QStringList Options;
    bool UseSocket;
  };
  // A value counts when its Use... switch is on and it is not void: 0 seconds and a blank path
  // both give no option. The path is trimmed, so " /run/mysqld/mysqld.sock " comes out without its
  // blanks and " " comes out as nothing.
  const TCase cases[] = {
    {"PostgreSQL settings keep none", TServerKind::PostgreSql,
     {{UseConnectionTimeout, true}, {ConnectionTimeout, uint32_t(7)}, {UseReadTimeout, true}, {ReadTimeout, uint32_t(7)}},
     {},
     false},
    {"MySQL, every row", TServerKind::MySql,
     {{UseConnectionTimeout, true},
      {ConnectionTimeout, uint32_t(3)},
      {UseReadTimeout, true},
      {ReadTimeout, uint32_t(4)},
      {UseWriteTimeout, true},
      {WriteTimeout, uint32_t(5)},
      {UseSocketFile, true},
      {SocketFile, u" /run/mysqld/mysqld.sock "_s}},
     {u"MYSQL_OPT_CONNECT_TIMEOUT=3"_s, u"MYSQL_OPT_READ_TIMEOUT=4"_s, u"MYSQL_OPT_WRITE_TIMEOUT=5"_s,
      u"UNIX_SOCKET=/run/mysqld/mysqld.sock"_s},
     true},
    {"MariaDB, rows switched off", TServerKind::MariaDb,
     {{UseConnectionTimeout, false}, {ConnectionTimeout, uint32_t(3)}, {UseSocketFile, false}, {SocketFile, u"/x"_s}},
     {},
     false},
    {"MariaDB, a timeout of 0 is none", TServerKind::MariaDb, {{UseReadTimeout, true}, {ReadTimeout, uint32_t(0)}}, {},
     false},
    {"MariaDB, an empty socket file is none", TServerKind::MariaDb, {{UseSocketFile, true}, {SocketFile, u" "_s}}, {},
     false},
  };
  SavedConnections connections;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TDeverirHandle server = connections.Add(c.Kind, QString::fromUtf8(c.Name), {.Host = u"db.example"_s, .Port = 1});
    Write(server, c.Kind, c.Settings);
    QStringList options;
    // Starts as the opposite of the expected answer, so a call that leaves the flag untouched
    // fails the check.
    bool useSocket = !c.UseSocket;
    QString error;
    ASSERT_TRUE(Engine::DriverConnectOptions(c.Kind, ActiveSettings(server), options, useSocket, error)) << error.toStdString();
    EXPECT_EQ(options, c.Options);
    EXPECT_EQ(useSocket, c.UseSocket);
    // A socket file stands for the local server: the live connection names no host.
    Engine::TConnectionSettings settings;
    ASSERT_TRUE(Engine::ServerConnectionSettings(server, QString(), settings, error)) << error.toStdString();
    EXPECT_EQ(settings.DriverOptions, c.Options);
    EXPECT_EQ(settings.Host, c.UseSocket ? QString() : u"db.example"_s);
  }

  // A ";" would start another option in the driver's list: such a socket file is refused by name.
  const TDeverirHandle server = connections.Add(TServerKind::MySql, u"Odd socket"_s, {.Host = u"db.example"_s});
  Write(server, TServerKind::MySql, {{UseSocketFile, true}, {SocketFile, u"/tmp/a;MYSQL_OPT_RECONNECT=1"_s}});
  Engine::TConnectionSettings settings;
  QString error;
  EXPECT_FALSE(Engine::ServerConnectionSettings(server, QString(), settings, error));
  // The message has to carry both the connection's name and the refused path, so a user with
  // several connections can tell which one to correct.
  EXPECT_TRUE(error.contains(u"Odd socket"_s) && error.contains(u"/tmp/a;MYSQL_OPT_RECONNECT=1"_s)) << error.toStdString();
}

// A saved connection to the test server of the kind, with the advanced settings written.
class EngineDriverOptionsOnServers : public testing::Test {
protected:
  // Returns 0 when the test server of the kind is not configured; callers skip or assert on that
  // before they use the handle.
  TDeverirHandle Server(Engine::TConnectionKind kind, const std::vector<TSetting>& settings)
  {
    Engine::TConnectionSettings login;
    if (!TestServerSettings(kind, login))
      return 0;
    // The MySql connection kind is saved as a MariaDb server, so later writes to such a connection
    // must use TServerKind::MariaDb for their properties.
    const TServerKind serverKind = kind == Engine::TConnectionKind::PostgreSql ? TServerKind::PostgreSql : TServerKind::MariaDb;
    const TDeverirHandle server =
      FConnections.Add(serverKind, u"Server"_s,
                       {.Host = login.Host, .Port = uint32_t(login.Port), .User = login.User, .Password = login.Password,
                        .Database = login.Database});
    Write(server, serverKind, settings);
    return server;
  }
  // The error of a statement run on the connection's live executor; empty when it ran.
  static QString Run(TDeverirHandle server, const QString& sql)
  {
    QString error;
    // A connection that cannot be opened is reported through the same string as a failed
    // statement, which lets the tests look for the driver's reason in one place.
    const std::shared_ptr<Engine::TConnectionExecutor> executor = Engine::ServerExecutor(server, QString(), error);
    if (!executor)
      return error;
    return executor->Run([&sql](QSqlDatabase& database) {
      QSqlQuery query(database);
      return query.exec(sql) ? QString() : Engine::DatabaseMessage(query.lastError());
    });
  }

  // Held by the fixture, so the saved connections outlive the helper that adds them and last until
  // the test ends.
  SavedConnections FConnections;
};

// Compares sleeps with a limit of one second: 0 seconds passes, 4 seconds must end in an error.
TEST_F(EngineDriverOptionsOnServers, AReadTimeoutEndsALongStatementAndAShortOneRuns)
{
  const TDeverirHandle timed =
    Server(Engine::TConnectionKind::MySql, {{UseReadTimeout, true}, {ReadTimeout, uint32_t(1)}});
  if (!timed)
    GTEST_SKIP() << "no database server: set DEVERIR_TEST_MYSQL";
  EXPECT_EQ(Run(timed, u"SELECT SLEEP(0)"_s), QString());
  EXPECT_FALSE(Run(timed, u"SELECT SLEEP(4)"_s).isEmpty());
  // Without a limit, 2 seconds run through although they exceed the other connection's limit. The
  // timeout therefore belongs to the connection's own settings and not to the driver as a whole.
  const TDeverirHandle untimed = Server(Engine::TConnectionKind::MySql, {});
  EXPECT_EQ(Run(untimed, u"SELECT SLEEP(2)"_s), QString());
}

TEST_F(EngineDriverOptionsOnServers, ASocketFileReachesTheServerWhateverTheHostSays)
{
  const char* socket = std::getenv("DEVERIR_TEST_MYSQL_SOCKET");
  if (!socket || !*socket)
    GTEST_SKIP() << "no database server: set DEVERIR_TEST_MYSQL_SOCKET";
  const TDeverirHandle server = Server(Engine::TConnectionKind::MySql,
                                       {{UseSocketFile, true}, {SocketFile, QString::fromUtf8(socket)}});
  ASSERT_NE(server, 0u);
  // A host no one answers on: only the socket can reach the server.
  const TDeverirHandle active = ActiveSettings(server);
  // The host is replaced before the first Run, so the executor is made from the changed settings.
  const TDeverirHandle writer = Engine::BeginAccess(active, Engine::TAccessKind::ReadWrite);
  Engine::WriteProperty(writer, Engine::SettingsProperty(TServerKind::MariaDb, Engine::SettingsKey::Hostname),
                        Engine::TPropertyValue(u"192.0.2.1"_s), -1);
  Engine::EndAccess(writer);
  EXPECT_EQ(Run(server, u"SELECT 1"_s), QString());
  const TDeverirHandle wrong = Server(Engine::TConnectionKind::MySql,
                                      {{UseSocketFile, true}, {SocketFile, u"/nonexistent/mysqld.sock"_s}});
  // Server fills in the real login host, so falling back to it would let this statement succeed.
  // An error naming the path shows that the socket file was what the driver tried.
  EXPECT_TRUE(Run(wrong, u"SELECT 1"_s).contains(u"/nonexistent/mysqld.sock"_s));
}

} // namespace
