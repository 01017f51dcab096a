// The main block's decisions: what a start does for each answer of the command manager and
// of the running-instance test, which URIs leave through the shell, and how a running
// instance is found and handed the command line.
#include "startup/MainBlock.h"

#include "core/CommandLineRoutines.h"
#include "platform/InstanceChannel.h"
#include "shell/VexmoreMainForm.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// One row of the decision table: the inputs of DecideStartOutcome and the outcome it must give.
// Flags is filled by position, so reordering the members of TCommandFlags would change what the
// rows mean.
struct TDecisionCase {
  const char* Row;
  bool HasArguments;
  TCommandFlags Flags;
  bool InstanceFound;
  TStartOutcome Outcome;
};

TEST(MainBlockDecision, FollowsTheTableRowByRow)
{
  using O = TStartOutcome;
  // Flags: isValid, isBackground, isSetupContext, isNewInstance. "any" and "-" columns are
  // expanded where they matter.
  const TDecisionCase cases[] = {
    {"no arguments, instance", false, {}, true, O::HandOff},
    {"no arguments, no instance", false, {}, false, O::UserInterface},
    {"no command, instance", true, {}, true, O::HandOff},
    {"no command, no instance", true, {}, false, O::UserInterface},
    {"foreground, instance", true, {true, false, false, false}, true, O::HandOff},
    {"background, instance", true, {true, true, false, false}, true, O::HandOff},
    {"foreground, no instance", true, {true, false, false, false}, false, O::UserInterfaceWithForegroundJob},
    {"new instance, instance", true, {true, false, false, true}, true, O::UserInterfaceWithForegroundJob},
    {"new instance, no instance", true, {true, false, false, true}, false, O::UserInterfaceWithForegroundJob},
    {"foreground in set-up, instance", true, {true, false, true, false}, true, O::UserInterface},
    {"foreground in set-up, new instance", true, {true, false, true, true}, false, O::UserInterface},
    {"background in set-up, instance", true, {true, true, true, false}, true, O::EndAfterSetup},
    {"background in set-up, new instance", true, {true, true, true, true}, false, O::EndAfterSetup},
    {"background new instance, instance", true, {true, true, false, true}, true, O::BackgroundJob},
    {"background new instance, no instance", true, {true, true, false, true}, false, O::BackgroundJob},
    {"background, no instance", true, {true, true, false, false}, false, O::BackgroundJob},
  };
  for (const TDecisionCase& c : cases) {
    // The flags go in as the row gives them, and the one path only makes the list non-empty. For
    // the row "background, no instance" the call gets one argument, isValid and isBackground set
    // and no instance, and must answer BackgroundJob.
    const QStringList arguments = c.HasArguments ? QStringList{u"w.qbi"_s} : QStringList();
    EXPECT_EQ(DecideStartOutcome(arguments, c.Flags, c.InstanceFound), c.Outcome) << c.Row;
  }
}

TEST(MainBlockDecision, OffersToARunningInstanceWhatNeedsNoSetupContextNorNewInstance)
{
  // Flags that are all false, as when no command was given, still allow the offer, which agrees
  // with the rows above that hand off without a valid command.
  EXPECT_TRUE(OffersToRunningInstance({}));
  EXPECT_TRUE(OffersToRunningInstance({true, false, false, false}));
  EXPECT_TRUE(OffersToRunningInstance({true, true, false, false}));
  EXPECT_FALSE(OffersToRunningInstance({true, false, true, false}));
  EXPECT_FALSE(OffersToRunningInstance({true, false, false, true}));
  EXPECT_FALSE(OffersToRunningInstance({true, true, true, true}));
}

TEST(MainBlockShellUris, OnlyWebAddressesLeaveThroughTheShell)
{
  // The upper-case HTTP row fixes that the scheme is matched without regard to case. Other
  // programs' schemes, local files and bare paths must be refused.
  const std::pair<QString, bool> cases[] = {
    {u"https://example.com/download"_s, true}, {u"HTTP://example.com"_s, true},  {u"deverir://user@host/x"_s, false},
    {u"deverirbi://bi@host"_s, false},         {u"file:///etc/passwd"_s, false}, {u"/usr/bin/xterm"_s, false},
    {u"javascript:alert(1)"_s, false},         {u"smb://server/share"_s, false}, {u""_s, false},
  };
  for (const auto& [uri, openable] : cases)
    EXPECT_EQ(IsShellOpenableUri(uri), openable) << uri.toStdString();
}

// Runs find on a worker while the main thread serves the channel, for at most 20 seconds.
bool FindWhileServing(bool handOff)
{
  std::atomic<bool> done{false};
  bool found = false;
  std::thread finder([&] {
    found = FindRunningInstance(handOff);
    done = true;
  });
  QDeadlineTimer deadline(20000);
  // A search made on this thread would block the event loop that has to answer it, hence the
  // worker and the short turns of 10 ms here.
  while (!done && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  // The join waits for the search even when the deadline has passed, and it makes the plain bool
  // found readable here without a lock.
  finder.join();
  return found;
}

TEST(MainBlockRunningInstance, IsTheHiddenMainFormsChannel)
{
  const QString name = TVexmoreMainForm::HandOffChannelName();
  // Nothing listens yet, so both kinds of search must fail, and they can run on this thread
  // because there is no server to keep going. A program already listening under this name would
  // make them succeed.
  EXPECT_FALSE(FindRunningInstance(false));
  EXPECT_FALSE(FindRunningInstance(true));

  QList<QByteArray> received;
  TInstanceChannelServer instance(name, [&](const QByteArray& payload) { received.append(payload); });
  ASSERT_TRUE(instance.Listen());
  // A search without hand-off finds the instance but delivers nothing, so the payload compared
  // below can only come from the second search.
  EXPECT_TRUE(FindWhileServing(false));
  EXPECT_TRUE(received.isEmpty());
  EXPECT_TRUE(FindWhileServing(true));
  EXPECT_EQ(received, QList<QByteArray>{BuildCopyDataPayload(QCoreApplication::arguments().mid(1))});
}

} // namespace
