// The hidden main form's handlers of the core library's list, cloud-account and operation
// notifications: what each one broadcasts to the workspace windows and what it changes in the
// cached cloud values, once its workers and queued steps have run. The stand-in has no cloud
// service, so no sign-in session names a cloud.
#include "shell/VexmoreMainForm.h"

#include "core/DeverirThread.h"
#include "engine/LibCC.h"
#include "model/CMCloud.h"
#include "model/CMCloudObjectTypeRows.h"
#include "model/CMContext.h"
#include "model/CMObjectType.h"
#include "model/CMProject.h"
#include "model/CONotificationCenter.h"

#include "src/model/CloudAccountTypes.h"
#include "src/shell/ShellFixture.h"
#include "support/ScopedEntry.h"
#include "support/Waiting.h"

#include "store/EngineObjectStore.h"
#include "store/EngineObjectTypes.h"

#include <QCoreApplication>

#include <atomic>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

using THandler = void (TVexmoreMainForm::*)(void*, const QString&, TDeverirHandle, void*, void*);

enum TSubject { sbCloud, sbProject, sbContext, sbNone };

struct TNotificationCase {
  const char* Name;
  THandler Handler;
  TSubject Subject;
  intptr_t UserInfo;
  QStringList Broadcasts;
};

void* Info(intptr_t value) { return reinterpret_cast<void*>(value); }

constexpr intptr_t Project = intptr_t(TCMObjectType::Project);
constexpr intptr_t ChartsWorkspace = intptr_t(TCMObjectType::ChartsWorkspace);
constexpr intptr_t VirtualGroup = intptr_t(TCMObjectType::VirtualGroup);
constexpr intptr_t MySqlServer = intptr_t(TCMObjectType::Server_MYSQL);
constexpr intptr_t Snippet = intptr_t(TCMObjectType::Snippet);
constexpr intptr_t Session = 0x5e55;

class VexmoreMainFormNotifications : public ShellFixture, public testing::WithParamInterface<TNotificationCase> {
protected:
  void SetUp() override
  {
    ShellFixture::SetUp();
    RegisterCloudObjectTypeRows();
    RegisterCloudAccountTypes();
    Engine::RegisterObjectType(int32_t(TCMObjectType::Project), {});
    FForm = std::make_unique<TVexmoreMainForm>();
    FCloud = dynamic_cast<TCMCloud*>(ObtainCMBase(NewObject(TCMObjectType::PublicCloud), true));
    FProject = ObtainCMBase(NewObject(TCMObjectType::Project), true);
    ASSERT_NE(FCloud, nullptr);
    ASSERT_NE(FProject, nullptr);
    {
      const auto locked = FForm->CMContext()->CloudList().LockList();
      locked.Items() = {FCloud->CCHandle()};
    }
    FForm->registerObjectListChangeCallback(&FWindow, [this](TCMBase* object, TGroupName group) {
      FBroadcasts.append(u"list %1 %2"_s.arg(NameOf(object)).arg(int(group)));
    });
    FForm->registerObjectPropertiesChangeCallback(
      &FWindow, [this](TCMBase* object) { FBroadcasts.append(u"properties "_s + NameOf(object)); });
    FForm->registerUpdateStatusBarCallback(&FWindow, [this] { FBroadcasts.append(u"status bar"_s); });
    FForm->registerUpdateInformationPaneCallback(&FWindow, [this] { FBroadcasts.append(u"information pane"_s); });
  }
  void TearDown() override
  {
    FCenter.WaitThreadsTerminate();
    FForm.reset();
    UnregisterCloudObjectTypeRows();
    ShellFixture::TearDown();
  }

  static TDeverirHandle NewObject(TCMObjectType type)
  {
    return Engine::CreateObject(Engine::TObjectType(type), CCDeverir->getContext());
  }

  QString NameOf(TCMBase* object) const
  {
    if (!object)
      return u"none"_s;
    if (object == FCloud)
      return u"cloud"_s;
    return object == FProject ? u"project"_s : object == FForm->CMContext() ? u"context"_s : u"other"_s;
  }

  TDeverirHandle HandleOf(TSubject subject) const
  {
    switch (subject) {
    case sbCloud:
      return FCloud->CCHandle();
    case sbProject:
      return FProject->CCHandle();
    case sbContext:
      return FForm->CMContext()->CCHandle();
    case sbNone:
      break;
    }
    return 0;
  }

  // Runs the workers to their end and then the steps they and the handler queued.
  void Settle()
  {
    FCenter.WaitThreadsTerminate();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }

  void Post(THandler handler, TSubject subject, intptr_t userInfo)
  {
    (FForm.get()->*handler)(FForm.get(), QString(), HandleOf(subject), Info(userInfo), nullptr);
    Settle();
  }

  std::unique_ptr<TVexmoreMainForm> FForm;
  QObject FWindow;
  TCMCloud* FCloud = nullptr;
  TCMBase* FProject = nullptr;
  QStringList FBroadcasts;
};

const QString ListOfProjects = u"list cloud %1"_s.arg(int(gnProject));
const QString CloudsOfContext = u"list context %1"_s.arg(int(gnCloud));
const QString ChartsOfProject = u"list project %1"_s.arg(int(gnCharts));

TEST_P(VexmoreMainFormNotifications, BroadcastWhatTheirNotificationChanged)
{
  const TNotificationCase& notification = GetParam();
  Post(notification.Handler, notification.Subject, notification.UserInfo);
  EXPECT_EQ(FBroadcasts, notification.Broadcasts);
}

INSTANTIATE_TEST_SUITE_P(
  Handlers, VexmoreMainFormNotifications,
  testing::Values(
    TNotificationCase{
      "CloudListCachedOfProjects", &TVexmoreMainForm::OnCloudObjectListCached, sbCloud, Project, {ListOfProjects}},
    TNotificationCase{"CloudListCachedOfAnotherType", &TVexmoreMainForm::OnCloudObjectListCached, sbCloud, Snippet, {}},
    TNotificationCase{"CloudListCachedOfNoWrapper", &TVexmoreMainForm::OnCloudObjectListCached, sbNone, Project, {}},
    TNotificationCase{"ProjectListCachedOfWorkspaces",
                      &TVexmoreMainForm::OnProjectObjectListCached,
                      sbProject,
                      ChartsWorkspace,
                      {ChartsOfProject}},
    TNotificationCase{"ProjectListCachedOfGroups",
                      &TVexmoreMainForm::OnProjectObjectListCached,
                      sbProject,
                      VirtualGroup,
                      {ChartsOfProject}},
    TNotificationCase{"ProjectListCachedOfServers",
                      &TVexmoreMainForm::OnProjectObjectListCached,
                      sbProject,
                      MySqlServer,
                      {u"list project %1"_s.arg(int(gnServer))}},
    TNotificationCase{
      "ProjectListCachedOfSnippets", &TVexmoreMainForm::OnProjectObjectListCached, sbProject, Snippet, {}},
    TNotificationCase{"SignedIn", &TVexmoreMainForm::OnQwsSignedIn, sbCloud, 0, {CloudsOfContext, CloudsOfContext}},
    TNotificationCase{"SignedInOfNoCloud", &TVexmoreMainForm::OnQwsSignedIn, sbProject, 0, {}},
    TNotificationCase{"SignedOut", &TVexmoreMainForm::OnQwsSignedOut, sbCloud, 0, {CloudsOfContext}},
    TNotificationCase{"SignedOutOfNoWrapper", &TVexmoreMainForm::OnQwsSignedOut, sbNone, 0, {}},
    TNotificationCase{"UserInfoChangedOfNoKnownCloud",
                      &TVexmoreMainForm::OnQwsUserInfoChanged,
                      sbNone,
                      Session,
                      {u"properties none"_s}},
    TNotificationCase{"UserInfoChangedWithoutSession", &TVexmoreMainForm::OnQwsUserInfoChanged, sbNone, 0, {}},
    TNotificationCase{"SignInExpired", &TVexmoreMainForm::OnQwsSignInExpired, sbNone, Session, {}},
    TNotificationCase{"Maintenance", &TVexmoreMainForm::OnQwsMaintenance, sbNone, Session, {}},
    TNotificationCase{"MaintenanceEnded", &TVexmoreMainForm::OnQwsMaintenanceEnded, sbNone, Session, {}},
    TNotificationCase{"UsageExceedHistoryChanged",
                      &TVexmoreMainForm::OnDeverirCloudUsageExceedHistoryChanged,
                      sbCloud,
                      0,
                      {u"properties cloud"_s}},
    TNotificationCase{"UsageExceedHistoryChangedOfNoWrapper",
                      &TVexmoreMainForm::OnDeverirCloudUsageExceedHistoryChanged,
                      sbNone,
                      0,
                      {}},
    TNotificationCase{"PendingCountChanged",
                      &TVexmoreMainForm::OnDeverirCloudNumberOfPendingChanged,
                      sbCloud,
                      4,
                      {u"properties cloud"_s, u"information pane"_s}},
    TNotificationCase{"ConflictCountChanged",
                      &TVexmoreMainForm::OnDeverirCloudNumberOfConflictChanged,
                      sbCloud,
                      2,
                      {u"properties cloud"_s, u"information pane"_s}},
    TNotificationCase{
      "ConflictCountOfNoWrapper", &TVexmoreMainForm::OnDeverirCloudNumberOfConflictChanged, sbNone, 2, {}},
    TNotificationCase{"OperationOnCloud",
                      &TVexmoreMainForm::OnCSOperationBegin,
                      sbCloud,
                      0,
                      {u"status bar"_s, u"information pane"_s, ListOfProjects}},
    TNotificationCase{"OperationOnProject",
                      &TVexmoreMainForm::OnCSOperationEnd,
                      sbProject,
                      0,
                      {u"status bar"_s, u"information pane"_s, u"list project %1"_s.arg(int(gnModel))}},
    TNotificationCase{
      "OperationOnNothing", &TVexmoreMainForm::OnCSOperationBegin, sbNone, 0, {u"status bar"_s, u"information pane"_s}},
    TNotificationCase{"ContextListCachedOfClouds",
                      &TVexmoreMainForm::OnContextObjectListCached,
                      sbContext,
                      intptr_t(TCMObjectType::PublicCloud),
                      {CloudsOfContext}},
    TNotificationCase{
      "ContextListCachedOfAnotherType", &TVexmoreMainForm::OnContextObjectListCached, sbContext, Project, {}}),
  [](const testing::TestParamInfo<TNotificationCase>& info) { return std::string(info.param.Name); });

TEST_F(VexmoreMainFormNotifications, KeepCountsAsUnsigned32BitNumbers)
{
  Post(&TVexmoreMainForm::OnDeverirCloudNumberOfPendingChanged, sbCloud, intptr_t(4294967295u));
  Post(&TVexmoreMainForm::OnDeverirCloudNumberOfConflictChanged, sbCloud, 3);
  EXPECT_EQ(FCloud->FPendingCount_Cache, 4294967295);
  EXPECT_EQ(FCloud->FConflictCount_Cache, 3);
}

// Without a cloud service no session names a cloud: a cloud whose instance is unknown is not
// taken for the session's.
TEST_F(VexmoreMainFormNotifications, LeaveCloudsAloneThatNoSessionNames)
{
  Post(&TVexmoreMainForm::OnQwsSignInExpired, sbNone, Session);
  Post(&TVexmoreMainForm::OnQwsMaintenance, sbNone, Session);
  EXPECT_FALSE(FCloud->FSignInExpired_Cache);
  EXPECT_FALSE(FCloud->FUnderMaintenance_Cache);
}

// A fetched list is read again from the core library on a worker: the stand-in lists its public
// cloud below the context (not the test's cloud) and no workspaces in the project. A fetch
// reported to another observer changes nothing.
TEST_F(VexmoreMainFormNotifications, RereadTheListsThatWereFetched)
{
  auto* project = dynamic_cast<TCMProject*>(FProject);
  ASSERT_NE(project, nullptr);
  {
    const auto locked = project->ChartsWorkspaceList().LockList();
    locked.Items() = {FCloud->CCHandle()};
  }
  const void* other = &FWindow;
  FForm->OnContextObjectListFetched(const_cast<void*>(other), QString(), FForm->CMContext()->CCHandle(),
                                    Info(intptr_t(TCMObjectType::PublicCloud)), nullptr);
  Settle();
  EXPECT_EQ(FForm->CMContext()->CloudList().Count(), 1);

  Post(&TVexmoreMainForm::OnContextObjectListFetched, sbContext, intptr_t(TCMObjectType::PublicCloud));
  const QList<TDeverirHandle> clouds = FForm->CMContext()->CloudList().Items();
  ASSERT_EQ(clouds.size(), 1);
  EXPECT_NE(clouds.first(), FCloud->CCHandle());
  EXPECT_NE(dynamic_cast<TCMPublicCloud*>(ObtainCMBase(clouds.first(), false)), nullptr);
  Post(&TVexmoreMainForm::OnProjectObjectListFetched, sbProject, ChartsWorkspace);
  EXPECT_EQ(project->ChartsWorkspaceList().Count(), 0);
  EXPECT_TRUE(FBroadcasts.isEmpty());
}

// The program's notification center for the span of a scope.
struct TCenterInUse {
  explicit TCenterInUse(TDeverirHandle context) : Center(context) { CONotificationCenter = &Center; }
  ~TCenterInUse() { CONotificationCenter = nullptr; }
  TCenterInUse(const TCenterInUse&) = delete;
  TCenterInUse& operator=(const TCenterInUse&) = delete;
  TCONotificationCenter Center;
};

// Posted through the notification center, a fetched list reaches the windows as the broadcast of
// its cached list: the form follows both notifications under their names.
TEST_F(VexmoreMainFormNotifications, FollowTheFetchedAndCachedNotificationsByName)
{
  // The form, made after it, leaves the center before the center goes.
  TCenterInUse used(FContext->Handle());
  TCONotificationCenter& center = used.Center;
  TVexmoreMainForm form;
  QStringList broadcasts;
  form.registerObjectListChangeCallback(&FWindow, [&](TCMBase* object, TGroupName group) {
    broadcasts.append(u"list %1 %2"_s.arg(NameOf(object)).arg(int(group)));
  });
  form.registerObjectPropertiesChangeCallback(
    &FWindow, [&](TCMBase* object) { broadcasts.append(u"properties "_s + NameOf(object)); });
  center.postNotification(u"CloudObjectListFetched"_s, FCloud->CCHandle(), Info(Project));
  Settle();
  center.postNotification(u"ProjectObjectListFetched"_s, FProject->CCHandle(), Info(VirtualGroup));
  Settle();
  center.postNotification(u"DeverirCloudNumberOfPendingChanged"_s, FCloud->CCHandle(), Info(7));
  Settle();
  EXPECT_EQ(broadcasts, (QStringList{ListOfProjects, ChartsOfProject, u"properties cloud"_s}));
  EXPECT_EQ(FCloud->FPendingCount_Cache, 7);
}

// A list notice may be handled before any window made the holder's wrapper (a project's objects
// come while the cloud's project list is still being read on another worker): the holder's
// wrapper is made and its list reaches the windows all the same.
TEST_F(VexmoreMainFormNotifications, CacheTheListsOfAHolderThatHasNoWrapperYet)
{
  TCenterInUse used(FContext->Handle());
  TCONotificationCenter& center = used.Center;
  TVexmoreMainForm form;
  QList<std::pair<TCMBase*, TGroupName>> broadcasts;
  form.registerObjectListChangeCallback(
    &FWindow, [&](TCMBase* object, TGroupName group) { broadcasts.append({object, group}); });
  const struct {
    const char* Notice;
    TCMObjectType Holder;
    intptr_t Listed;
    TGroupName Group;
  } cases[] = {
    {"CloudObjectListFetched", TCMObjectType::PublicCloud, Project, gnProject},
    {"ProjectObjectListFetched", TCMObjectType::Project, ChartsWorkspace, gnCharts},
    {"ProjectObjectListFetched", TCMObjectType::Project, VirtualGroup, gnCharts},
    {"ProjectObjectListFetched", TCMObjectType::Project, MySqlServer, gnServer},
  };
  for (const auto& notice : cases) {
    SCOPED_TRACE(notice.Notice + std::to_string(notice.Listed));
    broadcasts.clear();
    const TDeverirHandle holder = NewObject(notice.Holder);
    ASSERT_EQ(ObtainCMBase(holder, false), nullptr);
    center.postNotification(QString::fromLatin1(notice.Notice), holder, Info(notice.Listed));
    Settle();
    TCMBase* wrapper = ObtainCMBase(holder, false);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(broadcasts, (QList<std::pair<TCMBase*, TGroupName>>{{wrapper, notice.Group}}));
  }
}

// The projects of a cloud and the servers of a project are copies of their child lists; an
// object of another kind has none.
TEST_F(VexmoreMainFormNotifications, ListTheChildrenOfCloudsAndProjectsOnly)
{
  {
    const auto locked = FCloud->ChildList().LockList();
    locked.Items() = {FProject->CCHandle(), 0};
  }
  auto projects = FForm->getProjectList(FCloud, nullptr);
  ASSERT_NE(projects, nullptr);
  EXPECT_EQ(*projects, QList<TCMBase*>{FProject});
  EXPECT_EQ(FForm->getProjectList(FProject, nullptr), nullptr);
  auto servers = FForm->getServerList(FProject, nullptr);
  ASSERT_NE(servers, nullptr);
  EXPECT_TRUE(servers->isEmpty());
  EXPECT_EQ(FForm->getServerList(FCloud, nullptr), nullptr);
  // The fetches only start workers; the stand-in has no cloud to fetch from.
  FForm->fetchProject(FCloud);
  FForm->fetchWorkspace(dynamic_cast<TCMProject*>(FProject));
  Settle();
  EXPECT_TRUE(FBroadcasts.isEmpty());
}

struct TBigSync {
  TDeverirHandle Cloud = 0;
  bool Servers = false;
  bool Models = false;
  bool Workspaces = false;
  bool operator==(const TBigSync&) const = default;
};

std::mutex BigSyncMutex;
QList<TBigSync> BigSyncs;

uint8_t RecordBigSync(TDeverirHandle, TDeverirHandle cloud, uint8_t servers, uint8_t models, uint8_t workspaces, void*)
{
  const std::lock_guard lock(BigSyncMutex);
  BigSyncs.append({cloud, servers != 0, models != 0, workspaces != 0});
  return 0;
}

// Signed-in accounts are synchronized in full, servers and workspaces but not models: at the
// first show only the open ones, and an account once it signed in.
TEST_F(VexmoreMainFormNotifications, SynchronizeSignedInCloudsWithServersAndWorkspaces)
{
  const TScopedEntry entry(LibCC::deverirSyncBigSync, &RecordBigSync);
  BigSyncs.clear();
  FForm->bigSync();
  Settle();
  EXPECT_TRUE(BigSyncs.isEmpty());
  FCloud->SetStatus(ssOpened);
  FForm->bigSync();
  Settle();
  const TBigSync expected{FCloud->CCHandle(), true, false, true};
  EXPECT_EQ(BigSyncs, QList<TBigSync>{expected});
  Post(&TVexmoreMainForm::OnQwsSignedIn, sbCloud, 0);
  EXPECT_EQ(BigSyncs, (QList<TBigSync>{expected, expected}));
}

// A synchronization still running when the form goes ends before the form does: its worker
// reads the form's context and hands the result to the form after the sync. The sync here runs
// until its worker is asked to stop, which the form's end does and nothing before it.
std::atomic<bool> SyncEntered{false};
std::atomic<bool> SyncReturned{false};

uint8_t SyncUntilAskedToStop(TDeverirHandle, TDeverirHandle, uint8_t, uint8_t, uint8_t, void*)
{
  SyncEntered = true;
  PollUntil([] { return TDeverirThread::CurrentThreadTerminated(); }, GenerousMs);
  SyncReturned = true;
  return 0;
}

TEST_F(VexmoreMainFormNotifications, EndOnlyOnceTheSynchronizationTheyStartedIsOver)
{
  const TScopedEntry entry(LibCC::deverirSyncBigSync, &SyncUntilAskedToStop);
  SyncEntered = false;
  SyncReturned = false;
  FForm->OnQwsSignedIn(FForm.get(), QString(), FCloud->CCHandle(), nullptr, nullptr);
  ASSERT_TRUE(ProcessEventsUntil([] { return SyncEntered.load(); }));
  EXPECT_FALSE(SyncReturned);
  // The window that listened is gone before the form, as at the program's end.
  FForm->removeObjectListChangeCallback(&FWindow);
  FForm->removeObjectPropertiesChangeCallback(&FWindow);
  FForm.reset();
  EXPECT_TRUE(SyncReturned);
}

} // namespace
