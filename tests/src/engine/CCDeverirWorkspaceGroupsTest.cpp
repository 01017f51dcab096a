// Groups of charts workspaces through the facade's group entries: those of a signed-in cloud
// project against the tests' cloud service on loopback (made, renamed, filled, emptied and
// deleted on the service first, refusals told with their reason, the sync bringing the service's
// groups), and those of the workspace files on this computer, kept in the data folder.
#include "core/MessageBoxes.h"
#include "engine/CCDeverir.h"
#include "engine/LibCC.h"
#include "model/CMVirtualGroup.h"
#include "startup/EngineCallbacks.h"

#include "cloud/EngineCloudAccounts.h"
#include "cloud/EngineCloudObjects.h"
#include "model/EngineChartsWorkspace.h"
#include "model/EngineWorkspaceGroups.h"
#include "sql/EngineServers.h"
#include "store/EngineContext.h"
#include "store/EngineObjectStore.h"

#include "src/platform/ScopedEnvironment.h"
#include "support/CloudTestService.h"
#include "support/FacadeContext.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString UserId = u"user@example.com"_s;
const QString Password = u"correct horse battery"_s;

namespace P = Engine::ProjectProp;
namespace G = Engine::VirtualGroupProp;
namespace W = Engine::WorkspaceProp;

QString NameOf(TDeverirHandle group) { return Engine::ReadText(group, G::Name); }
TDeverirHandle GroupOf(TDeverirHandle workspace) { return Engine::ReadHandle(workspace, W::VirtualGroup); }
// Gives an empty list when the property cannot be read, so a test cannot tell a group without
// members from a missing property.
Engine::TObjectList MembersOf(TDeverirHandle group)
{
  const std::optional<Engine::TPropertyValue> members = Engine::ReadObjectProperty(group, G::Objects);
  return members ? std::get<Engine::THandleList>(*members).Items : Engine::TObjectList{};
}
// Takes two steps: the facade first gives a ticket for its last error, then the ticket is
// exchanged for the message.
QString LastCloudError() { return CCDeverir->qwsRetrieveErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket()); }

// Signs in to the test service with a project of two charts workspaces and brings it in by a sync.
// FHolder is the engine's object for that project, while FProject, FNorth and FSouth are the
// service's own identifiers.
class CloudWorkspaceGroups : public testing::Test {
protected:
  // The account, project and workspaces must be on the service before the sign-in and the first
  // sync, because FHolder comes out of that sync. Groups are left to the tests.
  void SetUp() override
  {
    ASSERT_TRUE(FFacade.IsOpen());
    RegisterEngineCallbacks();
    FService.AddAccount({UserId, Password});
    FProject = FService.AddProject(UserId, u"Sales Team"_s);
    FNorth = FService.AddObject(FProject, {QString(), u"chartsWorkspace"_s, u"North"_s, 1, "north"});
    FSouth = FService.AddObject(FProject, {QString(), u"chartsWorkspace"_s, u"South"_s, 1, "south"});
    FUuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    FCloud = CCDeverir->deverirSyncDefineCloudInstance(FUuid, FService.Address(), true);
    ASSERT_EQ(Engine::CloudSignIn(FUuid, UserId, Password).Result, Engine::TCloudSignInResult::SignedIn);
    ASSERT_TRUE(CCDeverir->deverirSyncBigSync(FCloud, false, false, true, nullptr));
    const Engine::TObjectList projects = Engine::ReadChildren(FCloud, Engine::CloudProp::Children);
    // Checked before front() is called, which is undefined on an empty list.
    ASSERT_EQ(projects.size(), 1u);
    FHolder = projects.front();
  }
  // googletest runs this even when SetUp stopped at a failed assertion, so it asks whether the
  // account is signed in first. The transport is unset here while FService still exists.
  void TearDown() override
  {
    if (Engine::IsCloudSignedIn(FUuid))
      Engine::CloudSignOut(FUuid);
    TCCDeverir::registerCloudHttpTransport(nullptr);
  }

  Engine::TObjectList Groups() const { return Engine::ReadChildren(FHolder, P::ChartsWorkspaceVirtualGroups); }
  // Finds the engine's object for a service identifier by searching the project again on each
  // call, so tests need not hold a handle across a sync. Gives 0 when the workspace is not there.
  TDeverirHandle Workspace(const QString& objectUuid) const
  {
    for (const TDeverirHandle workspace : Engine::ReadChildren(FHolder, P::ChartsWorkspaces))
      if (Engine::ReadText(workspace, W::CloudObjectUUID) == objectUuid)
        return workspace;
    return 0;
  }
  // The service's groups by name, each with the names of the objects it holds.
  QMap<QString, QStringList> ServiceGroups() const
  {
    // Works on one copy of the project, matching objects to groups by identifier and not by name.
    // The map sorts the groups by name, while the members keep the project's order, North before
    // South.
    const TCloudTestProject project = FService.Project(FProject);
    QMap<QString, QStringList> groups;
    for (const TCloudTestGroup& group : project.Groups) {
      QStringList members;
      for (const TCloudTestObject& object : project.Objects)
        if (object.GroupUuid == group.GroupUuid)
          members.append(object.Name);
      groups.insert(group.Name, members);
    }
    return groups;
  }
  // Counts requests to any group call, since the paths to add, move, rename and delete a group all
  // contain "/groups".
  qsizetype GroupRequests() const
  {
    return std::ranges::count_if(FService.Requests(), [](const TCloudTestRequest& request) {
      return request.Path.contains(u"/groups"_s);
    });
  }

  TFacadeContext FFacade;
  TCloudTestService FService{false};
  QString FUuid;
  TDeverirHandle FCloud = 0;
  TDeverirHandle FHolder = 0;
  QString FProject;
  QString FNorth;
  QString FSouth;
};

TEST_F(CloudWorkspaceGroups, GroupsAreMadeRenamedFilledEmptiedAndDeletedOnTheServiceFirst)
{
  // The same default name is asked for twice. The second group gets a number because "New Group"
  // is taken by then.
  const TDeverirHandle first = CCDeverir->addVirtualGroup(FHolder, VirtualGroupChartsWorkspace);
  const TDeverirHandle second = CCDeverir->addVirtualGroup(FHolder, VirtualGroupChartsWorkspace);
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_EQ(Groups(), (Engine::TObjectList{first, second}));
  EXPECT_EQ(NameOf(first), u"New Group"_s);
  EXPECT_EQ(NameOf(second), u"New Group 2"_s);
  EXPECT_EQ(Engine::ReadPlain<int32_t>(first, G::GroupType), int32_t(VirtualGroupChartsWorkspace));
  EXPECT_EQ(ServiceGroups().keys(), (QStringList{u"New Group"_s, u"New Group 2"_s}));

  ASSERT_TRUE(CCDeverir->renameObject(first, u"Regions"_s));
  EXPECT_EQ(NameOf(first), u"Regions"_s);
  const TDeverirHandle north = Workspace(FNorth), south = Workspace(FSouth);
  ASSERT_TRUE(CCDeverir->addObjectToVirtualGroup(QList<TDeverirHandle>{north, south}, first));
  EXPECT_EQ(GroupOf(north), first);
  EXPECT_EQ(MembersOf(first), (Engine::TObjectList{north, south}));
  EXPECT_EQ(ServiceGroups().value(u"Regions"_s), (QStringList{u"North"_s, u"South"_s}));

  // South is still in the first group here. Putting it into the second moves it, so taking out
  // North is enough to leave the first group empty.
  ASSERT_TRUE(CCDeverir->addObjectToVirtualGroup(QList<TDeverirHandle>{south}, second));
  ASSERT_TRUE(CCDeverir->removeObjectFromVirtualGroup(QList<TDeverirHandle>{north}));
  EXPECT_EQ(GroupOf(north), 0u);
  EXPECT_TRUE(MembersOf(first).empty());
  EXPECT_EQ(ServiceGroups().value(u"New Group 2"_s), QStringList{u"South"_s});

  // A group that still holds a workspace goes; the workspace stays in the project, in no group.
  ASSERT_TRUE(CCDeverir->deleteMultipleObjects({second}, false, 0, false));
  EXPECT_EQ(Groups(), Engine::TObjectList{first});
  EXPECT_EQ(GroupOf(south), 0u);
  EXPECT_NE(Workspace(FSouth), 0u);
  EXPECT_EQ(ServiceGroups().keys(), QStringList{u"Regions"_s});
  // Deleting the group must not delete what it held, so the service still has both workspaces.
  EXPECT_EQ(FService.Project(FProject).Objects.size(), 2);

  // A later sync finds all of it as it was left.
  ASSERT_TRUE(CCDeverir->deverirSyncBigSync(FCloud, false, false, true, nullptr));
  EXPECT_EQ(Groups(), Engine::TObjectList{first});
  EXPECT_EQ(GroupOf(Workspace(FNorth)), 0u);
}

// A name another group has (letter case aside) is refused before any request; one the service
// refuses, and a call that fails on the service, are told with the service's reason.
TEST_F(CloudWorkspaceGroups, RefusalsNameTheirReasonAndChangeNothing)
{
  // Once this group is renamed to "Regions", the default name is free again, so the next group is
  // called "New Group" and not "New Group 2".
  const TDeverirHandle group = CCDeverir->addVirtualGroup(FHolder, VirtualGroupChartsWorkspace);
  ASSERT_TRUE(CCDeverir->renameObject(group, u"Regions"_s));
  const TDeverirHandle other = CCDeverir->addVirtualGroup(FHolder, VirtualGroupChartsWorkspace);
  ASSERT_NE(other, 0u);
  // Making and renaming the groups sent requests of their own. Clearing them lets the count of 0
  // below show that the refused rename stayed local.
  FService.ClearRequests();
  EXPECT_FALSE(CCDeverir->renameObject(other, u"regions"_s));
  EXPECT_EQ(LastCloudError(), u"\"Sales Team\" already has a group named \"regions\"."_s);
  EXPECT_EQ(GroupRequests(), 0);
  EXPECT_FALSE(CCDeverir->renameObject(other, u"Bad\tName"_s));
  EXPECT_EQ(LastCloudError(), u"A group name cannot hold control characters such as line breaks or tabs."_s);
  EXPECT_EQ(NameOf(other), u"New Group"_s);

  // Another device took the next name meanwhile: the service says so.
  FService.AddGroup(FProject, u"New Group 2"_s);
  EXPECT_EQ(CCDeverir->addVirtualGroup(FHolder, VirtualGroupChartsWorkspace), 0u);
  EXPECT_EQ(LastCloudError(), u"The project already has a group named \"New Group 2\"."_s);
  EXPECT_EQ(Groups().size(), 2u);

  // One entry for each call that changes groups. Path names the exact request that is made to
  // fail, and Run answers true if the call claims success, which the loop expects not to happen.
  const struct {
    const char* Call;
    QString Path;
    std::function<bool()> Run;
  } failing[] = {
    {"add", u"/projects/%1/groups"_s.arg(FProject),
     [&] { return CCDeverir->addVirtualGroup(FHolder, VirtualGroupChartsWorkspace) != 0; }},
    {"move", u"/projects/%1/groups/move"_s.arg(FProject),
     [&] { return CCDeverir->addObjectToVirtualGroup(QList<TDeverirHandle>{Workspace(FNorth)}, group); }},
    {"rename",
     u"/projects/%1/groups/%2/rename"_s.arg(FProject, Engine::ReadText(group, G::CloudObjectUUID)),
     [&] { return CCDeverir->renameObject(group, u"Areas"_s); }},
    {"delete",
     u"/projects/%1/groups/%2/delete"_s.arg(FProject, Engine::ReadText(group, G::CloudObjectUUID)),
     [&] { return CCDeverir->deleteMultipleObjects({group}, false, 0, false); }},
  };
  for (const auto& call : failing) {
    SCOPED_TRACE(call.Call);
    FService.FailCall(TCloudFault::ServerError, u"POST"_s, call.Path);
    EXPECT_FALSE(call.Run());
    EXPECT_EQ(LastCloudError(), u"The project store is not reachable."_s);
    // No fault left over means that the call really reached the service at that path. A call
    // refused earlier, or sent elsewhere, would leave the fault waiting.
    EXPECT_EQ(FService.FaultsLeft(u"POST"_s, call.Path), 0);
  }
  // After four failed calls the groups, the name and North's place are as before, so a change must
  // not be applied locally until the service has accepted it.
  EXPECT_EQ(Groups(), (Engine::TObjectList{group, other}));
  EXPECT_EQ(NameOf(group), u"Regions"_s);
  EXPECT_EQ(GroupOf(Workspace(FNorth)), 0u);
  EXPECT_EQ(ServiceGroups().value(u"Regions"_s), QStringList());

  // Only the project's own workspaces go into its groups.
  const TDeverirHandle stranger = Engine::CreateObject(Engine::TObjectType(Engine::ChartsType::Workspace), 0);
  Engine::TObjectWriter(stranger).Set(W::Path, u"/tmp/elsewhere.qbi"_s);
  EXPECT_FALSE(CCDeverir->addObjectToVirtualGroup(QList<TDeverirHandle>{Workspace(FNorth), stranger}, group));
  EXPECT_EQ(LastCloudError(), u"Only the workspaces of \"Sales Team\" can be put into its groups."_s);
  Engine::DestroyObject(stranger);
}

// The groups another device made and filled come with the sync, kept in place from one sync to
// the next; a group gone from the service leaves the list and its workspaces in no group.
TEST_F(CloudWorkspaceGroups, TheSyncBringsTheServicesGroupsAndWhereEachWorkspaceStands)
{
  FService.AddGroup(FProject, u"Archive"_s, {FSouth});
  const QString regions = FService.AddGroup(FProject, u"Regions"_s, {FNorth});
  ASSERT_TRUE(CCDeverir->deverirSyncBigSync(FCloud, false, false, true, nullptr));
  ASSERT_EQ(Groups().size(), 2u);
  // Kept across the later syncs to show that a group still on the service keeps its handle and its
  // place at the front of the list.
  const TDeverirHandle archive = Groups().front();
  EXPECT_EQ(NameOf(archive), u"Archive"_s);
  EXPECT_EQ(GroupOf(Workspace(FSouth)), archive);
  EXPECT_EQ(GroupOf(Workspace(FNorth)), Groups().back());
  EXPECT_EQ(MembersOf(archive), Engine::TObjectList{Workspace(FSouth)});

  FService.RemoveGroup(FProject, regions);
  ASSERT_TRUE(CCDeverir->deverirSyncBigSync(FCloud, false, false, true, nullptr));
  EXPECT_EQ(Groups(), Engine::TObjectList{archive});
  EXPECT_EQ(GroupOf(Workspace(FNorth)), 0u);
  // North, left without a group by the removal, is now placed in a new one. The next sync has to
  // append the group and set the workspace's link again.
  FService.AddGroup(FProject, u"Later"_s, {FNorth});
  ASSERT_TRUE(CCDeverir->deverirSyncBigSync(FCloud, false, false, true, nullptr));
  ASSERT_EQ(Groups().size(), 2u);
  EXPECT_EQ(Groups().front(), archive);
  EXPECT_EQ(NameOf(Groups().back()), u"Later"_s);
  EXPECT_EQ(GroupOf(Workspace(FNorth)), Groups().back());
}

// The groups of the workspace files on this computer stand in the context's local project and in
// the data folder; a new context reads them back, and its recent files name their groups.
class LocalWorkspaceGroups : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FFolder.isValid());
    // Has to be set before the context is made in the next line, so that the context finds the
    // temporary data folder and not the user's own.
    FEnvironment.Set("XDG_DATA_HOME", FFolder.filePath(u"data"_s).toUtf8());
    FContext.emplace();
    ASSERT_TRUE(FContext->IsOpen());
    RegisterEngineCallbacks();
    // Collects message texts instead of showing boxes, so a test can check that none appeared. The
    // function captures this fixture, which is why TearDown takes it away again.
    SetMessagePresenter([this](const QString& message, int) { FBoxes.append(message); });
  }
  void TearDown() override
  {
    SetMessagePresenter({});
    // Members are destroyed in reverse order, FEnvironment first. Closing the context here ends it
    // while the environment setting and the folder are still in place.
    FContext.reset();
  }

  // Asked of the current context on each call, because the project belongs to that context and the
  // test replaces it.
  TDeverirHandle LocalProject() const { return Engine::ContextLocalProjectOf(FContext->Handle()); }
  Engine::TObjectList Groups() const { return Engine::ReadChildren(LocalProject(), P::ChartsWorkspaceVirtualGroups); }
  // Opening for writing creates the file, which stays empty. The tests need a path that exists,
  // not a readable workspace.
  QString File(const QString& name) const
  {
    const QString path = FFolder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return path;
  }
  // The recent object of that file, added to the recent list.
  TDeverirHandle Recent(const QString& path) const
  {
    EXPECT_TRUE(CCDeverir->addRecentChartsWorkspace(path));
    for (const TDeverirHandle workspace : CCDeverir->obtainRecentChartsWorkspaces())
      if (Engine::ReadText(workspace, W::Path) == path)
        return workspace;
    return 0;
  }
  // Reads the stored file itself, bypassing the engine's objects, so it shows what a later context
  // would find. A file that cannot be opened gives an empty array.
  QJsonArray StoredGroups() const
  {
    QFile file(Engine::LocalWorkspaceGroupsFile());
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object().value(u"groups"_s).toArray()
                                           : QJsonArray();
  }

  QTemporaryDir FFolder;
  std::optional<TFacadeContext> FContext;
  QStringList FBoxes;
  TScopedEnvironment FEnvironment;
};

TEST_F(LocalWorkspaceGroups, AreKeptInTheDataFolderAndReadBackByTheNextContext)
{
  const QString sales = File(u"sales.qbi"_s), costs = File(u"costs.qbi"_s);
  const TDeverirHandle first = CCDeverir->addVirtualGroup(LocalProject(), VirtualGroupChartsWorkspace);
  const TDeverirHandle second = CCDeverir->addVirtualGroup(LocalProject(), VirtualGroupChartsWorkspace);
  ASSERT_NE(first, 0u);
  EXPECT_EQ(NameOf(first), u"New Group"_s);
  EXPECT_EQ(NameOf(second), u"New Group 2"_s);
  ASSERT_TRUE(CCDeverir->renameObject(first, u"Finance"_s));
  const TDeverirHandle salesObject = Recent(sales), costsObject = Recent(costs);
  ASSERT_TRUE(CCDeverir->addObjectToVirtualGroup(QList<TDeverirHandle>{salesObject, costsObject}, first));
  // Costs was put into the first group one line earlier, so this is a move. In the stored file it
  // must stand under "New Group 2" alone, with just sales left under "Finance".
  ASSERT_TRUE(CCDeverir->addObjectToVirtualGroup(QList<TDeverirHandle>{costsObject}, second));
  EXPECT_EQ(GroupOf(salesObject), first);
  EXPECT_EQ(MembersOf(first), Engine::TObjectList{salesObject});
  EXPECT_EQ(StoredGroups(), (QJsonArray{QJsonObject{{u"name"_s, u"Finance"_s}, {u"workspaces"_s, QJsonArray{sales}}},
                                        QJsonObject{{u"name"_s, u"New Group 2"_s}, {u"workspaces"_s, QJsonArray{costs}}}}));
  // Masks out everything but the read rights of group and others and expects nothing left, as the
  // file lists paths of the user's workspaces.
  EXPECT_EQ(QFile(Engine::LocalWorkspaceGroupsFile()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
            QFileDevice::Permissions());

  // Destroys the old context before making the new one, so handles obtained earlier must not be
  // used from here on. The groups, the project and the recent files are looked up again below.
  FContext.emplace();
  RegisterEngineCallbacks();
  ASSERT_TRUE(LibCC::fetchChartWorkspaces(FContext->Handle(), LocalProject()));
  ASSERT_EQ(Groups().size(), 2u);
  const TDeverirHandle finance = Groups().front();
  EXPECT_EQ(NameOf(finance), u"Finance"_s);
  const TDeverirHandle reread = Recent(sales);
  EXPECT_EQ(GroupOf(reread), finance);
  // Emptying "Finance" keeps it, with an empty list of workspaces in the file, whereas deleting
  // the last group removes its entry. Both changes are written at once.
  ASSERT_TRUE(CCDeverir->removeObjectFromVirtualGroup(QList<TDeverirHandle>{reread}));
  EXPECT_EQ(GroupOf(reread), 0u);
  ASSERT_TRUE(CCDeverir->deleteMultipleObjects({Groups().back()}, false, 0, false));
  EXPECT_EQ(StoredGroups(), (QJsonArray{QJsonObject{{u"name"_s, u"Finance"_s}, {u"workspaces"_s, QJsonArray{}}}}));
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'|').toStdString();
}

TEST_F(LocalWorkspaceGroups, ANameTakenAndAnObjectThatIsNoWorkspaceFileAreRefused)
{
  const TDeverirHandle first = CCDeverir->addVirtualGroup(LocalProject(), VirtualGroupChartsWorkspace);
  const TDeverirHandle second = CCDeverir->addVirtualGroup(LocalProject(), VirtualGroupChartsWorkspace);
  // Differs from the first group's name in letter case alone, which counts as taken for local
  // groups as it does for cloud ones.
  EXPECT_FALSE(CCDeverir->renameObject(second, u"new group"_s));
  EXPECT_EQ(NameOf(second), u"New Group 2"_s);
  // The cloud flag is what sets this object apart from a workspace file on this computer, and the
  // local group has to refuse it.
  const TDeverirHandle cloudCopy = Engine::CreateObject(Engine::TObjectType(Engine::ChartsType::Workspace), 0);
  Engine::TObjectWriter(cloudCopy).Set(W::IsCloudObject, true);
  EXPECT_FALSE(CCDeverir->addObjectToVirtualGroup(QList<TDeverirHandle>{cloudCopy}, first));
  EXPECT_EQ(GroupOf(cloudCopy), 0u);
  Engine::DestroyObject(cloudCopy);
  EXPECT_EQ(StoredGroups().size(), 2);
}

} // namespace
