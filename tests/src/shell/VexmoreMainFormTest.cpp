// The hidden main form: it receives hand-offs under its class name, runs what the command
// manager takes for a command on a worker and drops the rest; and the first-show default of
// automatic update checks.
#include "shell/VexmoreMainForm.h"

#include "core/ApplicationTermination.h"
#include "core/DeverirThreadCenter.h"
#include "core/MessageBoxes.h"
#include "engine/CCDeverirFetchObjects.h"
#include "model/CMCloud.h"
#include "model/CMProject.h"
#include "platform/DeverirRegistry.h"
#include "platform/InstanceChannel.h"

#include "src/platform/TemporaryRegistry.h"
#include "support/CommandLogCapture.h"
#include "support/FacadeContext.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>

using namespace Qt::StringLiterals;

namespace {


class VexmoreMainFormTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FContext.IsOpen());
    FSavedCenter = std::exchange(DeverirThreadCenter, &FCenter);
  }
  void TearDown() override
  {
    FCenter.WaitThreadsTerminate();
    DeverirThreadCenter = FSavedCenter;
  }

  // Whatever the workers started so far recorded, once they have all ended.
  QStringList RecordedAfterWorkers()
  {
    FCenter.WaitThreadsTerminate();
    return FLog.Recorded();
  }

  TFacadeContext FContext;
  TDeverirThreadCenter FCenter;
  TDeverirThreadCenter* FSavedCenter = nullptr;
  TCommandLogCapture FLog;
};

TEST_F(VexmoreMainFormTest, ReceivesHandOffsOnItsSessionsChannelWhileItLives)
{
  EXPECT_FALSE(IsInstanceListening(TVexmoreMainForm::HandOffChannelName()));
  {
    const TVexmoreMainForm form;
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(IsInstanceListening(TVexmoreMainForm::HandOffChannelName()));
  }
  EXPECT_FALSE(IsInstanceListening(TVexmoreMainForm::HandOffChannelName()));
}

TEST_F(VexmoreMainFormTest, RunsACommandOnAWorker)
{
  TVexmoreMainForm form;
  form.WMCopyData(BuildCopyDataPayload({u"/home/u/a b/Größe.qbi"_s}));
  EXPECT_EQ(RecordedAfterWorkers(),
            QStringList{u"open workspace \"/home/u/a b/Größe.qbi\": recorded, not carried out"_s});
}

TEST_F(VexmoreMainFormTest, DropsWhatIsNoCommand)
{
  TVexmoreMainForm form;
  const QStringList dropped[] = {{}, {u"a.qbi"_s, u"b.qbi"_s}, {u"-uri"_s, u"deverir://user@host"_s}};
  for (const QStringList& arguments : dropped)
    form.WMCopyData(BuildCopyDataPayload(arguments));
  // An empty argument ends the list: what follows it is lost, and "-uri" alone is no command.
  form.WMCopyData(BuildCopyDataPayload({u"-uri"_s, QString(), u"deverir://bi@host"_s}));
  EXPECT_TRUE(RecordedAfterWorkers().isEmpty());
}

TEST_F(VexmoreMainFormTest, TakesCommandsThatAnotherStartHandsOver)
{
  TVexmoreMainForm form;
  std::atomic<bool> sent{false};
  std::atomic<bool> delivered{false};
  std::thread secondStart([&] {
    delivered = SendToRunningInstance(TVexmoreMainForm::HandOffChannelName(),
                                      BuildCopyDataPayload({u"-uri"_s, u"deverir://bi@host/ws"_s}));
    sent = true;
  });
  QDeadlineTimer deadline(20000);
  while (!sent && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  secondStart.join();
  EXPECT_TRUE(delivered) << "the running program answered the hand-over";
  EXPECT_EQ(RecordedAfterWorkers(), QStringList{u"open object \"deverir://bi@host/ws\": recorded, not carried out"_s});
}

TEST(FirstShowTasks, TurnAutomaticUpdateChecksOnUnlessTheUserDecided)
{
  const TTemporaryRegistry registry;
  const QString key = u"Software\\Ambervale\\DeverirOrvanta"_s;
  TDeverirRegistry store;

  DefaultAutoCheckUpdate();
  EXPECT_FALSE(store.KeyExists(key));

  ASSERT_TRUE(store.CreateKey(key));
  DefaultAutoCheckUpdate();
  ASSERT_TRUE(store.OpenKey(key, false));
  EXPECT_EQ(store.ReadDword(u"AutoCheckUpdate"_s), 1u);

  ASSERT_TRUE(store.WriteDword(u"AutoCheckUpdate"_s, 0));
  DefaultAutoCheckUpdate();
  EXPECT_EQ(store.ReadDword(u"AutoCheckUpdate"_s), 0u);
}

// A cloud account's projects or a project's workspaces that the core library does not fetch (this
// build serves no cloud account) are named in an error box, not left as an empty list; a fetch that
// fails while the program ends (its request cancelled by the end) shows no box over the closed windows.
TEST_F(VexmoreMainFormTest, AFetchTheCoreLibraryRefusesIsNamedInAnErrorBoxUnlessTheProgramEnds)
{
  TCCDeverirFetchObjects fetches;
  fetches.FCCHandle = FContext.Handle();
  TCCDeverirFetchObjects* const saved = std::exchange(CCDeverirFetchObjects, &fetches);
  const auto restore = qScopeGuard([saved] {
    SetApplicationTerminating(false);
    SetMessagePresenter({});
    CCDeverirFetchObjects = saved;
  });
  for (const bool ending : {false, true}) {
    SCOPED_TRACE(ending ? "ending" : "running");
    SetApplicationTerminating(ending);
    QStringList boxes;
    SetMessagePresenter([&boxes](const QString& message, int) { boxes << message; });
    TVexmoreMainForm form;
    TCMPublicCloud cloud;
    cloud.FDisplayName_Cache = u"Team"_s;
    TCMProject project;
    project.FDisplayName_Cache = u"Sales Project"_s;
    form.fetchProject(&cloud);
    form.fetchWorkspace(&project);
    // The end's wait serves what the workers queued.
    FCenter.WaitThreadsTerminate();
    QCoreApplication::processEvents();
    boxes.sort();
    const QStringList told{u"The projects of \"Team\" could not be read."_s,
                           u"The workspaces of \"Sales Project\" could not be read."_s};
    EXPECT_EQ(boxes, ending ? QStringList() : told);
  }
}

} // namespace
