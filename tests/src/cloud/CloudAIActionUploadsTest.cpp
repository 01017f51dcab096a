// Saved AI Actions of a cloud project against the tests' cloud service through the real client:
// a new or changed action goes up at once or waits (in the data folder) until the service takes
// it, also across the end of the program; one changed on the service meanwhile is a conflict
// resolved as chosen; the sync brings the service's actions down; none of it touches the data
// folder's own actions.
#include "ObjectTypes.h"
#include "CloudProjectFixture.h"

#include "ai/EngineAIQueries.h"
#include "cloud/EngineCloudObjects.h"
#include "cloud/EngineCloudPending.h"
#include "sql/EngineServers.h"
#include "store/EngineObjectStore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

// Tests that drive the engine's AI action calls and the client's sync calls against a test service
// held in the fixture, then compare both sides. The fixture signs the owner in, adds one project
// on the service and syncs it down; after that the helpers read either the local object tree or
// the service's objects of that project. Each test changes one side, sometimes with a planned
// failure of the upload call, lets an upload, sign-in or sync run, and checks content, revision,
// sync status and the pending and conflict lists. The planned failure has to be set before the
// call that is meant to meet it.
Engine::TAIQueryValues Action(const QString& name, const QString& request)
{
  Engine::TAIQueryValues values;
  values.Name = name;
  values.Request = request;
  values.QueryType = 9;
  values.UseCases = 0b10;
  return values;
}

// The request an action's content on the service holds.
QString ContentRequest(const QByteArray& content)
{
  // A content that does not parse comes back as text with the parser's error, so a failing
  // comparison shows the reason instead of just an empty request.
  Engine::TAIQueryValues values;
  QString error;
  return Engine::ParseAIQueryFile(content, values, error) ? values.Request : u"(no action: %1)"_s.arg(error);
}

// Holds the UUID of the one cloud project that every helper looks up. Handles are looked up afresh
// from the tree rather than stored here, because signing out empties the project's local actions.
class CloudAIActionUploads : public CloudProjectFixture {
protected:
  void SetUp() override
  {
    CloudProjectFixture::SetUp();
    Engine::RegisterAIQueryTypes();
    SignIn(FOwner.UserId);
    // The project must exist on the service before the sync below, since that sync is what creates
    // its local object. A failed ASSERT in SetUp keeps the test body from running, so the tests
    // can rely on a local project being there.
    FProject = FService.AddProject(FOwner.UserId, u"Sales"_s);
    ASSERT_TRUE(CCDeverir->deverirSyncBigSync(FCloud, true, false, true, nullptr));
    ASSERT_NE(LocalProject(), 0u);
  }

  // Matches on the cloud UUID and gives 0 when the cloud object has no such project.
  TDeverirHandle LocalProject() const
  {
    for (const TDeverirHandle project : Engine::ReadChildren(FCloud, Engine::CloudProp::Children))
      if (Engine::ReadText(project, Engine::ProjectProp::CloudProjectUUID) == FProject)
        return project;
    return 0;
  }
  QList<TDeverirHandle> LocalActions() const
  {
    QList<TDeverirHandle> actions;
    for (const TDeverirHandle action : Engine::ReadChildren(LocalProject(), Engine::ProjectProp::AIAssistantQueries))
      actions.append(action);
    return actions;
  }
  TDeverirHandle LocalAction(const QString& name) const
  {
    for (const TDeverirHandle action : LocalActions())
      if (Engine::ReadText(action, Engine::AIQueryProp::Name) == name)
        return action;
    return 0;
  }
  // Returns copies taken at the moment of the call, so a size read before an action can be
  // compared with one read after it. Objects of other kinds are left out of the count.
  QList<TCloudTestObject> ServiceActions() const
  {
    QList<TCloudTestObject> actions;
    for (const TCloudTestObject& object : FService.Project(FProject).Objects)
      if (object.Kind == u"aiAction"_s)
        actions.append(object);
    return actions;
  }
  // An unknown UUID gives a default object whose ObjectUuid is empty; the tests use that to tell
  // that an object is gone from the service.
  TCloudTestObject ServiceObject(const QString& uuid) const
  {
    for (const TCloudTestObject& object : FService.Project(FProject).Objects)
      if (object.ObjectUuid == uuid)
        return object;
    return {};
  }
  static QString CloudUuidOf(TDeverirHandle action)
  {
    return Engine::ReadText(action, Engine::AIQueryCloudProp::ObjectUuid);
  }
  // The values met in these tests are 0 for an action in step with the service, 1 for one waiting
  // to go up and 3 for a conflict. A property that is not set also reads as 0.
  static int32_t SyncStatus(TDeverirHandle action)
  {
    return Engine::ReadPlain<int32_t>(action, Engine::AIQueryCloudProp::SyncStatus).value_or(0);
  }
  // The client hands out both lists in one call, as JSON text. This picks one of them, and text
  // that is not a JSON array gives an empty array.
  QJsonArray Items(bool conflicts) const
  {
    QString pending, conflicted;
    CCDeverir->deverirSyncObtainSyncItems(FCloud, pending, conflicted);
    return QJsonDocument::fromJson((conflicts ? conflicted : pending).toUtf8()).array();
  }
  // The path must match the client's upload call exactly for a planned failure to hit it, so it is
  // built in one place.
  QString UploadPath() const { return u"/projects/"_s + FProject + u"/objects/upload"_s; }
  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. The caller has
  // to check the handle for 0 itself before going on.
  TDeverirHandle Add(const QString& name, const QString& request)
  {
    QString error;
    const TDeverirHandle added = Engine::AddAIQuery(FFacade.Handle(), LocalProject(), Action(name, request), error);
    EXPECT_NE(added, 0u) << error.toStdString();
    return added;
  }
  void Update(TDeverirHandle action, const QString& request)
  {
    // Starts from the action's current values and replaces the request alone, so the name and the
    // other settings go up unchanged.
    Engine::TAIQueryValues values = Engine::ReadAIQueryValues(action);
    values.Request = request;
    QString error;
    EXPECT_TRUE(Engine::UpdateAIQuery(FFacade.Handle(), action, values, error)) << error.toStdString();
  }

  QString FProject;
};

TEST_F(CloudAIActionUploads, ANewOrChangedActionGoesUpAtOnceOrWaitsUntilTheServiceTakesIt)
{
  // An empty Fault means the service answers normally; otherwise it is the failure that the first
  // attempt of each upload meets.
  struct TCase {
    const char* Name;
    std::optional<TCloudFault> Fault;
  };
  const QList<TCase> cases{{"the service answers", std::nullopt},
                           {"the service fails", TCloudFault::ServerError},
                           {"the connection drops", TCloudFault::Dropped}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The cases share one project and names must be unique in it, so the case's name becomes part
    // of the action's. The first one, "Summary the service answers", is used again after the loop.
    const QString name = u"Summary "_s + QString::fromLatin1(c.Name);
    // Does nothing without a fault, because the action should then be up already. With a fault it
    // is the second attempt, which succeeds as the planned failure was spent on the first.
    const auto sendPending = [&] {
      if (!c.Fault)
        return;
      bool warning = false;
      EXPECT_TRUE(CCDeverir->deverirSyncUploadPending(FCloud, warning, nullptr));
    };
    // Earlier cases leave their actions on the service, so the count starts at 0, 1 and 2 in the
    // three cases and the checks are relative to it.
    const qsizetype before = ServiceActions().size();

    if (c.Fault)
      FService.FailCall(*c.Fault, u"POST"_s, UploadPath());
    const TDeverirHandle action = Add(name, u"Sum up the week"_s);
    ASSERT_NE(action, 0u);
    EXPECT_TRUE(Engine::ReadText(action, Engine::AIQueryProp::Path).isEmpty()) << "no file of the data folder";
    // The failed upload still leaves a usable local action: Add returned a handle, and the action
    // is listed as pending under its name.
    if (c.Fault) {
      EXPECT_EQ(ServiceActions().size(), before) << "nothing reached the service";
      ASSERT_EQ(Items(false).size(), 1);
      EXPECT_EQ(Items(false)[0].toObject().value(u"name").toString(), name);
      EXPECT_EQ(SyncStatus(action), 1);
    }
    sendPending();
    ASSERT_EQ(ServiceActions().size(), before + 1) << "one object, however often it was sent";
    // Read only after the upload has gone through, since the check is that the local action then
    // carries the UUID under which the service knows it.
    const QString uuid = CloudUuidOf(action);
    EXPECT_EQ(ServiceObject(uuid).Name, name) << "the action carries the service's UUID " << uuid.toStdString();
    EXPECT_EQ(ContentRequest(ServiceObject(uuid).Content), u"Sum up the week"_s);
    EXPECT_EQ(SyncStatus(action), 0);
    EXPECT_TRUE(Items(false).isEmpty());

    // An edit goes up as a change of that object, over the revision it was made from.
    if (c.Fault)
      FService.FailCall(*c.Fault, u"POST"_s, UploadPath());
    Update(action, u"Sum up the month"_s);
    // The add made revision 1. Without a fault the edit is up at once and gives 2; with one the
    // service stays at 1 until the pending upload below brings it to 2 as well.
    EXPECT_EQ(ServiceObject(uuid).Revision, c.Fault ? 1 : 2);
    sendPending();
    EXPECT_EQ(ServiceObject(uuid).Revision, 2);
    EXPECT_EQ(ContentRequest(ServiceObject(uuid).Content), u"Sum up the month"_s);
    // Compares the optional itself, so a revision that was never stored fails here instead of
    // reading as 0. The local revision has to follow the service's, as the next edit is sent over
    // it.
    EXPECT_EQ(Engine::ReadPlain<int32_t>(action, Engine::AIQueryCloudProp::Revision), 2);
    EXPECT_EQ(ServiceActions().size(), before + 1);
    EXPECT_EQ(SyncStatus(action), 0);
  }
  // A name is the project's own: a second action of it is refused before anything is sent.
  QString error;
  // The uploads of the loop are dropped from the record, so that the check for no upload request
  // below sees just the refused add.
  FService.ClearRequests();
  EXPECT_EQ(Engine::AddAIQuery(FFacade.Handle(), LocalProject(), Action(u"Summary the service answers"_s, u"x"_s), error),
            0u);
  EXPECT_TRUE(error.contains(u"exists already"_s)) << error.toStdString();
  EXPECT_TRUE(RequestsTo(u"POST"_s, u"/objects/upload"_s).isEmpty());
}

// What waited when the program ended goes up at the next sign-in; the sync then lists the action
// once, with the local version.
TEST_F(CloudAIActionUploads, AnActionKeptWhenTheProgramEndedGoesUpAtTheNextSignIn)
{
  const TDeverirHandle kept = Add(u"Weekly"_s, u"Sum up the week"_s);
  ASSERT_NE(kept, 0u);
  // Kept as text before the sign-out, because the action is looked up again afterwards and its
  // service object must still be the same one.
  const QString uuid = CloudUuidOf(kept);
  // Two failures are planned, one for the update and one for the new action. With a single one
  // "Monthly" would go up at once and the pending list would hold one item instead of two.
  FService.FailCall(TCloudFault::ServerError, u"POST"_s, UploadPath(), 2);
  Update(kept, u"Sum up the week by region"_s);
  ASSERT_NE(Add(u"Monthly"_s, u"Sum up the month"_s), 0u);
  ASSERT_EQ(Items(false).size(), 2);

  CCDeverir->deverirSyncSignOut(FCloud, nullptr);
  EXPECT_TRUE(LocalActions().isEmpty());
  // Together with the sign-out this plays the end of the program: the sync states are loaded anew,
  // so what goes up at the sign-in has to come from what was kept.
  Engine::ReloadCloudSyncStates();
  CCDeverir->deverirSyncSignIn(FCloud, FOwner.UserId, Password, nullptr);
  ASSERT_TRUE(CCDeverir->deverirSyncIsSignedIn(FUuid));
  ASSERT_TRUE(CCDeverir->deverirSyncBigSync(FCloud, true, false, true, nullptr));

  EXPECT_TRUE(Items(false).isEmpty());
  // Two objects, not three: the edit of "Weekly" changed its existing object, and "Monthly" was
  // added once.
  ASSERT_EQ(ServiceActions().size(), 2);
  EXPECT_EQ(ContentRequest(ServiceObject(uuid).Content), u"Sum up the week by region"_s);
  ASSERT_EQ(LocalActions().size(), 2);
  // Found by name, since the handle from before the sign-out is no longer in use. The sync after
  // the sign-in must not have put the older request back.
  const TDeverirHandle weekly = LocalAction(u"Weekly"_s);
  const TDeverirHandle monthly = LocalAction(u"Monthly"_s);
  ASSERT_NE(weekly, 0u);
  ASSERT_NE(monthly, 0u);
  EXPECT_EQ(Engine::ReadAIQueryValues(weekly).Request, u"Sum up the week by region"_s);
  EXPECT_EQ(Engine::ReadAIQueryValues(monthly).Request, u"Sum up the month"_s);
  EXPECT_EQ(ServiceObject(CloudUuidOf(monthly)).Name, u"Monthly"_s);
  EXPECT_EQ(SyncStatus(weekly), 0);
  EXPECT_EQ(SyncStatus(monthly), 0);
}

// Another member's device changed the action (or removed it) before the local change went up:
// the change is a conflict until the user resolves it, and each outcome is read back from the
// service.
TEST_F(CloudAIActionUploads, AChangeOverAnotherMembersIsAConflictResolvedAsChosen)
{
  // The four ways to resolve a conflict. Reupload goes with an action removed on the service; the
  // other three go with one that was changed there.
  enum class TKeep { Server, Local, Both, Reupload };
  struct TCase {
    const char* Name;
    TKeep Keep;
  };
  const QList<TCase> cases{{"keep the server's", TKeep::Server},
                           {"keep mine", TKeep::Local},
                           {"keep both", TKeep::Both},
                           {"upload the removed action again", TKeep::Reupload}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString name = QString::fromLatin1(c.Name);
    const TDeverirHandle action = Add(name, u"Mine at first"_s);
    ASSERT_NE(action, 0u);
    const QString uuid = CloudUuidOf(action);
    Engine::TAIQueryValues theirs = Action(name, u"Theirs"_s);
    // This must come after the add and before the update: the local edit is then based on a state
    // the service no longer has, which is what makes it a conflict.
    if (c.Keep == TKeep::Reupload)
      FService.RemoveObject(FProject, uuid);
    else
      FService.ChangeObject(FProject, uuid, Engine::AIQueryFileText(theirs));
    Update(action, u"Mine"_s);
    EXPECT_EQ(SyncStatus(action), 3);
    // One item in every round, because each earlier case has resolved its own conflict before the
    // next begins.
    ASSERT_EQ(Items(true).size(), 1);
    // A sync meanwhile keeps the local version.
    ASSERT_TRUE(CCDeverir->deverirSyncBigSync(FCloud, true, false, true, nullptr));
    // The handle must stay the same too, even in the case where the service no longer has the
    // object and a sync could have dropped the local action.
    ASSERT_EQ(LocalAction(name), action);
    EXPECT_EQ(Engine::ReadAIQueryValues(action).Request, u"Mine"_s);

    TDeverirHandle made = 0;
    bool resolved = false;
    switch (c.Keep) {
    case TKeep::Server:
      resolved = CCDeverir->deverirSyncConflictKeepServer(action, nullptr);
      break;
    case TKeep::Local:
      resolved = CCDeverir->deverirSyncConflictKeepLocal(action, nullptr);
      break;
    case TKeep::Both:
      resolved = CCDeverir->deverirSyncConflictKeepBoth(action, name + u" (mine)"_s, made, nullptr);
      break;
    case TKeep::Reupload:
      resolved = CCDeverir->deverirSyncConflictReUpload(action, nullptr);
      break;
    }
    ASSERT_TRUE(resolved);
    EXPECT_TRUE(Items(true).isEmpty());
    EXPECT_EQ(SyncStatus(action), 0);
    // The UUID is read again from the action rather than taken from before, so the lookup also
    // holds if resolving gave the action another object.
    const QString serverRequest = ContentRequest(ServiceObject(CloudUuidOf(action)).Content);
    EXPECT_EQ(Engine::ReadAIQueryValues(action).Request, serverRequest) << "the local copy is the service's";
    // The comparison with the two cases is evaluated before the choice: Local and Reupload expect
    // "Mine", Server and Both expect "Theirs".
    EXPECT_EQ(serverRequest, c.Keep == TKeep::Local || c.Keep == TKeep::Reupload ? u"Mine"_s : u"Theirs"_s);
    // With both kept, the existing action takes the service's version, while the local one lives
    // on in a new action under the given name with an object of its own.
    if (c.Keep == TKeep::Both) {
      ASSERT_NE(made, 0u);
      EXPECT_EQ(Engine::ReadText(made, Engine::AIQueryProp::Name), name + u" (mine)"_s);
      EXPECT_EQ(Engine::ReadAIQueryValues(made).Request, u"Mine"_s);
      EXPECT_EQ(ContentRequest(ServiceObject(CloudUuidOf(made)).Content), u"Mine"_s);
    }
  }
}

// What another member's device did to the project's actions comes down with the sync; the data
// folder's actions stay the local project's.
TEST_F(CloudAIActionUploads, TheSyncBringsTheServicesActionsDown)
{
  // A file left by a run that stopped early would otherwise still be there when the action of the
  // same name is added below.
  QFile::remove(QDir(Engine::AIQueryFolder()).filePath(u"Local only.json"_s));
  QString error;
  const TDeverirHandle localProject = Engine::CreateObject(Engine::TObjectType(ObjectTypeNumber::Project), 0);
  ASSERT_NE(Engine::AddAIQuery(FFacade.Handle(), localProject, Action(u"Local only"_s, u"Mine alone"_s), error), 0u)
    << error.toStdString();
  // Added straight on the service with no UUID given; the one the service returns is what the
  // local action must carry after the sync.
  const QString uuid =
    FService.AddObject(FProject, {QString(), u"aiAction"_s, u"Shared"_s, 1, Engine::AIQueryFileText(Action(u"Shared"_s, u"First"_s))});
  ASSERT_TRUE(CCDeverir->deverirSyncBigSync(FCloud, true, false, true, nullptr));
  // Fetching the cloud project's actions after the sync must not pull in those of the data folder,
  // so the count stays at one.
  EXPECT_TRUE(Engine::FetchProjectAIQueries(LocalProject(), error)) << error.toStdString();
  ASSERT_EQ(LocalActions().size(), 1) << "the data folder's action is not the cloud project's";
  const TDeverirHandle shared = LocalAction(u"Shared"_s);
  ASSERT_NE(shared, 0u);
  EXPECT_EQ(Engine::ReadAIQueryValues(shared).Request, u"First"_s);
  EXPECT_EQ(Engine::ReadAIQueryValues(shared).UseCases, 0b10);
  EXPECT_EQ(CloudUuidOf(shared), uuid);

  FService.ChangeObject(FProject, uuid, Engine::AIQueryFileText(Action(u"Shared"_s, u"Second"_s)));
  ASSERT_TRUE(CCDeverir->deverirSyncBigSync(FCloud, true, false, true, nullptr));
  // The sync changes the action in place, so a handle taken before it stays good and reads the new
  // request.
  EXPECT_EQ(LocalAction(u"Shared"_s), shared) << "the same action, changed";
  EXPECT_EQ(Engine::ReadAIQueryValues(shared).Request, u"Second"_s);

  FService.RemoveObject(FProject, uuid);
  ASSERT_TRUE(CCDeverir->deverirSyncBigSync(FCloud, true, false, true, nullptr));
  EXPECT_TRUE(LocalActions().isEmpty());
  // A delete in the program goes to the service first.
  const TDeverirHandle gone = Add(u"Short lived"_s, u"Soon gone"_s);
  ASSERT_NE(gone, 0u);
  const QString goneUuid = CloudUuidOf(gone);
  // Makes sure the object was on the service first; without this the check after the delete would
  // also pass for an action that never went up.
  ASSERT_FALSE(ServiceObject(goneUuid).ObjectUuid.isEmpty());
  EXPECT_TRUE(Engine::DeleteAIQuery(FFacade.Handle(), gone, error)) << error.toStdString();
  EXPECT_TRUE(ServiceObject(goneUuid).ObjectUuid.isEmpty());
  EXPECT_TRUE(LocalActions().isEmpty());

  // The remove succeeds only if the file is still there, which shows that the syncs and the delete
  // left the local project's action alone. It also clears the folder for the next run.
  EXPECT_TRUE(QFile::remove(QDir(Engine::AIQueryFolder()).filePath(u"Local only.json"_s)));
  Engine::DestroyObject(localProject);
}

} // namespace
