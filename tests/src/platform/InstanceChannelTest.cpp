#include "platform/InstanceChannel.h"

#include "support/Waiting.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QByteArray Utf16(const char16_t* units, qsizetype count)
{
  QByteArray bytes;
  for (qsizetype i = 0; i < count; ++i) {
    bytes.append(static_cast<char>(units[i] & 0xFF));
    bytes.append(static_cast<char>(units[i] >> 8));
  }
  return bytes;
}

TEST(CopyDataPayload, LaysArgumentsOutAsNulTerminatedUtf16)
{
  EXPECT_EQ(BuildCopyDataPayload({}), QByteArray(4, '\0'));
  const QByteArray two = BuildCopyDataPayload({u"abcde"_s, u"fghij"_s});
  EXPECT_EQ(two.size(), 26);
  EXPECT_EQ(two, Utf16(u"abcde\0fghij\0\0", 13));
  EXPECT_EQ(BuildCopyDataPayload({u"Größe.qbi"_s}), Utf16(u"Größe.qbi\0\0", 11));
}

TEST(CopyDataPayload, ReceiverReadsUpToTheFirstPairOfNuls)
{
  const QStringList cases[] = {{}, {u"-uri"_s, u"deverir://bi@x"_s}, {u"/home/a b/w.qbi"_s}};
  for (const QStringList& arguments : cases)
    EXPECT_EQ(ParseCopyDataPayload(BuildCopyDataPayload(arguments)), arguments);
  // An empty argument ends the list there.
  EXPECT_EQ(ParseCopyDataPayload(BuildCopyDataPayload({u"a"_s, QString(), u"b"_s})), QStringList{u"a"_s});
  // Malformed input: a last piece without its NUL, an odd trailing byte, nothing at all.
  EXPECT_EQ(ParseCopyDataPayload(Utf16(u"ab\0cd", 5)), QStringList({u"ab"_s, u"cd"_s}));
  EXPECT_EQ(ParseCopyDataPayload(Utf16(u"ab", 2) + 'x'), QStringList{u"ab"_s});
  EXPECT_TRUE(ParseCopyDataPayload(QByteArray()).isEmpty());
}

// Runs send on a worker while the main thread serves the server, for at most 20 seconds.
bool SendWhileServing(const QString& name, const QByteArray& payload)
{
  std::atomic<bool> done{false};
  bool found = false;
  std::thread sender([&] {
    found = SendToRunningInstance(name, payload);
    done = true;
  });
  QDeadlineTimer deadline(20000);
  while (!done && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  sender.join();
  return found;
}

TEST(InstanceChannel, HandsThePayloadToTheListeningInstance)
{
  QList<QStringList> received;
  TInstanceChannelServer server(u"TestChannel"_s,
                                [&](const QByteArray& payload) { received.append(ParseCopyDataPayload(payload)); });
  ASSERT_TRUE(server.Listen());
  TInstanceChannelServer second(u"TestChannel"_s, [](const QByteArray&) {});
  EXPECT_FALSE(second.Listen());

  EXPECT_TRUE(SendWhileServing(u"TestChannel"_s, BuildCopyDataPayload({u"/tmp/w.qbi"_s})));
  EXPECT_TRUE(SendWhileServing(u"TestChannel"_s, BuildCopyDataPayload({})));

  ASSERT_EQ(received.size(), 2);
  EXPECT_EQ(received[0], QStringList{u"/tmp/w.qbi"_s});
  EXPECT_TRUE(received[1].isEmpty());
  EXPECT_EQ(QFile::permissions(InstanceChannelPath(u"TestChannel"_s)) & (QFile::ReadOther | QFile::WriteOther),
            QFile::Permissions());
}

TEST(InstanceChannel, NoInstanceMeansNoHandOffAndAStaleSocketIsReplaced)
{
  EXPECT_FALSE(SendToRunningInstance(u"NobodyListens"_s, BuildCopyDataPayload({})));

  {
    TInstanceChannelServer first(u"StaleChannel"_s, [](const QByteArray&) {});
    ASSERT_TRUE(first.Listen());
  }
  // A file left where the socket was, as after a crash.
  QFile leftover(InstanceChannelPath(u"StaleChannel"_s));
  ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
  leftover.close();

  TInstanceChannelServer server(u"StaleChannel"_s, [](const QByteArray&) {});
  EXPECT_TRUE(server.Listen());
}

// Connections that never deliver a frame, deliver only part of one or announce one over the
// size cap are many more than the server serves at once: it lets them go, and a real hand-off
// still gets through.
TEST(InstanceChannel, IdleAndPartialConnectionsAreLetGo)
{
  QList<QStringList> received;
  TInstanceChannelServer server(u"BusyChannel"_s,
                                [&](const QByteArray& payload) { received.append(ParseCopyDataPayload(payload)); });
  ASSERT_TRUE(server.Listen());
  std::vector<std::unique_ptr<QLocalSocket>> clients;
  for (int i = 0; i < 20; ++i) {
    auto& client = clients.emplace_back(std::make_unique<QLocalSocket>());
    client->connectToServer(InstanceChannelPath(u"BusyChannel"_s));
    ASSERT_TRUE(client->waitForConnected(GenerousMs));
    if (i % 3 == 0)
      continue;
    // The header promises a whole frame, of a fair size or over the cap; a few bytes follow.
    QByteArray header(4, Qt::Uninitialized);
    qToLittleEndian<quint32>(i % 3 == 1 ? 1000 : (1 << 20) + 1, header.data());
    client->write(header + QByteArray(10, 'x'));
    client->flush();
  }
  const auto allLetGo = [&] {
    for (const auto& client : clients)
      if (client->state() != QLocalSocket::UnconnectedState)
        return false;
    return true;
  };
  EXPECT_TRUE(ProcessEventsUntil(allLetGo, GenerousMs));

  EXPECT_TRUE(SendWhileServing(u"BusyChannel"_s, BuildCopyDataPayload({u"/tmp/w.qbi"_s})));
  EXPECT_EQ(received, QList<QStringList>{QStringList{u"/tmp/w.qbi"_s}});
}

// More second starts at once than the server serves: every one is taken, each reported as taken
// only once the instance answered it, none closed unread.
TEST(InstanceChannel, ManyStartsAtOnceAreAllTaken)
{
  QStringList received;
  TInstanceChannelServer server(u"CrowdedChannel"_s,
                                [&](const QByteArray& payload) { received += ParseCopyDataPayload(payload); });
  ASSERT_TRUE(server.Listen());
  constexpr int Starts = 20;
  std::atomic<int> done{0};
  std::vector<char> taken(Starts, 0);
  std::vector<std::thread> senders;
  for (int i = 0; i < Starts; ++i)
    senders.emplace_back([i, &taken, &done] {
      taken[i] = SendToRunningInstance(u"CrowdedChannel"_s, BuildCopyDataPayload({u"/tmp/w%1.qbi"_s.arg(i)}));
      ++done;
    });
  EXPECT_TRUE(ProcessEventsUntil([&] { return done == Starts; }, GenerousMs));
  for (std::thread& sender : senders)
    sender.join();
  EXPECT_EQ(std::count(taken.begin(), taken.end(), 1), Starts);
  received.sort();
  QStringList expected;
  for (int i = 0; i < Starts; ++i)
    expected << u"/tmp/w%1.qbi"_s.arg(i);
  expected.sort();
  EXPECT_EQ(received, expected);
}

// An instance that closes the connection without answering has not taken the command line.
TEST(InstanceChannel, AConnectionClosedWithoutAnAnswerIsNotReportedTaken)
{
  TInstanceChannelServer server(u"RefusingChannel"_s, [](const QByteArray&) {});
  ASSERT_TRUE(server.Listen());
  // A frame over the size cap is closed unanswered, as often as it is sent.
  EXPECT_FALSE(SendWhileServing(u"RefusingChannel"_s, QByteArray((1 << 20) + 1, 'x')));
}

// A socket file removed or replaced under the server (a cleaner of the runtime folder, a failed
// start of another instance) is made again: later starts still find the instance.
TEST(InstanceChannel, ListensAgainOnceItsSocketFileIsGone)
{
  const QString path = InstanceChannelPath(u"ReopenedChannel"_s);
  TInstanceChannelServer server(u"ReopenedChannel"_s, [](const QByteArray&) {});
  ASSERT_TRUE(server.Listen());
  for (const bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "replaced by a plain file" : "removed");
    ASSERT_TRUE(QFile::remove(path));
    if (replaced) {
      QFile plain(path);
      ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    ASSERT_FALSE(IsInstanceListening(u"ReopenedChannel"_s));
    EXPECT_TRUE(ProcessEventsUntil([] { return IsInstanceListening(u"ReopenedChannel"_s); }, GenerousMs));
  }
  EXPECT_TRUE(SendWhileServing(u"ReopenedChannel"_s, BuildCopyDataPayload({})));
}

// An instance that ends removes its socket file, but never the socket of another instance that
// has taken its place.
TEST(InstanceChannel, EndingRemovesOnlyItsOwnSocket)
{
  const QString path = InstanceChannelPath(u"EndingChannel"_s);
  {
    TInstanceChannelServer first(u"EndingChannel"_s, [](const QByteArray&) {});
    ASSERT_TRUE(first.Listen());
  }
  EXPECT_FALSE(QFile::exists(path));

  auto first = std::make_unique<TInstanceChannelServer>(u"EndingChannel"_s, [](const QByteArray&) {});
  ASSERT_TRUE(first->Listen());
  ASSERT_TRUE(QFile::remove(path));
  TInstanceChannelServer second(u"EndingChannel"_s, [](const QByteArray&) {});
  ASSERT_TRUE(second.Listen());
  first.reset();
  EXPECT_TRUE(IsInstanceListening(u"EndingChannel"_s));
}

} // namespace
