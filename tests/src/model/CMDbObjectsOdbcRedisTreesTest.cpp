// The trees of saved ODBC and Redis connections, opened and fetched on a worker thread as a
// window's worker would, and read through the wrappers of their objects: an ODBC catalog, schema,
// tables and views over the SQLite3 ODBC driver, and a Redis server's databases with their keys,
// expiries and average time to live. Needs scripts/with-test-servers.sh (DEVERIR_TEST_ODBC,
// DEVERIR_TEST_REDIS); each part skips without its server.
#include "model/CMDbObjectTypeRows.h"
#include "model/CMDbObjects_MONGODB_REDIS.h"
#include "model/CMDbObjects_SNOWFLAKE.h"
#include "FetchedWrapper.h"

#include "libs/engine/SavedConnections.h"
#include "support/FacadeContext.h"
#include "support/QtPrinters.h"
#include "support/TestServers.h"

#include "sql/EngineDbObjects.h"
#include "sql/EngineOdbcObjects.h"
#include "sql/EngineRedisClient.h"
#include "cc_engine.h"
#include "WrapperInfoLines.h"

#include <QTemporaryDir>

#include <chrono>
#include <future>

using namespace Qt::StringLiterals;

// Each test saves a connection through SavedServer, opens and fetches it inside OnWorker, and only
// then reads the resulting handles through wrappers on the test's own thread. The fixture supplies
// what they share: an open facade, a set of saved connections with one context, and the error
// messages shown so far. The two tests that expect success also require that no message was shown,
// while the unreachable server must produce exactly one. Server values are read first, so a test
// without its server skips before it saves a connection.
class CMDbObjectsOdbcRedisTreesTest : public testing::Test {
protected:
  void SetUp() override
  {
    // A fatal failure here leaves SetUp before the rows are registered, and googletest then does
    // not run the test body.
    ASSERT_TRUE(FFacade.IsOpen());
    RegisterDbObjectTypeRows();
  }
  void TearDown() override { UnregisterDbObjectTypeRows(); }

  // The work on a thread of its own, waited for with a generous bound.
  static bool OnWorker(const std::function<bool()>& work)
  {
    // The async policy forces a new thread. A deferred task would make wait_for return deferred
    // instead of ready, which the check below would count as a timeout.
    std::future<bool> done = std::async(std::launch::async, work);
    if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      ADD_FAILURE() << "the worker did not finish";
      // The callers' lambdas capture locals by reference, so the worker has to end before this
      // returns and those locals go out of scope.
      done.wait();
      return false;
    }
    // An exception thrown by the work is rethrown here, on the test's thread.
    return done.get();
  }

  // Saves a connection in two steps: the values go in with Add, then each entry of settings is
  // written to the server's default settings object. The keys are turned into properties for the
  // given kind, so kind must match the keys passed. All writes share one ReadWrite access, which
  // is ended before the handle is returned.
  TDeverirHandle SavedServer(Engine::TServerKind kind, const QString& name, const SavedConnections::TSettings& values,
                             const std::map<int, Engine::TPropertyValue>& settings)
  {
    const TDeverirHandle server = FConnections.Add(kind, name, values);
    const TDeverirHandle active = HeldValue<Engine::THandleRef>(server, Engine::ServerProp::DefaultSettings).Handle;
    const TDeverirHandle writer = Engine::BeginAccess(active, Engine::TAccessKind::ReadWrite);
    for (const auto& [key, value] : settings)
      Engine::WriteProperty(writer, Engine::SettingsProperty(kind, key), value, -1);
    Engine::EndAccess(writer);
    return server;
  }

  // Members are built from the top down and destroyed in reverse, so the facade exists before the
  // saved connections and outlasts them.
  TFacadeContext FFacade;
  SavedConnections FConnections;
  TShownErrors FShown;
};

TEST_F(CMDbObjectsOdbcRedisTreesTest, AnOdbcConnectionsTreeReadsThroughItsWrappers)
{
  const QMap<QString, QString> odbc = TestServerValues("DEVERIR_TEST_ODBC");
  if (odbc.isEmpty())
    GTEST_SKIP() << "no ODBC drivers: run under scripts/with-test-servers.sh";
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // The space and the non-ASCII letter make the file name pass through the connection string and
  // the driver as a harder case than a plain path.
  const QString path = folder.filePath(u"sales ü.sqlite"_s);
  {
    // The inner block ends the life of db and its queries before removeDatabase, since Qt warns
    // about a connection that is still in use when it is removed.
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"odbc-wrapper-fixture"_s);
    db.setDatabaseName(path);
    ASSERT_TRUE(db.open());
    for (const char* statement : {"CREATE TABLE orders (id INTEGER PRIMARY KEY, region TEXT, amount REAL)",
                                  "CREATE TABLE \"Region Names\" (code TEXT NOT NULL, name TEXT)",
                                  "CREATE VIEW north AS SELECT * FROM orders WHERE region = 'North'"}) {
      QSqlQuery query(db);
      ASSERT_TRUE(query.exec(QString::fromUtf8(statement))) << query.lastError().text().toStdString();
    }
  }
  QSqlDatabase::removeDatabase(u"odbc-wrapper-fixture"_s);
  // Both arguments go into one arg call, which fills %1 and %2 in a single pass, so a percent sign
  // in the driver value or path is not taken for a placeholder.
  const TDeverirHandle server = SavedServer(
    Engine::TServerKind::Odbc, u"Sales"_s, {},
    {{Engine::SettingsKey::ConnectionString, u"DRIVER=%1;DATABASE=%2"_s.arg(odbc.value(u"sqlite"_s), path)},
     {Engine::SettingsKey::SavePassword, true}});

  const TDeverirHandle context = FConnections.Context();
  TDeverirHandle schema = 0;
  // Each level is fetched before its children are listed: connection, the single catalog, its
  // schemas, then tables and their fields. The first failing step returns false and the rest are
  // not tried. The schema handle is written on the worker and read only after OnWorker has
  // returned true.
  ASSERT_TRUE(OnWorker([&] {
    if (!Engine::OpenConnection(context, server, nullptr))
      return false;
    const Engine::TObjectList catalogs = ListOf(server, Engine::ServerChildrenPropertyOf(server));
    if (catalogs.size() != 1 || !Engine::FetchCatalogChildren(context, catalogs.front()))
      return false;
    const Engine::TObjectList schemas = ListOf(catalogs.front(), Engine::OdbcProp::CatalogSchemas);
    schema = schemas.empty() ? 0 : schemas.front();
    return schema && Engine::FetchTables(context, schema, 1) && Engine::FetchTableFieldsComplete(context, schema, 1);
  })) << FShown.Text();

  TCMCatalog_ODBC* catalog = ExpectedFetchedWrapper<TCMCatalog_ODBC>(ListOf(server, Engine::ServerChildrenPropertyOf(server))[0]);
  TCMSchema_ODBC* database = ExpectedFetchedWrapper<TCMSchema_ODBC>(schema);
  ASSERT_NE(catalog, nullptr);
  ASSERT_NE(database, nullptr);
  const TCMReadAccess access(*database);
  QStringList tables, views;
  for (uint32_t i = 0; i < database->getTableCount(); ++i)
    tables << ExpectedFetchedWrapper<TCMTable_ODBC>(database->getTableAtIndex(i))->FName_Cache;
  for (uint32_t i = 0; i < database->getViewCount(); ++i)
    views << ExpectedFetchedWrapper<TCMView_ODBC>(database->getViewAtIndex(i))->FName_Cache;
  // The comparison is by position. A byte-wise sort would put the capital R first, so this order
  // also fixes which table index 1 means below.
  EXPECT_EQ(tables, (QStringList{u"orders"_s, u"Region Names"_s}));
  EXPECT_EQ(views, QStringList{u"north"_s});

  TCMTable_ODBC* regions = ExpectedFetchedWrapper<TCMTable_ODBC>(database->getTableAtIndex(1));
  ASSERT_NE(regions, nullptr);
  const TCMReadAccess tableAccess(*regions);
  ASSERT_EQ(regions->getFieldsCount(), 2u);
  EXPECT_EQ(NameOf(regions->getFieldAtIndex(0)), u"code"_s);
  // The code column was created NOT NULL, so it must not read as nullable.
  EXPECT_FALSE(HeldValue<bool>(regions->getFieldAtIndex(0), Engine::OdbcProp::FieldIsNullable));
  EXPECT_EQ(NameOf(regions->getFieldAtIndex(1)), u"name"_s);
  EXPECT_FALSE(regions->GetCanRename());
  EXPECT_TRUE(FShown.Messages.empty()) << FShown.Text();
}

TEST_F(CMDbObjectsOdbcRedisTreesTest, ARedisConnectionOpensAndListsItsDatabasesWithTheirKeyspace)
{
  // Declared first, so it is destroyed last, after the client that fills and flushes the server.
  const TRedisServerTurn turn;
  const QMap<QString, QString> redis = TestServerValues("DEVERIR_TEST_REDIS");
  if (redis.isEmpty())
    GTEST_SKIP() << "no Redis server: set DEVERIR_TEST_REDIS";
  Engine::TRedisClient client;
  QString error;
  ASSERT_TRUE(client.Connect({redis.value(u"host"_s), redis.value(u"port"_s).toInt(), {}, {}}, error))
    << error.toStdString();
  // SELECT must precede the SETs, as it switches this connection to database 3. Three keys are
  // then stored there and only b gets an expiry, 3600000 ms or one hour, which gives the 3 keys
  // and 1 expiry checked below.
  for (const std::vector<QByteArray>& command : std::vector<std::vector<QByteArray>>{
         {"FLUSHALL"}, {"SELECT", "3"}, {"SET", "a", "1"}, {"SET", "b", "2", "PX", "3600000"}, {"SET", "c", "3"}})
    ASSERT_TRUE(client.Command(command, error)) << error.toStdString();

  const TDeverirHandle server =
    SavedServer(Engine::TServerKind::Redis, u"Cache"_s,
                {redis.value(u"host"_s), redis.value(u"port"_s).toUInt(), {}, {}, {}},
                {{Engine::SettingsKey::SavePassword, true}});
  const TDeverirHandle context = FConnections.Context();
  ASSERT_TRUE(OnWorker([&] { return Engine::OpenConnection(context, server, nullptr) != 0; })) << FShown.Text();
  const Engine::TObjectList databases = ListOf(server, Engine::ServerChildrenPropertyOf(server));
  // Flushing before the first check that can end the test leaves no keys behind. The counts below
  // are still expected to be 3 and 1, so they must come from what opening the connection stored,
  // not from a new query.
  client.Command({"FLUSHALL"}, error);
  // Index 3 is read next, so at least four databases are needed.
  ASSERT_GE(databases.size(), 4u);
  TCMSchema_REDIS* three = ExpectedFetchedWrapper<TCMSchema_REDIS>(databases[3]);
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(three->FName_Cache, u"db3"_s);
  EXPECT_EQ(three->FKeysCount_Cache, 3u);
  EXPECT_EQ(three->FExpiresCount_Cache, 1u);
  EXPECT_EQ(InfoLineValue(*three, u"Keys"_s), u"3"_s);
  EXPECT_EQ(InfoLineValue(*three, u"Expires"_s), u"1"_s);
  // Redis samples the average as keys expire: at most the hour the one expiring key was given.
  EXPECT_LE(three->FAvgTTL_Cache, 3'600'000u);
  // Everything was flushed before the keys went into database 3, so database 0 has to report none.
  TCMSchema_REDIS* empty = ExpectedFetchedWrapper<TCMSchema_REDIS>(databases[0]);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->FKeysCount_Cache, 0u);
  EXPECT_TRUE(FShown.Messages.empty()) << FShown.Text();
}

TEST_F(CMDbObjectsOdbcRedisTreesTest, ARedisServerThatCannotBeReachedIsNamedAndNotOpened)
{
  const QMap<QString, QString> redis = TestServerValues("DEVERIR_TEST_REDIS");
  if (redis.isEmpty())
    GTEST_SKIP() << "no Redis server: set DEVERIR_TEST_REDIS";
  // A port nobody listens on: the Redis port's neighbour below the ephemeral range.
  const TDeverirHandle server =
    SavedServer(Engine::TServerKind::Redis, u"Gone"_s,
                {redis.value(u"host"_s), redis.value(u"port"_s).toUInt() + 7, {}, {}, {}},
                {{Engine::SettingsKey::SavePassword, true}});
  const TDeverirHandle context = FConnections.Context();
  // OnWorker also returns false on a timeout, but it records a failure of its own then, so a hang
  // cannot pass for a refused connection.
  EXPECT_FALSE(OnWorker([&] { return Engine::OpenConnection(context, server, nullptr) != 0; }));
  // Fatal, because the next line reads the first message.
  ASSERT_EQ(FShown.Messages.size(), 1u);
  EXPECT_NE(FShown.Messages[0].find("Gone"), std::string::npos) << FShown.Text();
  EXPECT_FALSE(Engine::IsServerConnected(server));
}
