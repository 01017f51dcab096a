// The start page's context menu in a signed-in cloud and in a cloud project, against the tests'
// cloud service on loopback through the real client: the entries per kind of view and row, and
// the project commands as the user gives them (new, rename in place, delete after the question,
// quit a project shared by another, the members dialog), the workspace commands (rename and
// delete on the service, the upload of a rename the service could not take, the conflict box of
// one it refused), and the project's groups (new with its name typed in place, Move To, Exclude
// From Group, rename, delete and their refusals), each seen in the page's list and in what the
// service then holds.
#include "CloudStartPageFixture.h"

#include "cloud/CloudManagerForm.h"
#include "cloud/CloudMembersForm.h"
#include "cloud/CloudPanel.h"
#include "cloud/CloudMessageForm.h"
#include "cloud/CloudProjectForm.h"
#include "cloud/CloudSignInFrame.h"
#include "cloud/DeverirSyncActivityLog.h"
#include "cloud/DeverirSyncActivityLogActivityFrame.h"
#include "cloud/DeverirSyncActivityLogObjectFrame.h"
#include "cloud/ResolveConflictDialogForm.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormWorkerMarks.h"
#include "core/MessageBoxes.h"
#include "core/SizeDateTexts.h"
#include "engine/CCDeverirFetchObjects.h"
#include "forms/AskDeleteDialogForm.h"
#include "forms/WDialogForm.h"
#include "model/CMCloudObjectTypeRows.h"
#include "model/OperationNames.h"
#include "shell/StartupScreenFrame.h"
#include "shell/VexmoreMainForm.h"
#include "theme/CardGridView.h"
#include "theme/ThemedButton.h"
#include "theme/ThemedControls.h"
#include "workspace/ChartsWorkspaceDesignForm.h"
#include "workspace/WorkspaceWindowActions.h"

#include "cloud/EngineCloudAccounts.h"
#include "cloud/EngineCloudActivities.h"
#include "cloud/EngineCloudClient.h"
#include "cloud/EngineCloudObjects.h"
#include "sql/EngineServers.h"
#include "store/EngineObjectStore.h"

#include "support/CloudTestService.h"
#include "support/ContrastShots.h"
#include "support/ModalDialogs.h"
#include "support/UserInput.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QToolButton>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString UserId = u"user@example.com"_s;
const QString ColleagueId = u"colleague@example.com"_s;
const QString ReaderId = u"user2@example.com"_s;
const QString Password = u"correct horse battery"_s;

using TItems = QList<std::pair<QString, bool>>;

// Answers the next delete box: cancelled, or confirmed, ticking its confirm box where it shows one.
void AnswerNextDeleteBox(bool confirm)
{
  OnModalDialog<TAskDeleteDialogForm>([confirm](TAskDeleteDialogForm& dialog) {
    if (!confirm) {
      dialog.reject();
      return;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.windowTitle() == u"Confirm Delete"_s; }, 20000));
    if (!dialog.ckConfirm->isHidden())
      ClickMiddle(dialog.ckConfirm);
    ClickMiddle(dialog.btOK);
  });
}

class StartPageCloudMenu : public TCloudStartPageFixture {
protected:
  void SetUp() override
  {
    TCloudStartPageFixture::SetUp();
    if (HasFatalFailure())
      return;
    FService.AddAccount({UserId, Password});
    FService.AddAccount({ColleagueId, Password});
    FSales = FService.AddProject(UserId, u"Sales Team"_s);
    FWorkspace =
      FService.AddObject(FSales, {QString(), u"chartsWorkspace"_s, u"Regional Sales"_s, 1, CloudSample()});
    FShared = FService.AddProject(ColleagueId, u"Support"_s);
    FService.AddMember(FShared, {FService.Account(UserId).UserUuid, UserId, 2, true});
    // A member who may only read, of both projects, when the case signs in as one.
    if (FSignInId == ReaderId) {
      const QString reader = FService.AddAccount({ReaderId, Password}).UserUuid;
      for (const QString& project : {FSales, FShared})
        FService.AddMember(project, {reader, ReaderId, 1, true});
    }
    FFetch.FCCHandle = CCDeverir->FCCHandle;
    FSavedFetch = std::exchange(CCDeverirFetchObjects, &FFetch);
    UseCloudService();
    FWindow = OpenStartupWorkspaceForm();
    ASSERT_TRUE(FWindow);
    FWindow->resize(1200, 800);
    FWindow->show();
    if (FProjectsStall) {
      Engine::SetCloudStallSeconds(1);
      FService.FailCall(TCloudFault::NoAnswer, u"GET"_s, u"/projects"_s);
    }
    if (FProjectsHeld)
      FService.HoldCall(u"GET"_s, u"/projects"_s);
    SignIn();
  }
  void TearDown() override
  {
    TCloudStartPageFixture::TearDown();
    Engine::SetCloudStallSeconds(60);
    CCDeverirFetchObjects = FSavedFetch;
  }

  // Signed in through the cloud manager that File > Open > Cloud Workspace opens, then the page's
  // cloud view in its detail list with the account's projects.
  void SignIn()
  {
    SignInInTheNextManager(FSignInId, Password);
    FindWindowAction(FWindow, TWindowAction::acOpenCloudWorkspace)->trigger();
    ASSERT_TRUE(CCDeverir->deverirSyncIsSignedIn(u"public"_s));
    FindWindowAction(FWindow, TWindowAction::acOpenCloudWorkspace)->trigger();
    FPage = FWindow->StartPage();
    ASSERT_TRUE(FPage);
    FPage->showListView();
    if (FProjectsStall || FProjectsHeld)
      return;
    ASSERT_TRUE(WaitUntil([&] { return Rows() == QStringList{u"Sales Team"_s, u"Support"_s}; }))
      << Rows().join(u',').toStdString();
  }

  QAbstractItemView* View() const { return qobject_cast<QAbstractItemView*>(FPage->VisibleListControl()); }
  QStringList Rows() const
  {
    QStringList rows;
    QAbstractItemView* view = View();
    if (!view || !view->model())
      return rows;
    for (int row = 0; row < view->model()->rowCount(); ++row)
      rows.append(view->model()->index(row, 0).data().toString());
    rows.sort();
    return rows;
  }
  // Selects the row of that caption as a click does (Ctrl+click with the modifier); false when
  // none shows it.
  bool Select(const QString& caption, Qt::KeyboardModifiers modifiers = {})
  {
    QAbstractItemView* view = View();
    for (int row = 0; view && row < view->model()->rowCount(); ++row) {
      const QModelIndex index = view->model()->index(row, 0);
      if (index.data().toString() == caption) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(index).center());
        return true;
      }
    }
    return false;
  }
  void ClearSelection() { View()->clearSelection(); }
  QStringList ServiceProjects() const
  {
    QStringList names;
    for (const TCloudTestProject& project : FService.Projects())
      if (std::ranges::any_of(project.Members, [&](const TCloudTestMember& m) { return m.UserId == UserId; }) ||
          project.OwnerUuid == FService.Account(UserId).UserUuid)
        names.append(project.Name);
    names.sort();
    return names;
  }

  // The service's workspace of the project; nothing when it has none of that UUID.
  std::optional<TCloudTestObject> ServiceWorkspace() const
  {
    for (const TCloudTestObject& object : FService.Project(FSales).Objects)
      if (object.ObjectUuid == FWorkspace)
        return object;
    return std::nullopt;
  }
  // The workspaces of the project as the page lists them.
  void OpenSalesTeam(const QStringList& listed = {u"Regional Sales"_s})
  {
    ASSERT_TRUE(Select(u"Sales Team"_s));
    QTest::keyClick(View(), Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return Rows() == listed; })) << Rows().join(u',').toStdString();
  }
  // The window that shows an opened workspace, read to its end: this one or, when the program
  // sends the workspace there, a new one; nil while none does.
  static TChartsWorkspaceDesignForm* WindowShowingAWorkspace()
  {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* form = qobject_cast<TChartsWorkspaceDesignForm*>(widget);
          form && !form->IsStartPageShown() && form->GetContextObjectHandle() && !form->IsPreparingWorkspace())
        return form;
    return nullptr;
  }
  // The page's reads and their answers are over, so that none meets the service's next change.
  void Settle()
  {
    FThreads->WaitThreadsTerminate();
    QCoreApplication::sendPostedEvents();
    FThreads->WaitThreadsTerminate();
  }
  // The menu of the row of that caption as a right click on it shows it.
  TItems MenuOf(const QString& caption) { return Select(caption) ? FPage->PopupMenuItems() : TItems(); }
  QString FirstEntryOf(const QString& caption)
  {
    const TItems items = MenuOf(caption);
    return items.isEmpty() ? QString() : items.first().first;
  }
  // The row's caption editor as the menu's Rename opens it; nil when none opened.
  QLineEdit* StartRename(const QString& caption)
  {
    Settle();
    FWindow->activateWindow();
    if (!QTest::qWaitForWindowActive(FWindow) || !Select(caption) || !FPage->RunPopupMenuItem(u"Rename"_s))
      return nullptr;
    return OpenEditor();
  }
  // A closed editor is hidden at once but deleted a turn later: the open one is the shown one.
  QLineEdit* OpenEditor() const
  {
    QLineEdit* editor = nullptr;
    for (QLineEdit* child : View()->viewport()->findChildren<QLineEdit*>())
      editor = child->isVisible() ? child : editor;
    return editor;
  }
  // Renames the row as the user does: the menu's Rename, the name typed over the caption, Enter.
  void RenameRow(const QString& caption, const QString& name)
  {
    QLineEdit* editor = StartRename(caption);
    ASSERT_TRUE(editor);
    editor->selectAll();
    editor->insert(name);
    QTest::keyClick(editor, Qt::Key_Return);
  }

  // "Refresh" from the menu, until the page has read the service's list of the project's objects
  // and shown what it read.
  void RefreshAndWait()
  {
    const auto listReads = [this] {
      return std::ranges::count_if(FService.Requests(), [this](const TCloudTestRequest& request) {
        return request.Method == u"GET"_s && request.Path == u"/projects/%1/objects"_s.arg(FSales);
      });
    };
    const auto before = listReads();
    ASSERT_TRUE(FPage->RunPopupMenuItem(u"Refresh"_s));
    ASSERT_TRUE(WaitUntil([&] { return listReads() > before; }));
    Settle();
  }

  // Who signs in; a case's fixture may set another before the set-up.
  QString FSignInId = UserId;
  // The first read of the account's projects stalls, as at a start whose service stopped answering.
  bool FProjectsStall = false;
  // The first read of the account's projects is kept unanswered until the test releases it.
  bool FProjectsHeld = false;
  QString FSales;
  QString FWorkspace;
  QString FShared;
  TCCDeverirFetchObjects FFetch;
  TCCDeverirFetchObjects* FSavedFetch = nullptr;
  TStartupScreenFrame* FPage = nullptr;
};

const TItems CloudViewItems = {{u"New Project"_s, true}, {u"-"_s, true}, {u"Refresh"_s, true}};
const TItems OwnProjectItems = {{u"New Project"_s, true}, {u"Delete Project"_s, true}, {u"Rename"_s, true},
                                {u"-"_s, true},           {u"Manage Members..."_s, true}, {u"-"_s, true},
                                {u"Refresh"_s, true}};

TEST_F(StartPageCloudMenu, TheMenuOffersWhatTheViewAndTheSelectedRowAllow)
{
  TItems shared = OwnProjectItems;
  shared.insert(5, {u"Quit Project..."_s, true});
  // A cloud workspace has a URI to share; a project has none.
  const TItems workspace = {{u"Open Workspace"_s, true},    {u"Delete Workspace"_s, true}, {u"-"_s, true},
                            {u"Manage Group"_s, true},      {u"Copy"_s, true},             {u"Rename"_s, true},
                            {u"Share..."_s, true},          {u"-"_s, true},
                            {u"Open Containing Folder..."_s, true},
                            {u"-"_s, true},                 {u"Refresh"_s, true}};
  ClearSelection();
  EXPECT_EQ(FPage->PopupMenuItems(), CloudViewItems);
  ASSERT_TRUE(Select(u"Sales Team"_s));
  EXPECT_EQ(FPage->PopupMenuItems(), OwnProjectItems);
  ASSERT_TRUE(Select(u"Support"_s));
  EXPECT_EQ(FPage->PopupMenuItems(), shared);

  ASSERT_TRUE(Select(u"Sales Team"_s));
  QTest::keyClick(View(), Qt::Key_Return);
  ASSERT_TRUE(WaitUntil([&] { return Rows() == QStringList{u"Regional Sales"_s}; })) << Rows().join(u',').toStdString();
  ASSERT_TRUE(Select(u"Regional Sales"_s));
  EXPECT_EQ(FPage->PopupMenuItems(), workspace);
  ClearSelection();
  const TItems empty = FPage->PopupMenuItems();
  ASSERT_FALSE(empty.isEmpty());
  EXPECT_EQ(empty.first(), (std::pair{u"New Group"_s, true}));
  EXPECT_EQ(empty.last(), (std::pair{u"Refresh"_s, true}));
}

// The menu of a shared project in both themes at 1x and 2x, kept as cloud/start-page-project-menu*;
// every entry's caption stands out from the menu.
TEST_F(StartPageCloudMenu, TheProjectMenuReadsInBothThemes)
{
  ASSERT_TRUE(Select(u"Support"_s));
  ASSERT_FALSE(FPage->PopupMenuItems().isEmpty());
  QMenu* menu = FPage->PopupMenu();
  menu->popup(FPage->mapToGlobal(FPage->rect().center()));
  ASSERT_TRUE(WaitUntil([&] { return menu->isVisible(); }));
  ExpectContrastInShots(menu, u"start-page-project-menu"_s, [menu] { return MenuEntryPlaces(menu); }, {}, u"cloud"_s);
  menu->close();
}

TEST_F(StartPageCloudMenu, NewProjectAsksItsNameAndTheListShowsIt)
{
  ClearSelection();
  OnModalDialog<TDeverirSyncManageProjectForm>([](TDeverirSyncManageProjectForm& dialog) {
    RetypeText(dialog.edProjectName, u"Field Research"_s);
    ClickMiddle(dialog.btOK);
    EXPECT_TRUE(WaitUntil([&] { return !dialog.isVisible(); }));
  });
  ASSERT_TRUE(FPage->RunPopupMenuItem(u"New Project"_s));
  EXPECT_TRUE(WaitUntil([&] { return Rows().contains(u"Field Research"_s); })) << Rows().join(u',').toStdString();
  EXPECT_TRUE(ServiceProjects().contains(u"Field Research"_s));
}

// The typed name goes to the service; a name the service would refuse is refused before any
// request, with the reason.
TEST_F(StartPageCloudMenu, RenameEditsTheCaptionInPlaceAndTheServiceTakesTheName)
{
  const struct {
    QString Typed;
    QStringList Listed;
    bool Refused;
  } cases[] = {
    {u"Sales Crew"_s, {u"Sales Crew"_s, u"Support"_s}, false},
    {QString(255 + 1, u'x'), {u"Sales Crew"_s, u"Support"_s}, true},
    {u"Bad\u0007Name"_s, {u"Sales Crew"_s, u"Support"_s}, true},
  };
  QString current = u"Sales Team"_s;
  for (const auto& rename : cases) {
    SCOPED_TRACE(rename.Typed.left(20).toStdString());
    QStringList boxes;
    SetMessagePresenter([&boxes](const QString& message, int) { boxes.append(message); });
    // Pasted over the old caption: a control character cannot be typed.
    RenameRow(current, rename.Typed);
    if (HasFatalFailure())
      return;
    if (rename.Refused)
      ASSERT_TRUE(WaitUntil([&] { return !boxes.isEmpty(); }));
    EXPECT_TRUE(WaitUntil([&] { return Rows() == rename.Listed; })) << Rows().join(u',').toStdString();
    EXPECT_EQ(ServiceProjects(), rename.Listed);
    EXPECT_EQ(boxes.size(), rename.Refused ? 1 : 0) << boxes.join(u'|').toStdString();
    // The box names the project and then the reason.
    const QString named = u"The project \"Sales Crew\" could not be renamed."_s;
    if (rename.Refused && !boxes.isEmpty())
      EXPECT_TRUE(boxes.first().startsWith(named) && boxes.first().size() > named.size() + 2)
        << boxes.first().toStdString();
    SetMessagePresenter({});
    current = u"Sales Crew"_s;
  }
}

TEST_F(StartPageCloudMenu, DeleteProjectAsksOnceAndCancelKeepsIt)
{
  for (const bool confirm : {false, true}) {
    ASSERT_TRUE(Select(u"Sales Team"_s));
    AnswerNextDeleteBox(confirm);
    ASSERT_TRUE(FPage->RunPopupMenuItem(u"Delete Project"_s));
    const QStringList left = confirm ? QStringList{u"Support"_s} : QStringList{u"Sales Team"_s, u"Support"_s};
    EXPECT_TRUE(WaitUntil([&] { return Rows() == left && ServiceProjects() == left; }))
      << Rows().join(u',').toStdString();
  }
}

TEST_F(StartPageCloudMenu, QuitProjectAsksAndLeavesTheSharedProject)
{
  for (const bool confirm : {false, true}) {
    ASSERT_TRUE(Select(u"Support"_s));
    QString asked;
    OnModalDialog<TWDialogForm>([&asked, confirm](TWDialogForm& box) {
      asked = box.windowTitle() + u": "_s + box.laMessage->text() + u" ["_s + box.btOK->text() + u']';
      ClickMiddle(confirm ? box.btOK : box.btCancel);
    });
    ASSERT_TRUE(FPage->RunPopupMenuItem(u"Quit Project..."_s));
    EXPECT_EQ(asked, u"Confirm Quit: Are you sure to quit the project? [Quit]"_s);
    const QStringList left = confirm ? QStringList{u"Sales Team"_s} : QStringList{u"Sales Team"_s, u"Support"_s};
    EXPECT_TRUE(WaitUntil([&] { return Rows() == left && ServiceProjects() == left; }))
      << Rows().join(u',').toStdString();
  }
}

TEST_F(StartPageCloudMenu, ManageMembersOpensTheMembersDialogOfTheSelectedProject)
{
  ASSERT_TRUE(Select(u"Support"_s));
  QString title;
  OnModalDialog<TDeverirSyncManageProjectMembersForm>([&title](TDeverirSyncManageProjectMembersForm& dialog) {
    title = dialog.windowTitle();
    dialog.close();
  });
  ASSERT_TRUE(FPage->RunPopupMenuItem(u"Manage Members..."_s));
  EXPECT_EQ(title, u"Manage Members - Support"_s);
}

// A new name goes to the service with the revision the local copy was read at. One the service
// cannot take now stays in the list as pending, is not undone by the next fetch of the list, and
// goes up with "Upload Pending Workspace"; the menu then has no upload entry.
TEST_F(StartPageCloudMenu, AWorkspacesNewNameReachesTheServiceOrWaitsForUploadNow)
{
  const QString upload = u"/projects/%1/objects/upload"_s.arg(FSales);
  const QString renamed = u"North Sales"_s;
  OpenSalesTeam();
  for (const bool serviceDown : {false, true}) {
    SCOPED_TRACE(serviceDown ? "service down" : "service up");
    const QString from = serviceDown ? renamed : u"Regional Sales"_s;
    const QString to = serviceDown ? u"Coastal Sales"_s : renamed;
    if (serviceDown)
      FService.FailCall(TCloudFault::ServerError, u"POST"_s, upload);
    RenameRow(from, to);
    ASSERT_TRUE(WaitUntil([&] { return Rows() == QStringList{to}; })) << Rows().join(u',').toStdString();
    if (serviceDown) {
      ASSERT_TRUE(WaitUntil([&] { return FirstEntryOf(to) == u"Upload Pending Workspace"_s; }))
        << FirstEntryOf(to).toStdString();
      EXPECT_EQ(ServiceWorkspace()->Name, from);
      // The page's refresh reads the service's list again and keeps the name that waits.
      RefreshAndWait();
      EXPECT_EQ(Rows(), QStringList{to});
      ASSERT_TRUE(Select(to));
      // The menu with the upload entry in both themes at 1x and 2x, kept as
      // cloud/start-page-pending-workspace-menu*; every entry stands out from the menu.
      ASSERT_FALSE(FPage->PopupMenuItems().isEmpty());
      QMenu* menu = FPage->PopupMenu();
      menu->popup(FPage->mapToGlobal(FPage->rect().center()));
      ASSERT_TRUE(WaitUntil([&] { return menu->isVisible(); }));
      ExpectContrastInShots(
        menu, u"start-page-pending-workspace-menu"_s, [menu] { return MenuEntryPlaces(menu); }, {}, u"cloud"_s);
      menu->close();
      ASSERT_TRUE(FPage->RunPopupMenuItem(u"Upload Pending Workspace"_s));
    }
    EXPECT_TRUE(WaitUntil([&] { return ServiceWorkspace()->Name == to; })) << ServiceWorkspace()->Name.toStdString();
    // A rename sends no content: the service keeps its own.
    EXPECT_TRUE(ServiceWorkspace()->Content == CloudSample());
    EXPECT_TRUE(WaitUntil([&] { return FirstEntryOf(to) == u"Open Workspace"_s; })) << FirstEntryOf(to).toStdString();
  }
}

// A rename waiting for the service says so in the status bar, its dots counting, from the moment
// the name is typed until the answer, and its row is greyed and cannot be changed again meanwhile;
// one whose service stopped answering is told with the reason.
TEST_F(StartPageCloudMenu, ARenameWaitingForTheServiceSaysSoAndAStalledOneTellsWhy)
{
  QStringList boxes;
  SetMessagePresenter([&boxes](const QString& message, int) { boxes.append(message); });
  const auto restore = qScopeGuard([] { SetMessagePresenter({}); });
  const auto waits = [&](const QString& from, const QString& to, const QString& path) {
    const QString waiting = u"Renaming \"%1\" to \"%2\""_s.arg(from, to);
    FService.HoldCall(u"POST"_s, path);
    RenameRow(from, to);
    EXPECT_TRUE(WaitUntil([&] { return FPage->StatusText().startsWith(waiting); })) << FPage->StatusText().toStdString();
    // Meanwhile its row is greyed, and neither the menu nor the edit key starts a second change of it.
    ASSERT_TRUE(Select(from));
    const QModelIndex row = View()->currentIndex().siblingAtColumn(0);
    EXPECT_EQ(row.data().toString(), from);
    EXPECT_EQ(row.data(Qt::ForegroundRole).value<QBrush>().color(), View()->palette().color(QPalette::Disabled, QPalette::Text));
    const TItems items = FPage->PopupMenuItems();
    EXPECT_TRUE(items.contains(std::pair(u"Rename"_s, false)));
    for (const QString& change : {u"Rename"_s, u"Delete Project"_s, u"Delete Workspace"_s, u"Manage Group"_s})
      EXPECT_FALSE(items.contains(std::pair(change, true))) << change.toStdString();
    QTest::keyClick(View(), Qt::Key_F2);
    EXPECT_FALSE(OpenEditor());
    EXPECT_TRUE(WaitUntil([&] { return FPage->StatusText() == waiting + u"..."_s; })) << FPage->StatusText().toStdString();
    FService.ReleaseHeld();
    EXPECT_TRUE(WaitUntil([&] { return Rows().contains(to); })) << Rows().join(u',').toStdString();
    EXPECT_TRUE(WaitUntil([&] { return !FPage->StatusText().startsWith(u"Renaming"_s); }));
    ASSERT_TRUE(Select(to));
    EXPECT_FALSE(View()->currentIndex().siblingAtColumn(0).data(Qt::ForegroundRole).isValid());
    EXPECT_TRUE(FPage->PopupMenuItems().contains(std::pair(u"Rename"_s, true)));
  };
  waits(u"Sales Team"_s, u"Sales Crew"_s, u"/projects/%1/rename"_s.arg(FSales));
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();

  Engine::SetCloudStallSeconds(1);
  FService.FailCall(TCloudFault::NoAnswer, u"POST"_s, u"/projects/%1/rename"_s.arg(FSales));
  RenameRow(u"Sales Crew"_s, u"Sales North"_s);
  EXPECT_TRUE(WaitUntil([&] { return FPage->StatusText().startsWith(u"Renaming \"Sales Crew\" to \"Sales North\""_s); }));
  ASSERT_TRUE(WaitUntil([&] { return !boxes.isEmpty(); }));
  EXPECT_EQ(boxes, QStringList{u"The project \"Sales Crew\" could not be renamed.\n\nThe cloud service at 127.0.0.1:%1 "
                               u"stopped answering: nothing arrived for 1 seconds."_s.arg(FService.Port())});
  EXPECT_FALSE(FPage->StatusText().startsWith(u"Renaming"_s));
  EXPECT_TRUE(WaitUntil([&] { return Rows() == QStringList{u"Sales Crew"_s, u"Support"_s}; })) << Rows().join(u',').toStdString();
  Engine::SetCloudStallSeconds(60);

  // A workspace's new name waits for its upload the same way.
  ASSERT_TRUE(Select(u"Sales Crew"_s));
  QTest::keyClick(View(), Qt::Key_Return);
  ASSERT_TRUE(WaitUntil([&] { return Rows() == QStringList{u"Regional Sales"_s}; })) << Rows().join(u',').toStdString();
  waits(u"Regional Sales"_s, u"North Sales"_s, u"/projects/%1/objects/upload"_s.arg(FSales));
}

// A refresh of the project's list that lands while a row's caption is typed, bringing a workspace
// made on another device, keeps the editor and what was typed; Enter then renames as before.
TEST_F(StartPageCloudMenu, AListRefreshLandingWhileARowIsRenamedKeepsTheEditorAndItsText)
{
  OpenSalesTeam();
  QLineEdit* editor = StartRename(u"Regional Sales"_s);
  ASSERT_TRUE(editor);
  editor->selectAll();
  QTest::keyClicks(editor, u"North"_s);
  FService.AddObject(FSales, {QString(), u"chartsWorkspace"_s, u"Archive"_s, 1, QByteArray("{}")});
  TDeverirHandle project = 0;
  for (const TDeverirHandle cloud : Engine::ListedCloudObjects())
    for (const TDeverirHandle child : Engine::ReadChildren(cloud, Engine::CloudProp::Children))
      if (Engine::ReadText(child, Engine::ProjectProp::CloudProjectUUID) == FSales)
        project = child;
  ASSERT_NE(project, 0u);
  DeverirThreadCenter->StartThread([this, project] { FFetch.fetchChartWorkspaces(project); });
  ASSERT_TRUE(WaitUntil([&] { return Rows() == QStringList{u"Archive"_s, u"Regional Sales"_s}; }))
    << Rows().join(u',').toStdString();
  Settle();
  ASSERT_EQ(OpenEditor(), editor) << "the refresh closed the editor";
  EXPECT_EQ(editor->text(), u"North"_s);
  EXPECT_TRUE(editor->hasFocus());
  QTest::keyClicks(editor, u" Sales"_s);
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_TRUE(WaitUntil([&] { return ServiceWorkspace()->Name == u"North Sales"_s; }))
    << ServiceWorkspace()->Name.toStdString();
  EXPECT_TRUE(WaitUntil([&] { return Rows() == QStringList{u"Archive"_s, u"North Sales"_s}; }))
    << Rows().join(u',').toStdString();
}

// A new name of a workspace that changed on the service meanwhile is not sent over that change:
// the row is in conflict, "Resolve Conflict" opens the conflict box, and the choice decides.
TEST_F(StartPageCloudMenu, AWorkspaceRenamedOverAChangeOnTheServiceIsResolvedInTheConflictBox)
{
  const struct {
    const char* Choice;
    bool KeepMine;
    QString Typed;
  } cases[] = {{"keep mine", true, u"North Sales"_s}, {"keep the server's", false, u"South Sales"_s}};
  OpenSalesTeam();
  for (const auto& resolve : cases) {
    SCOPED_TRACE(resolve.Choice);
    Settle();
    // The copy here is the content the page listed; a rename leaves it as it is.
    const qsizetype localSize = ServiceWorkspace()->Content.size();
    FService.ChangeObject(FSales, FWorkspace, QByteArray("{\"charts\": []}"));
    const QString listed = Rows().value(0);
    const QString kept = resolve.KeepMine ? resolve.Typed : listed;
    RenameRow(listed, resolve.Typed);
    ASSERT_TRUE(WaitUntil([&] { return FirstEntryOf(resolve.Typed) == u"Resolve Conflict"_s; }))
      << FirstEntryOf(resolve.Typed).toStdString();
    EXPECT_EQ(ServiceWorkspace()->Name, listed);
    QString description;
    QString localInfo;
    OnModalDialog<TResolveConflictDialogForm>([&](TResolveConflictDialogForm& box) {
      ASSERT_TRUE(WaitUntil([&] { return !box.Busy(); }));
      description = box.laDescription->text();
      localInfo = box.laKeepLocalInfo->text();
      QRadioButton* choice = resolve.KeepMine ? box.rbKeepLocal : box.rbKeepServer;
      QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(6, choice->height() / 2));
      QTest::mouseClick(box.btResolveNow, Qt::LeftButton);
      EXPECT_TRUE(WaitUntil([&] { return !box.isVisible(); }));
    });
    ASSERT_TRUE(FPage->RunPopupMenuItem(u"Resolve Conflict"_s));
    EXPECT_EQ(description, u"Your local file \"%1\" conflicts with the one stored in the server. Choose the way you "
                           u"want to resolve it."_s.arg(resolve.Typed));
    EXPECT_TRUE(localInfo.endsWith(u"\nSize: "_s + FormatByteSizeWithBytes(localSize))) << localInfo.toStdString();
    EXPECT_TRUE(WaitUntil([&] { return Rows() == QStringList{kept}; })) << Rows().join(u',').toStdString();
    EXPECT_EQ(ServiceWorkspace()->Name, kept);
    EXPECT_EQ(ServiceWorkspace()->Content, QByteArray("{\"charts\": []}"));
    EXPECT_TRUE(WaitUntil([&] { return FirstEntryOf(kept) == u"Open Workspace"_s; }))
      << FirstEntryOf(kept).toStdString();
  }
}

// The project the log shows is deleted on another device: once the page's list is refreshed, the
// log tells that there is no project activity, neither keeping what it showed nor offering a retry.
TEST_F(StartPageCloudMenu, AProjectRemovedMeanwhileShowsTheEmptyProjectText)
{
  ASSERT_TRUE(Select(u"Sales Team"_s));
  ClickMiddle(FPage->findChild<QToolButton*>(u"imInformationProject"_s));
  TDeverirSyncActivityLog* log = FPage->ProjectActivityLog();
  ASSERT_TRUE(WaitUntil([&] { return log->IsShowingProjectLog(FSales); }));
  Settle();
  FService.RemoveProject(FSales);
  ASSERT_TRUE(FPage->RunPopupMenuItem(u"Refresh"_s));
  ASSERT_TRUE(WaitUntil([&] { return Rows() == QStringList{u"Support"_s}; })) << Rows().join(u',').toStdString();
  EXPECT_TRUE(WaitUntil([&] { return log->EmptyLabel()->isVisibleTo(log); }));
  EXPECT_EQ(log->EmptyLabel()->text(), u"No project activity available."_s);
  EXPECT_FALSE(log->ProjectActivityFrame()->isVisibleTo(log));
  EXPECT_FALSE(log->IsShowingProjectLog(FSales));
}

// The cloud's own details in the page's general pane, while its view has nothing selected: one
// workspace's new name waits for upload and another's is in conflict. "Last Upload Result" and the
// conflicts' "Details" open their windows over the page, "Upload Now" sends what waits.
TEST_F(StartPageCloudMenu, TheCloudsDetailsUploadAndTellTheirResultsFromThePage)
{
  const QString upload = u"/projects/%1/objects/upload"_s.arg(FSales);
  FService.AddObject(FSales, {QString(), u"chartsWorkspace"_s, u"Targets"_s, 1, CloudSample()});
  OpenSalesTeam({u"Regional Sales"_s, u"Targets"_s});
  Settle();
  FService.ChangeObject(FSales, FWorkspace, QByteArray("{\"charts\": []}"));
  RenameRow(u"Regional Sales"_s, u"North Sales"_s);
  ASSERT_TRUE(WaitUntil([&] { return FirstEntryOf(u"North Sales"_s) == u"Resolve Conflict"_s; }));
  // The service takes no upload until the user's "Upload Now" (the page's own syncs try too).
  FService.FailCall(TCloudFault::ServerError, u"POST"_s, upload, 1000);
  RenameRow(u"Targets"_s, u"Goals"_s);
  ASSERT_TRUE(WaitUntil([&] { return FirstEntryOf(u"Goals"_s) == u"Upload Pending Workspace"_s; }));

  QTest::mouseClick(FPage, Qt::BackButton);
  ASSERT_TRUE(WaitUntil([&] { return Rows() == QStringList{u"Sales Team"_s, u"Support"_s}; }));
  ClearSelection();
  ClickMiddle(FPage->findChild<QToolButton*>(u"imInformationGeneral"_s));
  const TDeverirSyncActivityLogObjectFrame* frame = FPage->GeneralActivityLog()->ObjectFrame();
  const auto links = [frame] {
    QStringList texts;
    for (const QLabel* link : frame->Links())
      texts.append(link->text());
    return texts;
  };
  const auto click = [&](const QString& text) {
    for (QLabel* link : frame->Links())
      if (link->text() == text) {
        QTest::mouseClick(link, Qt::LeftButton);
        return true;
      }
    return false;
  };
  ASSERT_TRUE(WaitUntil([&] { return links() == QStringList{u"Upload Now"_s, u"Last Upload Result"_s, u"Details"_s}; }))
    << links().join(u',').toStdString();

  struct TShown {
    QString Title;
    QString Text;
  };
  const auto windowOf = [&](const QString& link) {
    TShown shown;
    OnModalDialog<TCloudMessageForm>([&](TCloudMessageForm& form) {
      EXPECT_TRUE(WaitUntil([&] { return !form.ThreadActive(); }));
      shown = {form.windowTitle(), form.meGeneral->toPlainText()};
      form.close();
    });
    EXPECT_TRUE(click(link)) << link.toStdString();
    return shown;
  };
  const TShown result = windowOf(u"Last Upload Result"_s);
  EXPECT_EQ(result.Title, u"Deverir Cloud - Last Upload Result"_s);
  EXPECT_TRUE(result.Text.contains(u"Goals"_s)) << result.Text.toStdString();
  const TShown conflicts = windowOf(u"Details"_s);
  EXPECT_EQ(conflicts.Title, u"Deverir Cloud - Conflict Files"_s);
  EXPECT_TRUE(conflicts.Text.contains(u"revision 2"_s)) << conflicts.Text.toStdString();

  FService.ClearFaults();
  ASSERT_TRUE(click(u"Upload Now"_s));
  EXPECT_TRUE(WaitUntil([&] {
    return std::ranges::any_of(FService.Project(FSales).Objects,
                               [](const TCloudTestObject& object) { return object.Name == u"Goals"_s; });
  }));
  EXPECT_TRUE(WaitUntil([&] { return links() == QStringList{u"Last Upload Result"_s, u"Details"_s}; }))
    << links().join(u',').toStdString();
}

// A workspace open in its window whose new name (given by the start page of another window) meets a
// newer version on the service, or finds it gone there: the conflict box shows over the window,
// and the choice decides what the service keeps and what the window shows. Keeping the server's
// version shows it again, keeping both shows the copy; a window busy with its own work shows it
// once that work ended.
TEST_F(StartPageCloudMenu, AConflictOfTheWorkspaceOpenInItsWindowIsResolvedInTheBoxOverIt)
{
  enum class TChoice { Mine, Server, Both, Upload };
  const struct {
    const char* Name;
    TChoice Choice;
    bool Gone = false;
    bool WindowBusy = false;
  } cases[] = {{"keep mine", TChoice::Mine},
               {"keep the server's", TChoice::Server},
               {"keep both", TChoice::Both},
               {"gone, upload it again", TChoice::Upload, true},
               {"keep the server's while the window works", TChoice::Server, false, true}};
  const QString renamed = u"North Sales"_s;
  const QString copyName = u"North Sales (mine)"_s;
  const QString theirDashboard = u"Northern Overview"_s;
  OpenSalesTeam();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case starts from the service's workspace open in the window.
    for (const TCloudTestObject& object : FService.Project(FSales).Objects)
      FService.RemoveObject(FSales, object.ObjectUuid);
    FWorkspace =
      FService.AddObject(FSales, {QString(), u"chartsWorkspace"_s, u"Regional Sales"_s, 1, CloudSample()});
    if (!FWindow->IsStartPageShown())
      FWindow->Opening()->CloseWorkspace();
    ASSERT_TRUE(WaitUntil([&] { return FWindow->IsStartPageShown(); }));
    RefreshAndWait();
    ASSERT_TRUE(Select(u"Regional Sales"_s)) << Rows().join(u',').toStdString();
    ASSERT_TRUE(FPage->RunPopupMenuItem(u"Open Workspace"_s));
    TChartsWorkspaceDesignForm* window = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (window = WindowShowingAWorkspace()) != nullptr; }));
    Settle();
    const TDeverirHandle workspace = window->GetContextObjectHandle();
    ASSERT_NE(workspace, 0u);
    if (c.Gone)
      FService.RemoveObject(FSales, FWorkspace);
    else
      FService.ChangeObject(FSales, FWorkspace, CloudSampleWithDashboard(theirDashboard));
    const QSignalSpy reopened(window->Opening(), &TChartsWorkspaceOpening::PreparationStarted);
    if (c.WindowBusy)
      BeginCriticalThreadOpen(window);

    bool answered = false;
    QString description;
    TDeverirHandle made = 0;
    OnModalDialog<TResolveConflictDialogForm>([&](TResolveConflictDialogForm& box) {
      answered = true;
      EXPECT_EQ(box.parentWidget(), window);
      ASSERT_TRUE(WaitUntil([&] { return !box.Busy(); }));
      description = box.laDescription->text();
      QRadioButton* choice = c.Choice == TChoice::Mine     ? box.rbKeepLocal
                             : c.Choice == TChoice::Server ? box.rbKeepServer
                             : c.Choice == TChoice::Both   ? box.rbKeepBoth
                                                           : nullptr;
      EXPECT_EQ(box.btResolveNow->text(), c.Gone ? u"Upload Now"_s : u"Resolve Now"_s);
      if (choice)
        QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(6, choice->height() / 2));
      if (c.Choice == TChoice::Both) {
        box.edNewName->selectAll();
        QTest::keyClicks(box.edNewName, copyName);
      }
      QTest::mouseClick(box.btResolveNow, Qt::LeftButton);
      EXPECT_TRUE(WaitUntil([&] { return !box.isVisible(); }));
      EXPECT_EQ(box.result(), QDialog::Accepted);
      made = box.NewObjectHandle();
    });
    DeverirThreadCenter->StartThread([workspace, renamed] { CCDeverir->renameObject(workspace, renamed); });
    ASSERT_TRUE(WaitUntil([&] { return answered; }));
    EXPECT_EQ(description, c.Gone ? u"Your file \"%1\" does not exist in server anymore. Do you want to upload your "
                                    u"version?"_s.arg(renamed)
                                  : u"Your local file \"%1\" conflicts with the one stored in the server. Choose the "
                                    u"way you want to resolve it."_s.arg(renamed));

    const bool reopens = c.Choice == TChoice::Server || c.Choice == TChoice::Both;
    if (c.WindowBusy) {
      Settle();
      EXPECT_EQ(reopened.count(), 0) << "nothing opens while the window works";
      EXPECT_EQ(window->CloudConflict()->WaitingReopen(), workspace);
      EndCriticalThreadOpen(window);
    }
    if (reopens)
      ASSERT_TRUE(WaitUntil([&] { return reopened.count() == 1 && window->GetContextObjectHandle() &&
                                         !window->IsPreparingWorkspace(); }));
    Settle();
    EXPECT_EQ(reopened.count(), reopens ? 1 : 0);
    EXPECT_EQ(window->CloudConflict()->WaitingReopen(), 0u);
    EXPECT_EQ(window->GetContextObjectHandle(), c.Choice == TChoice::Both ? made : workspace);

    QStringList onService;
    for (const TCloudTestObject& object : FService.Project(FSales).Objects)
      onService.append(object.Name);
    onService.sort();
    switch (c.Choice) {
    case TChoice::Mine:
      EXPECT_EQ(onService, QStringList{renamed});
      EXPECT_EQ(ServiceWorkspace()->Name, renamed);
      EXPECT_TRUE(ListedObjects(window).contains(u"Sales Overview"_s)) << "the window shows what it read";
      break;
    case TChoice::Server:
      EXPECT_EQ(onService, QStringList{u"Regional Sales"_s});
      EXPECT_TRUE(window->windowTitle().contains(u"Regional Sales"_s)) << window->windowTitle().toStdString();
      EXPECT_TRUE(ListedObjects(window).contains(theirDashboard)) << ListedObjects(window).join(u',').toStdString();
      break;
    case TChoice::Both:
      EXPECT_EQ(onService, (QStringList{copyName, u"Regional Sales"_s}));
      ASSERT_NE(made, 0u);
      EXPECT_NE(made, workspace);
      EXPECT_TRUE(window->windowTitle().contains(copyName)) << window->windowTitle().toStdString();
      break;
    case TChoice::Upload:
      EXPECT_EQ(onService, QStringList{renamed});
      EXPECT_FALSE(ServiceWorkspace()) << "it went up as a new object";
      break;
    }
  }
}

// A workspace open in one window and renamed from another window's start page: the open window's
// title takes the new name.
TEST_F(StartPageCloudMenu, TheOpenWorkspacesWindowTitleTakesItsNewName)
{
  OpenSalesTeam();
  ASSERT_TRUE(Select(u"Regional Sales"_s));
  ASSERT_TRUE(FPage->RunPopupMenuItem(u"Open Workspace"_s));
  TChartsWorkspaceDesignForm* opened = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (opened = WindowShowingAWorkspace()) != nullptr; }));
  Settle();
  EXPECT_TRUE(opened->windowTitle().startsWith(u"Regional Sales @Sales Team"_s)) << opened->windowTitle().toStdString();

  // A second window's start page, in the project, renames the workspace.
  TChartsWorkspaceDesignForm* other = OpenStartupWorkspaceForm();
  ASSERT_TRUE(other);
  ASSERT_NE(other, opened);
  other->resize(1200, 800);
  other->show();
  FWindow = other;
  FindWindowAction(FWindow, TWindowAction::acOpenCloudWorkspace)->trigger();
  FPage = FWindow->StartPage();
  ASSERT_TRUE(FPage);
  FPage->showListView();
  ASSERT_TRUE(WaitUntil([&] { return Rows().contains(u"Sales Team"_s); })) << Rows().join(u',').toStdString();
  OpenSalesTeam();
  RenameRow(u"Regional Sales"_s, u"North Sales"_s);
  ASSERT_TRUE(WaitUntil([&] { return ServiceWorkspace()->Name == u"North Sales"_s; }));
  EXPECT_TRUE(WaitUntil([&] { return opened->windowTitle().startsWith(u"North Sales @Sales Team"_s); }))
    << opened->windowTitle().toStdString();
}

// A delete is the service's first: a refusal keeps the workspace in the list and on the service,
// told with the service's reason; a delete the service took does not come back with the list.
TEST_F(StartPageCloudMenu, DeleteWorkspaceRemovesItFromTheServiceOrTellsWhyNot)
{
  const QString path = u"/projects/%1/objects/%2/delete"_s.arg(FSales, FWorkspace);
  FService.AddObject(FSales, {QString(), u"chartsWorkspace"_s, u"Archive"_s, 1, QByteArray("{}")});
  OpenSalesTeam({u"Archive"_s, u"Regional Sales"_s});
  for (const bool refused : {true, false}) {
    SCOPED_TRACE(refused ? "refused" : "taken");
    QStringList boxes;
    SetMessagePresenter([&boxes](const QString& message, int) { boxes.append(message); });
    if (refused)
      FService.FailCall(TCloudFault::ServerError, u"POST"_s, path);
    ASSERT_TRUE(Select(u"Regional Sales"_s));
    AnswerNextDeleteBox(true);
    ASSERT_TRUE(FPage->RunPopupMenuItem(u"Delete Workspace"_s));
    if (refused) {
      ASSERT_TRUE(WaitUntil([&] { return !boxes.isEmpty(); }));
      EXPECT_EQ(boxes.first(), u"Not everything selected could be deleted.\n\nThe project store is not reachable."_s);
      EXPECT_EQ(Rows(), (QStringList{u"Archive"_s, u"Regional Sales"_s}));
      EXPECT_TRUE(ServiceWorkspace());
    } else {
      EXPECT_TRUE(WaitUntil([&] { return Rows() == QStringList{u"Archive"_s}; })) << Rows().join(u',').toStdString();
      EXPECT_FALSE(ServiceWorkspace());
      RefreshAndWait();
      // The list read's answer lands on a later turn of the event loop.
      EXPECT_TRUE(WaitUntil([&] { return Rows() == QStringList{u"Archive"_s}; })) << Rows().join(u',').toStdString();
      EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
    }
    SetMessagePresenter({});
  }
}

// The grid shows the same rows as pictures: Rename opens the caption's editor there as well, for
// a project of the cloud and for a workspace of a project.
TEST_F(StartPageCloudMenu, RenameInTheGridEditsTheCaptionInPlace)
{
  FPage->showGridView();
  ASSERT_TRUE(WaitUntil([&] {
    return Rows() == QStringList{u"Sales Team"_s, u"Support"_s};
  }))
    << Rows().join(u',').toStdString();
  RenameRow(u"Sales Team"_s, u"Sales Crew"_s);
  EXPECT_TRUE(WaitUntil([&] {
    return ServiceProjects() == QStringList{u"Sales Crew"_s, u"Support"_s};
  }))
    << ServiceProjects().join(u',').toStdString();
  ASSERT_TRUE(WaitUntil([&] {
    return Rows() == QStringList{u"Sales Crew"_s, u"Support"_s};
  }))
    << Rows().join(u',').toStdString();
  ASSERT_TRUE(Select(u"Sales Crew"_s));
  QTest::keyClick(View(), Qt::Key_Return);
  ASSERT_TRUE(WaitUntil([&] { return Rows() == QStringList{u"Regional Sales"_s}; })) << Rows().join(u',').toStdString();
  RenameRow(u"Regional Sales"_s, u"North Sales"_s);
  EXPECT_TRUE(WaitUntil([&] { return ServiceWorkspace()->Name == u"North Sales"_s; }))
    << ServiceWorkspace()->Name.toStdString();
  EXPECT_TRUE(WaitUntil([&] { return Rows() == QStringList{u"North Sales"_s}; })) << Rows().join(u',').toStdString();
}

// Rename opens the caption's editor holding the current name, all of it selected, so that typing
// replaces it: in the grid and in the detail list, for a project and for a workspace.
TEST_F(StartPageCloudMenu, RenameStartsFromTheCurrentNameSelected)
{
  const auto expectEditorHolds = [this](const QString& caption) {
    for (const bool grid : {true, false}) {
      SCOPED_TRACE((caption + (grid ? u" in the grid"_s : u" in the list"_s)).toStdString());
      grid ? FPage->showGridView() : FPage->showListView();
      QLineEdit* editor = StartRename(caption);
      ASSERT_TRUE(editor);
      EXPECT_EQ(editor->text(), caption);
      EXPECT_EQ(editor->selectedText(), caption);
      QTest::keyClick(editor, Qt::Key_Escape);
    }
  };
  expectEditorHolds(u"Sales Team"_s);
  ASSERT_NO_FATAL_FAILURE(OpenSalesTeam());
  expectEditorHolds(u"Regional Sales"_s);
}

// A caption emptied in its editor cancels the rename: nothing goes to the service, no box, the
// old name stays.
TEST_F(StartPageCloudMenu, AnEmptiedCaptionCancelsTheRename)
{
  FPage->showGridView();
  for (const QString& typed : {QString(), u"   "_s}) {
    QStringList boxes;
    SetMessagePresenter([&boxes](const QString& message, int) { boxes.append(message); });
    RenameRow(u"Sales Team"_s, typed);
    Settle();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
    EXPECT_FALSE(std::ranges::any_of(FService.Requests(),
                                     [](const TCloudTestRequest& request) { return request.Path.endsWith(u"/rename"_s); }));
    EXPECT_EQ(Rows(), (QStringList{u"Sales Team"_s, u"Support"_s}));
    EXPECT_EQ(ServiceProjects(), (QStringList{u"Sales Team"_s, u"Support"_s}));
    SetMessagePresenter({});
  }
}

// In the grid a click, a second click a while later and a double click open the project; a
// double click on its workspace opens the workspace and no caption editor; no rename is sent.
TEST_F(StartPageCloudMenu, ADoubleClickInTheGridOpensAndNeverRenames)
{
  FPage->showGridView();
  ASSERT_TRUE(WaitUntil([&] { return Rows() == QStringList{u"Sales Team"_s, u"Support"_s}; }));
  QStringList boxes;
  SetMessagePresenter([&boxes](const QString& message, int) { boxes.append(message); });
  const auto cardCentre = [this](const QString& caption) {
    for (int row = 0; row < View()->model()->rowCount(); ++row)
      if (const QModelIndex index = View()->model()->index(row, 0); index.data().toString() == caption)
        return View()->visualRect(index).center();
    return QPoint(-1, -1);
  };
  const QPoint sales = cardCentre(u"Sales Team"_s);
  QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, sales);
  // Past the double-click interval: the second click is a click of its own.
  QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, sales, QApplication::doubleClickInterval() + 100);
  EXPECT_FALSE(OpenEditor());
  QTest::mouseDClick(View()->viewport(), Qt::LeftButton, {}, sales);
  ASSERT_TRUE(WaitUntil([&] { return Rows() == QStringList{u"Regional Sales"_s}; })) << Rows().join(u',').toStdString();
  EXPECT_FALSE(OpenEditor());
  Settle();
  DoubleClickAt(View()->viewport(), cardCentre(u"Regional Sales"_s));
  EXPECT_FALSE(OpenEditor());
  ASSERT_TRUE(WaitUntil([&] { return !FWindow->IsStartPageShown() && !FWindow->IsPreparingWorkspace(); }));
  EXPECT_TRUE(FWindow->windowTitle().startsWith(u"Regional Sales"_s)) << FWindow->windowTitle().toStdString();
  Settle();
  EXPECT_FALSE(std::ranges::any_of(FService.Requests(),
                                   [](const TCloudTestRequest& request) { return request.Path.endsWith(u"/rename"_s); }));
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
  EXPECT_EQ(ServiceProjects(), (QStringList{u"Sales Team"_s, u"Support"_s}));
  SetMessagePresenter({});
}

// A project's card in the grid shows the project picture in its cell, in both themes: the cell
// holds more than the card's background.
TEST_F(StartPageCloudMenu, TheGridDrawsEachProjectsPicture)
{
  FPage->showGridView();
  ASSERT_TRUE(WaitUntil([&] { return Rows() == QStringList{u"Sales Team"_s, u"Support"_s}; }));
  auto* grid = qobject_cast<TCustomDrawGridView*>(View());
  ASSERT_TRUE(grid);
  const TRunningThemeKept kept;
  const auto shots = ShootInBothThemes(grid, u"cloud"_s, u"start-page-project-cards"_s);
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    const QImage& shot = shots[dark];
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
      const QRect card = grid->visualRect(grid->model()->index(row, 0));
      const QRect picture(card.left() + grid->ItemWidth / 4, card.top() + grid->DefaultImageHeight / 4,
                          grid->ItemWidth / 2, grid->DefaultImageHeight / 2);
      // The caption row's far left is the card's background.
      const QColor background = shot.pixelColor(card.left() + 2, card.bottom() - 2);
      int drawn = 0;
      for (int y = picture.top(); y <= picture.bottom(); y += 2)
        for (int x = picture.left(); x <= picture.right(); x += 2)
          drawn += std::abs(shot.pixelColor(x, y).lightness() - background.lightness()) > 40;
      EXPECT_GT(drawn, picture.width() * picture.height() / 4 / 20) << "row " << row;
    }
  }
}

// A workspace of a cloud project has no file on this computer: its card shows the default
// picture, and drawing it opens no file (Qt would complain of a file without a name).
TEST_F(StartPageCloudMenu, TheGridDrawsAWorkspaceWithoutAFileAsTheDefaultPicture)
{
  static QStringList fileComplaints;
  static QtMessageHandler previous = nullptr;
  fileComplaints.clear();
  previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(u"QFSFileEngine"_s) || message.contains(u"No file name"_s))
      fileComplaints.append(message);
    else if (previous)
      previous(type, context, message);
  });
  const auto restore = qScopeGuard([] { qInstallMessageHandler(previous); });
  FPage->showGridView();
  ASSERT_NO_FATAL_FAILURE(OpenSalesTeam());
  QAbstractItemView* grid = View();
  ASSERT_TRUE(grid);
  const QModelIndex card = grid->model()->index(0, 0);
  auto* workspace = static_cast<TCMBase*>(card.data(TCardGridModel::ItemDataRole).value<void*>());
  ASSERT_TRUE(workspace);
  const QPixmap* picture = FMainForm->getSnapshot(workspace, 200, 200, 1.0);
  ASSERT_TRUE(picture);
  EXPECT_FALSE(picture->isNull());
  const QImage drawn = grid->viewport()->grab().toImage();
  EXPECT_FALSE(drawn.isNull());
  EXPECT_TRUE(fileComplaints.isEmpty()) << fileComplaints.join(u'\n').toStdString();
}

// The upload and conflict entries follow the whole selection: both pending, the upload entry;
// one pending and one in conflict, neither.
TEST_F(StartPageCloudMenu, TheCloudFileEntriesFollowTheWholeSelection)
{
  const QString archive =
    FService.AddObject(FSales, {QString(), u"chartsWorkspace"_s, u"Archive"_s, 1, QByteArray("{}")});
  OpenSalesTeam({u"Archive"_s, u"Regional Sales"_s});
  FService.FailCall(TCloudFault::ServerError, u"POST"_s, u"/projects/%1/objects/upload"_s.arg(FSales), 2);
  RenameRow(u"Regional Sales"_s, u"North Sales"_s);
  ASSERT_TRUE(WaitUntil([&] { return FirstEntryOf(u"North Sales"_s) == u"Upload Pending Workspace"_s; }));
  RenameRow(u"Archive"_s, u"Old Archive"_s);
  ASSERT_TRUE(WaitUntil([&] { return FirstEntryOf(u"Old Archive"_s) == u"Upload Pending Workspace"_s; }));
  ASSERT_TRUE(Select(u"North Sales"_s, Qt::ControlModifier));
  EXPECT_EQ(FPage->PopupMenuItems().value(0).first, u"Upload Pending Workspace"_s);
  // The upload of both: the one whose version moved on the service meanwhile is in conflict.
  Settle();
  FService.ChangeObject(FSales, archive, QByteArray("{\"charts\": []}"));
  ASSERT_TRUE(FPage->RunPopupMenuItem(u"Upload Pending Workspace"_s));
  ASSERT_TRUE(WaitUntil([&] { return FirstEntryOf(u"Old Archive"_s) == u"Resolve Conflict"_s; }))
    << FirstEntryOf(u"Old Archive"_s).toStdString();
  EXPECT_EQ(ServiceWorkspace()->Name, u"North Sales"_s);
  FService.FailCall(TCloudFault::ServerError, u"POST"_s, u"/projects/%1/objects/upload"_s.arg(FSales));
  RenameRow(u"North Sales"_s, u"South Sales"_s);
  ASSERT_TRUE(WaitUntil([&] { return FirstEntryOf(u"South Sales"_s) == u"Upload Pending Workspace"_s; }));
  ASSERT_TRUE(Select(u"Old Archive"_s, Qt::ControlModifier));
  const TItems mixed = FPage->PopupMenuItems();
  ASSERT_FALSE(mixed.isEmpty());
  EXPECT_EQ(mixed.first().first, u"Open Workspace"_s);
}

// The groups of a cloud project as the page's menus make, fill, empty, rename and delete them,
// each seen in the page's list and in what the service then holds.
class StartPageCloudGroups : public StartPageCloudMenu {
protected:
  // The service's groups of the project by name, each with the names of its objects.
  QMap<QString, QStringList> ServiceGroups() const
  {
    const TCloudTestProject project = FService.Project(FSales);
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
  // The submenu of the menu the page builds for its selection, by the captions that lead to it.
  QMenu* SubMenu(const QStringList& path)
  {
    if (FPage->PopupMenuItems().isEmpty())
      return nullptr;
    QMenu* menu = FPage->PopupMenu();
    for (const QString& caption : path) {
      const QList<QAction*> actions = menu ? menu->actions() : QList<QAction*>();
      const auto found = std::ranges::find_if(actions, [&](QAction* action) { return action->text() == caption; });
      menu = found == actions.end() ? nullptr : (*found)->menu();
    }
    return menu;
  }
  static TItems ItemsOf(QMenu* menu)
  {
    TItems items;
    for (QAction* action : menu ? menu->actions() : QList<QAction*>())
      items.append({action->text(), action->isEnabled()});
    return items;
  }
  static bool Trigger(QMenu* menu, const QString& caption)
  {
    for (QAction* action : menu ? menu->actions() : QList<QAction*>())
      if (action->text() == caption && action->isEnabled()) {
        action->trigger();
        return true;
      }
    return false;
  }
  // Opens the group of that caption as a double click on it does.
  void OpenGroup(const QString& caption, const QStringList& listed)
  {
    ASSERT_TRUE(Select(caption));
    QTest::keyClick(View(), Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return Rows() == listed; })) << Rows().join(u',').toStdString();
  }
  void CaptureBoxes()
  {
    FBoxes.clear();
    SetMessagePresenter([this](const QString& message, int) { FBoxes.append(message); });
  }
  void TearDown() override
  {
    SetMessagePresenter({});
    StartPageCloudMenu::TearDown();
  }
  QStringList FBoxes;
};

class StartPageCloudStalled : public StartPageCloudMenu {
protected:
  StartPageCloudStalled() { FProjectsStall = true; }
};

// The first read of the account's projects meets a service that stopped answering: the cloud's
// view says that its projects could not be read and why, never "0 Projects"; Refresh reads them.
TEST_F(StartPageCloudStalled, AProjectListThatCouldNotBeReadSaysSoUntilRefreshReadsIt)
{
  const QString told = u"The projects could not be read: The cloud service at 127.0.0.1:%1 stopped answering: "
                       u"nothing arrived for 1 seconds."_s.arg(FService.Port());
  EXPECT_TRUE(WaitUntil([&] { return FPage->StatusText() == told; })) << FPage->StatusText().toStdString();
  EXPECT_TRUE(Rows().isEmpty());
  const auto* empty = FPage->findChild<QLabel*>(u"laCloudProjectEmpty"_s);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->isVisible());
  EXPECT_EQ(empty->text(), told);
  ASSERT_TRUE(FPage->RunPopupMenuItem(u"Refresh"_s));
  EXPECT_TRUE(WaitUntil([&] { return Rows() == QStringList{u"Sales Team"_s, u"Support"_s}; }))
    << Rows().join(u',').toStdString();
  EXPECT_TRUE(WaitUntil([&] { return FPage->StatusText() == u"2 Projects"_s; })) << FPage->StatusText().toStdString();
}

class StartPageCloudHeld : public StartPageCloudMenu {
protected:
  StartPageCloudHeld() { FProjectsHeld = true; }
  // The texts of running operations, as the program's start fills them.
  void SetUp() override
  {
    InitializeOperationNames();
    StartPageCloudMenu::SetUp();
  }
  void TearDown() override
  {
    StartPageCloudMenu::TearDown();
    FinalizeOperationNames();
  }
};

// While the first read of the account's projects runs, the cloud's view and the status bar say
// that the projects are being read: no count of none, no invitation to create a first project.
TEST_F(StartPageCloudHeld, TheCloudViewSaysThatItsProjectsAreBeingReadWhileTheReadRuns)
{
  const QString reading = u"Syncing Projects..."_s;
  ASSERT_TRUE(WaitUntil([&] { return FService.HeldRequests() == 1; }));
  EXPECT_TRUE(WaitUntil([&] { return FPage->StatusText() == reading; })) << FPage->StatusText().toStdString();
  EXPECT_TRUE(Rows().isEmpty());
  const auto* empty = FPage->findChild<QLabel*>(u"laCloudProjectEmpty"_s);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->isVisible());
  EXPECT_EQ(empty->text(), reading);
  FService.ReleaseHeld();
  EXPECT_TRUE(WaitUntil([&] { return Rows() == QStringList{u"Sales Team"_s, u"Support"_s}; }))
    << Rows().join(u',').toStdString();
  EXPECT_TRUE(WaitUntil([&] { return FPage->StatusText() == u"2 Projects"_s; })) << FPage->StatusText().toStdString();
}

// Signed in as a member who may only read both projects.
class StartPageCloudReader : public StartPageCloudMenu {
protected:
  StartPageCloudReader() { FSignInId = ReaderId; }
};

// The reader renames a workspace of the project as any member does; the service refuses it, the
// box says why, and the row keeps the service's name with nothing left waiting to go up.
TEST_F(StartPageCloudReader, ARefusedWorkspaceRenameIsToldWithItsReasonAndTheOldNameStays)
{
  OpenSalesTeam();
  QStringList boxes;
  SetMessagePresenter([&boxes](const QString& message, int) { boxes.append(message); });
  const auto restore = qScopeGuard([] { SetMessagePresenter({}); });
  RenameRow(u"Regional Sales"_s, u"North Sales"_s);
  ASSERT_TRUE(WaitUntil([&] { return !boxes.isEmpty(); }));
  EXPECT_EQ(boxes,
            QStringList{u"\"Regional Sales\" could not be renamed.\n\nA member who may only read cannot change objects."_s});
  EXPECT_TRUE(WaitUntil([&] { return Rows() == QStringList{u"Regional Sales"_s}; })) << Rows().join(u',').toStdString();
  EXPECT_EQ(ServiceWorkspace()->Name, u"Regional Sales"_s);
  EXPECT_EQ(FirstEntryOf(u"Regional Sales"_s), u"Open Workspace"_s);
  Settle();
  EXPECT_EQ(Rows(), QStringList{u"Regional Sales"_s});
}

// Delete Project is offered to a member as to the owner; the service takes it from the owner
// alone, so the box gives its reason and the project stays, listed and on the service.
TEST_F(StartPageCloudReader, DeleteProjectIsOfferedAndItsRefusalToldWithTheReason)
{
  TItems shared = OwnProjectItems;
  shared.insert(5, {u"Quit Project..."_s, true});
  ASSERT_TRUE(Select(u"Sales Team"_s));
  EXPECT_EQ(FPage->PopupMenuItems(), shared);
  QStringList boxes;
  SetMessagePresenter([&boxes](const QString& message, int) { boxes.append(message); });
  const auto restore = qScopeGuard([] { SetMessagePresenter({}); });
  AnswerNextDeleteBox(true);
  ASSERT_TRUE(FPage->RunPopupMenuItem(u"Delete Project"_s));
  ASSERT_TRUE(WaitUntil([&] { return !boxes.isEmpty(); }));
  EXPECT_EQ(boxes, QStringList{u"Not everything selected could be deleted.\n\nOnly the project's owner may delete it."_s});
  Settle();
  EXPECT_EQ(Rows(), (QStringList{u"Sales Team"_s, u"Support"_s}));
  EXPECT_EQ(FService.Projects().size(), 2);
}

// "New Group" makes the group on the service under the name the engine gives it and opens the
// new row's caption for the user's own name, which goes to the service too.
TEST_F(StartPageCloudGroups, NewGroupIsMadeOnTheServiceAndItsCaptionOpensForItsName)
{
  OpenSalesTeam();
  Settle();
  FWindow->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow));
  ClearSelection();
  ASSERT_TRUE(FPage->RunPopupMenuItem(u"New Group"_s));
  QLineEdit* editor = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    editor = View()->viewport()->findChild<QLineEdit*>();
    return editor && editor->isVisible();
  }));
  EXPECT_EQ(editor->text(), u"New Group"_s);
  EXPECT_EQ(ServiceGroups().keys(), QStringList{u"New Group"_s});
  editor->selectAll();
  editor->insert(u"Regions"_s);
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_TRUE(WaitUntil([&] { return ServiceGroups().keys() == QStringList{u"Regions"_s}; }))
    << ServiceGroups().keys().join(u',').toStdString();
  EXPECT_TRUE(WaitUntil([&] { return Rows() == QStringList{u"Regional Sales"_s, u"Regions"_s}; }))
    << Rows().join(u',').toStdString();
}

// "Move To" lists the project's groups in natural order, an ampersand as itself; the chosen group
// takes the workspace off the project's level. Inside the group its own entry cannot be picked,
// "New Group" is off, and "Exclude From Group" brings the workspace back.
TEST_F(StartPageCloudGroups, MoveToPutsAWorkspaceIntoAGroupAndExcludeFromGroupTakesItOut)
{
  FService.AddGroup(FSales, u"Group 10"_s);
  FService.AddGroup(FSales, u"Group 2"_s);
  FService.AddGroup(FSales, u"R&D"_s);
  OpenSalesTeam({u"Group 10"_s, u"Group 2"_s, u"R&D"_s, u"Regional Sales"_s});
  ASSERT_TRUE(Select(u"Regional Sales"_s));
  EXPECT_EQ(ItemsOf(SubMenu({u"Manage Group"_s})),
            (TItems{{u"New Group"_s, true}, {u"Move To"_s, true}, {u"Exclude From Group"_s, false}}));
  QMenu* moveTo = SubMenu({u"Manage Group"_s, u"Move To"_s});
  EXPECT_EQ(ItemsOf(moveTo), (TItems{{u"Group 2"_s, true}, {u"Group 10"_s, true}, {u"R&&D"_s, true}}));
  ASSERT_TRUE(Trigger(moveTo, u"Group 2"_s));
  EXPECT_TRUE(WaitUntil([&] { return ServiceGroups().value(u"Group 2"_s) == QStringList{u"Regional Sales"_s}; }));
  EXPECT_TRUE(WaitUntil([&] { return Rows() == QStringList{u"Group 10"_s, u"Group 2"_s, u"R&D"_s}; }))
    << Rows().join(u',').toStdString();

  OpenGroup(u"Group 2"_s, {u"Regional Sales"_s});
  ASSERT_TRUE(Select(u"Regional Sales"_s));
  EXPECT_EQ(ItemsOf(SubMenu({u"Manage Group"_s})),
            (TItems{{u"New Group"_s, false}, {u"Move To"_s, true}, {u"Exclude From Group"_s, true}}));
  EXPECT_EQ(ItemsOf(SubMenu({u"Manage Group"_s, u"Move To"_s})),
            (TItems{{u"Group 2"_s, false}, {u"Group 10"_s, true}, {u"R&&D"_s, true}}));
  ClearSelection();
  const TItems empty = FPage->PopupMenuItems();
  EXPECT_TRUE(empty.contains(std::pair{u"New Group"_s, false}));
  ASSERT_TRUE(Select(u"Regional Sales"_s));
  ASSERT_TRUE(Trigger(SubMenu({u"Manage Group"_s}), u"Exclude From Group"_s));
  EXPECT_TRUE(WaitUntil([&] { return ServiceGroups().value(u"Group 2"_s).isEmpty(); }));
  EXPECT_TRUE(WaitUntil([&] { return Rows().isEmpty(); })) << Rows().join(u',').toStdString();
  EXPECT_TRUE(FService.Project(FSales).Objects.value(0).GroupUuid.isEmpty());
}

// A group's menu; "Delete Group" asks first and leaves the group's workspaces in the project.
TEST_F(StartPageCloudGroups, DeleteGroupAsksAndLeavesItsWorkspacesInTheProject)
{
  FService.AddGroup(FSales, u"Archive"_s, {FWorkspace});
  OpenSalesTeam({u"Archive"_s});
  ASSERT_TRUE(Select(u"Archive"_s));
  EXPECT_EQ(FPage->PopupMenuItems(), (TItems{{u"New Group"_s, true},
                                             {u"Delete Group"_s, true},
                                             {u"Rename"_s, true},
                                             {u"-"_s, true},
                                             {u"Open Containing Folder..."_s, true},
                                             {u"-"_s, true},
                                             {u"Refresh"_s, true}}));
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
    ASSERT_TRUE(Select(u"Archive"_s));
    AnswerNextDeleteBox(confirm);
    ASSERT_TRUE(FPage->RunPopupMenuItem(u"Delete Group"_s));
    const QStringList listed = confirm ? QStringList{u"Regional Sales"_s} : QStringList{u"Archive"_s};
    EXPECT_TRUE(WaitUntil([&] { return Rows() == listed; })) << Rows().join(u',').toStdString();
    EXPECT_EQ(ServiceGroups().isEmpty(), confirm);
  }
  EXPECT_TRUE(ServiceWorkspace());
}

// A name another group has is refused with the reason, and so is a new group the service cannot
// make now; the list stays as it was.
TEST_F(StartPageCloudGroups, GroupRefusalsAreToldWithTheirReason)
{
  FService.AddGroup(FSales, u"Archive"_s);
  FService.AddGroup(FSales, u"Regions"_s);
  const QStringList listed = {u"Archive"_s, u"Regional Sales"_s, u"Regions"_s};
  OpenSalesTeam(listed);
  CaptureBoxes();
  RenameRow(u"Regions"_s, u"archive"_s);
  ASSERT_TRUE(WaitUntil([&] { return !FBoxes.isEmpty(); }));
  EXPECT_EQ(FBoxes.first(),
            u"\"Regions\" could not be renamed.\n\n\"Sales Team\" already has a group named \"archive\"."_s);
  Settle();
  EXPECT_EQ(Rows(), listed);

  CaptureBoxes();
  FService.FailCall(TCloudFault::ServerError, u"POST"_s, u"/projects/%1/groups"_s.arg(FSales));
  ClearSelection();
  ASSERT_TRUE(FPage->RunPopupMenuItem(u"New Group"_s));
  ASSERT_TRUE(WaitUntil([&] { return !FBoxes.isEmpty(); }));
  EXPECT_EQ(FBoxes, QStringList{u"No group could be added to \"Sales Team\".\n\nThe project store is not reachable."_s});
  Settle();
  EXPECT_EQ(Rows(), listed);
  EXPECT_EQ(ServiceGroups().keys(), (QStringList{u"Archive"_s, u"Regions"_s}));
}

} // namespace
