// Redis sentinel discovery against the Redis server and the two sentinels of
// scripts/with-test-servers.sh (one demanding a password): the groups a sentinel watches, the
// other sentinels of a group, passwords given, asked once or wrong, and the connection dialog's
// form service answering variant lists. Skips without the servers. A sentinel of the test's own
// on loopback reports addresses that must not be used.
#include "store/EngineCallbacks.h"
#include "services/EngineConnForms.h"
#include "services/EngineFormServices.h"
#include "sql/EngineRedisSentinels.h"
#include "store/EngineVariants.h"
#include "SavedConnections.h"

#include "support/TestServers.h"
#include "support/Waiting.h"

#include "cc_engine.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <cstring>
#include <future>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

using Engine::TSentinelAddress;
using Engine::TSentinelEntry;
using Engine::TSentinelOutcome;
using Engine::TServerKind;

struct TRedisServers {
  QString Host = u"127.0.0.1"_s;
  QString RedisPort;
  int Sentinel = 0;
  int Protected = 0;
  QString Password;
  QString Master;
};

std::optional<TRedisServers> RedisServers()
{
  const QMap<QString, QString> values = TestServerValues("DEVERIR_TEST_REDIS");
  if (values.isEmpty())
    return std::nullopt;
  return TRedisServers{values.value(u"host"_s), values.value(u"port"_s), values.value(u"sentinel"_s).toInt(),
                       values.value(u"protected"_s).toInt(), values.value(u"password"_s),
                       values.value(u"master"_s)};
}

// What the password callback was asked and answers.
struct TAsked {
  int Count = 0;
  QByteArray Answer;
};
TAsked Asked;

uint8_t AnswerPassword(TDeverirHandle generalInfo, TDeverirHandle passwordInfos)
{
  ++Asked.Count;
  const auto* info = reinterpret_cast<const char* const*>(Engine::PtrVectorItem(passwordInfos, 0));
  if (!generalInfo || !info || Asked.Answer.isEmpty())
    return 0;
  std::strcpy(const_cast<char*>(info[6]), Asked.Answer.constData());
  return 1;
}

QStringList PoppedErrors;
void RecordError(void*, int32_t, const char* message) { PoppedErrors.append(QString::fromUtf8(message)); }

// A variant list of maps as rows of their "name", "ip" and "port" texts; the list is released.
std::vector<TSentinelEntry> Rows(TDeverirHandle list)
{
  std::vector<TSentinelEntry> rows;
  const auto text = [](TDeverirHandle map, const char* key) {
    QByteArray value;
    const TDeverirHandle held = Engine::VariantMapGet(map, key);
    if (held)
      Engine::VariantAsString(held, value);
    return QString::fromUtf8(value);
  };
  for (int64_t i = 0; i < Engine::VariantListSize(list); ++i) {
    const TDeverirHandle map = Engine::VariantAsMap(Engine::VariantListGet(list, i));
    rows.push_back({text(map, "name"), text(map, "ip"), text(map, "port")});
  }
  Engine::VariantListDelete(list);
  return rows;
}

class EngineRedisSentinels : public testing::Test {
protected:
  void SetUp() override
  {
    const std::optional<TRedisServers> servers = RedisServers();
    if (!servers)
      GTEST_SKIP() << "no Redis sentinels: run under scripts/with-test-servers.sh";
    FServers = *servers;
    FSavedCallbacks = Engine::Callbacks();
    TCCCallbackSet callbacks = FSavedCallbacks;
    callbacks.PopError = RecordError;
    Engine::RegisterCallbacks(&callbacks);
    PoppedErrors.clear();
    Asked = {};
  }
  void TearDown() override
  {
    for (const TDeverirHandle form : FForms)
      Engine::DeleteFormService(form);
    if (!FServers.Host.isEmpty())
      Engine::RegisterCallbacks(&FSavedCallbacks);
  }

  TSentinelAddress Open() const { return {FServers.Host, FServers.Sentinel, {}, std::nullopt}; }
  TSentinelAddress Protected(std::optional<QString> password) const
  {
    return {FServers.Host, FServers.Protected, {}, std::move(password)};
  }

  // A new Redis connection's form service whose main sentinel is the given one, without
  // authentication (0) or with a password (1) that is saved or not.
  TDeverirHandle SentinelForm(int port, int32_t authentication, bool savePassword, const QString& password = {})
  {
    int32_t type = Engine::FormTypeConnFormFirst;
    while (Engine::ConnFormKind(type) != TServerKind::Redis)
      ++type;
    const TDeverirHandle form = Engine::CreateFormService(FSaved.Context(), type);
    Engine::SetFormServiceUsingHolder(FSaved.Context(), form, FSaved.Project());
    Engine::DesignFormPrepareNewObject(FSaved.Context(), form, FSaved.Project(), Engine::ServerTypeOf(TServerKind::Redis));
    Engine::OpenFormService(FSaved.Context(), form);
    FForms.push_back(form);
    const TDeverirHandle dirty = Engine::DesignFormGetDirtyObjectRef(FSaved.Context(), form);
    const TDeverirHandle settings = HeldValue<Engine::THandleRef>(dirty, Engine::ServerProp::ActiveSettings).Handle;
    const TDeverirHandle writer = Engine::BeginAccess(settings, Engine::TAccessKind::ReadWrite);
    const auto number = [](int key) { return Engine::SettingsProperty(TServerKind::Redis, key); };
    Engine::WriteProperty(writer, number(79), FServers.Host, -1);
    Engine::WriteProperty(writer, number(80), uint32_t(port), -1);
    Engine::WriteProperty(writer, number(75), authentication, -1);
    Engine::WriteProperty(writer, number(78), savePassword, -1);
    if (!password.isEmpty())
      Engine::WriteEncryptedText(writer, number(77), password, -1);
    Engine::EndAccess(writer);
    return form;
  }

  bool Lists(const std::vector<TSentinelEntry>& rows, const QString& port) const
  {
    return std::any_of(rows.begin(), rows.end(), [&](const TSentinelEntry& row) { return row.Port == port; });
  }

  SavedConnections FSaved;
  TRedisServers FServers;
  TCCCallbackSet FSavedCallbacks{};
  std::vector<TDeverirHandle> FForms;
};

TEST_F(EngineRedisSentinels, ASentinelTellsItsGroupsAndTheOtherSentinelsOfAGroup)
{
  const Engine::TSentinelAnswer masters = Engine::DiscoverSentinelMasters(Open());
  ASSERT_EQ(masters.Outcome, TSentinelOutcome::Answered) << masters.Error.toStdString();
  EXPECT_EQ(masters.Entries, (std::vector<TSentinelEntry>{{FServers.Master, u"127.0.0.1"_s, FServers.RedisPort}}));

  // The sentinels find each other through the group's server within seconds.
  Engine::TSentinelAnswer sentinels;
  ASSERT_TRUE(PollUntil([&] {
    sentinels = Engine::DiscoverSentinelsOfMaster(Open(), FServers.Master);
    return Lists(sentinels.Entries, QString::number(FServers.Protected));
  })) << sentinels.Error.toStdString();

  const Engine::TSentinelAnswer unknown = Engine::DiscoverSentinelsOfMaster(Open(), u"no such group"_s);
  EXPECT_EQ(unknown.Outcome, TSentinelOutcome::Failed);
  EXPECT_TRUE(unknown.Error.contains(u"No such master"_s, Qt::CaseInsensitive)) << unknown.Error.toStdString();
}

TEST_F(EngineRedisSentinels, AProtectedSentinelWantsItsPasswordAndRefusesAWrongOne)
{
  const struct {
    const char* Name;
    std::optional<QString> Password;
    TSentinelOutcome Outcome;
  } cases[] = {
    {"no password", std::nullopt, TSentinelOutcome::PasswordNeeded},
    {"a wrong password", u"wrong"_s, TSentinelOutcome::Failed},
    {"its password", FServers.Password, TSentinelOutcome::Answered},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const Engine::TSentinelAnswer answer = Engine::DiscoverSentinelMasters(Protected(c.Password));
    EXPECT_EQ(answer.Outcome, c.Outcome) << answer.Error.toStdString();
    EXPECT_EQ(answer.Error.isEmpty(), c.Outcome == TSentinelOutcome::Answered) << answer.Error.toStdString();
  }
  const Engine::TSentinelAnswer unreachable = Engine::DiscoverSentinelMasters({FServers.Host, 1, {}, std::nullopt});
  EXPECT_EQ(unreachable.Outcome, TSentinelOutcome::Failed);
  EXPECT_FALSE(unreachable.Error.isEmpty());
}

TEST_F(EngineRedisSentinels, TheDialogsServiceAsksOnceForAPasswordItDoesNotSaveAndListsTheGroups)
{
  const TDeverirHandle context = FSaved.Context();
  // Saved password: nobody is asked.
  const TDeverirHandle saved = SentinelForm(FServers.Protected, 1, true, FServers.Password);
  std::vector<TSentinelEntry> rows = Rows(Engine::RedisConnFormDiscoverSentinelMasters(context, saved, 0, AnswerPassword));
  EXPECT_EQ(rows, (std::vector<TSentinelEntry>{{FServers.Master, u"127.0.0.1"_s, FServers.RedisPort}}));
  EXPECT_EQ(Asked.Count, 0);

  // No authentication set, but the sentinel demands it: asked once, then listed.
  const TDeverirHandle open = SentinelForm(FServers.Protected, 0, false);
  Asked.Answer = FServers.Password.toUtf8();
  rows = Rows(Engine::RedisConnFormDiscoverSentinelMasters(context, open, 0, AnswerPassword));
  EXPECT_EQ(rows.size(), 1u);
  EXPECT_EQ(Asked.Count, 1);

  // A wrong answer: nil, and the reason names the sentinel.
  Asked = {0, "wrong"};
  EXPECT_EQ(Engine::RedisConnFormDiscoverSentinelMasters(context, open, 0, AnswerPassword), 0u);
  EXPECT_EQ(Asked.Count, 1);
  ASSERT_EQ(PoppedErrors.size(), 1);
  EXPECT_TRUE(PoppedErrors.front().startsWith(u"Sentinel 127.0.0.1:%1: "_s.arg(FServers.Protected)))
    << PoppedErrors.front().toStdString();

  // The other sentinels of the group, from the open one.
  const TDeverirHandle first = SentinelForm(FServers.Sentinel, 0, false);
  ASSERT_TRUE(PollUntil([&] {
    rows = Rows(Engine::RedisConnFormDiscoverSentinelsInMaster(context, first, 0, FServers.Master.toUtf8().constData(),
                                                               AnswerPassword));
    return Lists(rows, QString::number(FServers.Protected));
  }));
}

// A sentinel of the test's own on loopback: it reads one command of the length expected and
// answers it with the reply given, on a thread of its own (the client waits for the answer on
// the test's thread).
class TScriptedSentinel {
public:
  TScriptedSentinel(QByteArray reply, qsizetype commandLength)
  {
    std::promise<int> port;
    std::future<int> listening = port.get_future();
    FThread = std::thread([this, reply = std::move(reply), commandLength, port = std::move(port)]() mutable {
      QTcpServer server;
      port.set_value(server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0);
      if (!server.waitForNewConnection(GenerousMs))
        return;
      QTcpSocket* socket = server.nextPendingConnection();
      while (FAsked.size() < commandLength && socket->waitForReadyRead(GenerousMs))
        FAsked += socket->readAll();
      socket->write(reply);
      socket->waitForBytesWritten(GenerousMs);
      socket->waitForDisconnected(GenerousMs);
    });
    FPort = listening.get();
  }
  ~TScriptedSentinel()
  {
    if (FThread.joinable())
      FThread.join();
  }
  TScriptedSentinel(const TScriptedSentinel&) = delete;
  TScriptedSentinel& operator=(const TScriptedSentinel&) = delete;
  int Port() const { return FPort; }
  // The bytes of the command, once the client has let the connection go.
  QByteArray Asked()
  {
    FThread.join();
    return FAsked;
  }

private:
  std::thread FThread;
  int FPort = 0;
  QByteArray FAsked;
};

QByteArray Bulk(const QByteArray& text) { return "$" + QByteArray::number(text.size()) + "\r\n" + text + "\r\n"; }

// A command as a client sends it: an array of counted strings.
QByteArray Command(std::initializer_list<QByteArray> arguments)
{
  QByteArray command = "*" + QByteArray::number(qsizetype(arguments.size())) + "\r\n";
  for (const QByteArray& argument : arguments)
    command += Bulk(argument);
  return command;
}

// A group as a sentinel lists it: a flat array of names and values.
QByteArray Group(const QByteArray& name, const QByteArray& ip, const QByteArray& port)
{
  return "*6\r\n" + Bulk("name") + Bulk(name) + Bulk("ip") + Bulk(ip) + Bulk("port") + Bulk(port);
}

TEST(EngineRedisSentinelReports, AGroupWhoseAddressOrPortIsNoneIsLeftOut)
{
  const TScriptedSentinel sentinel("*6\r\n" + Group("plain", "127.0.0.1", "6379") +
                                   Group("named", "evil.example", "6379") + Group("too far", "127.0.0.1", "70000") +
                                   Group("no port", "127.0.0.1", "x1") + Group("port zero", "::1", "0") +
                                   Group("six", "::1", "6380"),
                                   Command({"SENTINEL", "MASTERS"}).size());
  ASSERT_GT(sentinel.Port(), 0);
  TSentinelAddress address;
  address.Host = u"127.0.0.1"_s;
  address.Port = sentinel.Port();
  const Engine::TSentinelAnswer answer = Engine::DiscoverSentinelMasters(address);
  EXPECT_EQ(answer.Outcome, TSentinelOutcome::Answered) << answer.Error.toStdString();
  EXPECT_EQ(answer.Entries,
            (std::vector<TSentinelEntry>{{u"plain"_s, u"127.0.0.1"_s, u"6379"_s}, {u"six"_s, u"::1"_s, u"6380"_s}}));
}

TEST(EngineRedisSentinelReports, AGroupNameGoesAsOneCountedArgument)
{
  const QByteArray master = "sales mymaster\r\nFLUSHALL";
  const QByteArray expected = Command({"SENTINEL", "SENTINELS", master});
  TScriptedSentinel sentinel("*1\r\n" + Group("peer", "127.0.0.1", "26380"), expected.size());
  ASSERT_GT(sentinel.Port(), 0);
  TSentinelAddress address;
  address.Host = u"127.0.0.1"_s;
  address.Port = sentinel.Port();
  const Engine::TSentinelAnswer answer = Engine::DiscoverSentinelsOfMaster(address, QString::fromUtf8(master));
  EXPECT_EQ(answer.Outcome, TSentinelOutcome::Answered) << answer.Error.toStdString();
  EXPECT_EQ(answer.Entries, (std::vector<TSentinelEntry>{{u"peer"_s, u"127.0.0.1"_s, u"26380"_s}}));
  EXPECT_EQ(sentinel.Asked(), expected);
}

} // namespace
