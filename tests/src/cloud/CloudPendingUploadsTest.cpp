// Changes to a cloud project's connection against the tests' cloud service through the real
// client: saved through the connection form, uploaded at once or kept pending (in the data folder)
// while the service does not take them, uploaded on "Upload Now"; a change made from an older
// revision becomes a conflict with both versions kept, and each way of resolving it is read back
// from the service.
#include "ObjectTypes.h"
#include "CloudProjectFixture.h"

#include "cloud/DeverirSyncActivityLog.h"
#include "cloud/DeverirSyncActivityLogObjectFrame.h"
#include "cloud/EngineCloudObjects.h"
#include "cloud/EngineCloudPending.h"
#include "model/EngineChartsWorkspace.h"
#include "cloud/ResolveConflictDialogForm.h"
#include "forms/BaseForm.h"
#include "theme/ThemePalette.h"
#include "shell/ConnectionForm.h"
#include "model/CMCloud.h"
#include "model/CMCloudObjectTypeRows.h"
#include "model/CMObject.h"
#include "icons/ImageCollections.h"
#include "model/CMProject.h"
#include "model/CMProjectObjectTypeRows.h"
#include "model/CMServerObjectTypeRows.h"
#include "model/CMServer.h"
#include "sql/EngineConnectionStore.h"
#include "sql/EngineServers.h"
#include "store/EngineNotifications.h"
#include "store/EngineObjectStore.h"

#include "support/ConnectionDialogDriver.h"
#include "support/ContrastShots.h"
#include "support/ImageChecks.h"
#include "support/ModalDialogs.h"
#include "support/ImageCollectionsInUse.h"
#include "support/Waiting.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

constexpr int32_t ConnFormType = 13;

// A connection in the stored form of the saved connections, as another device uploads it.
QByteArray ConnectionContent(const QString& name)
{
  // The content is made by the engine's own writer and not typed as JSON, so it has the form the
  // client reads back. The bytes are taken before the scratch project is destroyed, and the server
  // handle is not used after that.
  Engine::RegisterServerTypes();
  const TDeverirHandle scratch = Engine::CreateObject(Engine::TObjectType(ObjectTypeNumber::Project), 0);
  const TDeverirHandle server =
    Engine::ConnectionFromJson(scratch, {{u"type"_s, Engine::ServerTypeOf(Engine::TServerKind(0))}});
  Engine::TObjectWriter(server).Set(Engine::ServerProp::Name, name);
  const QByteArray json = QJsonDocument(Engine::ConnectionToJson(server)).toJson();
  Engine::DestroyObject(scratch);
  return json;
}

// The name of the connection a content holds, read back as the client reads it.
QString ContentName(const QByteArray& content)
{
  const TDeverirHandle scratch = Engine::CreateObject(Engine::TObjectType(ObjectTypeNumber::Project), 0);
  const TDeverirHandle server = Engine::ConnectionFromJson(scratch, QJsonDocument::fromJson(content).object());
  const QString name = server ? Engine::ReadText(server, Engine::ServerProp::Name) : QString();
  Engine::DestroyObject(scratch);
  return name;
}

// The tests share one connection, Warehouse, which starts at revision 1 on the service and is
// known locally through FServer. FObject is its id on the service and stays valid across
// sign-outs, while FServer is a local handle that a new sync replaces, so a test that signs out
// has to look it up again.
class CloudPendingUploads : public CloudProjectFixture {
protected:
  void SetUp() override
  {
    CloudProjectFixture::SetUp();
    RegisterCloudObjectTypeRows();
    RegisterProjectObjectTypeRows();
    RegisterServerObjectTypeRows();
    SignIn(FOwner.UserId);
    FProject = FService.AddProject(FOwner.UserId, u"Sales"_s);
    FObject = FService.AddObject(FProject, {QString(), u"connection"_s, u"Warehouse"_s, 1, ConnectionContent(u"Warehouse"_s)});
    // The local connection comes from this sync, so the object has to be on the service before it.
    // A failed ASSERT in SetUp keeps the test body from running, which means the tests can rely on
    // FServer not being 0.
    ASSERT_TRUE(CCDeverir->deverirSyncBigSync(FCloud, true, false, false, nullptr));
    FServer = LocalConnection(FObject);
    ASSERT_NE(FServer, 0u);
  }

  void TearDown() override
  {
    CloudProjectFixture::TearDown();
    UnregisterServerObjectTypeRows();
    UnregisterProjectObjectTypeRows();
    UnregisterCloudObjectTypeRows();
  }

  // Searches by the id on the service because the tests rename the connection. The result is 0
  // when no project of the cloud holds it, which is also how a test sees that a sign-out took the
  // local objects away. Charts workspaces hang under another property and are not found here.
  TDeverirHandle LocalConnection(const QString& objectUuid) const
  {
    for (const TDeverirHandle project : Engine::ReadChildren(FCloud, Engine::CloudProp::Children))
      for (const TDeverirHandle child : Engine::ReadChildren(project, Engine::ProjectProp::Children))
        if (Engine::ReadText(child, Engine::ServerProp::CloudObjectUUID) == objectUuid)
          return child;
    return 0;
  }
  // Renames the connection in the connection form and saves it, as the connection dialog does.
  void SaveRenamed(const QString& name, TDeverirHandle server = 0)
  {
    // The name is written to the form's dirty object, not to the connection itself, and the save
    // carries it over to the connection and on to the cloud. The steps depend on each other:
    // prepare and open come before the fetch, and the service is deleted last.
    const TDeverirHandle service = CCDeverir->createFormService(TCMFormType(ConnFormType));
    ASSERT_NE(service, 0u);
    CCDeverir->designFormPrepareExistingObject(service, server ? server : FServer);
    CCDeverir->openFormService(service);
    ASSERT_TRUE(CCDeverir->designFormFetch(service));
    Engine::TObjectWriter(CCDeverir->designFormGetDirtyObjectRef(service)).Set(Engine::ServerProp::Name, name);
    // The save is expected to be OK even when the upload fails or meets a conflict. What became of
    // the change in the cloud is told by the pending and conflict lists, not by this result.
    EXPECT_EQ(CCDeverir->designFormSave(service, false), CC_DESIGN_FORM_SAVE_OK);
    CCDeverir->deleteFormService(service);
  }
  // Reads the project anew on each call, so the object is as the service holds it at that moment.
  // For an id that is not there it returns a default-made object and reports nothing; the
  // expectations on its fields have to show it.
  TCloudTestObject ServiceObject(const QString& uuid) const
  {
    for (const TCloudTestObject& object : FService.Project(FProject).Objects)
      if (object.ObjectUuid == uuid)
        return object;
    return {};
  }
  QJsonArray Items(bool conflicts) const
  {
    // One call fills both lists as JSON text, and the flag picks one of them. Text that is not a
    // JSON array also ends as an empty array, so an empty result alone does not prove that the
    // call answered; the tests also look at counts or at a list that was filled before.
    QString pending, conflicted;
    CCDeverir->deverirSyncObtainSyncItems(FCloud, pending, conflicted);
    return QJsonDocument::fromJson((conflicts ? conflicted : pending).toUtf8()).array();
  }
  int64_t CloudCount(int32_t property) const { return Engine::ReadPlain<int64_t>(FCloud, property).value_or(-1); }
  int32_t SyncStatus(TDeverirHandle object) const
  {
    // Unlike in CloudCount, a missing value reads as 0, which is what the tests expect of a
    // connection in step with the service. They expect 1 while a change waits and 3 while it is in
    // conflict.
    return Engine::ReadPlain<int32_t>(object, Engine::ServerProp::CloudSyncStatus).value_or(0);
  }
  QJsonObject StateFile() const
  {
    QFile file(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               u"/deverir-dravent/cloud-sync/"_s + FUuid + u".json"_s);
    // A file that is not there gives an empty object, in which pending and conflicts read as empty
    // arrays. The file is opened on each call, so the tests see what the client has written by
    // then and not what it holds in memory.
    if (!file.open(QIODevice::ReadOnly))
      return {};
    return QJsonDocument::fromJson(file.readAll()).object();
  }
  QString UploadPath() const { return u"/projects/"_s + FProject + u"/objects/upload"_s; }

  TImageCollectionsInUse FImages;
  QString FProject;
  QString FObject;
  TDeverirHandle FServer = 0;
};

TEST_F(CloudPendingUploads, ASavedChangeGoesUpAtOnceOrWaitsUntilTheServiceTakesIt)
{
  struct TCase {
    const char* Name;
    std::optional<TCloudFault> Fault;
  };
  const QList<TCase> cases{{"the service answers", std::nullopt},
                           {"the service fails", TCloudFault::ServerError},
                           {"the connection drops", TCloudFault::Dropped},
                           {"the plan is full", TCloudFault::QuotaExceeded}};
  // Counts the changes the service has taken, starting from the revision 1 that SetUp gave the
  // object. Each round adds one, either at the save or at the later upload, so the four rounds end
  // at revisions 2, 3, 4 and 5.
  int revision = 1;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString name = u"Warehouse "_s + QString::fromLatin1(c.Name);
    if (c.Fault)
      FService.FailCall(*c.Fault, u"POST"_s, UploadPath());
    // The armed fault is used up by this save, so the upload further down in the same round gets
    // through without the fault being cleared.
    SaveRenamed(name);
    if (c.Fault) {
      EXPECT_EQ(ServiceObject(FObject).Revision, revision) << "nothing of the change reached the service";
      ASSERT_EQ(Items(false).size(), 1);
      EXPECT_EQ(Items(false)[0].toObject().value(u"name").toString(), name);
      EXPECT_EQ(CloudCount(Engine::CloudProp::PendingCount), 1);
      EXPECT_EQ(SyncStatus(FServer), 1);
      // Kept in the data folder with what the upload sends, no secret in it.
      const QJsonArray kept = StateFile().value(u"pending").toArray();
      ASSERT_EQ(kept.size(), 1);
      EXPECT_EQ(ContentName(QByteArray::fromBase64(kept[0].toObject().value(u"content").toString().toLatin1())), name);
      EXPECT_TRUE(CCDeverir->deverirSyncObtainLastUploadResult(FCloud).contains(u"not uploaded"_s));
      bool warning = false;
      EXPECT_TRUE(CCDeverir->deverirSyncUploadPending(FCloud, warning, nullptr));
      EXPECT_FALSE(warning);
    }
    // From here the two ways meet: a change uploaded at the save and one uploaded later must leave
    // the same state on the service, in the data folder and on the local objects.
    ++revision;
    EXPECT_EQ(ServiceObject(FObject).Revision, revision);
    EXPECT_EQ(ContentName(ServiceObject(FObject).Content), name);
    EXPECT_TRUE(Items(false).isEmpty());
    EXPECT_TRUE(StateFile().value(u"pending").toArray().isEmpty());
    EXPECT_EQ(CloudCount(Engine::CloudProp::PendingCount), 0);
    EXPECT_EQ(SyncStatus(FServer), 0);
    // The local connection has to take over the new revision, because the next change is made from
    // it. Were it left at 2 while the service stands at 3, the next round's save would be a
    // conflict and not an upload.
    EXPECT_EQ(Engine::ReadPlain<int32_t>(FServer, Engine::ServerProp::CloudRevision), revision);
    EXPECT_EQ(CCDeverir->deverirSyncObtainLastUploadResult(FCloud),
              u"%1: uploaded as revision %2."_s.arg(name).arg(revision));
    EXPECT_GT(CCDeverir->deverirSyncObtainLastUploadResultUnixTimestamp(FCloud), 0);
  }
}

// The counts' notices of the cloud object, as a window's center receives them: name and user
// information.
struct TCountNotices {
  std::mutex Lock;
  QStringList Items;
};

TCountNotices& CountNotices()
{
  // The center takes a plain function, which cannot capture anything, so the list has to be
  // reachable without the test object. Being static it outlives the test, which is why the test
  // empties it at its end.
  static TCountNotices notices;
  return notices;
}

void ReceiveCountNotice(void*, void*, const char*, const char* name, TDeverirHandle, void* userInfo, void*)
{
  const std::lock_guard lock(CountNotices().Lock);
  // The user information is a number stored in the pointer itself, not the address of one, so it
  // is cast and not read through. A pending count of 1 becomes the entry
  // "DeverirCloudNumberOfPendingChanged 1".
  CountNotices().Items.append(QString::fromUtf8(name) + u' ' + QString::number(reinterpret_cast<uintptr_t>(userInfo)));
}

// Each change of a count is told with the new count as its user information, which the windows
// take as the count they show.
TEST_F(CloudPendingUploads, ACountsNoticeCarriesTheNewCount)
{
  const TDeverirHandle center = Engine::NotificationCenterCreate(FFacade.Handle(), ReceiveCountNotice);
  for (const char* name : {"DeverirCloudNumberOfPendingChanged", "DeverirCloudNumberOfConflictChanged"})
    Engine::NotificationAddObserver(center, {this, this, std::string("On") + name, name, 0, nullptr});
  const auto notices = [] {
    const std::lock_guard lock(CountNotices().Lock);
    return CountNotices().Items;
  };
  const QString pending = u"DeverirCloudNumberOfPendingChanged "_s, conflicts = u"DeverirCloudNumberOfConflictChanged "_s;

  FService.FailCall(TCloudFault::ServerError, u"POST"_s, UploadPath());
  SaveRenamed(u"Warehouse East"_s);
  bool warning = false;
  EXPECT_TRUE(CCDeverir->deverirSyncUploadPending(FCloud, warning, nullptr));
  // Kept, then sent when the service meets an older revision: no longer waiting, in conflict.
  FService.ChangeObject(FProject, FObject, ConnectionContent(u"Theirs"_s));
  SaveRenamed(u"Mine"_s);
  // The failed save and the upload after it give pending 1 and 0. The second save is counted as
  // pending 1 first, then meets the newer revision: pending goes back to 0 before conflicts goes
  // to 1. The order is part of what is checked.
  const QStringList expected{pending + u'1', pending + u'0', pending + u'1', pending + u'0', conflicts + u'1'};
  EXPECT_TRUE(ServeMainThreadUntil([&] { return notices().size() >= expected.size(); }));
  EXPECT_EQ(notices(), expected);

  // The order matters: first the observers go, then calls still under way are waited for, and then
  // the center is freed. The list is cleared last, so that a late call does not leave an entry
  // behind in it.
  Engine::NotificationRemoveAllObserver(center, this);
  Engine::NotificationWaitRemovedCalls(center, 10000);
  Engine::NotificationCenterFree(center);
  const std::lock_guard lock(CountNotices().Lock);
  CountNotices().Items.clear();
}

// What a run left waiting and in conflict, and its upload's result, show on the cloud object as
// soon as the account's session begins, before any sync: the windows read them at the sign-in.
TEST_F(CloudPendingUploads, TheKeptStateShowsOnTheCloudWhenItsSessionBegins)
{
  // Ends the session that SetUp began, so that the counts below have to come from the start of the
  // new one.
  CCDeverir->deverirSyncSignOut(FCloud, nullptr);
  const auto kept = [&](const QString& name) {
    return QJsonObject{{u"projectUuid"_s, FProject}, {u"objectUuid"_s, FObject}, {u"kind"_s, u"connection"_s},
                       {u"name"_s, name},            {u"baseRevision"_s, 1},     {u"onServer"_s, true}};
  };
  const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                       u"/deverir-dravent/cloud-sync/"_s + FUuid + u".json"_s;
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QJsonDocument(QJsonObject{{u"pending"_s, QJsonArray{kept(u"Warehouse East"_s)}},
                                       {u"conflicts"_s, QJsonArray{kept(u"Mine"_s)}},
                                       {u"lastUploadResult"_s, u"Warehouse East: not uploaded."_s},
                                       {u"lastUploadTime"_s, 1700000000}})
               .toJson());
  // QFile buffers what is written, so the file is closed before the engine reads it. The reload in
  // turn has to come before the sign-in, which puts the kept state on the cloud object.
  file.close();
  Engine::ReloadCloudSyncStates();
  CCDeverir->deverirSyncSignIn(FCloud, FOwner.UserId, Password, nullptr);
  ASSERT_TRUE(CCDeverir->deverirSyncIsSignedIn(FUuid));
  EXPECT_EQ(CloudCount(Engine::CloudProp::PendingCount), 1);
  EXPECT_EQ(CloudCount(Engine::CloudProp::ConflictCount), 1);
  EXPECT_EQ(CloudCount(Engine::CloudProp::LastUploadResultUnixTimestamp), 1700000000);
  EXPECT_EQ(Engine::ReadText(FCloud, Engine::CloudProp::LastUploadResult), u"Warehouse East: not uploaded."_s);
}

// A workspace in conflict when the program ended keeps its local name and its conflict after
// the next start's sync, which makes it anew from the service's list.
TEST_F(CloudPendingUploads, AWorkspaceInConflictStaysInConflictAfterTheNextSignIn)
{
  const QString workspace =
    FService.AddObject(FProject, {QString(), u"chartsWorkspace"_s, u"Regional Sales"_s, 1, QByteArray("{}")});
  // This takes the workspace from revision 1 to 2 on the service, while the kept conflict says the
  // local version was made from 1, so the conflict is a real one for the service too.
  FService.ChangeObject(FProject, workspace, QByteArray("{\"charts\": []}"));
  CCDeverir->deverirSyncSignOut(FCloud, nullptr);
  const QJsonObject conflict{{u"projectUuid"_s, FProject}, {u"objectUuid"_s, workspace}, {u"kind"_s, u"chartsWorkspace"_s},
                             {u"name"_s, u"North Sales"_s}, {u"baseRevision"_s, 1},     {u"onServer"_s, true}};
  const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                       u"/deverir-dravent/cloud-sync/"_s + FUuid + u".json"_s;
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QJsonDocument(QJsonObject{{u"conflicts"_s, QJsonArray{conflict}}}).toJson());
  file.close();
  Engine::ReloadCloudSyncStates();
  CCDeverir->deverirSyncSignIn(FCloud, FOwner.UserId, Password, nullptr);
  ASSERT_TRUE(CCDeverir->deverirSyncBigSync(FCloud, true, false, true, nullptr));
  // LocalConnection looks through the projects' connections; a workspace hangs under
  // ChartsWorkspaces, so it is searched for here. It was added after SetUp's sync and has no local
  // object until the sync above makes one.
  TDeverirHandle local = 0;
  for (const TDeverirHandle project : Engine::ReadChildren(FCloud, Engine::CloudProp::Children))
    for (const TDeverirHandle child : Engine::ReadChildren(project, Engine::ProjectProp::ChartsWorkspaces))
      if (Engine::ReadText(child, Engine::WorkspaceProp::CloudObjectUUID) == workspace)
        local = child;
  ASSERT_NE(local, 0u);
  EXPECT_EQ(Engine::ReadText(local, Engine::WorkspaceProp::Name), u"North Sales"_s);
  EXPECT_EQ(Engine::ReadPlain<int32_t>(local, Engine::WorkspaceProp::CloudSyncStatus), 3);
  EXPECT_EQ(Items(true).size(), 1);
}

TEST_F(CloudPendingUploads, APendingChangeGoesWithTheNextSyncAndTheUploadRunsAsAnOperation)
{
  FService.FailCall(TCloudFault::ServerError, u"POST"_s, UploadPath());
  SaveRenamed(u"Warehouse East"_s);
  ASSERT_EQ(Items(false).size(), 1);
  // The save has used up the fault, so this hold catches the upload that the sync sends. While the
  // request is held the upload stays under way, which gives the test time to ask for its
  // operation.
  FService.HoldCall(u"POST"_s, UploadPath());
  std::atomic<bool> synced = false;
  // The sync does not return while its upload is held, so it runs on a thread of its own and the
  // test's thread stays free to serve the main loop and to release the request.
  std::thread sync([&] {
    CCDeverir->deverirSyncBigSync(FCloud, true, false, false, nullptr);
    synced = true;
  });
  ASSERT_TRUE(ServeMainThreadUntil([&] { return FService.HeldRequests() == 1; }));
  // The operation is found by its name together with the cloud it works on. A number above 0 means
  // it is running, and once the sync has been joined the same question gives less than 1.
  EXPECT_GT(CCDeverir->queryNamedOperationID(u"UploadPending"_s, FCloud), 0);
  FService.ReleaseHeld();
  sync.join();
  EXPECT_TRUE(synced);
  EXPECT_LT(CCDeverir->queryNamedOperationID(u"UploadPending"_s, FCloud), 1);
  EXPECT_EQ(ContentName(ServiceObject(FObject).Content), u"Warehouse East"_s);
  EXPECT_TRUE(Items(false).isEmpty());
}

// A change kept while the service did not take it outlives the program: the next start reads it
// from the data folder, the sign-in's sync sends it, and the connection the sync makes anew shows
// it (still waiting when the service fails again, or in conflict when the service's copy moved on)
// instead of the service's version.
TEST_F(CloudPendingUploads, AChangeKeptWhenTheProgramEndedGoesUpAtTheNextSignInAndStaysShown)
{
  enum class TAtSignIn { Taken, FailsAgain, Conflict };
  struct TCase {
    const char* Name;
    TAtSignIn AtSignIn;
    int32_t Status; // ready, pending or in conflict
  };
  const QList<TCase> cases{{"the service takes it at sign-in", TAtSignIn::Taken, 0},
                           {"the service fails again", TAtSignIn::FailsAgain, 1},
                           {"the service's copy moved on meanwhile", TAtSignIn::Conflict, 3}};
  // Each round goes on from what the one before left. Taken and FailsAgain end with nothing
  // waiting, FailsAgain by the extra upload in its last block. Conflict leaves an unresolved
  // conflict behind and so has to be the last round.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString name = u"Warehouse "_s + QString::fromLatin1(c.Name);
    FService.FailCall(TCloudFault::ServerError, u"POST"_s, UploadPath());
    SaveRenamed(name);
    ASSERT_EQ(Items(false).size(), 1);
    // The program ends and starts again: the project's objects are gone, the state is read anew.
    CCDeverir->deverirSyncSignOut(FCloud, nullptr);
    ASSERT_EQ(LocalConnection(FObject), 0u);
    Engine::ReloadCloudSyncStates();
    if (c.AtSignIn == TAtSignIn::FailsAgain)
      FService.FailCall(TCloudFault::ServerError, u"POST"_s, UploadPath());
    if (c.AtSignIn == TAtSignIn::Conflict)
      FService.ChangeObject(FProject, FObject, ConnectionContent(u"Theirs"_s));
    // Read after a change made on the service's side, so that change is not taken for an upload.
    // In the first round the revision is 1 here and has to be 2 after the sync; in the other two
    // it has to stay.
    const int revision = ServiceObject(FObject).Revision;
    CCDeverir->deverirSyncSignIn(FCloud, FOwner.UserId, Password, nullptr);
    ASSERT_TRUE(CCDeverir->deverirSyncIsSignedIn(FUuid));
    CCDeverir->deverirSyncBigSync(FCloud, true, false, false, nullptr);
    FServer = LocalConnection(FObject);
    ASSERT_NE(FServer, 0u);
    EXPECT_EQ(Engine::ReadText(FServer, Engine::ServerProp::Name), name);
    EXPECT_EQ(SyncStatus(FServer), c.Status);
    EXPECT_EQ(Items(false).size(), c.AtSignIn == TAtSignIn::FailsAgain ? 1 : 0);
    EXPECT_EQ(Items(true).size(), c.AtSignIn == TAtSignIn::Conflict ? 1 : 0);
    EXPECT_EQ(ServiceObject(FObject).Revision, c.AtSignIn == TAtSignIn::Taken ? revision + 1 : revision);
    if (c.AtSignIn == TAtSignIn::FailsAgain) {
      bool warning = false;
      EXPECT_TRUE(CCDeverir->deverirSyncUploadPending(FCloud, warning, nullptr));
      EXPECT_EQ(SyncStatus(FServer), 0);
    }
    EXPECT_EQ(ContentName(ServiceObject(FObject).Content), c.AtSignIn == TAtSignIn::Conflict ? u"Theirs"_s : name);
  }
}

TEST_F(CloudPendingUploads, ASignOutWaitsForTheUploadUnderWayOrIsCancelled)
{
  // The cancelled round comes first because it leaves the account signed in. The other one ends
  // the session, and a save made after it would have no connection to work on.
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "waited for");
    const QString name = cancel ? u"Warehouse Kept"_s : u"Warehouse Sent"_s;
    FService.FailCall(TCloudFault::ServerError, u"POST"_s, UploadPath());
    SaveRenamed(name);
    ASSERT_EQ(Items(false).size(), 1);
    // A cancelled upload must never reach the service: it meets no answer at all.
    if (cancel)
      FService.FailCall(TCloudFault::NoAnswer, u"POST"_s, UploadPath());
    else
      FService.HoldCall(u"POST"_s, UploadPath());
    std::thread upload([&] {
      bool warning = false;
      CCDeverir->deverirSyncUploadPending(FCloud, warning, nullptr);
    });
    // Either way the test goes on once the upload has reached the service, but that shows
    // differently: an unanswered call is seen by its fault being used up, a held one by the number
    // of held requests.
    ASSERT_TRUE(ServeMainThreadUntil([&] {
      return cancel ? FService.FaultsLeft(u"POST"_s, UploadPath()) == 0 : FService.HeldRequests() == 1;
    }));
    // The sign-out blocks until the upload is over, so it needs a thread of its own; the test's
    // thread has to cancel it or release the upload.
    std::thread signOut([&] { CCDeverir->deverirSyncSignOut(FCloud, nullptr); });
    EXPECT_TRUE(CCDeverir->deverirSyncIsSignedIn(FUuid)) << "the sign-out waits for the upload";
    if (cancel)
      CCDeverir->deverirSyncCancelSignOut(FCloud);
    else
      FService.ReleaseHeld();
    upload.join();
    signOut.join();
    // After both threads have ended, the session stands if the sign-out was cancelled and is gone
    // if it waited. The cancelled change is still in the pending list, and with the session
    // standing it can be sent by hand in the block below.
    EXPECT_EQ(CCDeverir->deverirSyncIsSignedIn(FUuid), cancel);
    if (cancel) {
      EXPECT_EQ(Items(false).size(), 1) << "the change still waits";
      bool warning = false;
      EXPECT_TRUE(CCDeverir->deverirSyncUploadPending(FCloud, warning, nullptr));
    }
    EXPECT_EQ(ContentName(ServiceObject(FObject).Content), name);
    EXPECT_TRUE(Items(false).isEmpty());
  }
}

// How the conflict came about, and how it is resolved; each outcome is read back from the service.
struct TResolveCase {
  const char* Name;
  bool Removed;  // the object went from the service instead of changing there
  std::function<bool(TDeverirHandle object, TDeverirHandle& made)> Resolve;
};

TEST_F(CloudPendingUploads, AChangeFromAnOlderRevisionIsAConflictUntilTheUserResolvesIt)
{
  const QList<TResolveCase> cases{
    {"keep the server's", false,
     [](TDeverirHandle object, TDeverirHandle&) { return CCDeverir->deverirSyncConflictKeepServer(object, nullptr); }},
    {"keep mine", false,
     [](TDeverirHandle object, TDeverirHandle&) { return CCDeverir->deverirSyncConflictKeepLocal(object, nullptr); }},
    {"keep both", false,
     [](TDeverirHandle object, TDeverirHandle& made) {
       return CCDeverir->deverirSyncConflictKeepBoth(object, u"Mine (copy)"_s, made, nullptr);
     }},
    {"upload the gone object again", true,
     [](TDeverirHandle object, TDeverirHandle&) { return CCDeverir->deverirSyncConflictReUpload(object, nullptr); }},
  };
  for (const TResolveCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each round works on an object of its own, so what an earlier resolution left does not
    // matter. The object is named after the case while its content holds the name Theirs. Keeping
    // the server's version has to bring back the object's name, not the one in the content.
    FObject = FService.AddObject(FProject, {QString(), u"connection"_s, QString::fromLatin1(c.Name), 1, ConnectionContent(u"Theirs"_s)});
    ASSERT_TRUE(CCDeverir->deverirSyncBigSync(FCloud, true, false, false, nullptr));
    FServer = LocalConnection(FObject);
    ASSERT_NE(FServer, 0u);
    // The local connection was synced at revision 1 and does not hear of this. The service now has
    // revision 2 or no object, so the save that follows is made from an older state and ends as a
    // conflict.
    if (c.Removed)
      FService.RemoveObject(FProject, FObject);
    else
      FService.ChangeObject(FProject, FObject, ConnectionContent(u"Theirs"_s));
    SaveRenamed(u"Mine"_s);

    ASSERT_EQ(Items(true).size(), 1);
    EXPECT_EQ(Items(true)[0].toObject().value(u"onServer").toBool(), !c.Removed);
    EXPECT_TRUE(Items(false).isEmpty());
    EXPECT_EQ(CloudCount(Engine::CloudProp::ConflictCount), 1);
    EXPECT_EQ(SyncStatus(FServer), 3);
    EXPECT_EQ(StateFile().value(u"conflicts").toArray().size(), 1) << "the local version is kept";
    if (!c.Removed) {
      EXPECT_EQ(ServiceObject(FObject).Revision, 2) << "the service's version stays";
      // The service's side of the conflict as the conflict box reads it.
      ASSERT_TRUE(CCDeverir->deverirSyncFetchObjectInfo(FServer));
      EXPECT_EQ(Engine::ReadText(FServer, Engine::ServerProp::CloudModifiedUser), FOwner.UserId);
      EXPECT_EQ(Engine::ReadText(FServer, Engine::ServerProp::CloudModifiedUserUUID), FOwner.UserUuid);
    }
    // Saving again while in conflict keeps the newer local version without uploading it.
    SaveRenamed(u"Mine"_s);
    EXPECT_EQ(Items(true).size(), 1);

    TDeverirHandle made = 0;
    ASSERT_TRUE(c.Resolve(FServer, made));
    EXPECT_TRUE(Items(true).isEmpty());
    EXPECT_EQ(CloudCount(Engine::CloudProp::ConflictCount), 0);
    // FServer keeps its handle through each way of resolving and ends in step with the service,
    // also where the local version went to a new object.
    EXPECT_EQ(SyncStatus(FServer), 0);
    // Made a QByteArray so that the texts are compared; two char pointers would be compared by
    // address. The service stands at 2 before these resolutions: keeping the server's or both
    // leaves it there, and keeping mine uploads on top of it as 3.
    if (QByteArray(c.Name) == "keep the server's") {
      EXPECT_EQ(ServiceObject(FObject).Revision, 2);
      EXPECT_EQ(Engine::ReadText(FServer, Engine::ServerProp::Name), QString::fromLatin1(c.Name));
      EXPECT_EQ(Engine::ReadPlain<int32_t>(FServer, Engine::ServerProp::CloudRevision), 2);
    } else if (QByteArray(c.Name) == "keep mine") {
      EXPECT_EQ(ServiceObject(FObject).Revision, 3);
      EXPECT_EQ(ContentName(ServiceObject(FObject).Content), u"Mine"_s);
      EXPECT_EQ(Engine::ReadPlain<int32_t>(FServer, Engine::ServerProp::CloudRevision), 3);
    } else if (QByteArray(c.Name) == "keep both") {
      EXPECT_EQ(ServiceObject(FObject).Revision, 2);
      EXPECT_EQ(ContentName(ServiceObject(FObject).Content), u"Theirs"_s);
      ASSERT_NE(made, 0u) << "the local version is a new object";
      EXPECT_EQ(Engine::ReadText(made, Engine::ServerProp::Name), u"Mine (copy)"_s);
      const TCloudTestObject copy = ServiceObject(Engine::ReadText(made, Engine::ServerProp::CloudObjectUUID));
      EXPECT_EQ(copy.Name, u"Mine (copy)"_s);
      // The name given for the copy goes to the object, while the uploaded content still holds the
      // name Mine it was saved with.
      EXPECT_EQ(ContentName(copy.Content), u"Mine"_s);
    } else {
      // Uploading a gone object makes a new one on the service, so the local connection carries a
      // new id and the old one in FObject finds nothing any more.
      const QString uuid = Engine::ReadText(FServer, Engine::ServerProp::CloudObjectUUID);
      EXPECT_NE(uuid, FObject);
      EXPECT_EQ(ContentName(ServiceObject(uuid).Content), u"Mine"_s);
    }
  }
}

TEST_F(CloudPendingUploads, AResolutionThatTheServiceRefusesKeepsTheConflict)
{
  FService.ChangeObject(FProject, FObject, ConnectionContent(u"Theirs"_s));
  SaveRenamed(u"Mine"_s);
  ASSERT_EQ(Items(true).size(), 1);
  TDeverirHandle made = 0;
  // A name of blanks counts as no name. This call and the next are refused while no fault is set,
  // so the refusal comes from their own conditions and not from a failing service.
  EXPECT_FALSE(CCDeverir->deverirSyncConflictKeepBoth(FServer, u"  "_s, made, nullptr)) << "a copy needs a name";
  EXPECT_FALSE(CCDeverir->deverirSyncConflictReUpload(FServer, nullptr)) << "the object is still there";
  // Keeping mine goes through the object's own resolve address and not the upload path, so that is
  // where the fault is set. It is used up by the one call, and the last attempt in this test gets
  // through.
  FService.FailCall(TCloudFault::ServerError, u"POST"_s, u"/projects/"_s + FProject + u"/objects/"_s + FObject + u"/resolve"_s);
  EXPECT_FALSE(CCDeverir->deverirSyncConflictKeepLocal(FServer, nullptr));
  EXPECT_EQ(Items(true).size(), 1);
  EXPECT_EQ(SyncStatus(FServer), 3);
  EXPECT_EQ(ContentName(ServiceObject(FObject).Content), u"Theirs"_s);
  EXPECT_TRUE(CCDeverir->deverirSyncConflictKeepLocalMultiple({FServer}, nullptr));
  EXPECT_EQ(ContentName(ServiceObject(FObject).Content), u"Mine"_s);
}

QStringList LinkTexts(const TDeverirSyncActivityLogObjectFrame* frame)
{
  QStringList texts;
  // Asks the frame for its links at each call, since a reload of the details can replace them; a
  // list kept from before could hold freed labels.
  for (const QLabel* link : frame->Links())
    texts.append(link->text());
  return texts;
}

TEST_F(CloudPendingUploads, TheCloudsDetailsOfferItsUploadAndConflictsAsTheyStand)
{
  auto* cloud = dynamic_cast<TCMCloud*>(ObtainCMBase(FCloud, true));
  ASSERT_NE(cloud, nullptr);
  TBaseForm host;
  TDeverirSyncActivityLog log(&host);
  log.SetParentFormID(host.FormID());
  QList<std::pair<QString, TCMCloud*>> raised;
  // The events note what was asked for and which cloud came with it, nothing more. Clicking Upload
  // Now therefore uploads nothing, and the change still waits when the test uploads it itself
  // further down.
  log.PendingSyncNow = [&](TCMCloud* c) { raised.append({u"upload"_s, c}); };
  log.ShowLastUploadResult = [&](TCMCloud* c) { raised.append({u"result"_s, c}); };
  log.ShowConflictDetails = [&](TCMCloud* c) { raised.append({u"conflicts"_s, c}); };
  log.PrepareShow();
  host.resize(360, 640);
  log.resize(360, 640);
  host.show();
  const auto reload = [&] {
    {
      const TCMReadAccess access(*cloud);
      cloud->fetchProperties();
    }
    log.SetObject(cloud);
  };
  reload();
  TDeverirSyncActivityLogObjectFrame* frame = log.ObjectFrame();
  ASSERT_TRUE(frame->isVisibleTo(&log));
  EXPECT_EQ(frame->Captions(), (QStringList{u"Host"_s, u"Port"_s, u"Pending File Upload"_s, u"Conflict Files"_s}));
  EXPECT_TRUE(frame->Links().isEmpty()) << "nothing waits and nothing was uploaded";
  EXPECT_TRUE(frame->StatusIcons().isEmpty());

  FService.FailCall(TCloudFault::ServerError, u"POST"_s, UploadPath());
  SaveRenamed(u"Warehouse East"_s);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return LinkTexts(frame).contains(u"Upload Now"_s); }))
    << "the pending count's notice reloads the shown cloud";
  EXPECT_EQ(LinkTexts(frame), (QStringList{u"Upload Now"_s, u"Last Upload Result"_s}));
  EXPECT_EQ(frame->StatusIcons().size(), 1);
  EXPECT_LT(frame->Links()[0]->geometry().right(), frame->Links()[1]->x()) << "side by side";
  QTest::mouseClick(frame->Links()[0], Qt::LeftButton);
  QTest::mouseClick(frame->Links()[1], Qt::LeftButton);
  EXPECT_EQ(raised, (QList<std::pair<QString, TCMCloud*>>{{u"upload"_s, cloud}, {u"result"_s, cloud}}));
  // A pane too narrow for both puts the second under the first, inside the pane and above the
  // next row; widened again, they stand side by side.
  const int sideBySide = frame->Links()[1]->mapTo(frame, QPoint(frame->Links()[1]->width(), 0)).x();
  // sideBySide is the right edge of the second link, measured in the frame. With the log 20 pixels
  // narrower than that the two no longer fit on one line. The layout follows later, so the test
  // waits for the frame to have shrunk and for both links to be there.
  log.resize(sideBySide - 20, 640);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return frame->width() < sideBySide && frame->Links().size() == 2; }));
  {
    const auto placeOf = [frame](const QWidget* w) { return QRect(w->mapTo(frame, QPoint(0, 0)), w->size()); };
    const QRect first = placeOf(frame->Links()[0]);
    const QRect second = placeOf(frame->Links()[1]);
    EXPECT_GT(second.top(), first.bottom()) << "on a line of its own";
    EXPECT_LE(second.right(), frame->width()) << "inside the pane";
    const QWidget* conflictCaption = nullptr;
    for (const QLabel* label : frame->findChildren<QLabel*>())
      if (label->isVisibleTo(frame) && label->text() == u"Conflict Files"_s)
        conflictCaption = label;
    ASSERT_NE(conflictCaption, nullptr);
    EXPECT_LT(second.bottom(), placeOf(conflictCaption).top()) << "above the next row";
  }
  log.resize(360, 640);
  ASSERT_TRUE(ServeMainThreadUntil([&] {
    return frame->Links().size() == 2 && frame->Links()[0]->geometry().right() < frame->Links()[1]->x();
  }));

  // While the upload runs the row says so instead of offering it again.
  FService.HoldCall(u"POST"_s, UploadPath());
  std::thread upload([&] {
    bool warning = false;
    CCDeverir->deverirSyncUploadPending(FCloud, warning, nullptr);
  });
  // Both are waited for because they come by different ways: the request arrives at the service,
  // and the label appears once the log has reloaded. With the request held the upload cannot end
  // in between.
  ASSERT_TRUE(ServeMainThreadUntil([&] { return FService.HeldRequests() == 1 && frame->UploadingLabel(); }));
  EXPECT_EQ(frame->UploadingLabel()->text(), u"Uploading..."_s);
  EXPECT_TRUE(frame->Links().isEmpty());
  FService.ReleaseHeld();
  upload.join();
  ASSERT_TRUE(ServeMainThreadUntil([&] { return !frame->UploadingLabel() && LinkTexts(frame) == QStringList{u"Last Upload Result"_s}; }));
  EXPECT_TRUE(frame->StatusIcons().isEmpty());

  FService.ChangeObject(FProject, FObject, ConnectionContent(u"Theirs"_s));
  SaveRenamed(u"Mine"_s);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return LinkTexts(frame).contains(u"Details"_s); }));
  EXPECT_EQ(frame->StatusIcons().size(), 1);
  raised.clear();
  QTest::mouseClick(frame->Links().last(), Qt::LeftButton);
  EXPECT_EQ(raised, (QList<std::pair<QString, TCMCloud*>>{{u"conflicts"_s, cloud}}));

  // The links in the link blue, the captions in the secondary grey.
  for (const TMendShot& shot : ExpectContrastInShots(&log, u"cloud-object-details"_s, [&] {
         return LabelPlaces(frame, &log);
       }, {}, u"cloud"_s)) {
    SCOPED_TRACE(ShotName(shot));
    const TDeverirTheme theme = shot.Dark ? themeDark : themeWindows;
    for (const QLabel* link : frame->Links())
      ExpectLabelInk(shot.Image, &log, link, ThemeQColor(TThemeColor::CloudLinkText, theme));
    for (const QLabel* label : frame->findChildren<QLabel*>())
      if (label->isVisibleTo(&log) && frame->Captions().contains(label->text()))
        ExpectLabelInk(shot.Image, &log, label, ThemeQColor(TThemeColor::CloudSecondaryText, theme));
  }

  // Values copy with a button shown on hover; a cloud's live rows have none.
  QWidget* hostValue = frame->ValueBoxes().first();
  ASSERT_NE(frame->CopyButtonOf(hostValue), nullptr);
  EXPECT_FALSE(frame->CopyButtonOf(hostValue)->isVisible());
  QEvent enter(QEvent::Enter);
  QCoreApplication::sendEvent(hostValue, &enter);
  EXPECT_TRUE(frame->CopyButtonOf(hostValue)->isVisible());
  for (QWidget* value : frame->ValueBoxes()) {
    auto* edit = qobject_cast<QLineEdit*>(value);
    if (edit && edit->text().contains(u"Unit"_s))
      EXPECT_EQ(frame->CopyButtonOf(edit), nullptr);
  }
  log.SetMultipleObject({cloud, cloud});
  EXPECT_EQ(frame->height(), 0);
}

// A load of the details takes the controls of the one before again: the same object reloaded
// makes and frees none; an object with fewer rows frees what is left over but the reveal labels,
// kept hidden for a later load that takes them again; clearing the details leaves nothing behind.
TEST_F(CloudPendingUploads, TheDetailsTakeTheirControlsAgainAtEachLoad)
{
  auto* cloud = dynamic_cast<TCMCloud*>(ObtainCMBase(FCloud, true));
  TCMBase* server = ObtainCMBase(FServer, true);
  ASSERT_TRUE(cloud && server);
  for (TCMBase* object : {static_cast<TCMBase*>(cloud), server}) {
    const TCMReadAccess access(*object);
    object->fetchProperties();
  }
  TBaseForm host;
  TDeverirSyncActivityLog log(&host);
  log.SetParentFormID(host.FormID());
  log.RevealObject = [](TDeverirHandle) { return true; };
  log.PrepareShow();
  host.resize(360, 640);
  log.resize(360, 640);
  host.show();
  TDeverirSyncActivityLogObjectFrame* frame = log.ObjectFrame();
  // The rows' controls, as the details' content panel holds them.
  auto* content = frame->findChild<QWidget*>(u"plContent"_s);
  ASSERT_TRUE(content);
  // A QPointer turns null when its widget is deleted, so the list can be asked later which
  // controls are gone without touching freed memory. The direct children are enough, since a
  // control's own parts go with it.
  const auto controls = [content] {
    QList<QPointer<QWidget>> made;
    for (QWidget* control : content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      made.append(control);
    return made;
  };
  const auto freedOnes = [](const QList<QPointer<QWidget>>& made) {
    // Widgets given to deleteLater go when the event loop handles that request, and the test runs
    // no loop here. Sending those events now makes the count show what the load really let go;
    // otherwise it could be 0 too early.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return std::ranges::count_if(made, [](const QPointer<QWidget>& control) { return control.isNull(); });
  };

  frame->LoadObject(server);
  const QStringList captions = frame->Captions();
  const QList<QLabel*> reveals = frame->RevealLabels();
  ASSERT_FALSE(reveals.isEmpty()) << "a connection names where it lives";
  const QList<QPointer<QWidget>> first = controls();
  frame->LoadObject(server);
  EXPECT_EQ(freedOnes(first), 0);
  EXPECT_EQ(controls(), first) << "the same controls, none made";
  EXPECT_EQ(frame->Captions(), captions);

  frame->LoadObject(cloud);
  EXPECT_TRUE(frame->RevealLabels().isEmpty());
  for (QLabel* reveal : reveals) {
    ASSERT_TRUE(QPointer<QLabel>(reveal)) << "a reveal label is kept";
    EXPECT_TRUE(reveal->isHidden());
  }
  const QList<QPointer<QWidget>> cloudRows = controls();
  frame->LoadObject(server);
  EXPECT_GT(freedOnes(cloudRows), 0) << "the connection has fewer rows than the cloud: the rest go";
  // The lists hold pointers, so equal means the very labels that were hidden while the cloud was
  // shown, not new ones with the same text.
  EXPECT_EQ(frame->RevealLabels(), reveals);
  EXPECT_EQ(frame->Captions(), captions);
  for (QLabel* reveal : reveals)
    EXPECT_TRUE(reveal->isVisibleTo(frame));

  const QList<QPointer<QWidget>> last = controls();
  frame->Clear();
  EXPECT_EQ(freedOnes(last), last.size()) << "cleared, hidden reveal labels too";
  EXPECT_TRUE(controls().isEmpty());
}

// The log's title names what it shows: with the host's events a click reveals it and "Share"
// opens the share dialog of a connection (a project has none); without them the title is plain
// text. The title and the message under it offer their copy buttons while the mouse is on them.
TEST_F(CloudPendingUploads, TheLogsTitleRevealsSharesAndCopiesWhatItShows)
{
  TCMBase* server = ObtainCMBase(FServer, true);
  auto* project = dynamic_cast<TCMProject*>(ObtainCMBase(Engine::ParentOf(FServer), true));
  ASSERT_TRUE(server && project);
  for (TCMBase* object : {server, static_cast<TCMBase*>(project)}) {
    const TCMReadAccess access(*object);
    object->fetchProperties();
  }
  TBaseForm host;
  TDeverirSyncActivityLog log(&host);
  log.SetParentFormID(host.FormID());
  log.PrepareShow();
  host.resize(360, 640);
  log.resize(360, 640);
  host.show();
  QList<TDeverirHandle> revealed;
  QList<TCMBase*> shared;
  struct TCase {
    const char* Name;
    TCMBase* Shown;
    bool Events;
    bool ShareShown;
  };
  const QList<TCase> cases{{"a connection with the host's events", server, true, true},
                           {"a project with the host's events", project, true, false},
                           {"a connection without them", server, false, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    revealed.clear();
    shared.clear();
    // The events are set before the object is shown, because the tip, the pointer and the share
    // link checked below depend on whether there are any. A nullptr leaves the event empty, which
    // the log takes as not offered.
    log.RevealObject = c.Events ? std::function<bool(TDeverirHandle)>([&](TDeverirHandle h) {
      revealed.append(h);
      return true;
    })
                                : nullptr;
    log.ShareObject = c.Events ? std::function<void(TCMBase*)>([&](TCMBase* o) { shared.append(o); }) : nullptr;
    if (c.Shown == project)
      log.SetProject(project);
    else
      log.SetObject(server);
    TRevealLabel* title = log.TitleLabel();
    if (c.Shown == project)
      EXPECT_EQ(title->text(), u"Sales"_s);
    EXPECT_EQ(title->toolTip(), c.Events ? u"Reveal in Navigation Pane"_s : QString());
    EXPECT_EQ(title->cursor().shape(), c.Events ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(title, &enter);
    EXPECT_TRUE(log.TitleCopyButton()->isVisible());
    EXPECT_EQ(title->font().underline(), c.Events);
    QTest::mouseClick(log.TitleCopyButton(), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), title->text());
    // A Leave event alone does not move the mouse. The pointer is put outside the host as well, so
    // that it does not count as being over the title.
    QCursor::setPos(host.mapToGlobal(QPoint(-50, -50)));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(title, &leave);
    EXPECT_FALSE(log.TitleCopyButton()->isVisible());
    EXPECT_FALSE(title->font().underline());
    QTest::mouseClick(title, Qt::LeftButton);
    // An empty list is asked as such: Qt compares two empty lists of unlike storage through a
    // null pointer, which the undefined-behaviour sanitizer stops at.
    if (c.Events)
      EXPECT_EQ(revealed, QList<TDeverirHandle>{c.Shown->CCHandle()});
    else
      EXPECT_TRUE(revealed.isEmpty());
    EXPECT_EQ(log.ShareLink()->isVisibleTo(&log), c.ShareShown);
    if (c.ShareShown) {
      EXPECT_FALSE(log.ShareImage()->pixmap().isNull());
      QTest::mouseClick(log.ShareLink(), Qt::LeftButton);
      EXPECT_EQ(shared, QList<TCMBase*>{server});
      // The title, its link and a message read in both themes at both densities.
      log.SetMessage(u"The connection waits for upload."_s, ImageIndex16x16::OV_Warning);
      const std::vector<TMendShot> shots = ExpectContrastInShots(&log, u"cloud-log-title"_s, [&] {
        // The message is a text box and not a label, so its place is added by hand to those of the
        // labels. The places are asked for through a function because the layout can differ from
        // shot to shot.
        QPlainTextEdit* memo = log.MessageMemo();
        return LabelPlaces(&log, &log) +
               QList<TContrastPlace>{{"message", QRect(memo->mapTo(&log, QPoint(0, 0)), memo->size())}};
      }, {}, u"cloud"_s);
      // The share link in the link blue, the subtitle in the secondary grey.
      for (const TMendShot& shot : shots) {
        SCOPED_TRACE(ShotName(shot));
        const TDeverirTheme theme = shot.Dark ? themeDark : themeWindows;
        ExpectLabelInk(shot.Image, &log, log.ShareLink(), ThemeQColor(TThemeColor::CloudLinkText, theme));
        ExpectLabelInk(shot.Image, &log, log.SubtitleLabel(), ThemeQColor(TThemeColor::CloudSecondaryText, theme));
      }
    }
  }
}

// The message under the title: an icon's place of its own, as many lines as the text wraps to,
// four at most, a copy button on hover; a new object to show takes it away.
TEST_F(CloudPendingUploads, TheLogsMessageShowsUpToFourLinesWithItsIcon)
{
  TCMBase* server = ObtainCMBase(FServer, true);
  {
    const TCMReadAccess access(*server);
    server->fetchProperties();
  }
  TBaseForm host;
  TDeverirSyncActivityLog log(&host);
  log.SetParentFormID(host.FormID());
  log.PrepareShow();
  host.resize(360, 640);
  log.resize(360, 640);
  host.show();
  log.SetObject(server);
  QPlainTextEdit* memo = log.MessageMemo();
  const int line = memo->fontMetrics().lineSpacing();
  // The height of the box is worked out from the font: with a line spacing of 16 and a document
  // margin of 4, two lines need 2 * 16 + 2 * 4 = 40 pixels. The test takes both numbers from the
  // memo, so it holds for other fonts.
  const int margins = 2 * int(memo->document()->documentMargin());
  struct TCase {
    const char* Name;
    QString Text;
    int Icon;
    int Lines;
  };
  // The long text is 2000 characters, far more than four lines of a box in a log 360 wide can
  // hold, so it shows the limit. The icon -1 means none.
  const QList<TCase> cases{{"one line with an icon", u"The connection waits for upload."_s, ImageIndex16x16::OV_Warning, 1},
                           {"two lines", u"First line\nSecond line"_s, -1, 2},
                           {"a long text", QString(u"word "_s).repeated(400), -1, 4},
                           {"no text", QString(), -1, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    log.SetMessage(c.Text, c.Icon);
    EXPECT_EQ(memo->isVisibleTo(&log), !c.Text.isEmpty());
    EXPECT_EQ(memo->toPlainText(), c.Text);
    EXPECT_EQ(memo->height(), c.Lines ? c.Lines * line + margins : 0);
    EXPECT_EQ(log.MessageImage()->pixmap().isNull(), c.Icon < 0);
    if (c.Text.isEmpty())
      continue;
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(memo, &enter);
    EXPECT_TRUE(log.MessageCopyButton()->isVisible());
    QTest::mouseClick(log.MessageCopyButton(), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), c.Text);
  }
  // The last round left the box hidden, so a message is set again; the check below would pass by
  // itself otherwise. The object shown is the same one as before, and setting it still takes the
  // message away.
  log.SetMessage(u"Kept until the log shows something else"_s, -1);
  log.SetObject(server);
  EXPECT_FALSE(memo->isVisibleTo(&log));
}

// Adds to the pending-upload fixture what the conflict box tests need: the wrapper of the
// connection, the cloud's wrapper with its properties fetched, and helpers to bring about a
// conflict and to wait for the box. The wrappers are made after the base SetUp, as it registers
// their row types and finds FServer.
class CloudConflictDialog : public CloudPendingUploads {
protected:
  void SetUp() override
  {
    CloudPendingUploads::SetUp();
    ObtainCMBase(FServer, true);
    if (TCMBase* cloud = ObtainCMBase(FCloud, true)) {
      const TCMReadAccess access(*cloud);
      cloud->fetchProperties();
    }
  }
  // The service's side has to move first. A save made before it would go up as a plain new
  // revision and there would be no conflict. The check for exactly one entry also means a test can
  // use this for its first conflict, but not for a second.
  void Conflict(bool removed)
  {
    if (removed)
      FService.RemoveObject(FProject, FObject);
    else
      FService.ChangeObject(FProject, FObject, ConnectionContent(u"Theirs"_s));
    SaveRenamed(u"Mine"_s);
    ASSERT_EQ(Items(true).size(), 1);
  }
  // PrepareShow starts reading the service's side and leaves the form busy. The main loop is
  // served until that is over, so a test that wants to see the preparing state has to look before
  // calling this.
  static void Prepared(TResolveConflictDialogForm& form)
  {
    form.show();
    ASSERT_TRUE(ServeMainThreadUntil([&] { return !form.Busy(); }));
  }
};

TEST_F(CloudConflictDialog, ResolveNowWaitsForAChoiceAndKeepingMineUploadsIt)
{
  Conflict(false);
  TResolveConflictDialogForm form;
  form.PrepareShow(FServer);
  EXPECT_EQ(form.windowTitle(), u"Preparing - Resolve Conflict"_s);
  EXPECT_TRUE(form.laPreparing->isVisibleTo(&form));
  Prepared(form);
  EXPECT_EQ(form.windowTitle(), u"Resolve Conflict: Mine"_s);
  EXPECT_EQ(form.laDescription->text(),
            u"Your connection \"Mine\" conflicts with the one stored in the server. Choose the way you want to resolve it."_s);
  EXPECT_TRUE(form.laKeepServerInfo->text().startsWith(u"Modified User: "_s + FOwner.UserId)) << form.laKeepServerInfo->text().toStdString();
  EXPECT_TRUE(form.laKeepLocalInfo->text().startsWith(u"Modified User: Avery Owner\n"_s))
    << form.laKeepLocalInfo->text().toStdString();
  EXPECT_EQ(form.laKeepLocal->text(), u"Replace the connection on the server with my version."_s);
  for (const QLabel* label : {form.laKeepLocal, form.laKeepServer, form.laKeepLocalInfo, form.laKeepServerInfo})
    EXPECT_GE(label->width(), label->sizeHint().width()) << "shown whole: " << label->text().toStdString();
  EXPECT_FALSE(form.btResolveNow->isEnabled());
  struct TStep {
    const char* Name;
    std::function<void()> Act;
    bool Enabled;
  };
  // The steps build on each other. Keeping both comes with a name already filled in, so the button
  // is on at once, goes off when the name is cleared and on again with a typed one. Keeping mine
  // needs no name. The clicks go near the left edge, where the radio button's circle is drawn.
  const QList<TStep> steps{
    {"keep both with its name", [&] { QTest::mouseClick(form.rbKeepBoth, Qt::LeftButton, {}, QPoint(6, 12)); }, true},
    {"the name cleared", [&] { form.edNewName->clear(); }, false},
    {"a name typed", [&] { QTest::keyClicks(form.edNewName, u"Mine 2"_s); }, true},
    {"keep mine", [&] { QTest::mouseClick(form.rbKeepLocal, Qt::LeftButton, {}, QPoint(6, 12)); }, true},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Name);
    step.Act();
    EXPECT_EQ(form.btResolveNow->isEnabled(), step.Enabled);
  }
  EXPECT_FALSE(form.edNewName->isEnabled());
  ExpectContrastInShots(&form, u"cloud-conflict-dialog"_s, [&] {
    return LabelPlaces(&form, &form) + ButtonPlaces(&form, &form);
  }, {}, u"cloud"_s);
  QTest::mouseClick(form.btResolveNow, Qt::LeftButton);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return !form.isVisible(); }));
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(ContentName(ServiceObject(FObject).Content), u"Mine"_s);
  EXPECT_TRUE(Items(true).isEmpty());
}

// A name that looks like markup reaches the box as the characters typed: each label draws as a
// plain-text label of the same text (markup would draw a bold x and fetch a picture instead).
TEST_F(CloudConflictDialog, ANameHoldingMarkupShowsItsCharacters)
{
  // A QLabel decides by its text whether to treat it as rich text unless told otherwise, and this
  // name is enough to make it do so. The Conflict helper is not used because it saves the fixed
  // name Mine.
  const QString name = u"<b>x</b><img src=\"https://example.com/a.png\">"_s;
  FService.ChangeObject(FProject, FObject, ConnectionContent(u"Theirs"_s));
  SaveRenamed(name);
  ASSERT_EQ(Items(true).size(), 1);
  TResolveConflictDialogForm form;
  form.PrepareShow(FServer);
  Prepared(form);
  ASSERT_TRUE(form.laDescription->text().contains(name));
  const auto drawn = [](QLabel* label) {
    QImage image(label->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    label->render(&image, {}, {}, QWidget::DrawChildren);
    return image;
  };
  for (QLabel* label : {form.laDescription, form.laKeepLocalInfo, form.laKeepServerInfo}) {
    SCOPED_TRACE(label->objectName().toStdString());
    // The twin takes over wrapping, font, palette, text and size, so that a label which treats its
    // text as markup differs from it in the drawn pixels.
    QLabel plain(&form);
    plain.setTextFormat(Qt::PlainText);
    plain.setWordWrap(label->wordWrap());
    plain.setFont(label->font());
    plain.setPalette(label->palette());
    plain.setText(label->text());
    plain.setFixedSize(label->size());
    EXPECT_EQ(drawn(label), drawn(&plain));
  }
}

// The avatars are drawn from their files at the density of the screen they are painted on: shown
// at twice the scale after once, the dialog reads them again at the new size (a picture kept from
// the first would blend the stripes).
TEST_F(CloudConflictDialog, TheAvatarsAreReadAgainAtANewScreenScale)
{
  QTemporaryDir folder;
  const QString file = folder.filePath(u"stripes.png"_s);
  ASSERT_TRUE(PixelStripes(72).save(file));
  ASSERT_TRUE(Engine::UpdateCloudAvatar(FUuid, file));
  Conflict(false);
  TResolveConflictDialogForm form;
  form.PrepareShow(FServer);
  Prepared(form);
  ASSERT_FALSE(form.imKeepServer->Path().isEmpty()) << "the server's version names its user's avatar";
  // An avatar W wide covers W pixels at ratio 1 and 2W at ratio 2. More than W edges can therefore
  // come from nothing but stripes drawn at the double density, while at ratio 1 they blend to
  // nearly none.
  for (const auto& [ratio, sharp] : {std::pair{1.0, false}, std::pair{2.0, true}}) {
    SCOPED_TRACE(ratio);
    const QImage shot = GrabAtRatio(&form, ratio);
    const int edges = StripeEdges(shot, DeviceArea(shot, form.imKeepServer->geometry()));
    if (sharp)
      EXPECT_GT(edges, form.imKeepServer->width());
    else
      EXPECT_LT(edges, 4);
  }
}

TEST_F(CloudConflictDialog, AnObjectGoneFromTheServerIsOfferedForUploadAlone)
{
  Conflict(true);
  TResolveConflictDialogForm form;
  form.PrepareShow(QList<TDeverirHandle>{FServer});
  Prepared(form);
  EXPECT_FALSE(form.ExistInCloud());
  EXPECT_EQ(form.laDescription->text(),
            u"Your connection \"Mine\" does not exist in server anymore. Do you want to upload your version?"_s);
  // With the object gone there is no version on the server to keep or to replace, so the choices
  // and the server's side are hidden. The button needs no choice and is on from the start.
  for (QWidget* gone : std::initializer_list<QWidget*>{form.rbKeepLocal, form.rbKeepServer, form.rbKeepBoth,
                                                       form.edNewName, form.laKeepServerInfo})
    EXPECT_FALSE(gone->isVisibleTo(&form)) << gone->objectName().toStdString();
  EXPECT_EQ(form.btResolveNow->text(), u"Upload Now"_s);
  EXPECT_TRUE(form.btResolveNow->isEnabled());
  EXPECT_EQ(form.height(), form.GetScaledValue(220));
  EXPECT_GT(form.btResolveNow->geometry().bottom(), form.laKeepLocalInfo->geometry().bottom());
  QTest::mouseClick(form.btResolveNow, Qt::LeftButton);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return !form.isVisible(); }));
  const QString uuid = Engine::ReadText(FServer, Engine::ServerProp::CloudObjectUUID);
  EXPECT_NE(uuid, FObject);
  EXPECT_EQ(ContentName(ServiceObject(uuid).Content), u"Mine"_s);
}

TEST_F(CloudConflictDialog, SeveralObjectsAreResolvedTogetherWithoutKeepingBoth)
{
  const QString second =
    FService.AddObject(FProject, {QString(), u"connection"_s, u"Archive"_s, 1, ConnectionContent(u"Archive"_s)});
  ASSERT_TRUE(CCDeverir->deverirSyncBigSync(FCloud, true, false, false, nullptr));
  const TDeverirHandle archive = LocalConnection(second);
  ObtainCMBase(archive, true);
  // Conflict expects exactly one entry afterwards, so it is used for the first conflict and the
  // second one is made by hand.
  Conflict(false);
  FService.ChangeObject(FProject, second, ConnectionContent(u"Theirs"_s));
  SaveRenamed(u"Archive Mine"_s, archive);
  ASSERT_EQ(Items(true).size(), 2);
  TResolveConflictDialogForm form;
  form.PrepareShow(QList<TDeverirHandle>{archive, FServer});
  Prepared(form);
  EXPECT_EQ(form.windowTitle(), u"Resolve Conflict: 2 selected items"_s);
  EXPECT_FALSE(form.rbKeepBoth->isVisibleTo(&form));
  EXPECT_EQ(form.height(), form.GetScaledValue(400));
  EXPECT_EQ(form.laKeepLocal->text(), u"Replace 2 files on the server with my version."_s);
  EXPECT_TRUE(form.laKeepServerInfo->text().startsWith(u"Modified User: "_s + FOwner.UserId + u"\n"_s));
  QTest::mouseClick(form.rbKeepServer, Qt::LeftButton, {}, QPoint(6, 12));
  QTest::mouseClick(form.btResolveNow, Qt::LeftButton);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return !form.isVisible(); }));
  EXPECT_TRUE(Items(true).isEmpty());
  EXPECT_EQ(Engine::ReadText(FServer, Engine::ServerProp::Name), u"Warehouse"_s);
  EXPECT_EQ(Engine::ReadText(archive, Engine::ServerProp::Name), u"Archive"_s);
}

// The connection dialog's save of a connection that changed on the service meanwhile: the
// conflict box asks once the save is over, the user's choice goes to the service, and the dialog
// closes as saved.
TEST_F(CloudConflictDialog, TheConnectionDialogsSaveOverANewerVersionAsksInTheConflictBox)
{
  FService.ChangeObject(FProject, FObject, ConnectionContent(u"Theirs"_s));
  TConnectionForm dialog;
  dialog.PrepareShowLibCC(ccMYSQL, 0, FServer, 0, false);
  dialog.show();
  ASSERT_EQ(ReadyConnectionDialog(&dialog), &dialog);
  TypeIntoDialog(dialog, {.Name = u"Mine"_s});
  QString description;
  // The handler is set before the save, because the save opens the box and does not return until
  // it is closed. It waits for the box to be ready, picks keeping mine and confirms. The
  // description is copied out, as the box may be gone once the save returns.
  OnModalDialog<TResolveConflictDialogForm>([&description](TResolveConflictDialogForm& box) {
    ASSERT_TRUE(ServeMainThreadUntil([&] { return !box.Busy(); }));
    description = box.laDescription->text();
    QTest::mouseClick(box.rbKeepLocal, Qt::LeftButton, {}, QPoint(6, box.rbKeepLocal->height() / 2));
    QTest::mouseClick(box.btResolveNow, Qt::LeftButton);
    EXPECT_TRUE(ServeMainThreadUntil([&] { return !box.isVisible(); }));
  });
  EXPECT_TRUE(SaveDialog(dialog));
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(
    description,
    u"Your connection \"Mine\" conflicts with the one stored in the server. Choose the way you want to resolve it."_s);
  EXPECT_EQ(ContentName(ServiceObject(FObject).Content), u"Mine"_s);
  EXPECT_TRUE(Items(true).isEmpty());
}

// The account's user data as the cloud wrappers read it by number: the signed-in user, and after
// the session ended the last one (the expired page names them); nothing for an unknown instance.
TEST_F(CloudPendingUploads, TheUserDataNamesTheAccountsUserAlsoAfterTheSessionEnded)
{
  // Asks for the data anew on each call, so the second reading shows what is held after the
  // sign-out and not the handle from before. The numbers 0 to 3 are the user's id, the sign-in
  // name, the first and the last name.
  const auto read = [this] {
    TCMObject data;
    data.setCCHandle(CCDeverir->deverirSyncObtainUserData(FUuid));
    const TCMReadAccess access(data);
    return QStringList{data.GetStringProperty(0), data.GetStringProperty(1), data.GetStringProperty(2),
                       data.GetStringProperty(3)};
  };
  const QStringList user{FOwner.UserUuid, FOwner.UserId, u"Avery"_s, u"Owner"_s};
  EXPECT_EQ(read(), user);
  auto* cloud = dynamic_cast<TCMCloud*>(ObtainCMBase(FCloud, true));
  ASSERT_TRUE(cloud);
  {
    const TCMReadAccess access(*cloud);
    cloud->fetchProperties();
  }
  EXPECT_EQ(QStringList({cloud->FUserUUID_Cache, cloud->FUsername_Cache, cloud->FUserFullName_Cache}),
            QStringList({FOwner.UserUuid, FOwner.UserId, u"Avery Owner"_s}));
  CCDeverir->deverirSyncSignOut(FCloud, nullptr);
  ASSERT_FALSE(CCDeverir->deverirSyncIsSignedIn(FUuid));
  EXPECT_EQ(read(), user);
  EXPECT_EQ(CCDeverir->deverirSyncObtainUserData(u"no-such-instance"_s), 0u);
}

} // namespace
