// MongoDB member discovery over the wire protocol against loopback servers that answer "hello"
// as the members of a replica set, a standalone server, a router and a server older than the
// "hello" command do (Debian ships no MongoDB server to run here).
#include "sql/EngineMongoMembers.h"

#include "support/LoopbackMongoServer.h"

#include <gtest/gtest.h>

#include <memory>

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

} // namespace
