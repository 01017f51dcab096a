// A Redis connection's databases with their keyspace: the INFO section read as the server writes
// it, and the databases of the Redis server of scripts/with-test-servers.sh fetched into the
// connection's tree (the fetch part skips without the server).
#include "sql/EngineDbObjects.h"
#include "sql/EngineRedisClient.h"
#include "sql/EngineRedisKeyspace.h"
#include "SavedConnections.h"

#include "support/TestServers.h"

#include "cc_engine.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Engine::TRedisKeyspace;

TEST(EngineRedisKeyspace, TheKeyspaceSectionIsReadByDatabaseNumber)
{
  // The sample mixes lines that count with lines that don't. "dbx" has no number after "db" and
  // "redis_version" is no database, so neither gives an entry, and the extra subexpiry field of
  // db0 is passed over. db2 is kept with its 7 keys: the expires value that is no number and the
  // missing avg_ttl both read as 0.
  const QByteArray info = "# Keyspace\r\n"
                          "db0:keys=12,expires=3,avg_ttl=3600000,subexpiry=0\r\n"
                          "db15:keys=1,expires=0,avg_ttl=0\r\n"
                          "dbx:keys=5\r\n"
                          "db2:keys=7,expires=not-a-number\r\n"
                          "redis_version:7.0.15\r\n";
  // Each value is keys, expires, average time to live in milliseconds. The map sorts by number, so
  // the order written here plays no part in the comparison.
  const std::map<int, TRedisKeyspace> expected{
    {0, {12, 3, 3'600'000}},
    {15, {1, 0, 0}},
    {2, {7, 0, 0}},
  };
  EXPECT_EQ(Engine::ParseRedisKeyspace(info), expected);
  EXPECT_TRUE(Engine::ParseRedisKeyspace("# Keyspace\r\n").empty());
}

class EngineRedisDatabases : public testing::Test {
protected:
  void SetUp() override
  {
    // GoogleTest runs TearDown even after a skip or a failed assertion here, which is why TearDown
    // looks at the port before it sends anything.
    const QMap<QString, QString> values = TestServerValues("DEVERIR_TEST_REDIS");
    if (values.isEmpty())
      GTEST_SKIP() << "no Redis server: set DEVERIR_TEST_REDIS";
    FAddress.Host = values.value(u"host"_s);
    FAddress.Port = values.value(u"port"_s).toInt();
    QString error;
    ASSERT_TRUE(FClient.Connect(FAddress, error)) << error.toStdString();
    Run({"FLUSHALL"});
    // Database 5: two keys, one of them expiring in an hour; database 12: one key.
    Run({"SELECT", "5"});
    Run({"SET", "session:1", "a"});
    // The key holds a line end and what looks like the start of a protocol array. It becomes one
    // key, and database 5 counts 2, only if arguments travel as counted strings. SELECT has to
    // come before SET because the chosen database belongs to the connection.
    Run({"SET", "cart:\r\n*3", "b", "PX", "3600000"});
    Run({"SELECT", "12"});
    Run({"SET", "only", "c"});
  }
  void TearDown() override
  {
    if (FAddress.Port != 0)
      Run({"FLUSHALL"});
  }

  // Tells a command that got no reply from one the server answered with an error. A failed ASSERT
  // leaves only this helper, not its caller, so the caller goes on to its next command.
  void Run(const std::vector<QByteArray>& command)
  {
    QString error;
    const Engine::TRedisClient::TReply reply = FClient.Command(command, error);
    ASSERT_TRUE(reply) << error.toStdString();
    ASSERT_FALSE(Engine::TRedisClient::IsError(reply.get())) << Engine::TRedisClient::Text(reply.get()).toStdString();
  }

  TDeverirHandle Server(int port)
  {
    return FConnections.Add(Engine::TServerKind::Redis, u"Cache"_s, {FAddress.Host, uint32_t(port), {}, {}, {}});
  }

  // Members are destroyed in reverse order, so the turn also outlasts the FLUSHALL of TearDown and
  // the client's connection.
  const TRedisServerTurn FTurn; // first: held before the set-up empties the server
  Engine::TRedisAddress FAddress;
  Engine::TRedisClient FClient;
  SavedConnections FConnections;
  TShownErrors FShown;
};

TEST_F(EngineRedisDatabases, EveryDatabaseIsListedWithItsKeysExpiriesAndAverageTimeToLive)
{
  const TDeverirHandle server = Server(FAddress.Port);
  ASSERT_TRUE(Engine::FetchServerChildren(FConnections.Context(), server)) << FShown.Text();
  const Engine::TObjectList databases = ListOf(server, Engine::ServerChildrenPropertyOf(server));
  // INFO names only databases that hold keys, here 5 and 12, so sixteen entries show that empty
  // ones are listed too. Sixteen is the server's default number of databases.
  ASSERT_EQ(databases.size(), 16u);
  EXPECT_EQ(NameOf(databases.front()), u"db0"_s);
  // The order is by number: sorted as text, db9 would come last.
  EXPECT_EQ(NameOf(databases.back()), u"db15"_s);
  const auto keyspace = [](TDeverirHandle database) {
    return TRedisKeyspace{HeldValue<uint64_t>(database, Engine::RedisProp::Keys),
                          HeldValue<uint64_t>(database, Engine::RedisProp::Expires),
                          HeldValue<uint64_t>(database, Engine::RedisProp::AvgTTL)};
  };
  const TRedisKeyspace five = keyspace(ObjectNamed(databases, u"db5"_s));
  EXPECT_EQ(five.Keys, 2u);
  EXPECT_EQ(five.Expires, 1u);
  // An upper bound only, since the hour has been running down since the SET.
  EXPECT_LE(five.AvgTTL, 3'600'000u);
  // The parentheses keep the macro from splitting its arguments at the commas inside the braces.
  EXPECT_EQ(keyspace(ObjectNamed(databases, u"db12"_s)), (TRedisKeyspace{1, 0, 0}));
  EXPECT_EQ(keyspace(ObjectNamed(databases, u"db0"_s)), TRedisKeyspace{});

  // A second fetch keeps the objects and takes the new counts.
  Run({"SELECT", "0"});
  Run({"SET", "new", "d"});
  ASSERT_TRUE(Engine::FetchServerChildren(FConnections.Context(), server)) << FShown.Text();
  const Engine::TObjectList again = ListOf(server, Engine::ServerChildrenPropertyOf(server));
  // Compares handles, so the same objects must come back in the same order.
  EXPECT_EQ(again, databases);
  EXPECT_EQ(keyspace(again.front()).Keys, 1u);
}

TEST_F(EngineRedisDatabases, AnUnreachableServerIsNamedWithTheNetworksReason)
{
  // A port nobody listens on: the Redis port's neighbour below the ephemeral range.
  const TDeverirHandle server = Server(FAddress.Port + 7);
  EXPECT_FALSE(Engine::FetchServerChildren(FConnections.Context(), server));
  ASSERT_EQ(FShown.Messages.size(), 1u);
  EXPECT_NE(FShown.Messages[0].find("Cache"), std::string::npos) << FShown.Text();
  // A failed fetch leaves no half-made databases behind.
  EXPECT_TRUE(ListOf(server, Engine::ServerChildrenPropertyOf(server)).empty());
}

} // namespace
