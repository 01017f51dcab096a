// The snippet designer on a project of a signed-in cloud account, against the tests' cloud service
// on loopback through the real client: a new snippet goes to the service when saved; a save the
// plan has no room for offers the upgrade page and keeps the dialog as it was; a conflict of the
// edited snippet with the service's version shows the conflict box and closes the dialog as saved;
// an edited snippet goes to the service as its next revision, meets the version another device
// made as a conflict the user resolves, and waits as a pending change while the service is out of
// reach or the account signed out. The sync lists the project's snippets the service holds, their
// files kept apart from the user's own, and lists them again when the program starts anew, where
// the user's own projects list none of them; a sync whose list is older than a save keeps what the
// save made.
#include "src/cloud/CloudFormsFixture.h"

#include "cloud/ResolveConflictDialogForm.h"
#include "cloud/EngineCloudErrors.h"
#include "cloud/EngineCloudPending.h"
#include "engine/LibCC.h"
#include "startup/DeverirInitialization.h"
#include "store/EngineContext.h"
#include "editor/EEMemo.h"
#include "editor/SnippetDesignForm.h"
#include "forms/WDialogForm.h"

#include "sql/EngineServers.h"
#include "sql/EngineSnippets.h"
#include "store/EngineNotifications.h"
#include "store/EngineObjectStore.h"
#include "support/EditorLibrarySuite.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRadioButton>
#include <QScopeGuard>

#include <functional>
#include <optional>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

class CloudSnippetDesign : public TEditorLibrarySuiteOf<CloudFormsFixture> {
protected:
  void SetUp() override
  {
    TEditorLibrarySuiteOf::SetUp();
    QDir(Engine::SnippetFolder()).removeRecursively();
    FSales = FService.AddProject(CloudUserId, u"Sales"_s);
    FCloud = CCDeverir->deverirSyncDefineCloudInstance(u"public"_s, FService.Address(), true);
    CCDeverir->deverirSyncSignIn(FCloud, CloudUserId, CloudPassword, nullptr);
    ASSERT_TRUE(SignedIn());
    ASSERT_TRUE(CCDeverir->deverirSyncBigSync(FCloud, true, false, false, nullptr));
    for (const TDeverirHandle project : Engine::ReadChildren(FCloud, Engine::CloudProp::Children))
      if (Engine::ReadText(project, Engine::ProjectProp::CloudProjectUUID) == FSales)
        FProject = project;
    ASSERT_NE(FProject, 0u);
    // The sign-in's own sync is over, so that none lands on a case's change of the service.
    FThreads.WaitThreadsTerminate();
  }
  void TearDown() override
  {
    FForm.reset();
    FThreads.WaitThreadsTerminate();
    QDir(Engine::SnippetFolder()).removeRecursively();
    TEditorLibrarySuiteOf::TearDown();
  }

  // The designer of a new snippet of the project (object nil) or of one of its snippets, loaded.
  TSnippetDesignForm& Open(TDeverirHandle object)
  {
    FForm = std::make_unique<TSnippetDesignForm>();
    FForm->SetConnType(ccMYSQL);
    bool prepared = false;
    QObject::connect(FForm.get(), &TSnippetDesignForm::Prepared, [&] { prepared = true; });
    FForm->PrepareShowLibCC(object, FProject, false);
    FForm->show();
    EXPECT_TRUE(ServeMainThreadUntil([&] { return prepared; }));
    return *FForm;
  }
  // Types the name and the code as the user does, then saves; the core library's answer.
  int32_t TypeAndSave(TSnippetDesignForm& form, const QString& name)
  {
    form.edSnippetName->setFocus();
    form.edSnippetName->selectAll();
    QTest::keyClicks(form.edSnippetName, name);
    form.EEMemo_Code()->SetText("SELECT id FROM orders WHERE open = 1");
    int32_t result = -1;
    const QMetaObject::Connection finished =
      QObject::connect(&form, &TSnippetDesignForm::SaveFinished, [&](int32_t answer) { result = answer; });
    ClickMiddle(form.btSave);
    EXPECT_TRUE(ServeMainThreadUntil([&] { return result >= 0; }));
    QObject::disconnect(finished);
    return result;
  }
  // Opens the designer of the snippet, types new code and saves; the core library's answer.
  int32_t EditAndSave(TDeverirHandle snippet, const char* code)
  {
    TSnippetDesignForm& form = Open(snippet);
    form.EEMemo_Code()->SetText(code);
    int32_t result = -1;
    QObject::connect(&form, &TSnippetDesignForm::SaveFinished, [&](int32_t answer) { result = answer; });
    ClickMiddle(form.btSave);
    EXPECT_TRUE(ServeMainThreadUntil([&] { return result >= 0; }));
    return result;
  }
  // The service's only snippet object.
  TCloudTestObject ServiceSnippet() const
  {
    for (const TCloudTestObject& object : FService.Project(FSales).Objects)
      if (object.Kind == u"snippet"_s)
        return object;
    return {};
  }
  static QString CodeOf(const QByteArray& snippetFile)
  {
    return QJsonDocument::fromJson(snippetFile).object().value(u"code"_s).toString();
  }
  static int32_t SyncStatus(TDeverirHandle snippet)
  {
    return Engine::ReadPlain<int32_t>(snippet, Engine::SnippetProp::CloudSyncStatus).value_or(-1);
  }
  // A new snippet of the project saved through the designer, as the service holds it.
  TDeverirHandle SaveNewSnippet()
  {
    EXPECT_EQ(TypeAndSave(Open(0), u"Open orders"_s), CC_DESIGN_FORM_SAVE_OK);
    FForm.reset();
    return ProjectSnippet(u"Open orders"_s);
  }

  QStringList ServiceSnippets() const
  {
    QStringList names;
    for (const TCloudTestObject& object : FService.Project(FSales).Objects)
      if (object.Kind == u"snippet"_s)
        names.append(object.Name);
    return names;
  }
  TDeverirHandle ProjectSnippet(const QString& name) const
  {
    for (const TDeverirHandle snippet : Engine::ReadChildren(FProject, Engine::ProjectProp::Snippets))
      if (Engine::ReadText(snippet, Engine::SnippetProp::Name) == name)
        return snippet;
    return 0;
  }
  // The project's snippets of the name: the cloud one, the others.
  std::pair<TDeverirHandle, QList<TDeverirHandle>> ProjectSnippets(const QString& name) const
  {
    std::pair<TDeverirHandle, QList<TDeverirHandle>> found{0, {}};
    for (const TDeverirHandle snippet : Engine::ReadChildren(FProject, Engine::ProjectProp::Snippets))
      if (Engine::ReadText(snippet, Engine::SnippetProp::Name) != name)
        continue;
      else if (Engine::ReadPlain<bool>(snippet, Engine::SnippetProp::IsCloudObject).value_or(false))
        found.first = snippet;
      else
        found.second.append(snippet);
    return found;
  }
  static QByteArray SnippetFile(const QString& code)
  {
    return Engine::SnippetFileText({QString(), ccMYSQL, u"Reports"_s, QString(), code, {}, false});
  }
  static QString FileCode(const QString& path)
  {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? CodeOf(file.readAll()) : u"(no file %1)"_s.arg(path);
  }
  // Signs out and in again as the program does when it starts anew: nothing of the session is
  // left but what the data folder keeps.
  void StartAnew()
  {
    CCDeverir->deverirSyncSignOut(FCloud, nullptr);
    ASSERT_TRUE(Engine::ReadChildren(FCloud, Engine::CloudProp::Children).empty());
    Engine::ReloadCloudSyncStates();
    CCDeverir->deverirSyncSignIn(FCloud, CloudUserId, CloudPassword, nullptr);
    ASSERT_TRUE(SignedIn());
    ASSERT_TRUE(CCDeverir->deverirSyncBigSync(FCloud, true, false, false, nullptr));
    FProject = 0;
    for (const TDeverirHandle project : Engine::ReadChildren(FCloud, Engine::CloudProp::Children))
      if (Engine::ReadText(project, Engine::ProjectProp::CloudProjectUUID) == FSales)
        FProject = project;
    ASSERT_NE(FProject, 0u);
  }

  QString FSales;
  TDeverirHandle FCloud = 0;
  TDeverirHandle FProject = 0;
  std::unique_ptr<TSnippetDesignForm> FForm;
};

TEST_F(CloudSnippetDesign, ANewSnippetGoesToTheServiceAndAFullPlanOffersTheUpgradeOnce)
{
  TSnippetDesignForm& form = Open(0);
  FService.FailCall(TCloudFault::QuotaExceeded, u"POST"_s, u"/projects/"_s + FSales + u"/objects/upload"_s);
  QStringList seen;
  OnModalDialog<TWDialogForm>([&](TWDialogForm& box) {
    seen = {box.windowTitle(), box.laMessage->text(), box.btOK->text()};
    box.btCancel->click();
  });
  EXPECT_EQ(TypeAndSave(form, u"Open orders"_s), CC_DESIGN_FORM_SAVE_FAILED);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return !seen.isEmpty(); }));
  EXPECT_EQ(seen, (QStringList{u"Deverir Cloud"_s, u"The plan's storage is used up."_s, u"Upgrade"_s}));
  // Told once, by that box; nothing was kept anywhere and the dialog waits, still modified.
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u" | "_s).toStdString();
  EXPECT_TRUE(ServiceSnippets().isEmpty());
  EXPECT_EQ(ProjectSnippet(u"Open orders"_s), 0u);
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(form.windowTitle().startsWith(u"* "_s)) << form.windowTitle().toStdString();

  // With room again the same dialog saves: the service holds the snippet and the dialog closes.
  int32_t result = -1;
  QObject::connect(&form, &TSnippetDesignForm::SaveFinished, [&](int32_t answer) { result = answer; });
  ClickMiddle(form.btSave);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return result >= 0; }));
  EXPECT_EQ(result, CC_DESIGN_FORM_SAVE_OK);
  EXPECT_EQ(ServiceSnippets(), QStringList{u"Open orders"_s});
  EXPECT_NE(ProjectSnippet(u"Open orders"_s), 0u);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u" | "_s).toStdString();
}

// A refusal of another kind is told in the error box and keeps the dialog; a quota refusal of a
// save of another cloud reaches no designer but its own.
TEST_F(CloudSnippetDesign, OtherRefusalsAreToldAsErrorsAndAnotherCloudsQuotaIsNotThisDialogs)
{
  TSnippetDesignForm& form = Open(0);
  FService.FailCall(TCloudFault::ServerError, u"POST"_s, u"/projects/"_s + FSales + u"/objects/upload"_s);
  EXPECT_EQ(TypeAndSave(form, u"Open orders"_s), CC_DESIGN_FORM_SAVE_FAILED);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return !FBoxes.isEmpty(); }));
  EXPECT_TRUE(FBoxes.join(u' ').contains(u"could not be saved to the project"_s)) << FBoxes.join(u" | "_s).toStdString();
  EXPECT_TRUE(ServiceSnippets().isEmpty());
  EXPECT_TRUE(form.isVisible());

  const QByteArray message = "The plan's storage is used up.";
  Engine::NotificationPostToContext(FContext.Handle(), "DeverirCloudSaveFileQuotaExceeded", FCloud,
                                    const_cast<char*>(message.constData()));
  FThreads.WaitThreadsTerminate();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no save of this dialog was running";
}

TEST_F(CloudSnippetDesign, AConflictOfTheEditedSnippetShowsTheConflictBoxAndClosesTheDialogAsSaved)
{
  ASSERT_EQ(TypeAndSave(Open(0), u"Open orders"_s), CC_DESIGN_FORM_SAVE_OK);
  const TDeverirHandle snippet = ProjectSnippet(u"Open orders"_s);
  ASSERT_NE(snippet, 0u);
  TSnippetDesignForm& form = Open(snippet);
  bool boxShown = false;
  OnModalDialog<TResolveConflictDialogForm>([&](TResolveConflictDialogForm& box) {
    boxShown = true;
    box.reject();
  });
  // A conflict of another object leaves this dialog alone.
  Engine::NotificationPostToContext(FContext.Handle(), "DeverirCloudSaveFileConflict", FProject, nullptr);
  Engine::NotificationPostToContext(FContext.Handle(), "DeverirCloudSaveFileConflict", snippet, nullptr);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return boxShown && !form.isVisible(); }));
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_TRUE(form.CanClose());
  EXPECT_FALSE(form.windowTitle().startsWith(u"* "_s));
}

// A snippet saved as new becomes the service's object; saved again after an edit, the edit goes
// to the service as its next revision and nothing is left waiting.
TEST_F(CloudSnippetDesign, AnEditedSnippetGoesToTheServiceAsItsNextRevision)
{
  const TDeverirHandle snippet = SaveNewSnippet();
  ASSERT_NE(snippet, 0u);
  const TCloudTestObject made = ServiceSnippet();
  EXPECT_EQ(Engine::ReadText(snippet, Engine::SnippetProp::CloudObjectUUID), made.ObjectUuid);
  EXPECT_EQ(made.Revision, 1);

  ASSERT_EQ(EditAndSave(snippet, "SELECT id, total FROM orders WHERE open = 1"), CC_DESIGN_FORM_SAVE_OK);
  const TCloudTestObject edited = ServiceSnippet();
  EXPECT_EQ(edited.ObjectUuid, made.ObjectUuid) << "the edit made a second object";
  EXPECT_EQ(edited.Revision, 2);
  EXPECT_EQ(CodeOf(edited.Content), u"SELECT id, total FROM orders WHERE open = 1"_s);
  EXPECT_EQ(ServiceSnippets().size(), 1);
  EXPECT_EQ(Engine::ReadPlain<int32_t>(snippet, Engine::SnippetProp::CloudRevision), 2);
  EXPECT_EQ(SyncStatus(snippet), 0);
  EXPECT_TRUE(Engine::CloudPendingItems(u"public"_s).isEmpty());
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u" | "_s).toStdString();
}

// Another device changed the snippet first: the edit is kept here, the conflict box shows, and
// keeping the local version puts the edit over the other device's on the service.
TEST_F(CloudSnippetDesign, AnEditMeetingAnotherDevicesVersionIsAConflictTheBoxResolves)
{
  const TDeverirHandle snippet = SaveNewSnippet();
  ASSERT_NE(snippet, 0u);
  const QString uuid = ServiceSnippet().ObjectUuid;
  FService.ChangeObject(FSales, uuid, R"({"code": "SELECT 1", "connType": 0})");

  bool resolved = false;
  OnModalDialog<TResolveConflictDialogForm>([&](TResolveConflictDialogForm& box) {
    // The box reads the service's version first.
    QTRY_VERIFY(box.rbKeepLocal->isEnabled() && box.rbKeepLocal->isVisible());
    box.rbKeepLocal->click();
    QTRY_VERIFY(box.btResolveNow->isEnabled());
    box.btResolveNow->click();
    QTRY_VERIFY(!box.isVisible());
    resolved = true;
  });
  ASSERT_EQ(EditAndSave(snippet, "SELECT id FROM orders WHERE open = 0"), CC_DESIGN_FORM_SAVE_OK);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return resolved && !FForm->isVisible(); }));
  EXPECT_EQ(FForm->result(), QDialog::Accepted);
  // The local version went up over the service's revision 2.
  QTRY_COMPARE(ServiceSnippet().Revision, 3);
  EXPECT_EQ(CodeOf(ServiceSnippet().Content), u"SELECT id FROM orders WHERE open = 0"_s);
  QTRY_COMPARE(SyncStatus(snippet), 0);
  EXPECT_TRUE(Engine::CloudConflictItems(u"public"_s).isEmpty());
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u" | "_s).toStdString();
}

// Keeping the service's version replaces the edit here: the snippet's file reads what the other
// device saved.
TEST_F(CloudSnippetDesign, KeepingTheServicesVersionOfASnippetInConflictRewritesItHere)
{
  const TDeverirHandle snippet = SaveNewSnippet();
  ASSERT_NE(snippet, 0u);
  FService.ChangeObject(FSales, ServiceSnippet().ObjectUuid, R"({"code": "SELECT 1", "connType": 0})");
  bool shown = false;
  OnModalDialog<TResolveConflictDialogForm>([&](TResolveConflictDialogForm& box) {
    shown = true;
    box.reject();
  });
  ASSERT_EQ(EditAndSave(snippet, "SELECT 2"), CC_DESIGN_FORM_SAVE_OK);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return shown; }));
  ASSERT_EQ(Engine::CloudConflictItems(u"public"_s).size(), 1);
  EXPECT_EQ(SyncStatus(snippet), 3);
  EXPECT_EQ(CodeOf(ServiceSnippet().Content), u"SELECT 1"_s) << "a refused edit changed the service";

  ASSERT_TRUE(Engine::ResolveCloudConflict(FContext.Handle(), snippet, Engine::TCloudKeep::Server, QString(), nullptr));
  EXPECT_EQ(Engine::ReadSnippetValues(snippet).Code, u"SELECT 1"_s);
  QFile file(Engine::ReadText(snippet, Engine::SnippetProp::Path));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(CodeOf(file.readAll()), u"SELECT 1"_s);
  EXPECT_EQ(SyncStatus(snippet), 0);
  EXPECT_EQ(Engine::ReadPlain<int32_t>(snippet, Engine::SnippetProp::CloudRevision), 2);
}

// An edit made while the service is out of reach is kept here and waits; a second edit replaces
// the waiting one, and the next upload sends the latest edit once.
TEST_F(CloudSnippetDesign, AnEditWaitsWhileTheServiceIsOutOfReachAndTheNextUploadSendsTheLatest)
{
  const TDeverirHandle snippet = SaveNewSnippet();
  ASSERT_NE(snippet, 0u);
  const QString upload = u"/projects/"_s + FSales + u"/objects/upload"_s;
  FService.FailCall(TCloudFault::Dropped, u"POST"_s, upload, 2);
  for (const char* code : {"SELECT 2", "SELECT 3"}) {
    SCOPED_TRACE(code);
    ASSERT_EQ(EditAndSave(snippet, code), CC_DESIGN_FORM_SAVE_OK);
    FForm.reset();
    EXPECT_EQ(Engine::ReadSnippetValues(snippet).Code, QString::fromLatin1(code));
    EXPECT_EQ(Engine::CloudPendingItems(u"public"_s).size(), 1);
    EXPECT_EQ(SyncStatus(snippet), 1);
    EXPECT_EQ(ServiceSnippet().Revision, 1);
  }
  EXPECT_EQ(FService.FaultsLeft(u"POST"_s, upload), 0);

  bool warning = true;
  EXPECT_TRUE(Engine::UploadPendingCloudChanges(FContext.Handle(), FCloud, warning));
  EXPECT_FALSE(warning);
  EXPECT_EQ(ServiceSnippet().Revision, 2);
  EXPECT_EQ(CodeOf(ServiceSnippet().Content), u"SELECT 3"_s);
  EXPECT_TRUE(Engine::CloudPendingItems(u"public"_s).isEmpty());
  EXPECT_EQ(SyncStatus(snippet), 0);
}

// The sync lists the snippets the service holds for the project and keeps each one's file apart
// from the user's own snippets: one of the same name of the user's is neither written over nor
// taken for the project's. A change on the service comes down into the same snippet, one the
// service no longer has leaves the list, and one the service holds that is no snippet is told.
TEST_F(CloudSnippetDesign, TheSyncListsTheProjectsSnippetsApartFromTheUsersOwn)
{
  QDir().mkpath(Engine::SnippetFolder());
  const QString ownPath = Engine::SnippetFolder() + u"/Open orders.json"_s;
  {
    QFile own(ownPath);
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write(SnippetFile(u"SELECT 'mine'"_s));
  }
  const QString uuid =
    FService.AddObject(FSales, {QString(), u"snippet"_s, u"Open orders"_s, 1, SnippetFile(u"SELECT id FROM orders"_s)});
  const QString broken = FService.AddObject(FSales, {QString(), u"snippet"_s, u"Broken"_s, 1, "no snippet"});
  EXPECT_FALSE(CCDeverir->deverirSyncBigSync(FCloud, true, false, false, nullptr));
  EXPECT_TRUE(Engine::PeekCloudError(Engine::LastCloudErrorTicket()).contains(u"\"Broken\" cannot be read"_s))
    << Engine::PeekCloudError(Engine::LastCloudErrorTicket()).toStdString();
  EXPECT_EQ(ProjectSnippet(u"Broken"_s), 0u);
  FService.RemoveObject(FSales, broken);

  // The snippet panel lists the user's own snippets beside the project's.
  QString error;
  ASSERT_TRUE(Engine::FetchProjectSnippets(FProject, error)) << error.toStdString();
  const auto [snippet, others] = ProjectSnippets(u"Open orders"_s);
  ASSERT_NE(snippet, 0u);
  EXPECT_EQ(others.size(), 1) << "the user's own snippet of that name";
  EXPECT_EQ(Engine::ReadText(snippet, Engine::SnippetProp::CloudObjectUUID), uuid);
  EXPECT_EQ(Engine::ReadPlain<int32_t>(snippet, Engine::SnippetProp::CloudRevision), 1);
  EXPECT_EQ(Engine::ReadSnippetValues(snippet).Code, u"SELECT id FROM orders"_s);
  EXPECT_EQ(Engine::ReadSnippetValues(snippet).Label, u"Reports"_s);
  const QString path = Engine::ReadText(snippet, Engine::SnippetProp::Path);
  EXPECT_NE(path, ownPath);
  EXPECT_EQ(FileCode(path), u"SELECT id FROM orders"_s);
  EXPECT_EQ(FileCode(ownPath), u"SELECT 'mine'"_s);

  FService.ChangeObject(FSales, uuid, SnippetFile(u"SELECT id, total FROM orders"_s));
  ASSERT_TRUE(CCDeverir->deverirSyncBigSync(FCloud, true, false, false, nullptr));
  ASSERT_TRUE(Engine::FetchProjectSnippets(FProject, error)) << error.toStdString();
  EXPECT_EQ(ProjectSnippets(u"Open orders"_s).first, snippet) << "the same snippet, changed";
  EXPECT_EQ(Engine::ReadSnippetValues(snippet).Code, u"SELECT id, total FROM orders"_s);
  EXPECT_EQ(Engine::ReadPlain<int32_t>(snippet, Engine::SnippetProp::CloudRevision), 2);
  EXPECT_EQ(FileCode(path), u"SELECT id, total FROM orders"_s);

  FService.RemoveObject(FSales, uuid);
  ASSERT_TRUE(CCDeverir->deverirSyncBigSync(FCloud, true, false, false, nullptr));
  EXPECT_EQ(ProjectSnippets(u"Open orders"_s).first, 0u);
  EXPECT_EQ(ProjectSnippets(u"Open orders"_s).second.size(), 1);
  EXPECT_EQ(FileCode(ownPath), u"SELECT 'mine'"_s);
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u" | "_s).toStdString();
}

// The project's snippets are listed again when the program starts anew, one whose edit waited for
// upload with that edit, which then goes up.
TEST_F(CloudSnippetDesign, TheProjectsSnippetsAreListedAgainWhenTheProgramStartsAnew)
{
  ASSERT_NE(SaveNewSnippet(), 0u);
  FService.AddObject(FSales, {QString(), u"snippet"_s, u"Closed orders"_s, 1, SnippetFile(u"SELECT 0"_s)});
  FService.FailCall(TCloudFault::Dropped, u"POST"_s, u"/projects/"_s + FSales + u"/objects/upload"_s);
  ASSERT_EQ(EditAndSave(ProjectSnippet(u"Open orders"_s), "SELECT 2"), CC_DESIGN_FORM_SAVE_OK);
  FForm.reset();
  ASSERT_EQ(Engine::CloudPendingItems(u"public"_s).size(), 1);

  FService.FailCall(TCloudFault::Dropped, u"POST"_s, u"/projects/"_s + FSales + u"/objects/upload"_s);
  StartAnew();
  EXPECT_EQ(FService.FaultsLeft(u"POST"_s, u"/projects/"_s + FSales + u"/objects/upload"_s), 0)
    << "the sync tried the upload first";
  const TDeverirHandle open = ProjectSnippet(u"Open orders"_s);
  const TDeverirHandle closed = ProjectSnippet(u"Closed orders"_s);
  ASSERT_NE(open, 0u);
  ASSERT_NE(closed, 0u);
  EXPECT_EQ(Engine::ReadSnippetValues(closed).Code, u"SELECT 0"_s);
  EXPECT_EQ(FileCode(Engine::ReadText(closed, Engine::SnippetProp::Path)), u"SELECT 0"_s);
  EXPECT_EQ(Engine::ReadSnippetValues(open).Code, u"SELECT 2"_s) << "the edit waiting for upload";
  EXPECT_EQ(SyncStatus(open), 1);
  EXPECT_EQ(CodeOf(ServiceSnippet().Content), u"SELECT id FROM orders WHERE open = 1"_s);

  bool warning = true;
  EXPECT_TRUE(Engine::UploadPendingCloudChanges(FContext.Handle(), FCloud, warning));
  EXPECT_FALSE(warning);
  EXPECT_EQ(SyncStatus(open), 0);
  for (const TCloudTestObject& object : FService.Project(FSales).Objects)
    if (object.Name == u"Open orders"_s)
      EXPECT_EQ(CodeOf(object.Content), u"SELECT 2"_s);
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u" | "_s).toStdString();
}

// A sync whose list of the project's objects the service gave before a save reached it keeps what
// the save made: a new snippet stays listed, and an edited one keeps its edit and its revision.
// The sync is held at a connection's content, which it reads after the list and before the
// snippets.
TEST_F(CloudSnippetDesign, ASyncWhoseListIsOlderThanASaveKeepsWhatTheSaveMade)
{
  const auto heldSync = [this](const std::function<void()>& save) {
    const QString connection = FService.AddObject(FSales, {QString(), u"connection"_s, u"Warehouse"_s, 1, "{}"});
    FService.HoldCall(u"GET"_s, u"/projects/%1/objects/%2"_s.arg(FSales, connection));
    std::thread sync([this] { CCDeverir->deverirSyncBigSync(FCloud, true, false, false, nullptr); });
    const bool held = ServeMainThreadUntil([&] { return FService.HeldRequests() == 1; });
    if (held)
      save();
    FService.ReleaseHeld();
    sync.join();
    ASSERT_TRUE(held);
  };
  heldSync([this] { ASSERT_NE(SaveNewSnippet(), 0u); });
  const TDeverirHandle snippet = ProjectSnippet(u"Open orders"_s);
  ASSERT_NE(snippet, 0u) << "the new snippet left the list";
  EXPECT_EQ(ProjectSnippets(u"Open orders"_s).second.size(), 0) << "a second copy of it";
  EXPECT_EQ(Engine::ReadText(snippet, Engine::SnippetProp::CloudObjectUUID), ServiceSnippet().ObjectUuid);

  heldSync([&] {
    ASSERT_EQ(EditAndSave(snippet, "SELECT 2"), CC_DESIGN_FORM_SAVE_OK);
    FForm.reset();
  });
  EXPECT_EQ(ProjectSnippet(u"Open orders"_s), snippet);
  EXPECT_EQ(Engine::ReadPlain<int32_t>(snippet, Engine::SnippetProp::CloudRevision), 2);
  EXPECT_EQ(Engine::ReadSnippetValues(snippet).Code, u"SELECT 2"_s);
  EXPECT_EQ(FileCode(Engine::ReadText(snippet, Engine::SnippetProp::Path)), u"SELECT 2"_s);
  // The next edit goes up over the revision the service holds, as no conflict.
  ASSERT_EQ(EditAndSave(snippet, "SELECT 3"), CC_DESIGN_FORM_SAVE_OK);
  EXPECT_EQ(ServiceSnippet().Revision, 3);
  EXPECT_EQ(SyncStatus(snippet), 0);
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u" | "_s).toStdString();
}

// After a restart (a new engine context over the same data folder) the user's own project lists
// the user's snippets only: none of a cloud project's, neither in place of the user's one of the
// same name, which keeps its text; a new one of the user's may take the name of a project's.
TEST_F(CloudSnippetDesign, AfterARestartTheUsersOwnProjectListsNoneOfTheCloudProjectsSnippets)
{
  QDir().mkpath(Engine::SnippetFolder());
  {
    QFile own(Engine::SnippetFolder() + u"/Open orders.json"_s);
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write(SnippetFile(u"SELECT 'mine'"_s));
  }
  for (const QString& name : {u"Open orders"_s, u"Closed orders"_s})
    FService.AddObject(FSales, {QString(), u"snippet"_s, name, 1, SnippetFile(u"SELECT 'theirs'"_s)});
  ASSERT_TRUE(CCDeverir->deverirSyncBigSync(FCloud, true, false, false, nullptr));
  const QString closedPath = Engine::ReadText(ProjectSnippets(u"Closed orders"_s).first, Engine::SnippetProp::Path);
  ASSERT_EQ(FileCode(closedPath), u"SELECT 'theirs'"_s);

  const TDeverirHandle restarted = LibCC::contextCreate(DeverirApplicationCode);
  ASSERT_NE(restarted, 0u);
  const auto release = qScopeGuard([restarted] { LibCC::contextRelease(restarted); });
  const std::optional<Engine::TPropertyValue> local = Engine::ReadObjectProperty(Engine::ContextObject(restarted), 3);
  ASSERT_TRUE(local);
  const TDeverirHandle project = std::get<Engine::THandleRef>(*local).Handle;
  QString error;
  ASSERT_TRUE(Engine::FetchProjectSnippets(project, error)) << error.toStdString();
  QStringList own;
  for (const TDeverirHandle snippet : Engine::ReadChildren(project, Engine::ProjectProp::Snippets))
    if (const Engine::TSnippetValues values = Engine::ReadSnippetValues(snippet); !values.IsPreset)
      own.append(values.Name + u": "_s + values.Code);
  EXPECT_EQ(own, QStringList{u"Open orders: SELECT 'mine'"_s});

  TDeverirHandle added = 0;
  ASSERT_EQ(Engine::SaveSnippetValues({u"Closed orders"_s, ccMYSQL, QString(), QString(), u"SELECT 'also mine'"_s, {}, false},
                                      project, 0, added, error),
            CC_DESIGN_FORM_SAVE_OK)
    << error.toStdString();
  EXPECT_EQ(FileCode(Engine::ReadText(added, Engine::SnippetProp::Path)), u"SELECT 'also mine'"_s);
  EXPECT_EQ(FileCode(closedPath), u"SELECT 'theirs'"_s);
}

} // namespace
