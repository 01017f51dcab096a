// MongoDB over the wire protocol against loopback servers (Debian ships no MongoDB server to run
// here): member discovery, with servers that answer "hello" as the members of a replica set, a
// standalone server, a router and a server older than the "hello" command do; and the names a
// connection's completion offers, read into the identifier cache: the databases and collections a
// server lists, paged lists, refusals and servers that do not answer, and the one database of a
// connection that reads a folder.
#include "sql/EngineMongoMembers.h"
#include "query/EngineIdentifierCache.h"
#include "sql/EngineMongoDbObjects.h"
#include "SavedConnections.h"

#include "support/LoopbackMongoServer.h"

#include "cc_engine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace Qt::StringLiterals;

namespace {

using Engine::TMongoMember;
using Engine::TMongoMemberAddress;

constexpr int Timeout = 10000;

TMongoMemberAddress Local(uint16_t port) { return {u"127.0.0.1"_s, port}; }

std::string Member(uint16_t port) { return "127.0.0.1:" + std::to_string(port); }

TEST(MongoMemberAddress, HostAndPortAsADeploymentNamesThem)
{
  const struct {
    QString Text;
    std::optional<TMongoMemberAddress> Address;
  } cases[] = {
    {u"db1.example.com:27018"_s, TMongoMemberAddress{u"db1.example.com"_s, 27018}},
    {u"[::1]:27017"_s, TMongoMemberAddress{u"::1"_s, 27017}},
    {u"db1.example.com"_s, std::nullopt},
    {u":27017"_s, std::nullopt},
    {u"db1:0"_s, std::nullopt},
    {u"db1:70000"_s, std::nullopt},
    {u"db1:port"_s, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Engine::ParseMongoMemberAddress(c.Text), c.Address) << c.Text.toStdString();
}

// The seed names the set's members; each is asked itself: the primary, a secondary, an arbiter
// and a member that does not answer, in the order the seed names them. A seed that does not
// answer is passed over.
TEST(MongoMembers, AReplicaSetsMembersEachSayWhatTheyAre)
{
  const uint16_t gone = TLoopbackMongoServer::ClosedPort();
  TLoopbackMongoServer secondary(
    TMongoWireDocument().Bool("isWritablePrimary", false).Bool("secondary", true).Text("setName", "rs0").Double("ok", 1).Bytes());
  TLoopbackMongoServer arbiter(
    TMongoWireDocument().Bool("arbiterOnly", true).Bool("secondary", false).Text("setName", "rs0").Int32("ok", 1).Bytes());
  // The primary names itself first, then the others.
  TLoopbackMongoServer seed(TMongoWireDocument().Int32("ok", 1).Bytes());
  seed.SetHello(TMongoWireDocument()
                  .Bool("isWritablePrimary", true)
                  .Text("setName", "rs0")
                  .Texts("hosts", {Member(seed.Port()), Member(secondary.Port()), Member(gone)})
                  .Texts("arbiters", {Member(arbiter.Port())})
                  .Double("ok", 1)
                  .Bytes());
  QString error;
  const std::optional<std::vector<TMongoMember>> members =
    Engine::DiscoverMongoMembers({Local(gone), Local(seed.Port())}, Timeout, error);
  ASSERT_TRUE(members) << error.toStdString();
  const struct {
    uint16_t Port;
    int32_t Status;
    QString State;
  } expected[] = {
    {seed.Port(), Engine::MongoMemberOnline, u"PRIMARY"_s},
    {secondary.Port(), Engine::MongoMemberOnline, u"SECONDARY"_s},
    {gone, Engine::MongoMemberOffline, u"(not reachable/healthy)"_s},
    {arbiter.Port(), Engine::MongoMemberOnline, u"ARBITER"_s},
  };
  ASSERT_EQ(members->size(), std::size(expected));
  for (size_t i = 0; i < members->size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ((*members)[i].Address, Local(expected[i].Port));
    EXPECT_EQ((*members)[i].Status, expected[i].Status);
    EXPECT_EQ((*members)[i].State, expected[i].State);
  }
  EXPECT_EQ(seed.Commands(), std::vector<std::string>{"hello"});
  EXPECT_EQ(secondary.Commands(), std::vector<std::string>{"hello"});
}

// A deployment that names no members stands for itself: a standalone server (here one older
// than "hello", asked again by the older name) and a router; the primary of a set says so.
TEST(MongoMembers, AServerThatNamesNoMembersIsTheDeployment)
{
  const struct {
    const char* Label;
    std::string Hello;
    bool KnowsHello;
    QString State;
    std::vector<std::string> Commands;
  } cases[] = {
    {"an old standalone server", TMongoWireDocument().Bool("ismaster", true).Double("ok", 1).Bytes(), false,
     u"STANDALONE"_s, {"hello", "isMaster"}},
    {"a router", TMongoWireDocument().Bool("isWritablePrimary", true).Text("msg", "isdbgrid").Int32("ok", 1).Bytes(), true,
     u"MONGOS"_s, {"hello"}},
    {"a primary of a set of one", TMongoWireDocument().Bool("isWritablePrimary", true).Text("setName", "rs0").Int32("ok", 1).Bytes(),
     true, u"PRIMARY"_s, {"hello"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    TLoopbackMongoServer server(c.Hello, c.KnowsHello);
    QString error;
    const auto members = Engine::DiscoverMongoMembers({Local(server.Port())}, Timeout, error);
    ASSERT_TRUE(members) << error.toStdString();
    ASSERT_EQ(members->size(), 1u);
    EXPECT_EQ(members->front().Address, Local(server.Port()));
    EXPECT_EQ(members->front().Status, Engine::MongoMemberOnline);
    EXPECT_EQ(members->front().State, c.State);
    EXPECT_EQ(server.Commands(), c.Commands);
  }
}

// No seed answers, or a seed refuses the command: nothing is found and each seed's failure is
// named.
TEST(MongoMembers, WithoutAnAnsweringSeedNothingIsFound)
{
  const uint16_t gone = TLoopbackMongoServer::ClosedPort();
  TLoopbackMongoServer refusing(
    TMongoWireDocument().Double("ok", 0).Text("errmsg", "not allowed here").Int32("code", 13).Bytes());
  QString error;
  EXPECT_FALSE(Engine::DiscoverMongoMembers({Local(gone), Local(refusing.Port())}, Timeout, error));
  EXPECT_TRUE(error.contains(QString::fromStdString(Member(gone)))) << error.toStdString();
  EXPECT_TRUE(error.contains(u"not allowed here"_s)) << error.toStdString();
  EXPECT_FALSE(Engine::DiscoverMongoMembers({}, Timeout, error));
  EXPECT_FALSE(error.isEmpty());
}

using Names = std::set<std::string>;

// What the cache holds under the parent: "kind:name/parent" each.
Names CachedNames(TDeverirHandle context, TDeverirHandle holder, const char* parent)
{
  Names names;
  const TIdentifierCallback collect = [](void* into, int32_t type, const char* name, const char* up, const char*) {
    static_cast<Names*>(into)->insert(std::to_string(type) + ":" + name + "/" + up);
  };
  Engine::IdCacheObtainIdentifiers(context, holder, parent, "", "", 0, collect, &names);
  return names;
}

TMongoWireDocument ListedCollection(const std::string& name, const std::string& type = "collection")
{
  return TMongoWireDocument().Text("name", name).Text("type", type);
}

std::string CollectionBatch(int64_t cursor, const char* batch, const std::vector<TMongoWireDocument>& collections)
{
  return TMongoWireDocument()
    .Document(
      "cursor",
      TMongoWireDocument().Int64("id", cursor).Text("ns", "shop.$cmd.listCollections").Documents(batch, collections))
    .Double("ok", 1)
    .Bytes();
}

class EngineMongoCompletion : public testing::Test {
protected:
  TDeverirHandle AddServer(uint16_t port)
  {
    return FConnections.Add(Engine::TServerKind::MongoDb, u"Documents"_s, {.Host = u"127.0.0.1"_s, .Port = port});
  }
  void TearDown() override { Engine::ClearAllIdentifiersCache(FConnections.Context(), 0); }

  SavedConnections FConnections;
};

// A database's collections and views, read when the script names it, in a list the server hands
// out in one batch or in several; the whole scope lists the databases too.
TEST_F(EngineMongoCompletion, AServersCollectionsAreListedUnderTheirDatabase)
{
  TLoopbackMongoServer server(TMongoWireDocument().Int32("ok", 1).Bytes());
  server.SetAnswer("listDatabases", TMongoWireDocument()
                                      .Documents("databases", {ListedCollection("shop"), ListedCollection("test")})
                                      .Double("ok", 1)
                                      .Bytes());
  const TDeverirHandle connection = AddServer(server.Port());
  const TDeverirHandle context = FConnections.Context();

  const struct {
    const char* Name;
    std::string First;
    std::string More;
    Names Expected;
  } cases[] = {
    {"one batch",
     CollectionBatch(0, "firstBatch", {ListedCollection("orders"), ListedCollection("big orders", "view")}),
     {},
     {"6:orders/shop", "7:big orders/shop"}},
    {"two batches",
     CollectionBatch(42, "firstBatch", {ListedCollection("orders")}),
     CollectionBatch(0, "nextBatch", {ListedCollection("Größe 漢")}),
     {"6:orders/shop", "6:Größe 漢/shop"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Engine::ClearAllIdentifiersCache(context, 0);
    server.SetAnswer("listCollections", c.First);
    server.SetAnswer("getMore", c.More);
    const TDeverirHandle holder = Engine::IdCacheObtainFetchHolder(context, connection, 1);
    ASSERT_NE(holder, 0u);
    EXPECT_TRUE(CachedNames(context, connection, "shop").empty());
    Engine::IdCacheFetchSchemaIdentifiers(context, holder, "shop");
    EXPECT_EQ(CachedNames(context, connection, "shop"), c.Expected);
    EXPECT_EQ(server.Databases().back(), "shop") << "the database is asked for its list";
  }

  Engine::ClearAllIdentifiersCache(context, 0);
  server.SetAnswer("listCollections", CollectionBatch(0, "firstBatch", {ListedCollection("orders")}));
  EXPECT_EQ(CachedNames(context, connection, ""), (Names{"3:shop/", "3:test/", "6:orders/shop", "6:orders/test"}))
    << "a scope never read is read whole";
}

// A server that refuses the list (it wants a sign-in) or does not answer leaves nothing cached and
// nothing is reported as found.
TEST_F(EngineMongoCompletion, ARefusedOrMissingListCachesNothing)
{
  TLoopbackMongoServer refusing(TMongoWireDocument().Int32("ok", 1).Bytes());
  refusing.SetAnswer("listCollections", TMongoWireDocument()
                                          .Double("ok", 0)
                                          .Text("errmsg", "command listCollections requires authentication")
                                          .Int32("code", 13)
                                          .Bytes());
  const TDeverirHandle context = FConnections.Context();
  for (const uint16_t port : {refusing.Port(), TLoopbackMongoServer::ClosedPort()}) {
    SCOPED_TRACE(port);
    const TDeverirHandle connection = AddServer(port);
    Engine::IdCacheFetchSchemaIdentifiers(context, Engine::IdCacheObtainFetchHolder(context, connection, 1), "shop");
    EXPECT_TRUE(CachedNames(context, connection, "shop").empty());
  }
  EXPECT_EQ(refusing.Commands(), std::vector<std::string>{"listCollections"});
}

// A connection that reads a folder has the folder as its one database and a collection for each
// of its files; it asks no server.
TEST_F(EngineMongoCompletion, AFoldersCollectionsAreItsFiles)
{
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QString folder = root.filePath(u"shop"_s);
  ASSERT_TRUE(QDir().mkpath(folder));
  for (const QString& file : {u"orders.json"_s, u"line items.json"_s, u"notes.txt"_s}) {
    QFile made(QDir(folder).filePath(file));
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
  }
  const TDeverirHandle connection = AddServer(TLoopbackMongoServer::ClosedPort());
  Engine::TObjectWriter(Engine::ActiveSettingsOf(connection)).Set(Engine::MongoDbProp::DocumentFolder, folder);
  const TDeverirHandle context = FConnections.Context();
  EXPECT_EQ(CachedNames(context, connection, ""), (Names{"3:shop/", "6:orders/shop", "6:line items/shop"}));
  const TDeverirHandle holder = Engine::IdCacheObtainFetchHolder(context, connection, 1);
  Engine::IdCacheFetchSchemaIdentifiers(context, holder, "elsewhere");
  EXPECT_TRUE(CachedNames(context, connection, "elsewhere").empty()) << "a folder holds no other database";
}

} // namespace
