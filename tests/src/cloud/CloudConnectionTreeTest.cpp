// The connection tree with a signed-in cloud account, against the tests' cloud service through the
// real client: the cloud with its projects (the user's own before those shared by others) beside
// the local project, empty rows taken away on request, the tree following a sign-out; and the
// connection manager's cloud commands: the menu per kind of row, quitting and deleting a project,
// copying a connection between the local project and a cloud project, the spinner of a row whose
// sync runs, a drag held over a collapsed row opening it; and the manager's picture
// with the cloud in both themes at 1x and 2x.
#include "src/cloud/CloudFormsFixture.h"

#include "model/CMProject.h"
#include "model/CMServer.h"
#include "model/CMServerObjectTypeRows.h"
#include "model/ConnectionTreeModel.h"
#include "model/SignedInClouds.h"
#include "shell/ManageConnectionsForm.h"

#include "sql/EngineConnectionStore.h"
#include "sql/EngineServers.h"
#include "store/EngineContext.h"
#include "store/EngineObjectStore.h"
#include "support/ContrastShots.h"
#include "support/RecordingManageHost.h"

#include <QAbstractItemModelTester>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QMenu>
#include <QMimeData>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

const QString ColleagueId = u"colleague@example.com"_s;

class CloudConnectionTree : public CloudFormsFixture {
protected:
  void SetUp() override
  {
    CloudFormsFixture::SetUp();
    RegisterServerObjectTypeRows();
    FService.AddAccount({ColleagueId, CloudPassword, u"Casey"_s, u"Colleague"_s});
    FSales = FService.AddProject(CloudUserId, u"Sales"_s);
    FService.AddObject(FSales, {QString(), u"connection"_s, u"Team Warehouse"_s, 1, ConnectionContent(u"Team Warehouse"_s)});
    FEmpty = FService.AddProject(CloudUserId, u"Archive"_s);
    FSupport = FService.AddProject(ColleagueId, u"Support"_s);
    FService.AddMember(FSupport, {FService.Account(CloudUserId).UserUuid, CloudUserId, 2, true});
    FService.AddObject(FSupport, {QString(), u"connection"_s, u"Help Desk"_s, 1, ConnectionContent(u"Help Desk"_s)});
  }
  void TearDown() override
  {
    FForm.reset();
    FThreads.WaitThreadsTerminate();
    QCoreApplication::processEvents();
    CloudFormsFixture::TearDown();
    UnregisterServerObjectTypeRows();
  }

  // A connection in the stored form of the saved connections, as another device uploads it.
  static QByteArray ConnectionContent(const QString& name)
  {
    Engine::RegisterServerTypes();
    const TDeverirHandle scratch = Engine::CreateObject(Engine::TObjectType(ObjectTypeNumber::Project), 0);
    const TDeverirHandle server = Engine::ConnectionFromJson(
      scratch, {{u"type"_s, Engine::ServerTypeOf(Engine::TServerKind(0))}, {u"name"_s, name}});
    const QByteArray json = QJsonDocument(Engine::ConnectionToJson(server)).toJson();
    Engine::DestroyObject(scratch);
    return json;
  }
  // The context's local project, where the saved connections are kept.
  TDeverirHandle LocalProject() const
  {
    const std::optional<Engine::TPropertyValue> project =
      Engine::ReadObjectProperty(Engine::ContextObject(FContext.Handle()), 3);
    return project ? std::get<Engine::THandleRef>(*project).Handle : 0;
  }
  // Signed in to the public cloud, its projects and connections fetched and listed.
  void SignInAndSync()
  {
    FCloud = CCDeverir->deverirSyncDefineCloudInstance(u"public"_s, FService.Address(), true);
    CCDeverir->deverirSyncSignIn(FCloud, CloudUserId, CloudPassword, nullptr);
    ASSERT_TRUE(SignedIn());
    ASSERT_TRUE(CCDeverir->deverirSyncBigSync(FCloud, true, false, false, nullptr));
    QTRY_VERIFY(!ListedClouds().isEmpty());
  }
  TCMContext& Context() const { return *FMainForm->CMContext(); }

  // The rows as the user reads them, a level deeper indented by two blanks.
  static QStringList Rows(const QAbstractItemModel& model, const QModelIndex& parent = {}, const QString& indent = {})
  {
    QStringList rows;
    for (int row = 0; row < model.rowCount(parent); ++row) {
      const QModelIndex index = model.index(row, 0, parent);
      rows.append(indent + index.data().toString());
      rows.append(Rows(model, index, indent + u"  "_s));
    }
    return rows;
  }
  static QModelIndex Find(const QAbstractItemModel& model, const QString& text, const QModelIndex& parent = {})
  {
    for (int row = 0; row < model.rowCount(parent); ++row) {
      const QModelIndex index = model.index(row, 0, parent);
      if (index.data().toString() == text)
        return index;
      if (const QModelIndex found = Find(model, text, index); found.isValid())
        return found;
    }
    return {};
  }

  TManageConnectionsForm& OpenManager()
  {
    FForm = std::make_unique<TManageConnectionsForm>(FHost, LocalProject());
    FTester = std::make_unique<QAbstractItemModelTester>(FForm->Model(),
                                                         QAbstractItemModelTester::FailureReportingMode::Fatal);
    FForm->ShowClouds(&Context());
    FForm->PrepareShow(0, false, false);
    FForm->show();
    return *FForm;
  }
  // Selects the row of that text as a click does.
  void Pick(const QString& text)
  {
    const QModelIndex index = Find(*FForm->Tree()->model(), text);
    ASSERT_TRUE(index.isValid()) << text.toStdString();
    FForm->Tree()->setCurrentIndex(index);
  }
  // The entries of the prepared right-click menu that show, with "(off)" after a disabled one.
  QStringList MenuEntries()
  {
    QStringList entries;
    for (QAction* action : FForm->PreparedRightClickMenu()->actions())
      if (action->isVisible() && !action->isSeparator())
        entries.append(action->text() + (action->isEnabled() ? QString() : u" (off)"_s));
    return entries;
  }
  // Drops the connection of that row onto the row of the other text.
  void Drop(const QString& connection, const QString& onto)
  {
    TConnectionTreeModel& model = *FForm->Model();
    const QModelIndex source = Find(model, connection);
    const QModelIndex target = Find(model, onto);
    ASSERT_TRUE(source.isValid() && target.isValid());
    std::unique_ptr<QMimeData> data(model.mimeData({source}));
    ASSERT_TRUE(model.canDropMimeData(data.get(), Qt::MoveAction, -1, 0, target));
    model.dropMimeData(data.get(), Qt::MoveAction, -1, 0, target);
  }

  QString FSales, FEmpty, FSupport;
  TDeverirHandle FCloud = 0;
  TRecordingManageHost FHost;
  std::unique_ptr<TManageConnectionsForm> FForm;
  std::unique_ptr<QAbstractItemModelTester> FTester;
};

TEST_F(CloudConnectionTree, TheSignedInCloudShowsItsProjectsBesideTheLocalOneAndGoesAtSignOut)
{
  SignInAndSync();
  TConnectionTreeModel model;
  const QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_TRUE(HasActiveCloudSignIn(&Context()));
  model.Refresh(Context(), true, {});
  const QString local = model.index(0, 0).data().toString();
  EXPECT_TRUE(dynamic_cast<TCMProject*>(model.ObjectAt(model.index(0, 0))));
  // The user's own projects by name, then the one a colleague shares.
  EXPECT_EQ(Rows(model), (QStringList{local, u"Deverir Cloud"_s, u"  Archive"_s, u"  Sales"_s, u"    Team Warehouse"_s,
                                      u"  Support"_s, u"    Help Desk"_s}));
  const QModelIndex cloud = model.index(1, 0);
  EXPECT_EQ(model.CloudOf(Find(model, u"Help Desk"_s)), model.ObjectAt(cloud));
  EXPECT_EQ(model.ProjectOf(Find(model, u"Help Desk"_s)), model.ObjectAt(Find(model, u"Support"_s)));

  // A second refresh keeps every row object; the empty project and the empty local project go on
  // request, the cloud with projects stays.
  const QPersistentModelIndex sales(Find(model, u"Sales"_s));
  model.Refresh(Context(), true, {});
  EXPECT_TRUE(sales.isValid());
  model.RemoveEmptyCloudNodes();
  model.RemoveEmptyProjectNodes();
  EXPECT_EQ(Rows(model), (QStringList{u"Deverir Cloud"_s, u"  Sales"_s, u"    Team Warehouse"_s, u"  Support"_s, u"    Help Desk"_s}));

  // Signed out, the cloud goes with its projects; without the local project nothing is left.
  CCDeverir->deverirSyncSignOut(FCloud, nullptr);
  EXPECT_FALSE(HasActiveCloudSignIn(&Context()));
  model.Refresh(Context(), true, {});
  EXPECT_EQ(Rows(model), QStringList{local});
  model.Refresh(Context(), false, {});
  EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(CloudConnectionTree, TheManagersMenuOffersWhatEachRowTakes)
{
  SignInAndSync();
  TManageConnectionsForm& form = OpenManager();
  const QString local = form.Tree()->model()->index(0, 0).data().toString();
  const struct {
    QString Row;
    QStringList Entries;
  } cases[] = {
    {u"Deverir Cloud"_s, {u"New Project..."_s, u"Refresh"_s}},
    {local, {u"New Connection"_s, u"New Group"_s, u"Refresh (off)"_s}},
    {u"Sales"_s, {u"New Connection"_s, u"New Group"_s, u"New Project..."_s, u"Delete Project"_s, u"Refresh"_s}},
    {u"Support"_s,
     {u"New Connection"_s, u"New Group"_s, u"New Project..."_s, u"Delete Project"_s, u"Quit Project"_s, u"Refresh"_s}},
    {u"Team Warehouse"_s,
     {u"New Connection"_s, u"Edit Connection..."_s, u"Delete Connection"_s, u"Duplicate Connection..."_s,
      u"Manage Group"_s, u"Refresh"_s}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Row.toStdString());
    Pick(c.Row);
    EXPECT_EQ(MenuEntries(), c.Entries);
  }
  // The New menu: a cloud takes projects only.
  Pick(u"Deverir Cloud"_s);
  QStringList enabled;
  for (QAction* entry : form.PreparedNewMenu()->actions())
    if (!entry->isSeparator() && entry->isEnabled())
      enabled.append(entry->text());
  EXPECT_EQ(enabled, QStringList{u"New Project"_s});
}

// While Refresh syncs the cloud its row shows the turning spinner in place of its icon, and its own
// icon again once the service answered; the spinner's timer stops with the last such row.
TEST_F(CloudConnectionTree, TheCloudRowShowsTheSpinnerWhileItsSyncRuns)
{
  SignInAndSync();
  TManageConnectionsForm& form = OpenManager();
  Pick(u"Deverir Cloud"_s);
  FService.HoldCall(u"GET"_s, u"/projects"_s);
  form.PreparedRightClickMenu();
  form.acRefreshConnections->trigger();
  EXPECT_TRUE(form.IsAnimating());
  const int first = form.LoadingFrameOf(FCloud);
  EXPECT_GE(first, 0);
  QTRY_VERIFY(form.LoadingFrameOf(FCloud) != first);
  EXPECT_EQ(form.LoadingFrameOf(form.Model()->ObjectAt(Find(*form.Model(), u"Sales"_s))->FCCHandle), -1)
    << "only the row whose work runs turns";
  FService.ReleaseHeld();
  QTRY_VERIFY(!form.IsAnimating());
  EXPECT_EQ(form.LoadingFrameOf(FCloud), -1);
}

// A connection dragged over a collapsed project opens it once held there a second, not before.
TEST_F(CloudConnectionTree, ADragHeldOverACollapsedRowOpensIt)
{
  SignInAndSync();
  TManageConnectionsForm& form = OpenManager();
  QTreeView& tree = *form.Tree();
  const QModelIndex support = Find(*tree.model(), u"Support"_s);
  ASSERT_TRUE(support.isValid());
  tree.collapse(support);
  TConnectionTreeModel& model = *form.Model();
  std::unique_ptr<QMimeData> data(model.mimeData({Find(model, u"Team Warehouse"_s)}));
  const QPoint over = tree.visualRect(support).center();
  QDragEnterEvent enter(over, Qt::MoveAction, data.get(), Qt::LeftButton, {});
  QCoreApplication::sendEvent(tree.viewport(), &enter);
  QDragMoveEvent move(over, Qt::MoveAction, data.get(), Qt::LeftButton, {});
  QCoreApplication::sendEvent(tree.viewport(), &move);
  QElapsedTimer held;
  held.start();
  QTRY_VERIFY_WITH_TIMEOUT(tree.isExpanded(support), 5000);
  EXPECT_GE(held.elapsed(), 900) << "opened before the drag was held there";
  QDragLeaveEvent leave;
  QCoreApplication::sendEvent(tree.viewport(), &leave);
}

TEST_F(CloudConnectionTree, QuittingAndDeletingAProjectAskFirstAndTheTreeFollowsTheService)
{
  SignInAndSync();
  TManageConnectionsForm& form = OpenManager();
  const auto shown = [&](const QString& text) { return Find(*form.Tree()->model(), text).isValid(); };

  // Cancelled, nothing is sent.
  Pick(u"Support"_s);
  FHost.ConfirmAnswer = false;
  FService.ClearRequests();
  form.acQuitProject->trigger();
  EXPECT_EQ(FHost.Questions, QStringList{u"Are you sure to quit the project?"_s});
  EXPECT_TRUE(FService.Requests().isEmpty());

  FHost.ConfirmAnswer = true;
  form.acQuitProject->trigger();
  QTRY_VERIFY(!shown(u"Support"_s));
  EXPECT_TRUE(shown(u"Sales"_s));

  FHost.Questions.clear();
  Pick(u"Archive"_s);
  form.acDeleteProject->trigger();
  EXPECT_EQ(FHost.Questions, QStringList{u"Are you sure you want to delete \"Archive\"?"_s});
  QTRY_VERIFY(!shown(u"Archive"_s));
  EXPECT_EQ(FService.Projects().size(), 2);
  EXPECT_TRUE(FHost.Errors.isEmpty()) << FHost.Errors.join(u" | "_s).toStdString();
}

TEST_F(CloudConnectionTree, DeletingAProjectOfAnotherOwnerIsRefusedWithTheServicesReason)
{
  SignInAndSync();
  TManageConnectionsForm& form = OpenManager();
  FHost.ConfirmAnswer = true;
  Pick(u"Support"_s);
  form.acDeleteProject->trigger();
  QTRY_COMPARE(FHost.Errors, QStringList{u"Only the project's owner may delete it."_s});
  EXPECT_TRUE(Find(*form.Tree()->model(), u"Support"_s).isValid());
  EXPECT_EQ(FService.Projects().size(), 3);
}

TEST_F(CloudConnectionTree, AConnectionDroppedOnAnotherProjectIsCopiedThereOnceConfirmed)
{
  SignInAndSync();
  TManageConnectionsForm& form = OpenManager();
  const QString local = form.Tree()->model()->index(0, 0).data().toString();

  // From the cloud into the local project, without its queries.
  FHost.ConfirmAnswer = true;
  FHost.IncludeAnswer = false;
  Drop(u"Help Desk"_s, local);
  EXPECT_EQ(FHost.Questions.value(0), u"Are you sure you want to copy connection \"Help Desk\" to project \"%1\"?"_s.arg(local));
  QTRY_VERIFY(Find(*form.Model(), u"Help Desk"_s, form.Model()->index(0, 0)).isValid());
  EXPECT_TRUE(Find(*form.Model(), u"Support"_s).isValid());

  // From the local project into a cloud project: the service gets the copy and the tree shows it.
  FHost.Questions.clear();
  Drop(u"Help Desk"_s, u"Sales"_s);
  EXPECT_EQ(FHost.Questions.value(0), u"Are you sure you want to copy connection \"Help Desk\" to project \"Sales\"?"_s);
  QTRY_COMPARE(FService.Project(FSales).Objects.size(), 2);
  QTRY_VERIFY(Find(*form.Model(), u"Help Desk"_s, Find(*form.Model(), u"Sales"_s)).isValid());

  // Declined, nothing is copied.
  FHost.ConfirmAnswer = false;
  Drop(u"Team Warehouse"_s, u"Support"_s);
  EXPECT_EQ(FService.Project(FSupport).Objects.size(), 1);
  EXPECT_TRUE(FHost.Errors.isEmpty()) << FHost.Errors.join(u" | "_s).toStdString();
}

TEST_F(CloudConnectionTree, TheManagersCloudRowsReadWellInBothThemesAtBothRatios)
{
  SignInAndSync();
  TManageConnectionsForm& form = OpenManager();
  Pick(u"Sales"_s);
  // Every row's text, beside its icon, against the row's own background (the selection's too).
  const auto places = [&] {
    QList<TContrastPlace> rows;
    QTreeView* tree = form.Tree();
    const std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
      for (int row = 0; row < tree->model()->rowCount(parent); ++row) {
        const QModelIndex index = tree->model()->index(row, 0, parent);
        const QRect rect = tree->visualRect(index).adjusted(22, 1, 0, -1);
        const int width = tree->fontMetrics().horizontalAdvance(index.data().toString()) + 4;
        rows.append({index.data().toString().toStdString(),
                     QRect(tree->viewport()->mapTo(&form, rect.topLeft()), QSize(width, rect.height()))});
        walk(index);
      }
    };
    walk({});
    return rows;
  };
  const std::vector<TMendShot> shots = ExpectContrastInShots(&form, u"manager-cloud-tree"_s, places, {}, u"cloud"_s);
  EXPECT_EQ(shots.size(), 4u);
  // A cloud project wears the project picture, not the local project's.
  const auto iconOf = [&](const TMendShot& shot, const QString& row) {
    const QRect rect = form.Tree()->visualRect(Find(*form.Tree()->model(), row));
    const QRect icon(form.Tree()->viewport()->mapTo(&form, rect.topLeft() + QPoint(2, 1)), QSize(16, 16));
    return shot.Image.copy(DeviceArea(shot.Image, icon));
  };
  for (const TMendShot& shot : shots)
    EXPECT_NE(iconOf(shot, u"Archive"_s), iconOf(shot, form.Tree()->model()->index(0, 0).data().toString()))
      << ShotName(shot);
}

} // namespace
