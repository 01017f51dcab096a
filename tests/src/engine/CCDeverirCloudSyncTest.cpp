// The big sync of a signed-in cloud account through the facade, against the tests' cloud service on
// loopback: the projects become project objects below the cloud object, their connections and
// charts workspaces objects of the project (kept in place from one sync to the next), the lists are
// cached per instance, a workspace's content is downloaded once per revision, a failed request
// leaves the lists as they were, one content that cannot be fetched leaves its object as it was while
// the rest of the pass goes on, a list older than a delete made meanwhile does not bring the
// object back, and signing out takes the projects away.
#include "engine/CCDeverir.h"
#include "engine/LibCC.h"
#include "startup/EngineCallbacks.h"

#include "ai/EngineAIQueries.h"
#include "cloud/EngineCloudAccounts.h"
#include "cloud/EngineCloudObjects.h"
#include "cloud/EngineCloudSync.h"
#include "cloud/EngineCloudWorkspaceEdits.h"
#include "model/EngineChartsWorkspace.h"
#include "sql/EngineConnectionStore.h"
#include "sql/EngineServers.h"
#include "store/EngineObjectStore.h"

#include "support/CloudTestService.h"
#include "support/FacadeContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Guards SyncNotices, since notices may be recorded on a sync's own thread while the test's thread
// takes them.
std::mutex SyncNoticeLock;
QList<QPair<QString, intptr_t>> SyncNotices;

// Here userInfo is not followed as a pointer: its value itself is a number, the type of the
// objects whose list was fetched. CloudObjectListFetched, for example, arrives with
// ObjectTypeNumber::Project.
void RecordSyncNotice(void*, void*, const char*, const char* name, TDeverirHandle, void* userInfo, void*)
{
  const std::lock_guard lock(SyncNoticeLock);
  SyncNotices.append({QString::fromUtf8(name), reinterpret_cast<intptr_t>(userInfo)});
}

const QString UserId = u"user@example.com"_s;
const QString Password = u"correct horse battery"_s;

class CCDeverirCloudSync : public testing::Test {
protected:
  // The service is filled before the sign-in, so the first sync finds one project with two
  // members, one workspace and one connection. The UUID is new for each test and names the cache
  // folder, so no test sees the cached lists of another. Taking the notices at the end drops what
  // the sign-in announced.
  void SetUp() override
  {
    ASSERT_TRUE(FFacade.IsOpen());
    RegisterEngineCallbacks();
    FCenter = LibCC::notificationCenterCreate(FFacade.Handle(), RecordSyncNotice);
    for (const char* name : {"CloudObjectListFetched", "ProjectObjectListFetched"})
      LibCC::notificationCenterAddObserver(FCenter, this, this, "On", name, 0, nullptr);
    FService.AddAccount({UserId, Password});
    FService.AddAccount({u"colleague@example.com"_s, Password});
    FProject = FService.AddProject(UserId, u"Sales Team"_s);
    FService.AddMember(FProject, {FService.Account(u"colleague@example.com"_s).UserUuid, u"colleague@example.com"_s, 2, true});
    // The UUID is left empty in the object passed in; the one to use from then on is the return
    // value.
    FWorkspace = FService.AddObject(FProject, {QString(), u"chartsWorkspace"_s, u"Regional Sales"_s, 1, "first"});
    FConnection = FService.AddObject(FProject, {QString(), u"connection"_s, u"Team Warehouse"_s, 1, ConnectionContent()});
    FUuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    FCloud = CCDeverir->deverirSyncDefineCloudInstance(FUuid, FService.Address(), true);
    ASSERT_EQ(Engine::CloudSignIn(FUuid, UserId, Password).Result, Engine::TCloudSignInResult::SignedIn);
    TakeNotices();
  }
  // One test signs out by itself, hence the check. Signing out comes before the observers and the
  // center go, and the transport is unregistered last so that it does not stay behind for later
  // tests.
  void TearDown() override
  {
    if (Engine::IsCloudSignedIn(FUuid))
      Engine::CloudSignOut(FUuid);
    LibCC::notificationCenterRemoveAllObserver(FCenter, this);
    LibCC::notificationCenterFree(FCenter);
    TCCDeverir::registerCloudHttpTransport(nullptr);
  }

  // A connection in the stored form of the saved connections, as another device uploads it.
  static QByteArray ConnectionContent()
  {
    Engine::RegisterServerTypes();
    // A project without a parent, made only to hold the connection while it is turned into JSON.
    // It is not below the cloud object, so OnlyProject does not see it.
    const TDeverirHandle scratch = Engine::CreateObject(Engine::TObjectType(ObjectTypeNumber::Project), 0);
    // The content says "draft" while the service lists the object under another name. The tests
    // expect the listed name, such as "Team Warehouse", so a connection that took its name from
    // the content would be noticed.
    const TDeverirHandle server = Engine::ConnectionFromJson(
      scratch, {{u"type"_s, Engine::ServerTypeOf(Engine::TServerKind(0))}, {u"name"_s, u"draft"_s}});
    // The JSON has to be taken before the scratch project is destroyed, because the connection was
    // created below it.
    const QByteArray json = QJsonDocument(Engine::ConnectionToJson(server)).toJson();
    Engine::DestroyObject(scratch);
    return json;
  }
  // Hands over the notices and empties the list under one lock, so a notice arriving meanwhile is
  // neither lost nor given twice. Each call therefore covers the time since the call before it.
  static QList<QPair<QString, intptr_t>> TakeNotices()
  {
    const std::lock_guard lock(SyncNoticeLock);
    return std::exchange(SyncNotices, {});
  }
  // Gives 0 both for no project and for more than one, so a project listed twice by mistake fails
  // the tests that compare this handle.
  TDeverirHandle OnlyProject() const
  {
    const Engine::TObjectList projects = Engine::ReadChildren(FCloud, Engine::CloudProp::Children);
    return projects.size() == 1 ? projects.front() : 0;
  }
  // Reads the present state of the object tree on each call. A list kept from before a sync does
  // not follow the changes, so the tests call this again after each one.
  Engine::TObjectList Workspaces() const
  {
    return Engine::ReadChildren(OnlyProject(), Engine::ProjectProp::ChartsWorkspaces);
  }
  Engine::TObjectList Connections() const { return Engine::ReadChildren(OnlyProject(), Engine::ProjectProp::Children); }
  // Counts the requests whose path ends in the object's own address. The request for a project's
  // list ends in "/objects" and is not counted. The count runs from the last ClearRequests and
  // includes repeated requests.
  qsizetype Downloads(const QString& objectUuid) const
  {
    qsizetype count = 0;
    for (const TCloudTestRequest& request : FService.Requests())
      count += request.Path.endsWith(u"/objects/"_s + objectUuid) ? 1 : 0;
    return count;
  }

  TFacadeContext FFacade;
  TCloudTestService FService{false};
  TDeverirHandle FCenter = 0;
  QString FUuid;
  TDeverirHandle FCloud = 0;
  QString FProject;
  QString FWorkspace;
  // Can change within a test: the one that runs several failure cases stores the UUID of a newly
  // added connection here after each case.
  QString FConnection;
};

TEST_F(CCDeverirCloudSync, TheBigSyncListsEachProjectWithItsConnectionsAndWorkspacesAndCachesTheLists)
{
  // A file that does not exist reads as empty, so the comparison at the end also holds on a
  // machine without saved connections, and fails if the sync creates the file.
  const auto savedConnections = [] {
    QFile file(Engine::ConnectionStoreFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  const QByteArray saved = savedConnections();
  ASSERT_TRUE(CCDeverir->deverirSyncBigSync(FCloud, true, false, true, nullptr));
  const TDeverirHandle project = OnlyProject();
  ASSERT_NE(project, 0u);
  namespace P = Engine::ProjectProp;
  EXPECT_EQ(Engine::ReadText(project, P::Name), u"Sales Team"_s);
  EXPECT_EQ(Engine::ReadPlain<int32_t>(project, P::ProjectType), 1);
  EXPECT_EQ(Engine::ReadText(project, P::CloudProjectUUID), FProject);
  EXPECT_EQ(Engine::ReadText(project, P::CloudProjectRole), u"Owner"_s);
  EXPECT_EQ(Engine::ReadPlain<bool>(project, P::CloudProjectIsSharedByOthers), false);
  // The owner counts as a member: the user and the colleague added in SetUp make 2.
  EXPECT_EQ(Engine::ReadPlain<int32_t>(project, P::CloudProjectMembersCount), 2);
  EXPECT_EQ(Engine::ReadText(project, P::CloudOwnerFullName), u"Test User"_s);

  ASSERT_EQ(Workspaces().size(), 1u);
  const TDeverirHandle workspace = Workspaces().front();
  namespace W = Engine::WorkspaceProp;
  EXPECT_EQ(Engine::ReadText(workspace, W::Name), u"Regional Sales"_s);
  EXPECT_EQ(Engine::ReadPlain<bool>(workspace, W::IsCloudObject), true);
  EXPECT_EQ(Engine::ReadText(workspace, W::CloudObjectUUID), FWorkspace);
  EXPECT_EQ(Engine::ReadPlain<int32_t>(workspace, W::CloudRevision), 1);
  ASSERT_EQ(Connections().size(), 1u);
  EXPECT_EQ(Engine::ReadText(Connections().front(), Engine::ServerProp::Name), u"Team Warehouse"_s);
  EXPECT_EQ(Engine::ReadPlain<bool>(Connections().front(), Engine::ServerProp::IsCloudObject), true);
  // The user's saved connections are not the cloud project's: nothing was written for them.
  EXPECT_EQ(savedConnections(), saved);

  const QList<QPair<QString, intptr_t>> notices = TakeNotices();
  // Looks for the notices without asking for an exact list, so further ones sent in the same pass
  // do not matter here.
  EXPECT_TRUE(notices.contains(qMakePair(u"CloudObjectListFetched"_s, intptr_t(ObjectTypeNumber::Project))));
  EXPECT_TRUE(notices.contains(qMakePair(u"ProjectObjectListFetched"_s, intptr_t(Engine::ChartsType::Workspace))));
  const QDir cache(Engine::CloudCacheFolder(FUuid));
  EXPECT_TRUE(QFile(cache.filePath(u"projects.json"_s)).exists());
  QFile objects(cache.filePath(u"objects-%1.json"_s.arg(FProject)));
  ASSERT_TRUE(objects.open(QIODevice::ReadOnly));
  // One cached list holds both kinds of object: the workspace and the connection make 2.
  EXPECT_EQ(QJsonDocument::fromJson(objects.readAll()).array().size(), 2);
}

TEST_F(CCDeverirCloudSync, AnotherSyncKeepsWhatStayedInPlaceAndFollowsChangesAndRemovals)
{
  ASSERT_TRUE(CCDeverir->deverirSyncBigSync(FCloud, true, false, true, nullptr));
  const TDeverirHandle project = OnlyProject();
  const TDeverirHandle workspace = Workspaces().front();
  // The three calls cover one change, one removal and one addition, which the next sync has to
  // tell apart.
  FService.ChangeObject(FProject, FWorkspace, "second");
  FService.RemoveObject(FProject, FConnection);
  FService.AddObject(FProject, {QString(), u"chartsWorkspace"_s, u"Targets"_s, 1, "targets"});
  TakeNotices();

  ASSERT_TRUE(CCDeverir->deverirSyncBigSync(FCloud, true, false, true, nullptr));
  // The same handles as before: the sync updates objects it already knows and does not replace
  // them, so a handle held elsewhere in the program stays usable. The workspace's revision goes
  // from 1 to 2 on the same object.
  EXPECT_EQ(OnlyProject(), project);
  ASSERT_EQ(Workspaces().size(), 2u);
  EXPECT_EQ(Workspaces().front(), workspace);
  EXPECT_EQ(Engine::ReadPlain<int32_t>(workspace, Engine::WorkspaceProp::CloudRevision), 2);
  // The new workspace comes after the one that stayed, so front() still means the old one.
  EXPECT_EQ(Engine::ReadText(Workspaces().back(), Engine::WorkspaceProp::Name), u"Targets"_s);
  EXPECT_TRUE(Connections().empty());
  // Three notices for a pass that changed the project's connections and workspaces, against the
  // single one of the pass below that found nothing new.
  EXPECT_EQ(TakeNotices().size(), 3);

  // Nothing changed: the sync tells nothing of the project, a fetch the program asks for does.
  ASSERT_TRUE(CCDeverir->deverirSyncBigSync(FCloud, true, false, true, nullptr));
  EXPECT_EQ(TakeNotices(),
            (QList<QPair<QString, intptr_t>>{{u"CloudObjectListFetched"_s, intptr_t(ObjectTypeNumber::Project)}}));
  ASSERT_TRUE(LibCC::fetchChartWorkspaces(FFacade.Handle(), project));
  EXPECT_EQ(TakeNotices(), (QList<QPair<QString, intptr_t>>{
                             {u"ProjectObjectListFetched"_s, intptr_t(Engine::ChartsType::Workspace)}}));
  // The explicit fetch of the projects also keeps the project object in place.
  ASSERT_TRUE(LibCC::fetchCloudChildren(FFacade.Handle(), FCloud));
  EXPECT_EQ(OnlyProject(), project);
}

// A sync whose list the service gave before a workspace was deleted here does not bring it back.
// The sync is held at a connection's content, which it reads after the list and before the
// workspaces.
TEST_F(CCDeverirCloudSync, AListOlderThanADeleteDoesNotBringTheWorkspaceBack)
{
  ASSERT_TRUE(CCDeverir->deverirSyncBigSync(FCloud, true, false, true, nullptr));
  ASSERT_EQ(Workspaces().size(), 1u);
  // The connection needs a new revision, as otherwise the sync would have no reason to read its
  // content and no request would arrive to be held.
  FService.ChangeObject(FProject, FConnection, ConnectionContent());
  FService.HoldCall(u"GET"_s, u"/projects/%1/objects/%2"_s.arg(FProject, FConnection));
  // The sync runs on its own thread because it blocks at the held request, while this thread
  // deletes the workspace.
  std::thread sync([this] { CCDeverir->deverirSyncBigSync(FCloud, true, false, true, nullptr); });
  // The outcome is stored and asserted only after join. An ASSERT here would return from the test
  // with the thread still joinable, and its destructor would end the process.
  const bool held = QTest::qWaitFor([&] { return FService.HeldRequests() == 1; }, 20000);
  // The delete is tried only if the sync really stands at the held request; otherwise the order
  // under test was not reached and the value stays empty.
  const std::optional<bool> deleted = held ? Engine::DeleteCloudWorkspace(FFacade.Handle(), Workspaces().front())
                                           : std::nullopt;
  // Released whatever happened before, so that the sync can finish and join returns.
  FService.ReleaseHeld();
  sync.join();
  ASSERT_TRUE(held);
  ASSERT_EQ(deleted, true);
  // The list in the sync's hands still named the workspace, so an empty result means the later
  // delete won.
  EXPECT_TRUE(Workspaces().empty());
}

// A sync that waits for the service while another one runs (the sign-in's and the user's Refresh)
// finds what the other made: a new project, or a new connection, is listed once.
TEST_F(CCDeverirCloudSync, TwoSyncsAtOnceListANewProjectOrConnectionOnce)
{
  ASSERT_TRUE(CCDeverir->deverirSyncBigSync(FCloud, true, false, true, nullptr));
  // Collects one key of each child and sorts them. Duplicates are kept on purpose: an object
  // listed twice makes the list longer than the expected one.
  const auto keys = [](TDeverirHandle holder, int32_t list, int32_t key) {
    QStringList found;
    for (const TDeverirHandle child : Engine::ReadChildren(holder, list))
      found.append(Engine::ReadText(child, key));
    found.sort();
    return found;
  };
  const QString field = FService.AddProject(UserId, u"Field"_s);
  const QString batch =
    FService.AddObject(FProject, {QString(), u"connection"_s, u"Night Batch"_s, 1, ConnectionContent()});
  // Each case names the request at which the first sync is stopped: after it learned of the new
  // object from a list, but before it has all it needs to finish with it.
  const struct {
    const char* Label;
    QString Held;
  } cases[] = {{"the new project's members", u"/projects/%1/members"_s.arg(field)},
               {"the new connection's content", u"/projects/%1/objects/%2"_s.arg(FProject, batch)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    // Signing out removes the projects, so in each case both syncs have to build them anew.
    // Without it the second case would find the objects that the first one left.
    CCDeverir->deverirSyncSignOut(FCloud, nullptr);
    ASSERT_EQ(Engine::CloudSignIn(FUuid, UserId, Password).Result, Engine::TCloudSignInResult::SignedIn);
    FService.HoldCall(u"GET"_s, c.Held);
    std::thread waiting([this] { CCDeverir->deverirSyncBigSync(FCloud, true, false, true, nullptr); });
    const bool held = QTest::qWaitFor([&] { return FService.HeldRequests() == 1; }, 20000);
    // Runs to its end on this thread while the first sync still waits. The same request passes
    // this time, so the hold catches one call and not all those to that path.
    const bool other = held && CCDeverir->deverirSyncBigSync(FCloud, true, false, true, nullptr);
    FService.ReleaseHeld();
    waiting.join();
    ASSERT_TRUE(held);
    EXPECT_TRUE(other);
    const Engine::TObjectList projects = Engine::ReadChildren(FCloud, Engine::CloudProp::Children);
    // The UUIDs come in no order known beforehand, so both sides are sorted before they are
    // compared.
    QStringList expected{FProject, field};
    expected.sort();
    EXPECT_EQ(keys(FCloud, Engine::CloudProp::Children, Engine::ProjectProp::CloudProjectUUID), expected);
    // With two projects OnlyProject would give 0, so the project is found by its UUID.
    for (const TDeverirHandle project : projects)
      if (Engine::ReadText(project, Engine::ProjectProp::CloudProjectUUID) == FProject) {
        QStringList connections{FConnection, batch};
        connections.sort();
        EXPECT_EQ(keys(project, Engine::ProjectProp::Children, Engine::ServerProp::CloudObjectUUID), connections);
      }
  }
}

TEST_F(CCDeverirCloudSync, AWorkspaceIsDownloadedOncePerRevisionIntoTheCache)
{
  ASSERT_TRUE(CCDeverir->deverirSyncBigSync(FCloud, true, false, true, nullptr));
  const TDeverirHandle workspace = Workspaces().front();
  // From here on the recorded requests are those made for the workspace's file, which the download
  // counts below rely on.
  FService.ClearRequests();
  QString error;
  const std::optional<QString> first = Engine::CloudWorkspaceFile(workspace, error);
  ASSERT_TRUE(first) << error.toStdString();
  EXPECT_TRUE(first->startsWith(Engine::CloudCacheFolder(FUuid)));
  QFile file(*first);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "first");
  // Masks the two bits out and expects none to be set: neither the group nor others may read the
  // cached file.
  EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
  // The second call gives the same path, and the count of 1 in the next line shows that it was
  // answered from the cache.
  EXPECT_EQ(Engine::CloudWorkspaceFile(workspace, error), first);
  EXPECT_EQ(Downloads(FWorkspace), 1);

  FService.ChangeObject(FProject, FWorkspace, "second");
  ASSERT_TRUE(CCDeverir->deverirSyncBigSync(FCloud, false, false, true, nullptr));
  const std::optional<QString> second = Engine::CloudWorkspaceFile(workspace, error);
  ASSERT_TRUE(second);
  // A new revision gets a new path, and the file of the old one is removed, so a path must be
  // asked for again after a sync that brought a new revision.
  EXPECT_NE(second, first);
  EXPECT_FALSE(QFileInfo::exists(*first));
  QFile changed(*second);
  ASSERT_TRUE(changed.open(QIODevice::ReadOnly));
  EXPECT_EQ(changed.readAll(), "second");
  // The requests were not cleared in between, so the 2 is one download for each of the two
  // revisions.
  EXPECT_EQ(Downloads(FWorkspace), 2);
}

TEST_F(CCDeverirCloudSync, AFailedRequestLeavesTheListsAsTheyWereAndSaysWhy)
{
  ASSERT_TRUE(CCDeverir->deverirSyncBigSync(FCloud, true, false, true, nullptr));
  const TDeverirHandle workspace = Workspaces().front();
  FService.RemoveObject(FProject, FWorkspace);
  // The workspace is gone from the service, but the list that would say so cannot be read. Without
  // a list the sync must not conclude that anything was removed, so the workspace has to stay,
  // with the same handle.
  FService.FailCall(TCloudFault::ServerError, u"GET"_s, u"/projects/%1/objects"_s.arg(FProject));
  EXPECT_FALSE(CCDeverir->deverirSyncBigSync(FCloud, true, false, true, nullptr));
  EXPECT_FALSE(CCDeverir->qwsRetrieveErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket()).isEmpty());
  ASSERT_EQ(Workspaces().size(), 1u);
  EXPECT_EQ(Workspaces().front(), workspace);

  // A download that fails names the workspace and the service's reason, and caches nothing.
  FService.AddObjectAs(FProject, {FWorkspace, u"chartsWorkspace"_s, u"Regional Sales"_s, 1, "first"});
  // The workspace was put back under its old UUID because the object here still refers to that
  // one. The fault now lies on the content's path and no longer on the list's.
  FService.FailCall(TCloudFault::ServerError, u"GET"_s, u"/projects/%1/objects/%2"_s.arg(FProject, FWorkspace));
  QString error;
  EXPECT_FALSE(Engine::CloudWorkspaceFile(workspace, error));
  EXPECT_TRUE(error.startsWith(u"The workspace \"Regional Sales\" could not be downloaded: "_s)) << error.toStdString();
  // Longer than the fixed beginning, so a reason does follow the colon; its wording is left open.
  EXPECT_GT(error.size(), qsizetype(strlen("The workspace \"Regional Sales\" could not be downloaded: ")));
  // The fault applied to one call only. That this attempt succeeds shows that the failed one left
  // nothing in the cache that stands in the way.
  EXPECT_TRUE(Engine::CloudWorkspaceFile(workspace, error));
}

// One content the service refuses keeps its object as it was and the pass goes on; one it cannot be
// reached for ends the fetches. Either way the objects gone from the service are cleared, the sync
// fails naming the object, and the next sync brings the rest.
TEST_F(CCDeverirCloudSync, AContentThatCannotBeFetchedLeavesItsObjectAndThePassGoesOn)
{
  Engine::RegisterAIQueryTypes();
  const auto action = [](const QString& name) {
    Engine::TAIQueryValues values;
    values.Name = name;
    values.Request = u"Top customers"_s;
    return Engine::AIQueryFileText(values);
  };
  // Sorted names, so that the comparisons do not depend on the order in which the sync lists the
  // objects.
  const auto names = [](const Engine::TObjectList& objects, int32_t nameProp) {
    QStringList listed;
    for (const TDeverirHandle object : objects)
      listed.append(Engine::ReadText(object, nameProp));
    listed.sort();
    return listed;
  };
  const auto actions = [&] {
    return names(Engine::ReadChildren(OnlyProject(), Engine::ProjectProp::AIAssistantQueries), Engine::AIQueryProp::Name);
  };
  const auto connections = [&] { return names(Connections(), Engine::ServerProp::Name); };
  // RestFetched says whether the pass goes on after the fault. With ServerError the service did
  // answer, so the other contents are still worth asking for; with Dropped there was no answer,
  // and the fetches end.
  const struct {
    TCloudFault Fault;
    bool RestFetched;
  } cases[] = {{TCloudFault::ServerError, true}, {TCloudFault::Dropped, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Fault));
    // Exists for the first sync and is removed afterwards, so that the failing pass has an action
    // to clear as well as a connection.
    const QString leaving = FService.AddObject(FProject, {QString(), u"aiAction"_s, u"Leaving"_s, 1, action(u"Leaving"_s)});
    ASSERT_TRUE(CCDeverir->deverirSyncBigSync(FCloud, true, false, true, nullptr));
    ASSERT_EQ(connections(), QStringList{u"Team Warehouse"_s});
    ASSERT_EQ(actions(), QStringList{u"Leaving"_s});

    FService.RemoveObject(FProject, FConnection);
    FService.RemoveObject(FProject, leaving);
    // Added before the others so that its content is asked for first. "After" and "Shared" then
    // show whether the pass went on, the one among the connections and the other among the
    // actions.
    const QString refused = FService.AddObject(FProject, {QString(), u"connection"_s, u"Refused"_s, 1, ConnectionContent()});
    const QString after = FService.AddObject(FProject, {QString(), u"connection"_s, u"After"_s, 1, ConnectionContent()});
    const QString shared = FService.AddObject(FProject, {QString(), u"aiAction"_s, u"Shared"_s, 1, action(u"Shared"_s)});
    FService.FailCall(c.Fault, u"GET"_s, u"/projects/%1/objects/%2"_s.arg(FProject, refused));
    // Leaves out the downloads of the first sync, so the counts below belong to the failing pass.
    FService.ClearRequests();
    EXPECT_FALSE(CCDeverir->deverirSyncBigSync(FCloud, true, false, true, nullptr));
    const QString error = CCDeverir->qwsRetrieveErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket());
    EXPECT_TRUE(error.startsWith(u"\"Refused\" could not be fetched: "_s)) << error.toStdString();
    // "Team Warehouse" appears in neither expectation: what the service no longer lists is cleared
    // even when the fetches end early. With Dropped the list is therefore empty, since nothing new
    // could take its place.
    EXPECT_EQ(connections(), c.RestFetched ? QStringList{u"After"_s} : QStringList());
    EXPECT_EQ(actions(), c.RestFetched ? QStringList{u"Shared"_s} : QStringList());
    // Tells a content that was not asked for from one that was fetched and then not listed: 0
    // requests after Dropped, 1 after ServerError.
    EXPECT_EQ(Downloads(after), c.RestFetched ? 1 : 0);
    EXPECT_EQ(Downloads(shared), c.RestFetched ? 1 : 0);

    // The fault was used up by the failing pass. This sync fetches what is missing, and "Refused"
    // now appears beside "After".
    ASSERT_TRUE(CCDeverir->deverirSyncBigSync(FCloud, true, false, true, nullptr));
    EXPECT_EQ(connections(), (QStringList{u"After"_s, u"Refused"_s}));
    EXPECT_EQ(actions(), QStringList{u"Shared"_s});

    // The next case starts from the fixture's objects again.
    for (const QString& uuid : {refused, after, shared})
      FService.RemoveObject(FProject, uuid);
    // The service gives the new connection another UUID. It has to be stored, because the next
    // case removes the connection through FConnection.
    FConnection = FService.AddObject(FProject, {QString(), u"connection"_s, u"Team Warehouse"_s, 1, ConnectionContent()});
  }
}

TEST_F(CCDeverirCloudSync, AnObjectWhoseUuidCouldLeaveTheCacheFolderIsNotListed)
{
  // AddObjectAs keeps the UUID exactly as given. The four are a path that climbs out of a folder,
  // one with a separator inside, an empty one and one of 65 characters.
  for (const QString& uuid : {u"../../outside"_s, u"a/b"_s, QString(), u"x"_s.repeated(65)})
    FService.AddObjectAs(FProject, {uuid, u"chartsWorkspace"_s, u"Odd "_s + uuid.left(4), 1, "odd"});
  // The sync as a whole succeeds: the odd objects are passed over and do not make it fail, and the
  // proper workspace beside them is still listed.
  ASSERT_TRUE(CCDeverir->deverirSyncBigSync(FCloud, true, false, true, nullptr));
  ASSERT_EQ(Workspaces().size(), 1u);
  EXPECT_EQ(Engine::ReadText(Workspaces().front(), Engine::WorkspaceProp::CloudObjectUUID), FWorkspace);
}

TEST_F(CCDeverirCloudSync, SigningOutTakesTheProjectsAway)
{
  ASSERT_TRUE(CCDeverir->deverirSyncBigSync(FCloud, true, false, true, nullptr));
  ASSERT_NE(OnlyProject(), 0u);
  // Drops the notices of the sync, so the CloudObjectListFetched found below can only come from
  // the sign-out.
  TakeNotices();
  CCDeverir->deverirSyncSignOut(FCloud, nullptr);
  EXPECT_TRUE(Engine::ReadChildren(FCloud, Engine::CloudProp::Children).empty());
  EXPECT_TRUE(TakeNotices().contains(qMakePair(u"CloudObjectListFetched"_s, intptr_t(ObjectTypeNumber::Project))));
  // Without a session the sync reports failure instead of an empty success.
  EXPECT_FALSE(CCDeverir->deverirSyncBigSync(FCloud, true, false, true, nullptr));
}

} // namespace
