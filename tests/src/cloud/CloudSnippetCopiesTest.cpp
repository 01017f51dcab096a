// The snippet panel with a signed-in cloud account, against the tests' cloud service through the
// real client. Copying and moving one of the user's snippets into a project of the account from the
// panel's menu: the submenus offered only while an account is signed in and only for the user's own
// snippets, the account's projects under its header, and the result bars (loading text first, then
// the result, stacked newest lowest, gone after five seconds). The project box: the account's
// projects under its header, the snippets of the project chosen with the mark of their sync,
// "Resolve Conflict" on a snippet in conflict opening the conflict box, and a project's snippet
// copied or moved back among the user's own ("My Connections").
#include "src/cloud/CloudFormsFixture.h"

#include "core/FormIdentities.h"
#include "cloud/ResolveConflictDialogForm.h"
#include "editor/SnippetCloudCopies.h"
#include "editor/SnippetDesignForm.h"
#include "editor/SnippetManagerFrame.h"
#include "forms/WDialogForm.h"
#include "engine/CCDeverirFetchObjects.h"
#include "model/CMProject.h"
#include "model/CMSnippet.h"
#include "model/GroupObjectLists.h"
#include "theme/NotificationBar.h"

#include "sql/EngineSnippets.h"
#include "store/EngineContext.h"
#include "store/EngineObjectStore.h"

#include "support/ContrastShots.h"
#include "support/EditorLibrarySuite.h"
#include "support/Waiting.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>
#include <QTreeView>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const Engine::TSnippetValues TopCustomers{u"Top customers"_s, ccMYSQL, u"Reports"_s, u"By revenue"_s,
                                          u"SELECT name FROM customers ORDER BY revenue DESC"_s, {}, false};

class CloudSnippetCopies : public CloudFormsFixture {
protected:
  void SetUp() override
  {
    CloudFormsFixture::SetUp();
    QDir(Engine::SnippetFolder()).removeRecursively();
    QDir().mkpath(Engine::SnippetFolder());
    QFile file(Engine::SnippetFolder() + u"/Top customers.json"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Engine::SnippetFileText(TopCustomers));
    file.close();
    FFetch.FCCHandle = FContext.Handle();
    FSavedFetch = std::exchange(CCDeverirFetchObjects, &FFetch);
    const std::optional<Engine::TPropertyValue> project =
      Engine::ReadObjectProperty(Engine::ContextObject(FContext.Handle()), 3);
    ASSERT_TRUE(project);
    FProject = dynamic_cast<TCMProject*>(ObtainCMBase(std::get<Engine::THandleRef>(*project).Handle, true));
    ASSERT_NE(FProject, nullptr);
    ListSnippets();
    FFormID = RegisterNewFormID();
    FFrame = std::make_unique<TSnippetManagerFrame>(nullptr);
    FFrame->SetOwnerFormID(FFormID);
    FFrame->SetConnType(ccMYSQL);
    FFrame->SetProject(FProject);
    FFrame->resize(320, 480);
    FFrame->show();
  }
  void TearDown() override
  {
    FFrame.reset();
    RemoveFormID(FFormID);
    FThreads.WaitThreadsTerminate();
    CCDeverirFetchObjects = FSavedFetch;
    QDir(Engine::SnippetFolder()).removeRecursively();
    CloudFormsFixture::TearDown();
  }

  void ListSnippets()
  {
    FFetch.fetchSnippets(FProject->FCCHandle);
    UpdateGroupObjectLists(FProject, gnSnippet);
  }
  TCMSnippet* Named(const QString& name)
  {
    const auto locked = FProject->SnippetList().LockList();
    for (const TDeverirHandle handle : locked.Items())
      if (auto* snippet = dynamic_cast<TCMSnippet*>(ObtainCMBase(handle, false)); snippet && snippet->FName_Cache == name)
        return snippet;
    return nullptr;
  }
  TCMSnippet* FirstPreset()
  {
    const auto locked = FProject->SnippetList().LockList();
    for (const TDeverirHandle handle : locked.Items())
      if (auto* snippet = dynamic_cast<TCMSnippet*>(ObtainCMBase(handle, false)); snippet && snippet->FSnippetIsPreset_Cache)
        return snippet;
    return nullptr;
  }
  // Right-clicks the snippet's row as the user does: the row is selected, the menu prepared.
  void RightClick(TCMSnippet* snippet)
  {
    FFrame->ReloadSnippets();
    const QList<TCMSnippet*> rows = FFrame->VisibleSnippets();
    const qsizetype row = rows.indexOf(snippet);
    ASSERT_GE(row, 0);
    FFrame->vtSnippets->setCurrentIndex(FFrame->vtSnippets->model()->index(int(row), 0));
    FFrame->PreparePopup(snippet);
  }
  static QStringList Entries(QMenu* menu)
  {
    QStringList entries;
    for (QAction* action : menu->actions())
      entries.append(action->isSeparator() ? u"-"_s : action->text() + (action->isEnabled() ? u""_s : u" (off)"_s));
    return entries;
  }
  static QAction* Entry(QMenu* menu, const QString& text)
  {
    for (QAction* action : menu->actions())
      if (action->text() == text)
        return action;
    return nullptr;
  }
  QList<QPointer<TBufferNotificationBar>> Bars() const { return FFrame->CloudCopies()->Bars(); }
  void SignInWithProjects()
  {
    FSales = FService.AddProject(CloudUserId, u"Sales"_s);
    FSupport = FService.AddProject(CloudUserId, u"Support"_s);
    const TDeverirHandle cloud = CCDeverir->deverirSyncDefineCloudInstance(u"public"_s, FService.Address(), true);
    CCDeverir->deverirSyncSignIn(cloud, CloudUserId, CloudPassword, nullptr);
    ASSERT_TRUE(SignedIn());
    bool fetched = false;
    const QMetaObject::Connection connection =
      QObject::connect(FFrame->CloudCopies(), &TSnippetCloudCopies::ProjectsFetched, [&fetched] { fetched = true; });
    FFrame->PrepareShow();
    const bool arrived = ServeMainThreadUntil([&] { return fetched; });
    QObject::disconnect(connection);
    ASSERT_TRUE(arrived);
  }

  TCCDeverirFetchObjects FFetch;
  TCCDeverirFetchObjects* FSavedFetch = nullptr;
  TCMProject* FProject = nullptr;
  uint32_t FFormID = 0;
  std::unique_ptr<TSnippetManagerFrame> FFrame;
  QString FSales, FSupport;
};

TEST_F(CloudSnippetCopies, TheSubmenusShowOnlyForTheUsersOwnSnippetsWhileAnAccountIsSignedIn)
{
  FFrame->PrepareShow();
  TCMSnippet* snippet = Named(u"Top customers"_s);
  ASSERT_NE(snippet, nullptr);
  RightClick(snippet);
  EXPECT_FALSE(FFrame->miCopySnippetTo->isVisible());
  EXPECT_FALSE(FFrame->miMoveSnippetTo->isVisible());

  SignInWithProjects();
  RightClick(snippet);
  EXPECT_TRUE(FFrame->miCopySnippetTo->isVisible());
  EXPECT_TRUE(FFrame->miMoveSnippetTo->isVisible());
  EXPECT_TRUE(FFrame->miCopySnippetTo->isEnabled());
  const QStringList projects{u"Deverir Cloud (off)"_s, u"Sales"_s, u"Support"_s};
  EXPECT_EQ(Entries(FFrame->FCopyToMenu), projects);
  EXPECT_EQ(Entries(FFrame->FMoveToMenu), projects);
  EXPECT_FALSE(FFrame->miResolveConflict->isVisible());

  // A preset stays where it is.
  if (TCMSnippet* preset = FirstPreset()) {
    FFrame->ReloadSnippets();
    FFrame->PreparePopup(preset);
    EXPECT_FALSE(FFrame->miCopySnippetTo->isVisible());
  }
}

TEST_F(CloudSnippetCopies, CopyAndMoveSendTheSnippetAndTellTheirResultInStackedBars)
{
  SignInWithProjects();
  TCMSnippet* snippet = Named(u"Top customers"_s);
  ASSERT_NE(snippet, nullptr);
  RightClick(snippet);
  QElapsedTimer clock;
  clock.start();
  Entry(FFrame->FCopyToMenu, u"Sales"_s)->trigger();
  ASSERT_EQ(Bars().size(), 1);
  QPointer<TBufferNotificationBar> copyBar = Bars().first();
  EXPECT_EQ(copyBar->Message(), u"Copying snippet \"Top customers\" to project \"Sales\"..."_s);
  EXPECT_EQ(copyBar->Style(), nbsLoading);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return copyBar->Style() != nbsLoading; }));
  EXPECT_GE(clock.elapsed(), 450) << "the loading text stays half a second";
  EXPECT_EQ(copyBar->Style(), nbsReady);
  EXPECT_EQ(copyBar->Message(), u"Copied snippet \"Top customers\" to project \"Sales\"."_s);
  const QList<TCloudTestObject> sales = FService.Project(FSales).Objects;
  ASSERT_EQ(sales.size(), 1);
  EXPECT_EQ(sales.first().Kind, u"snippet"_s);
  EXPECT_EQ(sales.first().Name, u"Top customers"_s);
  Engine::TSnippetValues sent;
  QString error;
  ASSERT_TRUE(Engine::ParseSnippetFile(sales.first().Content, sent, error)) << error.toStdString();
  EXPECT_EQ(sent.Code, TopCustomers.Code);
  EXPECT_EQ(sent.Label, TopCustomers.Label);
  EXPECT_TRUE(QFile::exists(Engine::SnippetFolder() + u"/Top customers.json"_s)) << "a copy leaves the snippet here";

  // The move's bar stands below the copy's while both show.
  RightClick(snippet);
  Entry(FFrame->FMoveToMenu, u"Support"_s)->trigger();
  ASSERT_EQ(Bars().size(), 2);
  QPointer<TBufferNotificationBar> moveBar = Bars().last();
  EXPECT_EQ(moveBar->Message(), u"Moving snippet \"Top customers\" to project \"Support\"..."_s);
  EXPECT_EQ(moveBar->geometry().bottom(), FFrame->vtSnippets->height() - 1);
  EXPECT_EQ(copyBar->geometry().bottom(), moveBar->geometry().top() - 1);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return moveBar->Style() != nbsLoading; }));
  EXPECT_EQ(moveBar->Message(), u"Moved snippet \"Top customers\" to project \"Support\"."_s);
  EXPECT_EQ(FService.Project(FSupport).Objects.size(), 1);
  EXPECT_FALSE(QFile::exists(Engine::SnippetFolder() + u"/Top customers.json"_s)) << "a move takes it from here";

  // Each hides five seconds after its result; the newer keeps its place at the bottom.
  ASSERT_TRUE(ServeMainThreadUntil([&] { return !copyBar; }, 15000));
  if (moveBar) {
    ASSERT_EQ(Bars().size(), 1);
    EXPECT_EQ(moveBar->geometry().bottom(), FFrame->vtSnippets->height() - 1);
  }
  ASSERT_TRUE(ServeMainThreadUntil([&] { return Bars().isEmpty(); }, 15000));
}

TEST_F(CloudSnippetCopies, ACopyTheServiceRefusesIsToldInAnErrorBarAndLeavesTheSnippet)
{
  SignInWithProjects();
  TCMSnippet* snippet = Named(u"Top customers"_s);
  ASSERT_NE(snippet, nullptr);
  RightClick(snippet);
  // The upload itself is refused: the account's sync may still be reading its projects' objects.
  FService.FailCall(TCloudFault::ServerError, u"POST"_s, u"/projects/"_s + FSales + u"/objects/upload"_s);
  Entry(FFrame->FMoveToMenu, u"Sales"_s)->trigger();
  ASSERT_EQ(Bars().size(), 1);
  QPointer<TBufferNotificationBar> bar = Bars().first();
  ASSERT_TRUE(ServeMainThreadUntil([&] { return bar->Style() != nbsLoading; }));
  EXPECT_EQ(bar->Style(), nbsError);
  EXPECT_EQ(bar->Message(), u"Failed to move snippet \"Top customers\" to project \"Sales\"."_s);
  EXPECT_TRUE(FService.Project(FSales).Objects.isEmpty());
  EXPECT_TRUE(QFile::exists(Engine::SnippetFolder() + u"/Top customers.json"_s));
  EXPECT_TRUE(FBoxes.isEmpty()) << "the bar is the only message";
}

} // namespace

namespace {

TEST_F(CloudSnippetCopies, TheResultBarsReadInBothThemes)
{
  SignInWithProjects();
  TCMSnippet* snippet = Named(u"Top customers"_s);
  ASSERT_NE(snippet, nullptr);
  // Bars of a copy that went and of one the service refused, made in the theme they are shot in.
  const auto copies = [&](bool) {
    for (const QPointer<TBufferNotificationBar>& bar : Bars())
      delete bar.data();
    RightClick(snippet);
    Entry(FFrame->FCopyToMenu, u"Sales"_s)->trigger();
    ASSERT_TRUE(ServeMainThreadUntil([&] { return Bars().size() == 1 && Bars()[0]->Style() == nbsReady; }));
    RightClick(snippet);
    FService.FailCall(TCloudFault::ServerError, u"POST"_s, u"/projects/"_s + FSupport + u"/objects/upload"_s);
    Entry(FFrame->FCopyToMenu, u"Support"_s)->trigger();
    ASSERT_TRUE(ServeMainThreadUntil([&] { return Bars().size() == 2 && Bars()[1]->Style() == nbsError; }));
    // Kept up while the pictures are taken.
    for (const QPointer<TBufferNotificationBar>& bar : Bars())
      bar->SetAutoHideEnabled(false);
  };
  const std::vector<TMendShot> shots = ExpectContrastInShots(
    FFrame.get(), u"snippet-copy-bars"_s,
    [&] {
      QList<TContrastPlace> places;
      for (const QPointer<TBufferNotificationBar>& bar : Bars())
        places.append(LabelPlaces(bar, FFrame.get()));
      return places;
    },
    copies, u"cloud"_s);
  // The two bars differ: the error one is not the colour of the ready one.
  for (const TMendShot& shot : shots) {
    const QRect ready(Bars()[0]->mapTo(FFrame.get(), QPoint(2, 2)), QSize(4, 4));
    const QRect failed(Bars()[1]->mapTo(FFrame.get(), QPoint(2, 2)), QSize(4, 4));
    EXPECT_NE(DominantColor(shot.Image, DeviceArea(shot.Image, ready)),
              DominantColor(shot.Image, DeviceArea(shot.Image, failed)))
      << ShotName(shot);
  }
}

} // namespace

namespace {

// The snippet panel's project box over a signed-in account: the account's projects under its
// header, and the snippets of the project the user chooses, with the conflict of one of them
// resolved from the row's menu.
class CloudSnippetProjects : public CloudSnippetCopies {
protected:
  void SignInAndSync()
  {
    FService.AddAccount({ColleagueId, CloudPassword, u"Casey"_s, u"Colleague"_s});
    FSales = FService.AddProject(CloudUserId, u"Sales"_s);
    FOrders = FService.AddObject(FSales, {QString(), u"snippet"_s, u"Open orders"_s, 1, OrdersSnippet("SELECT 1")});
    FSupport = FService.AddProject(CloudUserId, u"Support"_s);
    const QString help = FService.AddProject(ColleagueId, u"Help Desk"_s);
    FService.AddMember(help, {FService.Account(CloudUserId).UserUuid, CloudUserId, 2, true});
    FCloud = CCDeverir->deverirSyncDefineCloudInstance(u"public"_s, FService.Address(), true);
    CCDeverir->deverirSyncSignIn(FCloud, CloudUserId, CloudPassword, nullptr);
    ASSERT_TRUE(SignedIn());
    ASSERT_TRUE(CCDeverir->deverirSyncBigSync(FCloud, true, false, false, nullptr));
    FThreads.WaitThreadsTerminate();
    FFrame->PrepareShow();
  }
  static QByteArray OrdersSnippet(const char* code)
  {
    return Engine::SnippetFileText({u"Open orders"_s, ccMYSQL, u"Reports"_s, QString(), QString::fromUtf8(code), {}, false});
  }
  // The box's items as the user reads them: a level in by two blanks, "(off)" after one that
  // cannot be chosen.
  QStringList ProjectItems() const
  {
    QStringList items;
    const QAbstractItemModel& model = *FFrame->cbProjects->model();
    for (int row = 0; row < model.rowCount(); ++row) {
      const QModelIndex index = model.index(row, 0);
      items.append(QString(2 * index.data(TSnippetManagerFrame::ProjectIndentRole).toInt(), u' ') +
                   index.data().toString() + (model.flags(index) & Qt::ItemIsEnabled ? u""_s : u" (off)"_s));
    }
    return items;
  }
  // The names of the project's own snippets the panel lists once the chosen project's list came,
  // as its host reloads it.
  QStringList ListedOnceFetched(TCMProject* project)
  {
    EXPECT_TRUE(ServeMainThreadUntil([&] {
      UpdateGroupObjectLists(project, gnSnippet);
      return project->SnippetList().Count() > 0;
    }));
    return NamesOf(CloudListed(project));
  }
  // The project's own snippets the panel lists as its host reloads it, the user's own (listed
  // beside them) left out.
  QList<TCMSnippet*> CloudListed(TCMProject* project)
  {
    UpdateGroupObjectLists(project, gnSnippet);
    FFrame->ReloadSnippets();
    QList<TCMSnippet*> listed = FFrame->VisibleSnippets();
    listed.removeIf([](TCMSnippet* snippet) { return !snippet || !snippet->FIsCloudObject_Cache; });
    return listed;
  }
  static QStringList NamesOf(const QList<TCMSnippet*>& snippets)
  {
    QStringList names;
    for (TCMSnippet* snippet : snippets)
      names.append(snippet->FName_Cache);
    return names;
  }

  static inline const QString ColleagueId = u"colleague@example.com"_s;
  TDeverirHandle FCloud = 0;
  QString FOrders;
};

TEST_F(CloudSnippetProjects, TheBoxListsTheAccountsProjectsAndTheChosenOnesSnippetsAreListed)
{
  // Without an account the user's own snippets are all there is: the box stays hidden.
  FFrame->PrepareShow();
  EXPECT_EQ(ProjectItems(), QStringList{u"Workspace Connections"_s});
  EXPECT_FALSE(FFrame->cbProjects->isVisible());

  SignInAndSync();
  EXPECT_EQ(ProjectItems(), (QStringList{u"Workspace Connections"_s, u"Deverir Cloud (off)"_s, u"  Sales"_s,
                                         u"  Support"_s, u"  Help Desk (Casey Colleague)"_s}));
  EXPECT_TRUE(FFrame->cbProjects->isVisible());
  EXPECT_EQ(FFrame->cbProjects->currentText(), u"Workspace Connections"_s);

  // Down from the user's own snippets passes over the header onto the account's first project.
  FFrame->cbProjects->setFocus();
  QTest::keyClick(FFrame->cbProjects, Qt::Key_Down);
  EXPECT_EQ(FFrame->cbProjects->currentText(), u"Sales"_s);
  auto* sales = FFrame->GetProject();
  ASSERT_NE(sales, FProject);
  EXPECT_EQ(sales->FName_Cache, u"Sales"_s);
  EXPECT_EQ(ListedOnceFetched(sales), QStringList{u"Open orders"_s});

  // Shown again, the box keeps the project chosen.
  FFrame->PrepareShow();
  EXPECT_EQ(FFrame->cbProjects->currentText(), u"Sales"_s);
}

TEST_F(CloudSnippetProjects, ASnippetInConflictOffersResolveConflictWhichOpensTheConflictBox)
{
  SignInAndSync();
  QTest::keyClick(FFrame->cbProjects, Qt::Key_Down);
  TCMProject* sales = FFrame->GetProject();
  ASSERT_EQ(ListedOnceFetched(sales), QStringList{u"Open orders"_s});
  TCMSnippet* snippet = CloudListed(sales).first();
  RightClick(snippet);
  EXPECT_FALSE(FFrame->miResolveConflict->isVisible()) << "a snippet in step with the service";

  // Another device changed it first; the edit made here meets that version.
  FService.ChangeObject(FSales, FOrders, OrdersSnippet("SELECT 2"));
  ASSERT_TRUE(Engine::KeepCloudObjectChange(FContext.Handle(), snippet->FCCHandle, u"Open orders"_s, OrdersSnippet("SELECT 3")));
  {
    const TCMReadAccess access(*snippet);
    snippet->fetchProperties();
  }
  ASSERT_EQ(snippet->FCloudSyncStatus_Cache, CloudSyncStatusConflict);
  RightClick(snippet);
  EXPECT_TRUE(FFrame->miResolveConflict->isVisible());
  EXPECT_TRUE(FFrame->miResolveConflictSeparator->isVisible());

  TDeverirHandle shown = 0;
  OnModalDialog<TResolveConflictDialogForm>([&](TResolveConflictDialogForm& box) {
    QTRY_VERIFY(box.rbKeepServer->isEnabled());
    shown = snippet->FCCHandle;
    box.reject();
  });
  FFrame->miResolveConflict->trigger();
  EXPECT_EQ(shown, snippet->FCCHandle);
  EXPECT_EQ(FService.Project(FSales).Objects.first().Revision, 2) << "left for later, nothing sent";
}

TEST_F(CloudSnippetProjects, ACloudSnippetsPictureCarriesTheStateOfItsSync)
{
  // The snippet's picture in its row as the user sees it, no row selected.
  const auto picture = [&](TCMSnippet* snippet) {
    FFrame->ReloadSnippets();
    FFrame->vtSnippets->clearSelection();
    FFrame->vtSnippets->setCurrentIndex(QModelIndex());
    const int index = int(FFrame->VisibleSnippets().indexOf(snippet));
    EXPECT_GE(index, 0);
    const QRect row = FFrame->vtSnippets->visualRect(FFrame->vtSnippets->model()->index(index, 0));
    return FFrame->vtSnippets->viewport()->grab(QRect(row.left(), row.top(), 8 + 32 + 8, row.height())).toImage();
  };
  SignInAndSync();
  const QImage own = picture(Named(u"Top customers"_s));
  QTest::keyClick(FFrame->cbProjects, Qt::Key_Down);
  TCMProject* sales = FFrame->GetProject();
  ASSERT_EQ(ListedOnceFetched(sales), QStringList{u"Open orders"_s});
  TCMSnippet* snippet = CloudListed(sales).first();
  ASSERT_EQ(snippet->FSnippetConnType_Cache, TopCustomers.ConnType) << "both rows have the same picture beneath";
  const QImage ready = picture(snippet);
  EXPECT_NE(ready, own) << "a snippet in step with the service is marked";

  FService.ChangeObject(FSales, FOrders, OrdersSnippet("SELECT 2"));
  ASSERT_TRUE(Engine::KeepCloudObjectChange(FContext.Handle(), snippet->FCCHandle, u"Open orders"_s, OrdersSnippet("SELECT 3")));
  {
    const TCMReadAccess access(*snippet);
    snippet->fetchProperties();
  }
  ASSERT_EQ(snippet->FCloudSyncStatus_Cache, CloudSyncStatusConflict);
  const QImage conflict = picture(snippet);
  EXPECT_NE(conflict, ready);
  EXPECT_NE(conflict, own);

  // In each theme the mark shows over the picture: the row drawn as one of the user's own differs.
  ShootMend(
    FFrame.get(), u"snippet-sync-mark"_s, [&](bool) { picture(snippet); }, true,
    [&](bool dark) {
      const QImage marked = picture(snippet);
      snippet->FIsCloudObject_Cache = false;
      const QImage unmarked = picture(snippet);
      snippet->FIsCloudObject_Cache = true;
      EXPECT_NE(marked, unmarked) << (dark ? "dark" : "light");
    },
    u"completion"_s);
}

TEST_F(CloudSnippetProjects, ACloudSnippetCopiesOrMovesBackAmongTheUsersOwnSnippets)
{
  SignInAndSync();
  QTest::keyClick(FFrame->cbProjects, Qt::Key_Down);
  TCMProject* sales = FFrame->GetProject();
  ASSERT_EQ(ListedOnceFetched(sales), QStringList{u"Open orders"_s});
  TCMSnippet* snippet = CloudListed(sales).first();
  const QString local = Engine::SnippetFolder() + u"/Open orders.json"_s;
  const auto sendHome = [&](QMenu* menu) {
    // Once the account's projects came: all of them but the snippet's own.
    ASSERT_TRUE(ServeMainThreadUntil([&] {
      RightClick(snippet);
      return Entries(menu).contains(u"Support"_s);
    }));
    ASSERT_TRUE(menu->menuAction()->isVisible());
    EXPECT_EQ(Entries(menu).first(), u"My Connections"_s);
    EXPECT_FALSE(Entries(menu).contains(u"Sales"_s));
    for (const QPointer<TBufferNotificationBar>& bar : Bars())
      delete bar.data();
    Entry(menu, u"My Connections"_s)->trigger();
    ASSERT_EQ(Bars().size(), 1);
    ASSERT_TRUE(ServeMainThreadUntil([&] { return Bars().first()->Style() != nbsLoading; }));
  };

  sendHome(FFrame->FCopyToMenu);
  EXPECT_EQ(Bars().first()->Message(), u"Copied snippet \"Open orders\" to project \"My Connections\"."_s);
  QFile copied(local);
  ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
  Engine::TSnippetValues values;
  QString error;
  ASSERT_TRUE(Engine::ParseSnippetFile(copied.readAll(), values, error)) << error.toStdString();
  copied.close();
  EXPECT_EQ(values.Code, u"SELECT 1"_s);
  EXPECT_EQ(FService.Project(FSales).Objects.size(), 1) << "a copy leaves the service's";

  // The user's own snippet of that name stays: the second copy is refused in its bar alone.
  sendHome(FFrame->FCopyToMenu);
  EXPECT_EQ(Bars().first()->Style(), nbsError);
  EXPECT_EQ(Bars().first()->Message(), u"Failed to copy snippet \"Open orders\" to project \"My Connections\"."_s);
  EXPECT_TRUE(FBoxes.isEmpty());

  // Moved, it leaves the project on the service too, so that no sync brings it back.
  ASSERT_TRUE(QFile::remove(local));
  ListSnippets();
  sendHome(FFrame->FMoveToMenu);
  EXPECT_EQ(Bars().first()->Message(), u"Moved snippet \"Open orders\" to project \"My Connections\"."_s);
  EXPECT_TRUE(QFile::exists(local));
  EXPECT_TRUE(FService.Project(FSales).Objects.isEmpty());
  EXPECT_TRUE(CloudListed(sales).isEmpty());
}

// The project box's cases that open the snippet designer, whose code editor needs its library.
class CloudSnippetProjectDesigns : public TEditorLibrarySuiteOf<CloudSnippetProjects> {};

// A preset duplicated from the panel of a cloud project opens as a new snippet the user may
// rename, and Save puts it into the project on the service; the preset stays as it was.
TEST_F(CloudSnippetProjectDesigns, APresetDuplicatedInACloudProjectSavesIntoTheProject)
{
  SignInAndSync();
  QTest::keyClick(FFrame->cbProjects, Qt::Key_Down);
  TCMProject* sales = FFrame->GetProject();
  ASSERT_EQ(ListedOnceFetched(sales), QStringList{u"Open orders"_s});
  // The presets shown, as the menu's check mark turns them on; as they were afterwards.
  const auto presetsAsBefore = qScopeGuard([shown = FFrame->ShowPresetSnippets(), this] {
    if (FFrame->ShowPresetSnippets() != shown)
      FFrame->miShowPresetSnippet->trigger();
  });
  if (!FFrame->ShowPresetSnippets())
    FFrame->miShowPresetSnippet->trigger();
  ASSERT_TRUE(FFrame->ShowPresetSnippets());
  TCMSnippet* preset = nullptr;
  ASSERT_TRUE(ServeMainThreadUntil([&] {
    UpdateGroupObjectLists(sales, gnSnippet);
    FFrame->ReloadSnippets();
    for (TCMSnippet* snippet : FFrame->VisibleSnippets())
      if (snippet && snippet->FName_Cache == u"Select Rows"_s)
        preset = snippet;
    return preset != nullptr;
  })) << NamesOf(FFrame->VisibleSnippets()).join(u", "_s).toStdString() << " / " << sales->SnippetList().Count();
  ASSERT_TRUE(preset->FSnippetIsPreset_Cache);
  RightClick(preset);
  ASSERT_TRUE(FFrame->miDuplicateSnippet->isVisible());

  bool closed = false;
  OnModalDialog<TSnippetDesignForm>([&](TSnippetDesignForm& designer) {
    ASSERT_TRUE(ServeMainThreadUntil([&] { return !designer.IsBusy(); }));
    EXPECT_FALSE(designer.edSnippetName->isReadOnly()) << "a duplicate is the user's to edit";
    designer.edSnippetName->setFocus();
    designer.edSnippetName->selectAll();
    QTest::keyClicks(designer.edSnippetName, u"First rows"_s);
    designer.btSave->click();
    closed = ServeMainThreadUntil([&] { return !designer.isVisible(); });
  });
  FFrame->miDuplicateSnippet->trigger();
  EXPECT_TRUE(closed) << FBoxes.join(u" | "_s).toStdString();
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u" | "_s).toStdString();

  const QList<TCloudTestObject> objects = FService.Project(FSales).Objects;
  const auto made = std::find_if(objects.begin(), objects.end(),
                                 [](const TCloudTestObject& object) { return object.Name == u"First rows"_s; });
  ASSERT_NE(made, objects.end());
  EXPECT_EQ(made->Kind, u"snippet"_s);
  Engine::TSnippetValues sent;
  QString error;
  ASSERT_TRUE(Engine::ParseSnippetFile(made->Content, sent, error)) << error.toStdString();
  EXPECT_EQ(sent.Code, u"SELECT * FROM table_name LIMIT 100;"_s);
  // The panel lists the new snippet as the project's own, beside the preset it came from.
  const QList<TCMSnippet*> listed = CloudListed(sales);
  const auto copy = std::find_if(listed.begin(), listed.end(),
                                 [](TCMSnippet* snippet) { return snippet->FName_Cache == u"First rows"_s; });
  ASSERT_NE(copy, listed.end()) << NamesOf(listed).join(u", "_s).toStdString();
  EXPECT_FALSE((*copy)->FSnippetIsPreset_Cache);
  EXPECT_TRUE(preset->FSnippetIsPreset_Cache);
  EXPECT_EQ(preset->FName_Cache, u"Select Rows"_s);
}

// A cloud project's snippet moved to another project, or deleted, leaves its project on the
// service too, so that no sync brings it back.
TEST_F(CloudSnippetProjects, ACloudSnippetMovedAwayOrDeletedLeavesItsProjectOnTheService)
{
  SignInAndSync();
  QTest::keyClick(FFrame->cbProjects, Qt::Key_Down);
  TCMProject* sales = FFrame->GetProject();
  ASSERT_EQ(ListedOnceFetched(sales), QStringList{u"Open orders"_s});
  TCMSnippet* snippet = CloudListed(sales).first();
  ASSERT_TRUE(ServeMainThreadUntil([&] {
    RightClick(snippet);
    return Entries(FFrame->FMoveToMenu).contains(u"Support"_s);
  }));
  Entry(FFrame->FMoveToMenu, u"Support"_s)->trigger();
  ASSERT_EQ(Bars().size(), 1);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return Bars().first()->Style() != nbsLoading; }));
  EXPECT_EQ(Bars().first()->Message(), u"Moved snippet \"Open orders\" to project \"Support\"."_s);
  EXPECT_TRUE(FService.Project(FSales).Objects.isEmpty());
  ASSERT_EQ(FService.Project(FSupport).Objects.size(), 1);

  // Synced into the project it went to, the delete there asks first and takes it off the service.
  ASSERT_TRUE(CCDeverir->deverirSyncBigSync(FCloud, true, false, false, nullptr));
  FThreads.WaitThreadsTerminate();
  QTest::keyClick(FFrame->cbProjects, Qt::Key_Down);
  TCMProject* support = FFrame->GetProject();
  ASSERT_EQ(support->FName_Cache, u"Support"_s);
  const QList<TCMSnippet*> synced = CloudListed(support);
  ASSERT_EQ(NamesOf(synced), QStringList{u"Open orders"_s});
  RightClick(synced.first());
  ASSERT_TRUE(FFrame->miDeleteSnippet->isVisible());
  OnModalDialog<TWDialogForm>([](TWDialogForm& box) { box.btOK->click(); });
  FFrame->miDeleteSnippet->trigger();
  FThreads.WaitThreadsTerminate();
  EXPECT_TRUE(FService.Project(FSupport).Objects.isEmpty());
  EXPECT_TRUE(CloudListed(support).isEmpty());
}

} // namespace
