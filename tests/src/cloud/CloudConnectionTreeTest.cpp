// The connection tree with a signed-in cloud account, against the tests' cloud service through the
// real client: the cloud with its projects (the user's own before those shared by others) beside
// the local project, empty rows taken away on request, the tree following a sign-out; and the
// connection manager's cloud commands: the menu per kind of row, quitting and deleting a project,
// copying a connection between the local project and a cloud project, the spinner of a row whose
// sync runs, a drag held over a collapsed row opening it; the manager's picture with the cloud in
// both themes at 1x and 2x; and the connection pickers over two signed-in clouds: the settings
// picker lists every cloud's projects beside the local connections without empty rows, and the
// add-data-source wizard's linking tree keeps the user to one project once a connection is ticked
// and synchronises a cloud from its right-click menu.
#include "src/cloud/CloudFormsFixture.h"

#include "model/CMProject.h"
#include "model/CMServer.h"
#include "model/CMServerObjectTypeRows.h"
#include "model/ConnectionTreeModel.h"
#include "model/SignedInClouds.h"
#include "shell/AddDataSourceConnectionForm.h"
#include "shell/CheckableConnectionsModel.h"
#include "shell/ListConnectionsForm.h"
#include "shell/ManageConnectionsForm.h"

#include "sql/EngineConnectionStore.h"
#include "sql/EngineServers.h"
#include "store/EngineContext.h"
#include "store/EngineObjectStore.h"
#include "support/ContrastShots.h"
#include "support/FakeConnectionEditor.h"
#include "support/ModelRows.h"
#include "support/RecordingManageHost.h"
#include "support/SampleWorkspace.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QMenu>
#include <QMimeData>
#include <QRadioButton>
#include <QTest>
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
    FWarehouse = FService.AddObject(
      FSales, {QString(), u"connection"_s, u"Team Warehouse"_s, 1, ConnectionContent(u"Team Warehouse"_s)});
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
    return FindRowShowing(model, text, parent);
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

  QString FSales, FEmpty, FSupport, FWarehouse;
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

// A second signed-in cloud (a private one on a service of its own) with a project of its own, and
// a local connection of another kind.
class CloudConnectionPickers : public CloudConnectionTree {
protected:
  void SetUp() override
  {
    CloudConnectionTree::SetUp();
    FOther.AddAccount({CloudUserId, CloudPassword});
    const QString field = FOther.AddProject(CloudUserId, u"Field"_s);
    FOther.AddObject(field, {QString(), u"connection"_s, u"Depot"_s, 1, ConnectionContent(u"Depot"_s)});
    FOther.AddProject(CloudUserId, u"Drafts"_s);
    FLaptop =
      Engine::ConnectionFromJson(LocalProject(), {{u"type"_s, Engine::ServerTypeOf(Engine::TServerKind::Sqlite)}});
    ASSERT_NE(FLaptop, 0u);
    Engine::TObjectWriter(FLaptop).Set(Engine::ServerProp::Name, u"Laptop DB"_s);
  }
  void SignInToBoth()
  {
    SignInAndSync();
    // Saved as the private cloud dialog saves one.
    FPrivate = CCDeverir->deverirSyncSavePrivateCloud(0, u"127.0.0.1"_s, FOther.Port(), false, false);
    ASSERT_NE(FPrivate, 0u);
    CCDeverir->deverirSyncSignIn(FPrivate, CloudUserId, CloudPassword, nullptr);
    ASSERT_TRUE(CCDeverir->deverirSyncIsSignedIn(Engine::CloudInstanceUuidOf(FPrivate)));
    ASSERT_TRUE(CCDeverir->deverirSyncBigSync(FPrivate, true, false, false, nullptr));
    QTRY_COMPARE(SignedInClouds(&Context()).size(), 2);
  }
  static QStringList Shown(const QTreeView& view) { return Rows(*view.model(), view.rootIndex()); }
  // The rows as Rows reads them, " (off)" after a disabled one.
  static QStringList ShownWithState(const QAbstractItemModel& model, const QModelIndex& parent = {},
                                    const QString& indent = {})
  {
    QStringList rows;
    for (int row = 0; row < model.rowCount(parent); ++row) {
      const QModelIndex index = model.index(row, 0, parent);
      rows.append(indent + index.data().toString() + (model.flags(index) & Qt::ItemIsEnabled ? u""_s : u" (off)"_s));
      rows.append(ShownWithState(model, index, indent + u"  "_s));
    }
    return rows;
  }

  TCloudTestService FOther;
  TDeverirHandle FPrivate = 0;
  TDeverirHandle FLaptop = 0;
};

TEST_F(CloudConnectionPickers, TheSettingsPickerListsEveryCloudsProjectsBesideTheLocalConnectionsWithoutEmptyRows)
{
  SignInToBoth();
  TChartsListConnectionsForm picker;
  const QAbstractItemModelTester tester(picker.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  picker.SetCMContext(&Context());
  picker.PrepareShow(ccUnknown, -1);
  const QStringList all = Shown(*picker.vtConnections);
  ASSERT_GE(all.size(), 2);
  const QString local = all.first();
  const QString other = all.value(all.indexOf(u"    Help Desk"_s) + 1);
  EXPECT_EQ(all, (QStringList{local, u"  Laptop DB"_s, u"Deverir Cloud"_s, u"  Sales"_s, u"    Team Warehouse"_s,
                              u"  Support"_s, u"    Help Desk"_s, other, u"  Field"_s, u"    Depot"_s}))
    << all.join(u" | "_s).toStdString();
  EXPECT_FALSE(other.startsWith(u' ')) << "the private cloud stands at the top";
  EXPECT_TRUE(picker.laEmpty->isHidden());

  // A project a colleague shares shows its owner after its name; the user's own does not.
  const QAbstractItemModel& rows = *picker.vtConnections->model();
  EXPECT_EQ(Find(rows, u"Support"_s).data(TCheckableConnectionsModel::OwnerNameRole).toString(), u"Casey Colleague"_s);
  EXPECT_FALSE(Find(rows, u"Sales"_s).data(TCheckableConnectionsModel::OwnerNameRole).isValid());
  picker.resize(390, 390);
  picker.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
  const QImage shot = picker.vtConnections->viewport()->grab().toImage();
  const auto inkAfterName = [&](const QString& name) {
    const QRect row = picker.vtConnections->visualRect(Find(rows, name));
    const int from = row.left() + 24 + picker.vtConnections->fontMetrics().horizontalAdvance(name + u"  "_s);
    const QColor background = shot.pixelColor(shot.width() - 2, row.center().y());
    int ink = 0;
    for (int x = from; x < shot.width() - 2; ++x)
      for (int y = row.top() + 2; y < row.bottom() - 1; ++y)
        ink += shot.pixelColor(x, y) != background ? 1 : 0;
    return ink;
  };
  EXPECT_GT(inkAfterName(u"Support"_s), 20) << "no owner drawn after the shared project";
  EXPECT_EQ(inkAfterName(u"Sales"_s), 0) << "something drawn after the user's own project";

  // Only a connection row is taken.
  picker.vtConnections->setCurrentIndex(Find(rows, u"Field"_s));
  EXPECT_FALSE(picker.btOK->isEnabled());
  EXPECT_EQ(picker.ObtainSelectedConnection(), 0u);
  picker.vtConnections->setCurrentIndex(Find(rows, u"Depot"_s));
  EXPECT_TRUE(picker.btOK->isEnabled());
  auto* depot = dynamic_cast<TCMServer*>(ObtainCMBase(picker.ObtainSelectedConnection(), false));
  ASSERT_TRUE(depot);
  {
    const TCMReadAccess access(*depot);
    EXPECT_EQ(depot->GetCCCloud(), FPrivate);
  }

  // The search keeps the clouds and projects above what matches.
  picker.edFilter->setText(u"dep"_s);
  EXPECT_EQ(Shown(*picker.vtConnections), (QStringList{other, u"  Field"_s, u"    Depot"_s}));
  picker.edFilter->clear();

  // A kind only the local project holds shows as a flat list; a kind nobody holds, the empty text.
  const struct {
    TCCConnType Type;
    QStringList Rows;
  } kinds[] = {{ccSQLITE, {u"Laptop DB"_s}}, {ccPGSQL, {}}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(int(kind.Type));
    TChartsListConnectionsForm narrowed;
    narrowed.SetCMContext(&Context());
    narrowed.PrepareShow(kind.Type, -1);
    EXPECT_EQ(Shown(*narrowed.vtConnections), kind.Rows);
    EXPECT_EQ(narrowed.laEmpty->isHidden(), !kind.Rows.isEmpty());
    EXPECT_FALSE(narrowed.btOK->isEnabled());
  }

  // Signed out of the private cloud, its rows go; the public cloud's stay.
  CCDeverir->deverirSyncSignOut(FPrivate, nullptr);
  QTRY_COMPARE(SignedInClouds(&Context()).size(), 1);
  picker.PrepareShow(ccUnknown, -1);
  EXPECT_EQ(Shown(*picker.vtConnections), (QStringList{local, u"  Laptop DB"_s, u"Deverir Cloud"_s, u"  Sales"_s,
                                                       u"    Team Warehouse"_s, u"  Support"_s, u"    Help Desk"_s}));
}

// The manager's pane of a cloud row names the cloud; only an on-premises server shows its host and
// port, and a connection row afterwards brings the connection's pane back.
TEST_F(CloudConnectionPickers, TheManagersCloudPaneTellsWhereEachCloudRuns)
{
  SignInToBoth();
  TManageConnectionsForm& form = OpenManager();
  const QAbstractItemModel& rows = *form.Tree()->model();
  QTRY_COMPARE(rows.rowCount(), 3);
  const QString privateCloud = rows.index(2, 0).data().toString();
  ASSERT_NE(privateCloud, u"Deverir Cloud"_s);
  const struct {
    QString Row, NameCaption, Host, Port;
  } clouds[] = {{u"Deverir Cloud"_s, u"Cloud Name"_s, u"--"_s, u"--"_s},
                {privateCloud, u"On-Prem Server Name"_s, u"127.0.0.1"_s, QString::number(FOther.Port())}};
  for (const auto& cloud : clouds) {
    SCOPED_TRACE(cloud.Row.toStdString());
    Pick(cloud.Row);
    EXPECT_EQ(form.VisiblePaneTitle(), u"Cloud Information"_s);
    EXPECT_EQ(form.InformationValue(cloud.NameCaption), cloud.Row);
    EXPECT_EQ(form.InformationValue(u"Host"_s), cloud.Host);
    EXPECT_EQ(form.InformationValue(u"Port"_s), cloud.Port);
  }
  EXPECT_TRUE(form.InformationValue(u"Cloud Name"_s).isEmpty()) << "the public cloud's caption stayed";
  Pick(u"Depot"_s);
  EXPECT_EQ(form.VisiblePaneTitle(), u"Connection Information"_s);
  EXPECT_EQ(form.InformationValue(u"Connection Name"_s), u"Depot"_s);
}

// The wizard on the sample workspace, on the MySQL connection page, linking for the project given
// (nil: a workspace of no project yet).
class CloudWizardLinks : public CloudConnectionPickers {
protected:
  void SetUp() override
  {
    CloudConnectionPickers::SetUp();
    FWorkspace = CCDeverir->createFormService(FormTypeChartsWorkspace);
    CCDeverir->designFormPrepareExternalFileSource(FWorkspace, SamplePath(), 0);
    CCDeverir->openFormService(FWorkspace);
    ASSERT_TRUE(CCDeverir->designFormFetch(FWorkspace));
  }
  void TearDown() override
  {
    FWizard.reset();
    FThreads.WaitThreadsTerminate();
    CCDeverir->deleteFormService(FWorkspace);
    CloudConnectionPickers::TearDown();
  }
  TChartsAddDataSourceConnectionForm& OpenOnMySql(TDeverirHandle linkProject)
  {
    FWizard = std::make_unique<TChartsAddDataSourceConnectionForm>(FEditors);
    FWizardTester = std::make_unique<QAbstractItemModelTester>(FWizard->LinkServersModel(),
                                                               QAbstractItemModelTester::FailureReportingMode::Fatal);
    FWizard->PrepareShow(FWorkspace, 0, 0, 0, {}, linkProject);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !FWizard->IsBusy(); }));
    FWizard->SelectCategory(TChartsAddDataSourceConnectionForm::ctDatabase);
    EXPECT_TRUE(FWizard->SelectServerType(ccMYSQL, 0));
    FWizard->Next();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !FWizard->IsBusy(); }));
    return *FWizard;
  }
  TDeverirHandle ProjectNamed(const QString& name) const
  {
    for (const TDeverirHandle project : Engine::ReadChildren(FCloud, Engine::CloudProp::Children))
      if (Engine::ReadText(project, Engine::ProjectProp::Name) == name)
        return project;
    return 0;
  }

  TDeverirHandle FWorkspace = 0;
  TFakeEditorFactory FEditors;
  std::unique_ptr<TChartsAddDataSourceConnectionForm> FWizard;
  std::unique_ptr<QAbstractItemModelTester> FWizardTester;
};

// A workspace of no project yet may link the connections of any signed-in cloud's project (not the
// local ones, nor empty projects); the first one ticked keeps the rest of the ticks to its project.
TEST_F(CloudWizardLinks, AWorkspaceOfNoProjectLinksAnyCloudsConnectionsOneProjectAtATime)
{
  SignInToBoth();
  TChartsAddDataSourceConnectionForm& wizard = OpenOnMySql(0);
  ASSERT_TRUE(wizard.rbLinkServer->isEnabled());
  ASSERT_TRUE(wizard.rbLinkServer->isChecked());
  const QStringList all = Shown(*wizard.vtLinkServers);
  ASSERT_EQ(all.size(), 8) << all.join(u" | "_s).toStdString();
  const QString other = all.at(5);
  EXPECT_EQ(all, (QStringList{u"Deverir Cloud"_s, u"  Sales"_s, u"    Team Warehouse"_s, u"  Support"_s,
                              u"    Help Desk"_s, other, u"  Field"_s, u"    Depot"_s}));

  TCheckableConnectionsModel& model = *wizard.LinkServersModel();
  const auto handleOf = [&](const QString& name) { return model.HandleAt(Find(model, name)); };
  model.SetChecked(handleOf(u"Depot"_s), true);
  EXPECT_EQ(ShownWithState(model), (QStringList{u"Deverir Cloud (off)"_s, u"  Sales (off)"_s,
                                                u"    Team Warehouse (off)"_s, u"  Support (off)"_s,
                                                u"    Help Desk (off)"_s, other, u"  Field"_s, u"    Depot"_s}));
  // Unticked, every project is open again; a tick in another project moves the restriction there.
  model.SetChecked(handleOf(u"Depot"_s), false);
  EXPECT_FALSE(ShownWithState(model).join(u'|').contains(u"(off)"_s));
  model.SetChecked(handleOf(u"Help Desk"_s), true);
  const QStringList support = ShownWithState(model);
  EXPECT_EQ(support.at(3), u"  Support"_s);
  EXPECT_EQ(support.at(4), u"    Help Desk"_s);
  EXPECT_EQ(support.at(2), u"    Team Warehouse (off)"_s);
  EXPECT_EQ(support.at(7), u"    Depot (off)"_s);
  EXPECT_EQ(model.Checked(), QList<TDeverirHandle>{handleOf(u"Help Desk"_s)});
}

// A workspace of a cloud project links that project's connections only, under its cloud's row; one
// of the local project its local connections, flat (none of the kind here: only a new connection).
TEST_F(CloudWizardLinks, AWorkspaceOfAProjectLinksThatProjectsConnectionsOnly)
{
  SignInToBoth();
  TChartsAddDataSourceConnectionForm& cloud = OpenOnMySql(ProjectNamed(u"Sales"_s));
  EXPECT_TRUE(cloud.rbLinkServer->isChecked());
  EXPECT_EQ(Shown(*cloud.vtLinkServers), (QStringList{u"Deverir Cloud"_s, u"  Sales"_s, u"    Team Warehouse"_s}));
  EXPECT_TRUE(cloud.vtLinkServers->isExpanded(cloud.vtLinkServers->model()->index(0, 0)));

  TChartsAddDataSourceConnectionForm& local = OpenOnMySql(LocalProject());
  EXPECT_TRUE(Shown(*local.vtLinkServers).isEmpty());
  EXPECT_FALSE(local.rbLinkServer->isEnabled());
  EXPECT_TRUE(local.rbNewServer->isChecked());
}

// Beside the linking tree the wizard describes the row picked: a cloud by its name (an on-premises
// server with its host and port), a cloud project by its owner and UUID, a cloud connection with
// its UUID.
TEST_F(CloudWizardLinks, TheInformationBesideTheLinkingTreeDescribesTheCloudProjectOrConnectionPicked)
{
  SignInToBoth();
  TChartsAddDataSourceConnectionForm& wizard = OpenOnMySql(0);
  const QAbstractItemModel& rows = *wizard.vtLinkServers->model();
  const QString privateCloud = Shown(*wizard.vtLinkServers).value(5);
  const struct {
    QString Row, Title;
    QList<std::pair<QString, QString>> Values;
    QStringList Hidden;
  } picks[] = {
    {u"Deverir Cloud"_s,
     u"Cloud Information"_s,
     {{u"Cloud Name"_s, u"Deverir Cloud"_s}, {u"Host"_s, u"--"_s}, {u"Port"_s, u"--"_s}},
     {u"On-Prem Server Name"_s, u"Connection Name"_s}},
    {privateCloud,
     u"Cloud Information"_s,
     {{u"On-Prem Server Name"_s, privateCloud},
      {u"Host"_s, u"127.0.0.1"_s},
      {u"Port"_s, QString::number(FOther.Port())}},
     {u"Cloud Name"_s}},
    {u"Sales"_s,
     u"Project Information"_s,
     {{u"Project Name"_s, u"Sales"_s}, {u"Project Owner"_s, CloudUserId}, {u"Cloud Object UUID"_s, FSales}},
     {u"Host"_s}},
    {u"Team Warehouse"_s,
     u"Connection Information"_s,
     {{u"Connection Name"_s, u"Team Warehouse"_s}, {u"Cloud Object UUID"_s, FWarehouse}},
     {u"Project Name"_s}},
  };
  for (const auto& pick : picks) {
    SCOPED_TRACE(pick.Row.toStdString());
    const QModelIndex row = Find(rows, pick.Row);
    ASSERT_TRUE(row.isValid());
    wizard.vtLinkServers->setCurrentIndex(row);
    EXPECT_EQ(wizard.VisibleInformationTitle(), pick.Title);
    for (const auto& [caption, value] : pick.Values)
      EXPECT_EQ(wizard.InformationValue(caption), value) << caption.toStdString();
    for (const QString& caption : pick.Hidden)
      EXPECT_TRUE(wizard.InformationValue(caption).isEmpty()) << caption.toStdString();
  }
}


// The linking tree's right-click menu offers Refresh where a cloud stands behind the rows: the
// cloud of the row picked turns while it synchronises (the wizard answering meanwhile), what the
// cloud sent then shows with the ticks kept, and leaving the tree stops the turning. The local
// project's tree has no menu.
TEST_F(CloudWizardLinks, RefreshInTheLinkingTreesMenuSyncsThePickedRowsCloudWhileItTurns)
{
  SignInToBoth();
  TChartsAddDataSourceConnectionForm& wizard = OpenOnMySql(ProjectNamed(u"Sales"_s));
  wizard.show();
  QTreeView& tree = *wizard.vtLinkServers;
  TCheckableConnectionsModel& model = *wizard.LinkServersModel();
  const auto handleOf = [&](const QString& name) { return model.HandleAt(Find(model, name)); };
  const TDeverirHandle warehouse = handleOf(u"Team Warehouse"_s);
  model.SetChecked(warehouse, true);
  // A right click on a row picks it and opens the menu there.
  const auto rightClick = [&](const QString& row) -> QMenu* {
    const QModelIndex at = Find(*tree.model(), row);
    EXPECT_TRUE(at.isValid()) << row.toStdString();
    const QPoint place = tree.visualRect(at).center();
    QTest::mouseClick(tree.viewport(), Qt::RightButton, {}, place);
    QContextMenuEvent event(QContextMenuEvent::Mouse, place, tree.viewport()->mapToGlobal(place));
    QCoreApplication::sendEvent(tree.viewport(), &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
  };
  QMenu* menu = rightClick(u"Team Warehouse"_s);
  ASSERT_NE(menu, nullptr);
  QStringList entries;
  for (const QAction* entry : menu->actions())
    entries.append(entry->text());
  EXPECT_EQ(entries, QStringList{u"Refresh"_s});
  EXPECT_EQ(tree.currentIndex(), Find(*tree.model(), u"Team Warehouse"_s));

  FService.AddObject(FSales, {QString(), u"connection"_s, u"Night Batch"_s, 1, ConnectionContent(u"Night Batch"_s)});
  // The syncs the sign-ins started are done: the request held is the Refresh's.
  FThreads.WaitThreadsTerminate();
  FService.HoldCall(u"GET"_s, u"/projects"_s);
  menu->actions().first()->trigger();
  menu->close();
  EXPECT_TRUE(wizard.IsLinkServersAnimating());
  const int first = model.LoadingFrame(FCloud);
  EXPECT_GE(first, 0) << "the cloud above the picked connection does not turn";
  QTRY_VERIFY(model.LoadingFrame(FCloud) != first);
  EXPECT_EQ(model.LoadingFrame(handleOf(u"Sales"_s)), -1) << "only the cloud's row turns";
  EXPECT_FALSE(wizard.IsBusy()) << "the wizard waits for the sync";
  EXPECT_TRUE(wizard.rbNewServer->isEnabled());
  QTRY_COMPARE(FService.HeldRequests(), 1);
  FService.ReleaseHeld();
  QTRY_VERIFY(!wizard.IsLinkServersAnimating());
  EXPECT_EQ(model.LoadingFrame(FCloud), -1);
  QTRY_VERIFY(Shown(tree).contains(u"    Night Batch"_s));
  EXPECT_EQ(Shown(tree), (QStringList{u"Deverir Cloud"_s, u"  Sales"_s, u"    Night Batch"_s, u"    Team Warehouse"_s}));
  EXPECT_EQ(model.Checked(), QList<TDeverirHandle>{warehouse});

  // Leaving the tree for a new connection stops the turning; the sync runs on unseen.
  FService.HoldCall(u"GET"_s, u"/projects"_s);
  tree.setCurrentIndex(Find(*tree.model(), u"Sales"_s));
  wizard.acLinkServersRefresh->trigger();
  ASSERT_TRUE(wizard.IsLinkServersAnimating());
  wizard.rbNewServer->click();
  EXPECT_FALSE(wizard.IsLinkServersAnimating());
  EXPECT_EQ(model.LoadingFrame(FCloud), -1);
  // Released once it is held, or the hold would catch a later request and keep it to the stall.
  QTRY_COMPARE(FService.HeldRequests(), 1);
  FService.ReleaseHeld();

  TChartsAddDataSourceConnectionForm& local = OpenOnMySql(LocalProject());
  local.show();
  EXPECT_FALSE(local.HasLinkServersPopup());
}

} // namespace
