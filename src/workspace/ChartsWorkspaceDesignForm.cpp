#include "workspace/ChartsWorkspaceDesignForm.h"
#include "core/FormRoutines.h"
#include "workspace/ChartsWorkspaceDesignFormShared.h"

#include "core/CommandLineRoutines.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/FormWorkerMarks.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "forms/Dock2Form.h"
#include "forms/FormPlacement.h"
#include "forms/ReadOnlyNote.h"
#include "icons/ImageCollections.h"
#include "model/CMBase.h"
#include "model/CMBaseCreation.h"
#include "model/CMChartsChart.h"
#include "model/CMChartsDataSource.h"
#include "model/CMChartsDashboard.h"
#include "model/CMChartsWorkspace.h"
#include "model/GroupObjectLists.h"
#include "model/CMContext.h"
#include "model/CMProject.h"
#include "model/CONotificationCenter.h"
#include "model/DeverirRoutinesLibCC.h"
#include "shell/AddDataSourceConnectionForm.h"
#include "shell/FeatureTourCatalogue.h"
#include "shell/ListConnectionsForm.h"
#include "shell/ShellWorkspaceRequests.h"
#include "shell/StartupScreenFrame.h"
#include "shell/StartupScreenHost.h"
#include "shell/URIShareDialog.h"
#include "shell/VexmoreMainForm.h"
#include "theme/NotificationBar.h"
#include "theme/ProgramTabStrip.h"
#include "theme/ThemePalette.h"
#include "widgets/ChartsLoadingAnimation.h"
#include "workspace/ChartsWorkspacePrinting.h"
#include "workspace/ChartsWorkspaceGuideline.h"
#include "workspace/DVWorkspace.h"
#include "workspace/ChartsWorkspaceServices.h"
#include "workspace/ChartsWorkspaceHelp.h"
#include "workspace/ChartsDashboardDesignOpening.h"
#include "workspace/ChartsUpdateThemeForm.h"
#include "workspace/ChartsParameter.h"
#include "chart/ChartsChartDesign.h"
#include "workspace/ChartsDashboardDesign.h"
#include "model/UsageStatistics.h"
#include "datasource/ChartsDataSourceChangeLinkedFilePath.h"
#include "datasource/ChartsDataSourceDesign.h"
#include "workspace/WorkspaceWindowActions.h"
#include "platform/DeverirRegistry.h"
#include "widgets/ChartsNarrowSplitter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <utility>

using namespace Qt::StringLiterals;
using namespace WorkspaceFormShared;

namespace {

// The right pane's width, kept for every workspace; and the least it is given, room for the
// selected object's icon, name and type.
const QString RightPaneSizeValue = u"WorkspaceRightPaneSize"_s;
constexpr int RightPaneMinimumWidth = 160;
constexpr int RightPaneDesignedWidth = 240;

// The local project of the program's context, which holds a new workspace; nil when the context
// has none.
TDeverirHandle LocalProjectOfContext()
{
  TCMContext context;
  context.setCCHandle(CCDeverir->getContext());
  if (!context.CCHandle())
    return 0;
  const TCMReadAccess access(context);
  return context.LocalProject();
}

} // namespace

TChartsWorkspaceDesignForm* CurrentWorkspaceForm() { return CurrentWindow.data(); }

TChartsWorkspaceDesignForm::TChartsWorkspaceDesignForm(QWidget* owner) : TWindowBaseForm(owner)
{
  setWindowFlags(Qt::Window);
  setAttribute(Qt::WA_DeleteOnClose);
  SetFormType(FormTypeChartsWorkspace);
  SetHelpKeyword(u"228"_s);
  FormCreate();
  // The welcome window comes after the window has shown, from a worker's queued step; then the
  // statistics library learns whether usage data is shared.
  if (DeverirThreadCenter)
    DeverirThreadCenter->StartThread([formID = FormID(), window = QPointer<QWidget>(this)] {
      DeverirThreadCenter->Queue([formID, window] {
        if (!IsFormIDAlive(formID) || !window)
          return;
        TChartsWorkspaceHelp::ShowWhatsNew(false, window);
        HandShareUsageDataToStatistics();
      });
    });
}

TChartsWorkspaceDesignForm::~TChartsWorkspaceDesignForm()
{
  // Observers go before the wrappers their handlers read.
  FNotifications->StopObserving();
  // The views outlive this body; they must not meet a freed wrapper.
  FObjects->Clear();
  // A worker that outlived the window never unmarks it; the marks must not outlive it either.
  while (IsCriticalThreadOpen(this))
    EndCriticalThreadOpen(this);
  // A window that goes with its workspace still open (the program ending while it was asked
  // whether it may close) gives the workspace's service back; the engine's end waits for it.
  if (FCSFormHandle && DeverirThreadCenter)
    CloseDeleteFormServiceAsync(FCSFormHandle);
}

void TChartsWorkspaceDesignForm::FormCreate()
{
  setMinimumSize(GetScaledValue(480), GetScaledValue(280));
  resize(GetScaledValue(960), GetScaledValue(640));
  SetFormTypeName(Translate(u"BI Workspace"_s));
  FIconIndex = 42;
  ClearAskTexts();

  auto* layout = NewColumnLayout(this);
  CreateActions();

  plLoading = NewNamedPanel(this, u"plLoading"_s);
  laLoading = new QLabel(plLoading);
  laLoading->setAlignment(Qt::AlignCenter);
  auto* imgLoading = new QLabel(plLoading);
  imgLoading->setAlignment(Qt::AlignCenter);
  auto* laLoadingPending = new QLabel(plLoading);
  laLoadingPending->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  auto* loadingLayout = new QVBoxLayout(plLoading);
  loadingLayout->addStretch(1);
  loadingLayout->addWidget(imgLoading);
  loadingLayout->addWidget(laLoading);
  loadingLayout->addWidget(laLoadingPending);
  loadingLayout->addStretch(1);
  new TChartsLoadingAnimation(imgLoading, laLoading, laLoadingPending);
  plLoading->hide();
  layout->addWidget(plLoading, 1);

  plStartup = NewNamedPanel(this, u"plStartup"_s);
  layout->addWidget(plStartup, 1);
  CreateStartupScreen();

  CreateWorkspaceView();
  layout->addWidget(plMain, 1);
  FMenus = new TChartsWorkspaceMenus(
    this, {*FOpening, *FObjects, *FTabs, *FPrinting, *FEditing, *FHelp, [this] { return IsStartPageShown(); },
           [this] { return FStartupScreenFrame; }, [this] { return OpenWorkspace(); }});
  layout->setMenuBar(FMenus->MenuBar());
  FUIResponses = new TChartsWorkspaceUIResponses(this, *FTabs, [this] { return plLoading->isVisible(); });

  auto* plNotificationBarContainer = NewNamedPanel(this, u"plNotificationBarContainer"_s);
  FBottomBars = new TChartsWorkspaceBottomBars(plNotificationBarContainer);
  connect(FBottomBars, &TChartsWorkspaceBottomBars::ReloadRequested, FOpening, &TChartsWorkspaceOpening::Reload);
  // The file bars speak of the workspace that is open: they go when it is closed or read again.
  connect(FOpening, &TChartsWorkspaceOpening::ReloadConfirmed, FBottomBars, &TChartsWorkspaceBottomBars::HideFileBars);
  connect(FOpening, &TChartsWorkspaceOpening::WorkspaceClosing, FBottomBars, &TChartsWorkspaceBottomBars::HideFileBars);
  layout->addWidget(plNotificationBarContainer);

  TntStatusBar1 = new QStatusBar(this);
  TntStatusBar1->setObjectName(u"TntStatusBar1"_s);
  TntStatusBar1->setSizeGripEnabled(false);
  laStatus = new QLabel(TntStatusBar1);
  laStatus->setTextFormat(Qt::PlainText);
  TntStatusBar1->addWidget(laStatus, 1);
  // This program never writes a workspace: the note says so before the first edit, not at Exit.
  laReadOnly = new TReadOnlyNote(TntStatusBar1);
  TntStatusBar1->addPermanentWidget(laReadOnly);
  btListView = NewToolButton(TntStatusBar1, u"btListView"_s, true);
  btGridView = NewToolButton(TntStatusBar1, u"btGridView"_s, true);
  btRightPanel = NewToolButton(TntStatusBar1, u"btRightPanel"_s, true);
  btListView->setDefaultAction(Action(TWindowAction::acListView));
  btGridView->setDefaultAction(Action(TWindowAction::acGridView));
  btRightPanel->setDefaultAction(Action(TWindowAction::acShowRightPanel));
  TntStatusBar1->addPermanentWidget(btListView);
  TntStatusBar1->addPermanentWidget(btGridView);
  TntStatusBar1->addPermanentWidget(btRightPanel);
  layout->addWidget(TntStatusBar1);

  FSavePosTimer.setSingleShot(true);
  FSavePosTimer.setInterval(1000);
  connect(&FSavePosTimer, &QTimer::timeout, this, [this] { SaveFormPosition(ProductKey + u"\\Pos"_s, this); });

  ConnectOpening();
  ConnectNotifications();
  SetLocalization();
  ShowStartupPanel();
  FCloudAccountArea = new TChartsCloudAccountArea(
    this, [this] { return FStartupScreenFrame ? FStartupScreenFrame->CurrentViewTarget() : nullptr; });
  if (FStartupScreenFrame)
    FStartupScreenFrame->SetupListBoxViewTargetClickCallback([this] { FCloudAccountArea->UpdateFromMainForm(); });
  InstallApplicationMessageHandler(this);
}

// --- Opening and closing -----------------------------------------------------------------------

namespace {

// The core library asks, on its reading thread, for another file behind a data source whose file
// is missing: the "Change File Path" dialog runs on the main thread while that thread waits; true
// when the user re-linked the file.
uint8_t ChangeFilePathCallback(void* uiForm, int64_t formID, TDeverirHandle dataSource, TDeverirHandle server)
{
  bool changed = false;
  DeverirThreadCenter->Synchronize([&] {
    if (!IsFormIDAlive(uint32_t(formID)))
      return;
    auto* window = static_cast<TChartsWorkspaceDesignForm*>(uiForm);
    // The window may close while the dialog asks, deleting its children: the dialog lives on the
    // heap, so that it goes with the window and the answer is then a refusal.
    const QPointer dialog = new TChartsDataSourceChangeLinkedFilePathForm(window);
    dialog->PrepareShow(window->CSFormHandle(), dataSource, server);
    changed = dialog->exec() == QDialog::Accepted;
    delete dialog.data();
  });
  return changed;
}

// The core library tells, on its threads, of the state of a data source's connections: the
// window's first designer of that data source shows it on the main thread, while the window lives.
void QueueToDesigner(void* uiForm, int64_t formID, TDeverirHandle dataSource, TDeverirHandle server,
                     std::function<void(TChartsDataSourceDesignForm&)> call)
{
  if (!dataSource || !server)
    return;
  DeverirThreadCenter->Queue([uiForm, formID, dataSource, call = std::move(call)] {
    if (!IsFormIDAlive(uint32_t(formID)))
      return;
    auto* window = static_cast<TChartsWorkspaceDesignForm*>(uiForm);
    if (TChartsDataSourceDesignForm* designer = window->DesignTabs()->DataSourceDesignOf(dataSource))
      call(*designer);
  });
}

void ServerBeginConnectingCallback(void* uiForm, int64_t formID, TDeverirHandle dataSource, TDeverirHandle server)
{
  QueueToDesigner(uiForm, formID, dataSource, server,
                  [server](TChartsDataSourceDesignForm& designer) { designer.ServerBeginConnecting(server); });
}

void ServerEndConnectingCallback(void* uiForm, int64_t formID, TDeverirHandle dataSource, TDeverirHandle server,
                                 uint8_t connected)
{
  QueueToDesigner(uiForm, formID, dataSource, server, [server, connected](TChartsDataSourceDesignForm& designer) {
    designer.ServerEndConnecting(server, connected != 0);
  });
}

void ServerStatusBecomeClosedCallback(void* uiForm, int64_t formID, TDeverirHandle dataSource, TDeverirHandle server)
{
  QueueToDesigner(uiForm, formID, dataSource, server,
                  [server](TChartsDataSourceDesignForm& designer) { designer.CloseConnection(server); });
}

} // namespace

TDeverirHandle TChartsWorkspaceDesignForm::NewFormService(TDeverirHandle parent)
{
  // The old wrapper's bracket ends before the wrapper goes.
  ReplaceDirtyObject();
  CreateFormService(parent);
  CCDeverir->chartsWorkspaceFormChangeFileServerFilePathCallbackFunc(FCSFormHandle, this, FormID(),
                                                                     ChangeFilePathCallback);
  CCDeverir->chartsWorkspaceFormSetServerBeginConnectingCallbackFunc(FCSFormHandle, this, FormID(),
                                                                     ServerBeginConnectingCallback);
  CCDeverir->chartsWorkspaceFormSetServerEndConnectingCallbackFunc(FCSFormHandle, this, FormID(),
                                                                   ServerEndConnectingCallback);
  CCDeverir->chartsWorkspaceFormSetServerStatusBecomeClosedCallbackFunc(FCSFormHandle, this, FormID(),
                                                                        ServerStatusBecomeClosedCallback);
  return FCSFormHandle;
}

void TChartsWorkspaceDesignForm::ReleaseFormService()
{
  CloseDeleteFormServiceAsync(FCSFormHandle);
  FCSFormHandle = 0;
  SetDirtyObjectHandle(0);
}

TCMChartsWorkspace* TChartsWorkspaceDesignForm::OpenWorkspace() const
{
  auto* workspace = dynamic_cast<TCMChartsWorkspace*>(FDirtyObject.get());
  return workspace && workspace->CCHandle() && FDirtyObjectAccessOpen ? workspace : nullptr;
}

void TChartsWorkspaceDesignForm::SetCaptionStatus(const QString& status)
{
  BuildTitleCaption();
  FStatusCap = status;
  RefreshCaption();
}

void TChartsWorkspaceDesignForm::ConnectOpening()
{
  connect(FOpening, &TChartsWorkspaceOpening::PreparationStarted, this, [this] { ShowLoadingPanel(); });
  connect(FOpening, &TChartsWorkspaceOpening::ServicePrepared, this,
          [this](TDeverirHandle service, TDeverirHandle charts) {
            SetupControls();
            LoadWorkspaceRightPaneSize();
            FNotifications->ObservePrepared(service, charts);
          });
  connect(FOpening, &TChartsWorkspaceOpening::PreparationFailed, this, [this] { HideLoadingPanel(); });
  connect(FOpening, &TChartsWorkspaceOpening::WorkspaceFetched, FNotifications,
          &TChartsWorkspaceNotifications::ObserveFetched);
  connect(FOpening, &TChartsWorkspaceOpening::WorkspaceOpened, this, &TChartsWorkspaceDesignForm::WorkspaceOpened);
  connect(FOpening, &TChartsWorkspaceOpening::WorkspaceClosing, this, [this] { SaveOpenedTabs(); });
  connect(FOpening, &TChartsWorkspaceOpening::WorkspaceCleared, this, &TChartsWorkspaceDesignForm::ClearWorkspace);
  connect(FOpening, &TChartsWorkspaceOpening::WorkspaceClosed, this, [this] {
    FStatusCap.clear();
    laStatus->clear();
    ShowStartupPanel();
  });
  connect(FOpening, &TChartsWorkspaceOpening::OpenFileInNewWindowRequested, this, &OpenWorkspaceFileInNewForm);
  connect(FOpening, &TChartsWorkspaceOpening::OpenObjectInNewWindowRequested, this,
          [](TDeverirHandle workspace, TDeverirHandle hJumpFollowUpInfo) {
            if (TChartsWorkspaceDesignForm* form = OpenNewWorkspaceForm(true, QString(), false))
              form->Opening()->PrepareShow(workspace, QString(), 0, hJumpFollowUpInfo, false, true);
          });
}

void TChartsWorkspaceDesignForm::ListFetchedWorkspace(std::function<void()> listed)
{
  FObjects->RefreshOnWorker(std::move(listed));
}

void TChartsWorkspaceDesignForm::WorkspaceOpened(bool restoreTabs, bool recovered)
{
  HideLoadingPanel();
  ShowWorkspacePanel();
  // The getting-started panel is for a new workspace only, one with neither a path nor a name.
  if (TCMChartsWorkspace* workspace = OpenWorkspace();
      !ExternalFilePath().isEmpty() ||
      (workspace &&
       (!workspace->Path().isEmpty() || !workspace->GetStringProperty(TCMChartsWorkspace::pnName).isEmpty())))
    FObjects->HideGuideline();
  ApplyStoredRightPaneWidth();
  UpdateCompatibleStateBar();
  FObjects->UpdateFilterButtonColors();
  if (restoreTabs)
    RestoreOpenedTabs();
  if (recovered)
    DesignFormControlChange();
  if (Tabs()->ActiveTab() == 0 && ListView()->isVisible())
    ListView()->setFocus();
  SelectObjectByHandle(0);
}

void TChartsWorkspaceDesignForm::ClearWorkspace()
{
  FTabs->Clear();
  FNotifications->StopObservingWorkspace();
  FObjects->Clear();
  FEditing->Clear();
  FInfoPane->Clear();
  FUIResponses->Clear();
}

void TChartsWorkspaceDesignForm::closeEvent(QCloseEvent* event)
{
  // Not the dialog's own handling, which would reject instead of closing.
  if (!FOpening->QueryWindowClose(event))
    return;
  SaveWorkspaceRightPaneSize();
  QWidget::closeEvent(event);
}

int TChartsWorkspaceDesignForm::RightPaneWidth() const
{
  // A hidden pane has no width of its own (the splitter gives it none): the one it was last
  // given stands.
  const int shown = spRight->sizes().value(1);
  return plRight->isVisible() && shown >= plRight->minimumWidth() ? shown : FRightPaneWidth;
}

void TChartsWorkspaceDesignForm::SaveWorkspaceRightPaneSize() const
{
  TDeverirRegistry registry;
  if (!registry.OpenKey(ChartsWorkspaceKey, true))
    return;
  const int width = RightPaneWidth();
  const TDeverirRegistryUpdate update;
  registry.WriteDword(RightPaneSizeValue, uint32_t(width));
  // Stored in points of Qt's device-independent pixels, a 2x session reads as wide a pane as a 1x one.
  registry.WriteDword(RightPaneSizeValue + u"MilliPt"_s, uint32_t(PixelToMilliPtByScale(width, GeometryScale(screen()))));
}

void TChartsWorkspaceDesignForm::LoadWorkspaceRightPaneSize()
{
  TDeverirRegistry registry;
  if (!registry.OpenKeyReadOnly(ChartsWorkspaceKey))
    return;
  std::optional<int> width;
  // A milli-point value wins over the pixel value beside it.
  if (const auto pixels = registry.ReadDword(RightPaneSizeValue))
    width = int(*pixels);
  if (const auto milliPt = registry.ReadDword(RightPaneSizeValue + u"MilliPt"_s))
    width = MilliPtToPixelByScale(int(*milliPt), GeometryScale(screen()));
  if (!width)
    return;
  FStoredRightPaneWidth = std::max(*width, plRight->minimumWidth());
  FRightPaneWidth = *FStoredRightPaneWidth;
  ApplyStoredRightPaneWidth();
}

// The splitter shares out the width it has: the stored width is given once the workspace view is
// laid out.
void TChartsWorkspaceDesignForm::ApplyStoredRightPaneWidth()
{
  if (!FStoredRightPaneWidth || plMain->isHidden())
    return;
  layout()->activate();
  const int right = *std::exchange(FStoredRightPaneWidth, std::nullopt);
  const QList<int> sizes = spRight->sizes();
  spRight->setSizes({std::max(0, sizes.value(0) + sizes.value(1) - right), right});
}

void TChartsWorkspaceDesignForm::UpdateCompatibleStateBar()
{
  auto* workspace = dynamic_cast<TCMChartsWorkspace*>(FDirtyObject.get());
  if (!workspace || !FCSFormHandle || !workspace->CCHandle())
    return;
  workspace->FCompatibleState_Cache =
    CCDeverir->chartsWorkspaceFormObtainForwardCompatibleState(FCSFormHandle, workspace->CCHandle());
  workspace->FIncompatibleError_Cache =
    CCDeverir->chartsWorkspaceFormObtainIncompatibleObjectErrorMessage(FCSFormHandle, workspace->CCHandle());
  FBottomBars->ShowCompatibleState(workspace->FCompatibleState_Cache == JsonForwardCompatibleStatePartiallyIncompatible,
                                   workspace->FIncompatibleError_Cache);
}

// --- Notifications ---------------------------------------------------------------------------

void TChartsWorkspaceDesignForm::ConnectNotifications()
{
  using TNotifications = TChartsWorkspaceNotifications;
  connect(FNotifications, &TNotifications::ChartsChanged, this, &TChartsWorkspaceDesignForm::DesignFormControlChange);
  connect(FNotifications, &TNotifications::ObjectValidityChanged, this, [this] {
    FObjects->Sort();
    FObjects->UpdateFilterButtonColors();
    Tabs()->update();
  });
  connect(FNotifications, &TNotifications::Recovered, this, [this] {
    FOpening->MarkRecovered();
    DesignFormControlChange();
  });
  connect(FNotifications, &TNotifications::UndoInfoChanged, FEditing, &TChartsWorkspaceEditing::UndoInfoChanged);
  connect(FNotifications, &TNotifications::UndoBegun, FEditing, &TChartsWorkspaceEditing::UndoBegun);
  connect(FNotifications, &TNotifications::UndoEnded, FEditing, &TChartsWorkspaceEditing::UndoEnded);
  connect(FEditing, &TChartsWorkspaceEditing::UndoRunningChanged, this, &TChartsWorkspaceDesignForm::SetUndoRunning);
  connect(FEditing, &TChartsWorkspaceEditing::WorkspaceChanged, this,
          &TChartsWorkspaceDesignForm::DesignFormControlChange);
  connect(FEditing, &TChartsWorkspaceEditing::SelectRequested, FObjects,
          &TChartsWorkspaceObjectList::SelectObjectByHandle);
  connect(FNotifications, &TNotifications::ObjectDeleted, this, [this](TDeverirHandle object) {
    DesignFormControlChange();
    FObjects->RemoveObject(object);
    FTabs->DropObject(object);
  });
  connect(FNotifications, &TNotifications::ObjectClosed, FTabs, &TChartsWorkspaceTabs::CloseTabOfObject);
  connect(FNotifications, &TNotifications::ObjectListFetched, this, [this](TDeverirHandle select) {
    RefreshObjectList();
    if (select)
      SelectObjectByHandle(select);
  });
  connect(FNotifications, &TNotifications::ObjectContentUpdated, this, &TChartsWorkspaceDesignForm::ShowObjectContent);
  connect(FNotifications, &TNotifications::ObjectSnapshotted, this,
          [this] { FObjects->GridView()->viewport()->update(); });
  connect(FNotifications, &TNotifications::ObjectNameChanged, FObjects, &TChartsWorkspaceObjectList::Refresh);
  connect(FNotifications, &TNotifications::ChartTypeChanged, FObjects, &TChartsWorkspaceObjectList::Refresh);
  connect(FNotifications, &TNotifications::CompatibleStateChanged, this, [this] {
    RefreshObjectList();
    UpdateCompatibleStateBar();
  });
  connect(FNotifications, &TNotifications::UIResponseRequired, FUIResponses, &TChartsWorkspaceUIResponses::Show);
  connect(FNotifications, &TNotifications::UIResponseCompleted, FUIResponses, &TChartsWorkspaceUIResponses::Complete);
  connect(FNotifications, &TNotifications::CloudFileUpdated, this, [this](TCMWorkspaceFileChange change) {
    // A report that was on its way while the workspace closed is of no workspace shown.
    if (TCMChartsWorkspace* workspace = OpenWorkspace(); workspace && !IsStartPageShown())
      FBottomBars->ShowFileChange(change, workspace->Path());
  });
  connect(FNotifications, &TNotifications::CloudSaveFileConflict, FCloudConflict,
          &TChartsWorkspaceCloudConflict::Resolve);
  connect(FCloudConflict, &TChartsWorkspaceCloudConflict::ReopenRequested, FOpening, &TChartsWorkspaceOpening::Reopen);
  connect(FNotifications, &TNotifications::DataSourceQueryApplyRequired, this,
          &TChartsWorkspaceDesignForm::ApplyDataSourceQuery);
  connect(FNotifications, &TNotifications::EditParameterCurrentValue, this,
          [this](TDeverirHandle parameter) { EditParameterObject(parameter, true); });
  connect(FNotifications, &TNotifications::ProjectObjectsListed, this, [this](TDeverirHandle project) {
    // A rename of the open workspace in its project is listed with the project's objects.
    const TDeverirHandle opened = FCSFormHandle ? CCDeverir->designFormGetContextObjectRef(FCSFormHandle) : 0;
    if (!opened || TCCDeverir::getProject(opened) != project)
      return;
    BuildTitleCaption();
    RefreshCaption();
  });
  connect(FNotifications, &TNotifications::ProjectSnippetsCached, this, [this](TDeverirHandle project) {
    // Only a project that has its wrapper can be shown by a snippet list.
    if (!ObtainCMBase(project, false))
      return;
    for (TChartsDataSourceDesignForm* designer : FTabs->DataSourceDesigns())
      designer->ReloadSnippets(project);
  });
  connect(FNotifications, &TNotifications::RelationFetched, this,
          [this](TDeverirHandle relation, TDeverirHandle object) {
            FObjects->RefetchObject(object);
            FInfoPane->RelationFetched(relation, object);
          });
}

void TChartsWorkspaceDesignForm::SetUndoRunning(bool running)
{
  if (running) {
    FStatusCap = Translate(u"Processing"_s) + u" - "_s;
    RefreshCaption();
  } else {
    FStatusCap.clear();
    DesignFormControlChange();
  }
  for (QWidget* control : QList<QWidget*>{FMenus->MenuBar(), FTabs->DockHost(), TntStatusBar1, Tabs()})
    control->setEnabled(!running);
}

void TChartsWorkspaceDesignForm::ShowObjectContent(TDeverirHandle object, int kind, TDeverirHandle page)
{
  // The object's tab here comes to the front whatever its kind; a designer floated into a
  // secondary window as that window's first tab comes to the front there, and no page turns;
  // else a tab opens for an object of a kind that has a designer.
  if (const int index = FindTabIndexOfObject(object); index > 0) {
    Tabs()->SetActiveTab(index);
  } else if (TDock2Form* secondary = FindSecondaryWindowOfObject(object)) {
    BringWindowToFront(secondary);
    return;
  } else if (kind == ObjectKindDataSource) {
    OpenDataSourceObject(object);
  } else if (kind == ObjectKindChart) {
    OpenChartObject(object);
  } else if (kind == ObjectKindDashboard) {
    OpenDashboardObject(object);
  }
  if (!page)
    return;
  // An undone edit of a dashboard shows the page it was made on.
  if (TChartsDashboardDesignForm* dashboard = DashboardDesignOfTab(FindTabIndexOfObject(object)))
    dashboard->SetActivePage(page);
}

void TChartsWorkspaceDesignForm::ApplyDataSourceQuery(TDeverirHandle dataSource)
{
  TChartsDataSourceDesignForm* designer = FTabs->DataSourceDesignOf(dataSource);
  if (!designer)
    return;
  OpenDataSourceObject(dataSource);
  designer->ApplyQuery();
}

void TChartsWorkspaceDesignForm::EditParameterObject(TDeverirHandle parameter, bool forPresentation)
{
  if (!FCSFormHandle)
    return;
  TChartsParameterForm form(this);
  {
    // The wait cursor while the dialog is prepared, not over the dialog itself.
    const TBusyCursor busy;
    form.PrepareShow(FCSFormHandle, parameter, forPresentation);
  }
  form.exec();
}

// --- Commands of the window -------------------------------------------------------------------

void TChartsWorkspaceDesignForm::acWhatsNewExecute()
{
  TFeatureTour* tour = CreateFeatureTour(this, this, FeatureTourTypeBIAll);
  UpdateFeatureTourAICards(tour);
  tour->PrepareShow(true, true);
  ShowHelpFeatureTour(tour);
}

void TChartsWorkspaceDesignForm::acSwitchThemeExecute()
{
  TDVWorkspace* workspace = DVWorkspaceOf(this, FCSFormHandle);
  SwitchChartTheme(workspace ? workspace->VFContextHandle() : 0, this);
}

void TChartsWorkspaceDesignForm::acStartupScreenExecute()
{
  for (TWindowBaseForm* window : WindowFormList())
    if (auto* form = qobject_cast<TChartsWorkspaceDesignForm*>(window); form && form->IsStartPageShown()) {
      BringWindowToFront(form);
      return;
    }
  OpenStartupWorkspaceForm();
}

void TChartsWorkspaceDesignForm::acNewWorkspaceExecute()
{
  if (!IsStartPageShown() || IsPreparingWorkspace()) {
    OpenWorkspaceFileInNewForm(QString(), 0, false);
    return;
  }
  FObjects->Guideline()->show();
  FOpening->PrepareShow(0, QString(), LocalProjectOfContext(), 0, false, false);
}

void TChartsWorkspaceDesignForm::NewDataSource()
{
  TCMChartsWorkspace* workspace = OpenWorkspace();
  if (IsStartPageShown() || !FCSFormHandle || !workspace)
    return;
  TChartsAddDataSourceConnectionForm wizard(FConnectionEditors, this);
  TDeverirHandle added = 0;
  connect(&wizard, &TChartsAddDataSourceConnectionForm::DataSourceAdded, this,
          [&added](TDeverirHandle dataSource) { added = dataSource; });
  wizard.PrepareShow(FCSFormHandle, workspace->CCHandle(), 0, 0, {}, ObtainWorkspaceOwner());
  if (wizard.exec() != QDialog::Accepted || !added)
    return;
  emit DataSourceAdded(added);
  // The new data source is designed next: its tab opens on it.
  OpenDataSourceObject(added);
}

bool TChartsWorkspaceDesignForm::AddConnectionsToDataSource(QWidget* owner, TDeverirHandle dataSource,
                                                            const QList<TDeverirHandle>& checked)
{
  TCMChartsWorkspace* workspace = OpenWorkspace();
  if (IsStartPageShown() || !FCSFormHandle || !workspace)
    return false;
  TChartsAddDataSourceConnectionForm wizard(FConnectionEditors, owner);
  wizard.PrepareShow(FCSFormHandle, workspace->CCHandle(), dataSource, 0, checked, ObtainWorkspaceOwner());
  wizard.exec();
  return true;
}

bool TChartsWorkspaceDesignForm::EditDataSourceConnection(QWidget* owner, TDeverirHandle dataSource,
                                                          TDeverirHandle server, const QList<TDeverirHandle>& checked,
                                                          bool& edited)
{
  edited = false;
  TCMChartsWorkspace* workspace = OpenWorkspace();
  if (IsStartPageShown() || !FCSFormHandle || !workspace)
    return false;
  TChartsAddDataSourceConnectionForm wizard(FConnectionEditors, owner);
  connect(&wizard, &TChartsAddDataSourceConnectionForm::DataSourceAdded, this,
          [&edited, dataSource](TDeverirHandle taken) { edited = taken == dataSource; });
  wizard.PrepareShow(FCSFormHandle, workspace->CCHandle(), dataSource, server, checked, ObtainWorkspaceOwner());
  wizard.exec();
  return true;
}

bool TChartsWorkspaceDesignForm::PickAnotherConnection(QWidget* owner, TDeverirHandle server, TDeverirHandle& chosen)
{
  chosen = 0;
  if (IsStartPageShown() || !FCSFormHandle || !OpenWorkspace())
    return false;
  TChartsListConnectionsForm picker(owner);
  picker.PrepareShowForReplacing(FCSFormHandle, ObtainWorkspaceOwner(), server);
  if (picker.exec() == QDialog::Accepted)
    chosen = picker.ObtainSelectedConnection();
  return true;
}

TDeverirHandle TChartsWorkspaceDesignForm::ObtainWorkspaceOwner() const
{
  const TDeverirHandle owner = FCSFormHandle ? CCDeverir->chartsWorkspaceFormObtainWorkspaceOwner(FCSFormHandle) : 0;
  // A workspace read from a file of its own is kept by this machine: its project's connections
  // are the ones to link, though it was never saved into that project.
  if (!owner || !CCDeverir->designFormIsNew(FCSFormHandle) ||
      CCDeverir->designFormIsUsingExternalFileSource(FCSFormHandle))
    return owner;
  auto* project = dynamic_cast<TCMProject*>(ObtainCMBase(owner, true));
  if (!project)
    return owner;
  const TCMReadAccess access(*project);
  return project->ProjectType() == ProjectTypeLocal ? 0 : owner;
}

void TChartsWorkspaceDesignForm::NextDashboardPage() { SwitchDashboardBy(this, 1); }

void TChartsWorkspaceDesignForm::PreviousDashboardPage() { SwitchDashboardBy(this, -1); }

void TChartsWorkspaceDesignForm::acShowRightPanelExecute()
{
  plRight->setVisible(Action(TWindowAction::acShowRightPanel)->isChecked());
}

bool TChartsWorkspaceDesignForm::OpenURL(const QString& url)
{
  if (!IsShellOpenableUri(url))
    return false;
  return QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
}

// The start page lists what the hidden main form knows; without that form (a window made on its
// own) the panel stays empty.
void TChartsWorkspaceDesignForm::CreateStartupScreen()
{
  TVexmoreMainForm* mainForm = VexmoreMainForm();
  if (!mainForm)
    return;
  FStartupScreenFrame = new TStartupScreenFrame(plStartup);
  auto* startupLayout = new QVBoxLayout(plStartup);
  startupLayout->setContentsMargins(0, 0, 0, 0);
  startupLayout->addWidget(FStartupScreenFrame);
  TStartupScreenHost host;
  host.ParentForm = this;
  host.ParentFormID = FormID();
  host.OpenSample = [this] { OpenWorkspaceFile(QString(), 0, true); };
  SetupStartupScreenForCharts(FStartupScreenFrame, mainForm, host);
}

QAction* TChartsWorkspaceDesignForm::NewWindowAction(TWindowAction id, const QString& caption,
                                                     const QKeySequence& shortcut, std::function<void()> execute)
{
  return ::NewWindowAction(this, id, caption, shortcut, this, std::move(execute));
}

void TChartsWorkspaceDesignForm::CreateActions()
{
  // This window never writes a workspace: the save family does nothing.
  NewWindowAction(TWindowAction::acSave, Translate(u"Save"_s), QKeySequence(u"Ctrl+S"_s), [] {});
  NewWindowAction(TWindowAction::acSaveAs, Translate(u"Save As"_s) + u"..."_s, QKeySequence(u"Ctrl+Shift+S"_s), [] {});
  FOpening = new TChartsWorkspaceOpening(this, *this);
  FNotifications = new TChartsWorkspaceNotifications(this, [this] { return FCSFormHandle; });
  FCloudConflict = new TChartsWorkspaceCloudConflict(this, [this] { return GetContextObjectHandle(); });
  NewWindowAction(TWindowAction::acWhatsNew, Translate(u"What's New in Deverir Dravent 3"_s) + u"..."_s, {},
                  [this] { acWhatsNewExecute(); });
  // No menu of this program offers it.
  NewWindowAction(TWindowAction::acSwitchTheme, Translate(u"Switch Theme"_s), {}, [this] { acSwitchThemeExecute(); });
  FHelp = new TChartsWorkspaceHelp(
    this,
    [this]() -> TBaseForm* {
      // The designer inside the active tab: the one whose shortcut sheet Help offers.
      if (!FTabs)
        return nullptr;
      if (TBaseForm* dashboard = FTabs->DashboardDesignOfTab(FTabs->ActiveTab()))
        return dashboard;
      return FTabs->ChartDesignOfTab(FTabs->ActiveTab());
    },
    [window = QPointer<TChartsWorkspaceDesignForm>(this)] {
      if (window)
        window->Action(TWindowAction::acClose)->trigger();
    });
  FEditing = new TChartsWorkspaceEditing(
    this, [this] { return FObjects->SelectedHandle(); }, [this] { return FObjects->SelectedObjects(); },
    [this] { return FTabs ? FTabs->DashboardDesignOfTab(FTabs->ActiveTab()) : nullptr; });
  QAction* right = NewWindowAction(TWindowAction::acShowRightPanel, Translate(u"Show Properties"_s), {},
                                   [this] { acShowRightPanelExecute(); });
  right->setCheckable(true);
  right->setChecked(true);
  NewWindowAction(TWindowAction::acStartupScreen, Translate(u"Deverir Dravent"_s), {},
                  [this] { acStartupScreenExecute(); });
  FPrinting = new TChartsWorkspacePrinting(
    this, [this] { return FTabs ? FTabs->ActiveDesignTab() : nullptr; }, [this] { return !IsStartPageShown(); });
  // Ctrl+Tab reaches the window through the application's key handling, before any control.
  NewWindowAction(TWindowAction::acNextWindow, Translate(u"Next Window"_s), {}, [this] { NextDashboardPage(); });
  NewWindowAction(TWindowAction::acOpenSelected, Translate(u"Open"_s), QKeySequence(u"Ctrl+D"_s), [this] {
    if (!IsStartPageShown() && Tabs()->ActiveTab() == 0)
      OpenSelectedObject();
  });
  NewWindowAction(TWindowAction::acSearch, Translate(u"Search"_s), QKeySequence(u"Ctrl+F"_s), [this] {
    if (IsStartPageShown())
      return;
    FObjects->FocusSearch();
  });
}

QAction* TChartsWorkspaceDesignForm::Action(TWindowAction action) const { return FindWindowAction(this, action); }

void TChartsWorkspaceDesignForm::CreateWorkspaceView()
{
  plMain = NewNamedPanel(this, u"plMain"_s);
  auto* mainLayout = NewColumnLayout(plMain);
  spRight = new TChartsNarrowSplitter(Qt::Horizontal, plMain);
  spRight->setObjectName(u"spRight"_s);
  FTabs = new TChartsWorkspaceTabs(this, plMain, spRight, FDesignerHost);
  mainLayout->addWidget(FTabs->Strip());
  connect(FTabs, &TChartsWorkspaceTabs::ActiveTabChanged, this, &TChartsWorkspaceDesignForm::ActiveTabChanged);
  connect(FTabs, &TChartsWorkspaceTabs::DesignChanged, this, [this] { RefreshCaption(); });
  connect(FTabs, &TChartsWorkspaceTabs::DashboardTabOpened, this, [this] {
    // The window's dashboard workspace of this form service, made with the first dashboard tab.
    auto* workspace = findChild<TDVWorkspace*>(u"DVWorkspace%1"_s.arg(FCSFormHandle), Qt::FindDirectChildrenOnly);
    if (workspace && !workspace->OnOpenURL)
      InstallDashboardWorkspaceCallbacks(this, workspace);
  });

  plWorkspace = new QWidget(FTabs->DockHost());
  plWorkspace->setObjectName(u"plWorkspace"_s);
  FObjects = new TChartsWorkspaceObjectList(plWorkspace, this);
  connect(FObjects, &TChartsWorkspaceObjectList::SelectionChanged, this, [this] { ViewSelectItem(); });
  connect(FObjects, &TChartsWorkspaceObjectList::OpenChartRequested, this,
          &TChartsWorkspaceDesignForm::OpenChartObject);
  connect(FObjects, &TChartsWorkspaceObjectList::OpenDashboardRequested, this,
          &TChartsWorkspaceDesignForm::OpenDashboardObject);
  connect(FObjects, &TChartsWorkspaceObjectList::StatusTextChanged, this, [this](const QString& text) {
    if (laStatus)
      laStatus->setText(text);
  });

  plRight = NewNamedPanel(spRight, u"plRight"_s);
  plRight->setMinimumWidth(GetScaledValue(RightPaneMinimumWidth));
  CreateInfoPane();
  spRight->addWidget(FTabs->DockHost());
  spRight->addWidget(plRight);
  spRight->TargetControl = plRight;
  spRight->setStretchFactor(0, 1);
  spRight->setCollapsible(1, false);
  FRightPaneWidth = GetScaledValue(RightPaneDesignedWidth);
  spRight->setSizes({GetScaledValue(720), FRightPaneWidth});
  connect(spRight, &QSplitter::splitterMoved, this, [this] { FRightPaneWidth = spRight->sizes().value(1); });
  mainLayout->addWidget(spRight, 1);

  FTabs->AddListTab(plWorkspace);
  Tabs()->OnCustomPopupMenuItems = [this](QMenu& menu, bool& includeTabsItems) {
    BuildTabPopupMenuItems(this, FTabs->TabMenu(), Tabs()->PopUpTab(), Tabs()->Count(), menu, includeTabsItems);
  };
}

void TChartsWorkspaceDesignForm::CreateInfoPane()
{
  FInfoPane = new TChartsWorkspaceInfoPane(
    plRight, this, [this] { return FCSFormHandle; },
    [this] {
      const TCMChartsObject* object = FObjects->SingleSelectedObject();
      return object ? object->CCHandle() : TDeverirHandle(0);
    });
  connect(FInfoPane, &TChartsWorkspaceInfoPane::OpenObjectRequested, this,
          &TChartsWorkspaceDesignForm::OpenDependencyRowObject);
}

void TChartsWorkspaceDesignForm::ViewSelectItem()
{
  const int selected = FObjects->SelectedCount();
  if (selected > 1) {
    FInfoPane->ShowSelectedCount(selected);
    return;
  }
  if (TCMChartsObject* object = FObjects->SingleSelectedObject()) {
    FInfoPane->ShowObject(object);
    return;
  }
  // Nothing selected: the workspace itself. A workspace that is kept somewhere can be shared by
  // its URI.
  const QString name = FTitleCap.isEmpty() ? Translate(u"Workspace"_s) : FTitleCap.section(u" - "_s, 0, 0);
  std::function<void()> share;
  if (FCSFormHandle && FDirtyObject && !CCDeverir->designFormIsNew(FCSFormHandle) &&
      CCDeverir->isSupportDeverirURI(FDirtyObject->CCHandle()))
    share = [this] { ShowURIShareDialog(this, FDirtyObject.get()); };
  // Its file's size and times and its cloud details are read anew each time it is shown.
  TCMChartsWorkspace* workspace = OpenWorkspace();
  if (workspace)
    workspace->fetchProperties();
  FInfoPane->ShowWorkspace(name, std::move(share), workspace);
}

void TChartsWorkspaceDesignForm::OpenDependencyRowObject(TDeverirHandle handle)
{
  const std::unique_ptr<TCMBase> wrapper(CreateCMBaseForHandle(handle));
  if (dynamic_cast<TCMChartsChart*>(wrapper.get()))
    OpenChartObject(handle);
  else if (dynamic_cast<TCMChartsDashboard*>(wrapper.get()))
    OpenDashboardObject(handle);
  else if (dynamic_cast<TCMChartsDataSource*>(wrapper.get()))
    OpenDataSourceObject(handle);
  if (Tabs()->ActiveTab() > 0)
    plRight->hide();
}

void TChartsWorkspaceDesignForm::OpenChartObject(TDeverirHandle handle) { FTabs->OpenObject(ObjectKindChart, handle); }

void TChartsWorkspaceDesignForm::OpenDashboardObject(TDeverirHandle handle)
{
  FTabs->OpenObject(ObjectKindDashboard, handle);
}

void TChartsWorkspaceDesignForm::OpenDataSourceObject(TDeverirHandle handle)
{
  FTabs->OpenObject(ObjectKindDataSource, handle);
}

void TChartsWorkspaceDesignForm::ActiveTabChanged(int active)
{
  // Ctrl+V pastes onto a dashboard's page whatever the menus showed on the list's tab.
  FEditing->UpdatePasteAction();
  UpdateListStatusBar();
  // Ctrl+F searches the object list only on the list's tab: in a designer's tab the key is the
  // focused pane's, for its own find, and an enabled window shortcut would take it first.
  Action(TWindowAction::acSearch)->setEnabled(active == 0);
  if (active > 0) {
    plRight->hide();
    return;
  }
  if (ListView()->isVisible())
    ListView()->setFocus();
  plRight->setVisible(Action(TWindowAction::acShowRightPanel)->isChecked());
}

void TChartsWorkspaceDesignForm::DesignFormControlChange()
{
  RefreshCaption();
  Tabs()->update();
}

bool TChartsWorkspaceDesignForm::ObtainWorkspaceRegistryKey(QString& key)
{
  key = ChartsWorkspaceKey;
  if (IsStartPageShown() || !FCSFormHandle)
    return false;
  const QString hash = CCDeverir->chartsWorkspaceFormObtainChartsWorkspaceHashedPath(FCSFormHandle);
  // Without a hash every workspace would share one record.
  if (hash.isEmpty())
    return false;
  key += u"\\"_s + hash;
  return true;
}

void TChartsWorkspaceDesignForm::SaveOpenedTabs()
{
  QString key;
  if (ObtainWorkspaceRegistryKey(key))
    FTabs->SaveOpenedTabs(key);
}

void TChartsWorkspaceDesignForm::RestoreOpenedTabs()
{
  QString key;
  if (ObtainWorkspaceRegistryKey(key))
    FTabs->RestoreOpenedTabs(key, FObjects->Objects(), IsSampleWorkspace());
}

void TChartsWorkspaceDesignForm::SetLocalization()
{
  FObjects->SetLocalization();
  laLoading->setText(Translate(u"Loading"_s) + u"..."_s);
  laReadOnly->SetLocalization();
}

void TChartsWorkspaceDesignForm::ClearAskTexts()
{
  FSaveCancelMessage = Translate(u"Do you want to save your changes to the Workspace?"_s);
  FAskNameTitle = Translate(u"Save As"_s);
  FAskNameMessage = Translate(u"Workspace Name"_s) + u":"_s;
  FDuplicateNameMessage = Translate(u"The workspace name is either invalid or already exists."_s);
}

int32_t TChartsWorkspaceDesignForm::ObjectTypeIndex() { return ChartsWorkspaceObjectType; }

bool TChartsWorkspaceDesignForm::IsStartPageShown() const { return plMain->isHidden(); }

void TChartsWorkspaceDesignForm::ShowWorkspaceTab() { FTabs->Strip()->SetActiveTab(0); }

bool TChartsWorkspaceDesignForm::AskSaveDesignersBeforeClose(const std::function<void()>& closeAgain)
{
  return FTabs->AskSaveAllBeforeClose(closeAgain);
}

TDeverirHandle TChartsWorkspaceDesignForm::GetContextObjectHandle()
{
  if (IsStartPageShown() || !FCSFormHandle)
    return 0;
  return CCDeverir->designFormGetContextObjectRef(FCSFormHandle);
}

QString TChartsWorkspaceDesignForm::TitleFilePath() const
{
  TCMChartsWorkspace* workspace = OpenWorkspace();
  return workspace && workspace->IsExternalWorkspace() ? workspace->Path() : QString();
}

QString TChartsWorkspaceDesignForm::TitleName() const
{
  QString name;
  if (TCMChartsWorkspace* workspace = OpenWorkspace()) {
    const QString path = workspace->Path();
    const TDeverirHandle opened = FCSFormHandle ? CCDeverir->designFormGetContextObjectRef(FCSFormHandle) : 0;
    if (workspace->IsExternalWorkspace() && !path.isEmpty())
      name = QFileInfo(path).completeBaseName();
    else if (opened && TCCDeverir::getCloud(opened))
      // The open copy keeps the name it was read with; a rename goes to the project's workspace.
      name = FetchNameOfHandle(opened, true);
    if (name.isEmpty())
      name = workspace->GetStringProperty(TCMChartsWorkspace::pnName);
  }
  return name.isEmpty() ? Translate(u"Untitled"_s) : name;
}

// A cloud workspace is told apart by the project that holds it.
QString TChartsWorkspaceDesignForm::TitleProjectSuffix() const
{
  TCMChartsWorkspace* workspace = OpenWorkspace();
  if (!workspace || workspace->IsExternalWorkspace() || !FCSFormHandle)
    return QString();
  // The open copy stands apart from the project: the workspace it was opened from is asked.
  const TDeverirHandle opened = CCDeverir->designFormGetContextObjectRef(FCSFormHandle);
  const TDeverirHandle project = opened ? TCCDeverir::getProject(opened) : 0;
  if (!project || !TCCDeverir::getCloud(opened))
    return QString();
  const QString name = ObtainNameOfHandle(project);
  return name.isEmpty() ? QString() : u" @"_s + name;
}

QList<TChartsWorkspaceDesignForm*> TChartsWorkspaceDesignForm::OtherWorkspaceWindows() const
{
  QList<TChartsWorkspaceDesignForm*> windows;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* window = qobject_cast<TChartsWorkspaceDesignForm*>(widget); window && window != this)
      windows.append(window);
  return windows;
}

// A file of the same name open in another window is told apart by its folder, as the Open Recent
// menu tells them apart.
void TChartsWorkspaceDesignForm::BuildOwnTitleCaption()
{
  if (IsStartPageShown() && !FOpening->IsPreparing()) {
    FTitleCap = ApplicationTitleText();
    return;
  }
  QString name = TitleName();
  const QString path = TitleFilePath();
  if (!path.isEmpty())
    for (const TChartsWorkspaceDesignForm* other : OtherWorkspaceWindows()) {
      const QString otherPath = other->IsStartPageShown() ? QString() : other->TitleFilePath();
      if (!otherPath.isEmpty() && other->TitleName() == name &&
          QFileInfo(otherPath).canonicalFilePath() != QFileInfo(path).canonicalFilePath()) {
        name += u" ("_s + QDir::toNativeSeparators(QFileInfo(path).absolutePath()) + u')';
        break;
      }
    }
  FTitleCap = name + TitleProjectSuffix() + u" - "_s + ApplicationTitleText();
}

// The other windows take their titles anew too: a file of the same name may have opened or closed.
void TChartsWorkspaceDesignForm::BuildTitleCaption()
{
  BuildOwnTitleCaption();
  for (TChartsWorkspaceDesignForm* other : OtherWorkspaceWindows()) {
    other->BuildOwnTitleCaption();
    other->RefreshCaption();
  }
}

void TChartsWorkspaceDesignForm::SetupControls()
{
  Action(TWindowAction::acUndo)->setEnabled(false);
  Action(TWindowAction::acRedo)->setEnabled(false);
  FObjects->RebuildColumns();
  UpdateWorkspaceActions();
  RefreshCaption();
}

void TChartsWorkspaceDesignForm::UpdateWorkspaceActions()
{
  const bool workspace = !IsStartPageShown();
  for (TWindowAction id : {TWindowAction::acCloseWorkspace, TWindowAction::acSave, TWindowAction::acSaveAs,
                           TWindowAction::acSwitchTheme, TWindowAction::acCloseActiveTab, TWindowAction::acCloseAllTabs,
                           TWindowAction::acSortAscending, TWindowAction::acSortDescending})
    Action(id)->setEnabled(workspace);
  // Saving is not part of this program.
  Action(TWindowAction::acSave)->setVisible(false);
  Action(TWindowAction::acSaveAs)->setVisible(false);
  FEditing->UpdateActions(workspace);
}

// This status bar tells of the workspace's object list: the start page has its own, and a
// designer's tab shows its own status bar instead.
void TChartsWorkspaceDesignForm::UpdateListStatusBar()
{
  if (TntStatusBar1)
    TntStatusBar1->setVisible(!plMain->isHidden() && Tabs()->ActiveTab() == 0);
}

void TChartsWorkspaceDesignForm::ShowStartupPanel()
{
  plMain->hide();
  plStartup->show();
  UpdateListStatusBar();
  BuildTitleCaption();
  RefreshCaption();
  UpdateWorkspaceActions();
  if (FCloudAccountArea)
    FCloudAccountArea->UpdateFromMainForm();
}

void TChartsWorkspaceDesignForm::ShowWorkspacePanel()
{
  plStartup->hide();
  plMain->show();
  UpdateListStatusBar();
  BuildTitleCaption();
  RefreshCaption();
  UpdateWorkspaceActions();
  if (FCloudAccountArea)
    FCloudAccountArea->UpdateFromMainForm();
}

void TChartsWorkspaceDesignForm::ShowLoadingPanel()
{
  plStartup->hide();
  plMain->hide();
  UpdateListStatusBar();
  plLoading->show();
  laLoading->findChild<TChartsLoadingAnimation*>()->Start();
}

void TChartsWorkspaceDesignForm::HideLoadingPanel()
{
  laLoading->findChild<TChartsLoadingAnimation*>()->Stop(false);
  plLoading->hide();
  if (plMain->isHidden())
    plStartup->show();
}

std::optional<QSize> TChartsWorkspaceDesignForm::DefaultWindowSize(QSize monitor)
{
  if (monitor.width() >= 1920 && monitor.height() >= 1080)
    return QSize(1600, 900);
  if (monitor.width() < 1600 || monitor.height() < 900)
    return std::nullopt;
  return QSize(1366, 768);
}

// The window in front: the active one, else the splash screen, which some desktops never activate
// though it is in front while the first window opens.
QWidget* TChartsWorkspaceDesignForm::ReferenceWindow()
{
  if (QWidget* active = QApplication::activeWindow())
    return active;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible() && widget->windowType() == Qt::SplashScreen)
      return widget;
  return nullptr;
}

void TChartsWorkspaceDesignForm::PlaceWorkspaceWindow(QWidget* previousWindow)
{
  bool maximize = false;
  const bool stored = LoadFormPosition(ProductKey + u"\\Pos"_s, this, true, maximize);
  FMaximizeNeeded = stored && maximize;
  if (!stored) {
    // Without a window to size it by, the window keeps the size it was made with.
    QWidget* reference = previousWindow ? previousWindow : ReferenceWindow();
    if (QScreen* screen = reference ? reference->screen() : nullptr) {
      if (const std::optional<QSize> size = DefaultWindowSize(screen->geometry().size()))
        resize(GetScaledValue(size->width()), GetScaledValue(size->height()));
      else
        FMaximizeNeeded = true;
      setScreen(screen);
    }
    // Capped to the screen's available area and centred on it: the default size can exceed
    // a small screen, and a refused maximise would leave the menu bar off it.
    const QSize wanted = size();
    FitWindowToScreen(this);
    if (size() != wanted)
      FFit.Wanted = wanted;
  }
  if (previousWindow)
    MoveWindowWithinScreen(this, previousWindow->pos() + QPoint(GetScaledValue(20), GetScaledValue(20)));
  if (FMaximizeNeeded)
    ShowMaximizedFromTheStart();
  FFit.Capped = size();
}

// A window to be maximised covers the screen's free area exactly and is maximised before it first
// shows, so nothing of the screen shows round or below it where no window manager carries out the
// maximise nor activates the window; the normal size kept with a maximised window was another
// start's (another density, another screen) and is not used.
void TChartsWorkspaceDesignForm::ShowMaximizedFromTheStart()
{
  FFit.Wanted = QSize();
  if (const QScreen* screen = this->screen()) {
    // The frame the platform already adds (none without a window manager) stays inside the area.
    create();
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    setGeometry(screen->availableGeometry().marginsRemoved(frame));
  }
  setWindowState(windowState() | Qt::WindowMaximized);
}

// --- Window events ---------------------------------------------------------------------------

void TChartsWorkspaceDesignForm::changeEvent(QEvent* event)
{
  TWindowBaseForm::changeEvent(event);
  // A theme switched later draws the actions' pictures again.
  if (event->type() == QEvent::PaletteChange)
    UpdateActionImages();
  if (event->type() != QEvent::ActivationChange || !isActiveWindow())
    return;
  CurrentWindow = this;
  if (FFirstActive) {
    FFirstActive = false;
    // The cap above kept room for a guessed frame; with the real one known (none without a
    // window manager, which also leaves a maximise undone) the window fills what it can.
    if (FFit.Wanted.isValid() && size() == FFit.Capped)
      RefitWindowToScreen(this, FFit.Wanted);
  }
}

void TChartsWorkspaceDesignForm::moveEvent(QMoveEvent* event)
{
  TWindowBaseForm::moveEvent(event);
  if (isVisible())
    FSavePosTimer.start();
}

void TChartsWorkspaceDesignForm::resizeEvent(QResizeEvent* event)
{
  TWindowBaseForm::resizeEvent(event);
  if (isVisible())
    FSavePosTimer.start();
}

void TChartsWorkspaceDesignForm::ApplyTheme()
{
  TWindowBaseForm::ApplyTheme();
  const bool dark = IsDarkTheme();
  UpdateActionImages();
  FTabs->ApplyTheme(dark);
  FObjects->ApplyTheme(dark);
  FInfoPane->ApplyTheme(dark);
  FBottomBars->ApplyTheme(dark);
}

void TChartsWorkspaceDesignForm::UpdateActionImages()
{
  // The window actions' pictures of the 16-pixel collection, drawn for the theme.
  if (!ImageCollection16x16)
    return;
  for (const auto& [id, image] : {std::pair{TWindowAction::acSave, ImageIndex16x16::TB_Save},
                                 std::pair{TWindowAction::acSwitchTheme, ImageIndex16x16::TB_Switch_Theme}})
    if (QAction* action = Action(id))
      action->setIcon(ImageCollection16x16->Icon(image, IsDarkTheme()));
}

// --- Unit routines ---------------------------------------------------------------------------

TChartsWorkspaceDesignForm* OpenNewWorkspaceForm(bool startUp, const QString& filePath, bool isOpenSample)
{
  QPointer<TChartsWorkspaceDesignForm> form = new TChartsWorkspaceDesignForm;
  try {
    form->PlaceWorkspaceWindow(CurrentWindow.data());
    CurrentWindow = form;
    // A new workspace (no file, not the sample) belongs to the local project.
    const bool newWorkspace = filePath.isEmpty() && !isOpenSample;
    if (!startUp)
      form->Opening()->PrepareShow(0, filePath, newWorkspace ? LocalProjectOfContext() : 0, 0, isOpenSample, true);
    form->show();
  } catch (...) {
    delete form.data();
    return nullptr;
  }
  return form.data();
}

namespace {

// The window that is current, or a new one where none is (the last one went after a failed
// open): what the user or a second start asked to open is never dropped.
TChartsWorkspaceDesignForm* CurrentOrNewWindow()
{
  if (TChartsWorkspaceDesignForm* form = CurrentWindow.data())
    return form;
  return OpenNewWorkspaceForm(true, QString(), false);
}

// The shell's open requests go to the window that is current when they arrive, never to one
// that has gone.
void HandleWorkspaceRequest(const TWorkspaceRequest& request)
{
  TChartsWorkspaceDesignForm* form = CurrentOrNewWindow();
  if (!form)
    return;
  if (!request.Path.isEmpty())
    form->OpenWorkspaceFile(request.Path, request.FollowUp, false);
  else
    form->OpenWorkspaceObject(request.Workspace, request.FollowUp);
}

void InstallWorkspaceRequestHandler()
{
  SetWorkspaceRequestHandler(HandleWorkspaceRequest);
  for (const TWorkspaceRequest& request : TakeRecordedWorkspaceRequests())
    HandleWorkspaceRequest(request);
}

} // namespace

TChartsWorkspaceDesignForm* OpenStartupWorkspaceForm()
{
  TChartsWorkspaceDesignForm* window = OpenNewWorkspaceForm(true, QString(), false);
  InstallWorkspaceRequestHandler();
  return window;
}

void OpenWorkspaceFileInNewForm(const QString& filePath, TDeverirHandle, bool isOpenSample)
{
  OpenNewWorkspaceForm(false, filePath, isOpenSample);
}

void OpenWorkspaceFileInCurrentForm(const QString& filePath, TDeverirHandle hJumpFollowUpInfo)
{
  if (TChartsWorkspaceDesignForm* form = CurrentOrNewWindow())
    form->OpenWorkspaceFile(filePath, hJumpFollowUpInfo, false);
}
