// The chart designer tab: creation, preparation and the open chain, showing, keys and closing.
#include "chart/ChartsChartDesign.h"

#include "controls/ControlFrame.h"
#include "controls/PropertyPaneFrames.h"
#include "widgets/PresentationWindow.h"
#include "chart/ChartsFieldTree.h"
#include "chart/CollectionFrameMetricHost.h"
#include "chart/CollectionPanel.h"
#include "core/DeverirEvent.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/FormRoutines.h"
#include "core/FormWorkerMarks.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "engine/LibVF.h"
#include "engine/VFContext.h"
#include "engine/VFView.h"
#include "forms/MainThreadSteps.h"
#include "model/CMChartsChart.h"
#include "model/CMChartsDataSource.h"
#include "model/CONotificationCenter.h"
#include "model/ChartTypeNames.h"
#include "theme/ThemePalette.h"
#include "widgets/ChartsInfoStatusPanel.h"
#include "widgets/FilterBuilderHost.h"
#include "widgets/FilterNestedListFrame.h"
#include "widgets/ChartsWorkspaceUtilities.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QPointer>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// TCMChartsWorkspaceForm.Charts.
constexpr int32_t WorkspaceFormChartsProperty = 0;

QFrame* Border(QWidget* parent, const QString& name)
{
  auto* border = new QFrame(parent);
  border->setObjectName(name);
  border->setFrameShape(QFrame::HLine);
  border->setFixedHeight(1);
  return border;
}

} // namespace

DEVERIR_NOTIFICATION_TABLE(TChartsChartDesignForm, TNotificationTarget,
                           DEVERIR_NOTIFICATION_HANDLER(TChartsChartDesignForm, OnChartsDataSourceBeginOperation),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsChartDesignForm, OnChartsDataSourceEndOperation),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsChartDesignForm, OnChartsDataSourceModeChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsChartDesignForm, OnChartsObjectNameChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsChartDesignForm, OnChartsObjectAdded),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsChartDesignForm, OnChartsObjectDeleted),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsChartDesignForm, OnChartsFieldSortTypeChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsChartDesignForm, OnChartsChartMetricChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsChartDesignForm, OnChartsChartTypeChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsChartDesignForm, OnChartsChartDataSourceChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsChartDesignForm, OnChartsChartDataFetched),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsChartDesignForm, OnChartsChartCompatibleStateChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsChartDesignForm, OnChartsObjectRelationFetched),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsChartDesignForm, OnChartsObjectDirtyStatusChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsChartDesignForm, OnChartsSQLCriteriaChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsChartDesignForm, OnChartsObjectValidityChanged))

TChartsChartDesignForm::TChartsChartDesignForm(QWidget* AOwner, TChartsDesignerHost& host)
    : TDockableBaseForm(AOwner), FOwner(AOwner), FHost(&host),
      FChartPrepareShowEvent(std::make_shared<TDeverirEvent>(TEventReset::Automatic, true)),
      FClosed(std::make_shared<std::atomic<bool>>(false))
{
  setObjectName(u"ChartsChartDesignForm"_s);
  FormCreate();
}

TChartsChartDesignForm::~TChartsChartDesignForm()
{
  // No handler may run on a tab being torn down: the observers go first, and the remove waits
  // for the calls in flight.
  if (FObserversRegistered && CONotificationCenter)
    CONotificationCenter->removeAllObserver(this);
  // The data filter bar outlives its host otherwise.
  FCriteriaBars->ForgetHosts();
  // A first worker still waiting for the tab's show is released and touches nothing; its busy
  // mark of the window is ended here, while the window surely lives, unless the worker ended it.
  FClosed->store(true);
  const bool endShowMark = FShowMarkPending && FShowMarkPending->exchange(false);
  FChartPrepareShowEvent->SetEvent();
  if (endShowMark)
    EndCriticalThreadOpen(FOwner);
  // The presentation's view and then the tab's leave their context before the context goes.
  ClosePresentation();
  delete FVFView;
  FVFView = nullptr;
  FVFDiagram.reset();
  delete FOwnVFContext;
}

void TChartsChartDesignForm::FormCreate()
{
  resize(960, 640);
  CreateActions();
  CreateLayout();
  CreatePanes();
  CreateCommands();
  CreateInfoPane();
  SetStatusBar(TntStatusBar1);

  FChartTypeStrip = new TChartsChartTypeStrip(*this, plChartType, this);
  connect(FChartTypeStrip, &TChartsChartTypeStrip::Chosen, this, &TChartsChartDesignForm::SendChartType);
  FMetricHost = std::make_unique<TCollectionFrameMetricHost>(this);
  vtFields->OnFieldDrag = [this](bool dragging) { FMetricHost->RegisterDropTargets(dragging); };
  // A theme switch while the tab is open: the strip's pictures and the bars follow it.
  connect(&TThemeNotifier::Instance(), &TThemeNotifier::ThemeChanged, this, &TChartsChartDesignForm::ApplyTheme);

  FRightClickMenu = new TChartsChartViewMenu(*this, this);
  FOverlay = new TChartsChartOverlay(this);
  SetLocalization();
}

void TChartsChartDesignForm::CreateActions()
{
  acRefreshData = new QAction(this);
  acRefreshData->setObjectName(u"acRefreshData"_s);
  acRefreshData->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  connect(acRefreshData, &QAction::triggered, this, [this] { RefreshData(); });
  acPresent = new QAction(this);
  acPresent->setObjectName(u"acPresent"_s);
  connect(acPresent, &QAction::triggered, this, [this] { PresentChartDashboard(); });
  acZoomIn = new QAction(this);
  acZoomIn->setObjectName(u"acZoomIn"_s);
  connect(acZoomIn, &QAction::triggered, this, [this] {
    if (FVFView)
      FVFView->ZoomIn();
  });
  acZoomOut = new QAction(this);
  acZoomOut->setObjectName(u"acZoomOut"_s);
  connect(acZoomOut, &QAction::triggered, this, [this] {
    if (FVFView)
      FVFView->ZoomOut();
  });
  acZoomReset = new QAction(this);
  acZoomReset->setObjectName(u"acZoomReset"_s);
  connect(acZoomReset, &QAction::triggered, this, [this] {
    if (FVFView)
      FVFView->ZoomReset();
  });
  // The F5 of the menu entry is the form's own key (keyPressEvent): shown, never a second shortcut.
  acPresent->setShortcut(QKeySequence(Qt::Key_F5));
  for (QAction* keyed : {acRefreshData, acPresent})
    keyed->setShortcutContext(Qt::WidgetShortcut);
  FViewMenu = new QMenu(this);
  FViewMenu->addActions({acRefreshData, acPresent});
}

void TChartsChartDesignForm::CreateLayout()
{
  auto* form = NewColumnLayout(this);
  // The panes side by side; the splitter's handles are spLeft and spRight.
  FBodySplitter = new QSplitter(Qt::Horizontal, this);
  FBodySplitter->setObjectName(u"spRight"_s);
  FBodySplitter->setChildrenCollapsible(false);
  FBodySplitter->setHandleWidth(3);
  auto* body = FBodySplitter;
  form->addWidget(body, 1);

  // Left pane: the data source choice and its fields.
  plLeft = NewNamedPanel(this, u"plLeft"_s);
  plLeft->setMinimumWidth(120);
  auto* left = NewColumnLayout(plLeft);
  FDataSourceList = new TChartsChartDataSourceList(*this, plLeft);
  connect(FDataSourceList, &TChartsChartDataSourceList::Choosing, this, [this] { vtFields->ShowFieldTreeLoading(); });
  // A refused choice (the core library said why) leaves the chart on its source: the tree shows
  // that source's fields again instead of loading for ever.
  connect(FDataSourceList, &TChartsChartDataSourceList::Chose, this, [this](TDeverirHandle chosen, TDeverirHandle shown) {
    if (shown != chosen)
      vtFields->Fetch(FWorkspaceDesignFormHandle, shown);
  });
  connect(FDataSourceList, &TChartsChartDataSourceList::DesignRequested, this,
          [this](TDeverirHandle dataSource) { FHost->OpenObjectDesigner(TChartsDesignKind::DataSource, dataSource); });
  left->addWidget(FDataSourceList->Panel());
  vtFields = new TChartsFieldTree(
    plLeft, [this] { return FMetricHost ? FMetricHost->MetricFrame() : nullptr; },
    [this](TDeverirHandle field) {
      if (FMetricHost)
        FMetricHost->CopyAndInsertMetricChartField(reinterpret_cast<void*>(field), -1, -1);
    });
  left->addWidget(vtFields->SearchEdit());
  left->addWidget(vtFields, 1);
  body->addWidget(plLeft);

  // Middle: header strip, (hidden) filters, chart-type strip, (hidden) shelves, the chart.
  plClient = NewNamedPanel(this, u"plClient"_s);
  auto* client = NewColumnLayout(plClient);
  plHeaderView = NewNamedPanel(plClient, u"plHeaderView"_s);
  plHeaderView->setFixedHeight(28);
  auto* header = new QHBoxLayout(plHeaderView);
  header->setContentsMargins(8, 0, 4, 0);
  laHeaderName = new QLabel(plHeaderView);
  laHeaderName->setObjectName(u"laHeaderName"_s);
  laHeaderName->setTextFormat(Qt::PlainText);
  // The tool and status strip: its status text and warning stay hidden; the bars its toggles
  // open are not part of this build, so only refresh and present get events (and show).
  FInfoStatusPanel = new TChartsInfoStatusPanel(plHeaderView);
  FInfoStatusPanel->SetupControls();
  FInfoStatusPanel->SetShowStatus(false);
  FInfoStatusPanel->SetShowWarning(false);
  FInfoStatusPanel->OnPresent = [this](QObject*) { PresentChartDashboard(); };
  header->addWidget(laHeaderName, 1);
  header->addWidget(FInfoStatusPanel);
  plFilter = NewNamedPanel(plClient, u"plFilter"_s);
  plFilter->setFixedHeight(160);
  CreateFilterSortBars();
  plChartType = NewNamedPanel(plClient, u"plChartType"_s);
  plChartType->setFixedHeight(52);
  NewColumnLayout(plChartType);
  plSetting = NewNamedPanel(plClient, u"plSetting"_s);
  plSetting->setFixedHeight(120);
  plBottom = NewNamedPanel(plClient, u"plBottom"_s);
  auto* bottom = NewColumnLayout(plBottom);
  plDiagram = NewNamedPanel(plBottom, u"plDiagram"_s);
  bottom->addWidget(plDiagram, 1);
  FNoticeBars = new TChartsChartNoticeBars(plBottom, plDiagram, [this] { return FWorkspaceDesignFormHandle; });
  client->addWidget(plHeaderView);
  client->addWidget(Border(plClient, u"plHeaderViewBorder"_s));
  client->addWidget(plFilter);
  client->addWidget(plChartType);
  client->addWidget(Border(plClient, u"plChartTypeBorder"_s));
  client->addWidget(plSetting);
  client->addWidget(Border(plClient, u"plSettingBorder"_s));
  client->addWidget(plBottom, 1);
  body->addWidget(plClient);
  body->setStretchFactor(1, 1);

  plRight = NewNamedPanel(this, u"plRight"_s);
  plRight->setMinimumWidth(280);
  auto* right = NewColumnLayout(plRight);
  plChartProperties = NewNamedPanel(plRight, u"plChartProperties"_s);
  plChartProperties->hide();
  // The information page scrolls as one when the pane is too short for it, so that no part of it
  // is squeezed into a box of its own and cut.
  auto* infoScroll = new QScrollArea(plRight);
  infoScroll->setObjectName(u"sbInfoPageControl"_s);
  infoScroll->setFrameShape(QFrame::NoFrame);
  infoScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  infoScroll->setWidgetResizable(true);
  BindThemeColor(infoScroll->viewport(), QPalette::Window, TThemeColor::DesignerPane);
  plInfoPageControl = NewNamedPanel(infoScroll, u"plInfoPageControl"_s);
  infoScroll->setWidget(plInfoPageControl);
  right->addWidget(plChartProperties);
  right->addWidget(infoScroll, 1);
  body->addWidget(plRight);

  TntStatusBar1 = new QStatusBar(this);
  TntStatusBar1->setObjectName(u"TntStatusBar1"_s);
  TntStatusBar1->setFixedHeight(22);
  TntStatusBar1->setSizeGripEnabled(false);
  btStatusBarPresent = new QToolButton(TntStatusBar1);
  btStatusBarPresent->setObjectName(u"btStatusBarPresent"_s);
  btStatusBarPresent->setDefaultAction(acPresent);
  btStatusBarPresent->setAutoRaise(true);
  TntStatusBar1->addPermanentWidget(btStatusBarPresent);
  form->addWidget(TntStatusBar1);
}

void TChartsChartDesignForm::SetLocalization()
{
  setWindowTitle(u"ChartsChartDesignForm"_s);
  FDataSourceList->SetLocalization();
  acRefreshData->setText(Translate(u"Refresh Data"_s));
  acPresent->setText(Translate(u"Present"_s));
  acZoomIn->setText(Translate(u"Zoom In"_s));
  acZoomOut->setText(Translate(u"Zoom Out"_s));
  acZoomReset->setText(Translate(u"Actual Size"_s));
  FViewMenu->setTitle(Translate(u"View"_s));
  FNoticeBars->SetLocalization();
}

void TChartsChartDesignForm::PrepareShow(TVFContext* VFContext, TDeverirHandle VFDiagramHandle,
                                         TDeverirHandle ChartHandle, TDeverirHandle WorkspaceDesignFormHandle)
{
  if (!VFContext)
    VFContext = FOwnVFContext = new TVFContext(nullptr);
  // The chart view, bound to the chart's diagram.
  FVFView = new TVFView(plDiagram, VFContext);
  FVFView->OnRightClickMenu = [this](TVFControl*, const TVFDiagramRightClickParam& param) {
    VFViewRightClickMenu(param);
  };
  FVFView->OnVFCursorToCursor = DVViewCursor;
  FVFView->ActivateUseCase(34);
  FVFView->ActivateUseCase(33);
  FVFView->show();
  if (VFDiagramHandle) {
    FVFDiagram = std::make_unique<TVFDiagram>(VFContext, VFDiagramHandle);
    LibVF::vf_contextSetActiveDiagram(VFContext->VFContextHandle(), FVFView->VFControlHandle(), VFDiagramHandle);
  }
  // The chart and its workspace form, and the message of an incompatible chart.
  FChartHandle = ChartHandle;
  FWorkspaceDesignFormHandle = WorkspaceDesignFormHandle;
  FChart = std::make_unique<TCMChartsChart>();
  FChart->setCCHandle(FChartHandle);
  FNoticeBars->SetCompatibleMessage(
    CCDeverir->chartsWorkspaceFormObtainIncompatibleObjectErrorMessage(FWorkspaceDesignFormHandle, FChartHandle));
  PrepareFilterSortBars();
  FCriteriaBars->FetchFilterChoices();
  // The controls, the metric frame and the pane sizes.
  SetupControls();
  FMetricHost->RefreshMetricFrame();
  LoadPaneSizes();
  TDeverirHandle dataSource = 0;
  {
    const TCMReadAccess access(*FChart);
    dataSource = FChart->DataSource();
    FDashboardHandleForPresent = FChart->DashboardForPresent();
  }
  // The observers.
  if (dataSource)
    RegisterDataSourceObservers(dataSource);
  for (const QString& name :
       {u"ChartsObjectValidityChanged"_s, u"ChartsChartMetricChanged"_s, u"ChartsChartTypeChanged"_s,
        u"ChartsChartDataSourceChanged"_s, u"ChartsObjectRelationFetched"_s, u"ChartsChartDataFetched"_s,
        u"ChartsChartCompatibleStateChanged"_s})
    AddObserver(name, FChartHandle);
  AddObserver(u"ChartsObjectDirtyStatusChanged"_s, 0);
  AddObserver(u"ChartsSQLCriteriaChanged"_s, 0);
  AddObserver(u"ChartsObjectNameChanged"_s, 0);
  // The workspace form's Charts object, read once under read access of the form.
  TDeverirHandle charts = 0;
  const TDeverirHandle formRef = CCDeverir->obtainFormServiceCMFormRef(FWorkspaceDesignFormHandle);
  if (const TDeverirHandle reader = formRef ? CCDeverir->beginReadAccess(formRef) : 0) {
    charts = TCCDeverir::readObject(reader, WorkspaceFormChartsProperty, -1);
    CCDeverir->endAccess(reader);
  }
  for (const QString& name : {u"ChartsObjectAdded"_s, u"ChartsObjectDeleted"_s, u"ChartsFieldSortTypeChanged"_s})
    AddObserver(name, charts);
  // The captions, with "Preparing" while the chart opens.
  BuildTitleCaption();
  FStatusCap = Translate(u"Preparing"_s) + u" - "_s;
  RefreshCaption();
  // The open chain starts once the form has shown; the workspace form knows an action runs.
  FChartPrepareShowEvent->ResetEvent();
  CCDeverir->chartsWorkspaceFormNotifyActionBegin(FWorkspaceDesignFormHandle);
  StartOpenChain();
}

void TChartsChartDesignForm::AddObserver(const QString& name, TDeverirHandle subject)
{
  if (!CONotificationCenter)
    return;
  CONotificationCenter->addObserver(this, this, u"On"_s + name, name, subject, nullptr);
  FObserversRegistered = true;
}

void TChartsChartDesignForm::RegisterDataSourceObservers(TDeverirHandle dataSource)
{
  for (const QString& name :
       {u"ChartsDataSourceBeginOperation"_s, u"ChartsDataSourceEndOperation"_s, u"ChartsDataSourceModeChanged"_s})
    AddObserver(name, dataSource);
}

void TChartsChartDesignForm::StartOpenChain()
{
  int chartType = 0;
  {
    const TCMReadAccess access(*FChart);
    chartType = FChart->ChartType();
  }
  const std::shared_ptr<TDeverirEvent> gate = FChartPrepareShowEvent;
  const std::shared_ptr<std::atomic<bool>> closed = FClosed;
  QObject* owner = FOwner;
  const uint32_t formID = FormID();
  TChartsChartDesignForm* form = this;
  // Whoever takes the pending mark, the worker or the tab's destructor, ends it.
  FShowMarkPending = std::make_shared<std::atomic<bool>>(true);
  const std::shared_ptr<std::atomic<bool>> markPending = FShowMarkPending;
  BeginCriticalThreadOpen(owner);
  DeverirThreadCenter->StartThread([gate, closed, markPending, owner, form, formID, chartType] {
    gate->WaitFor(-1);
    if (closed->load())
      return;
    if (markPending->exchange(false))
      EndCriticalThreadOpen(owner);
    DeverirThreadCenter->Queue([form, formID, chartType] {
      if (!IsFormIDAlive(formID))
        return;
      form->FDataSourceList->Rebuild();
      form->FChartTypeStrip->Fill(chartType);
      form->OpenStepStrip();
    });
  });
}

void TChartsChartDesignForm::OpenStepStrip()
{
  // The disabled controls are painted on the next turn of the loop; this may itself run inside
  // another widget's paint (a queued step served there), where a repaint now would recurse.
  DisableControls();
  update();
  QObject* owner = FOwner;
  const uint32_t formID = FormID();
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle chart = FChartHandle;
  TChartsChartDesignForm* form = this;
  // The worker starts once the disabled controls and the strip have painted, while the window
  // that waits for it still stands.
  QueueStepAfterPendingPaints(this, [owner, window = QPointer(owner), form, formID, service, chart] {
    if (owner && !window)
      return;
    BeginCriticalThreadOpen(owner);
    DeverirThreadCenter->StartThread([owner, form, formID, service, chart] {
      const bool opened = CCDeverir->chartsWorkspaceFormOpenChartDesign(service, chart);
      EndCriticalThreadOpen(owner);
      DeverirThreadCenter->Queue([form, formID, opened] {
        if (IsFormIDAlive(formID))
          form->OpenStepDone(opened);
      });
    });
  });
}

// The chart's property panel, over the pane the core library built when the design opened.
void TChartsChartDesignForm::PreparePropertyPanel()
{
  if (FControlFrame || !FChart)
    return;
  TDeverirHandle root = 0;
  {
    const TCMReadAccess access(*FChart);
    root = FChart->PropertiesScrollBox();
  }
  if (!root)
    return;
  FControlFrame = CreatePropertyPaneFrame(plChartProperties, root, FormID());
  FControlFrame->OnColorPickerGetColorSeriesTemplateCount = [] { return CCDeverir->obtainColorSeriesTemplateCount(); };
  FControlFrame->OnColorPickerGetColorSeriesValues = [](TColorPickerForm*, unsigned index) {
    return CCDeverir->obtainColorSeriesValues(index, false);
  };
}

TControlFrame* TChartsChartDesignForm::ControlFrame() const { return FControlFrame.data(); }

void TChartsChartDesignForm::PostPendingChanges()
{
  if (FControlFrame)
    FControlFrame->postPendingChanges();
}

void TChartsChartDesignForm::OpenStepDone(bool opened)
{
  CCDeverir->chartsWorkspaceFormNotifyActionDone(FWorkspaceDesignFormHandle);
  PreparePropertyPanel();
  FStatusCap.clear();
  RefreshCaption();
  BuildTitleCaption();
  EnableControls();
  FLastActiveControl = FVFView;
  // The chart appears in one redraw, without flicker.
  plBottom->setUpdatesEnabled(false);
  plDiagram->setVisible(opened);
  plBottom->setUpdatesEnabled(true);
  plBottom->update();
  vtFields->Fetch(FWorkspaceDesignFormHandle, ObtainDataSourceHandle());
  RefreshAndValidateFilterSortFrame();
  FOpened = true;
}

void TChartsChartDesignForm::DoShow()
{
  TDockableBaseForm::DoShow();
  FChartPrepareShowEvent->SetEvent();
}

void TChartsChartDesignForm::QueueWhileAlive(std::function<void(TChartsChartDesignForm*)> body)
{
  const uint32_t formID = FormID();
  DeverirThreadCenter->Queue([form = this, formID, body = std::move(body)] {
    if (IsFormIDAlive(formID))
      body(form);
  });
}

void TChartsChartDesignForm::SetupControls()
{
  plDiagram->hide();
  FChartTypeStrip->SetupControls();
  RefreshHeaderInfo();
  FDependencyTrees->Refresh();
  UpdateRefreshOffer();
  // Hidden here: the left pane and every panel of the middle area but the chart's.
  plLeft->hide();
  // The header strip's Refresh Data and Present would repeat those of the status bar and the
  // properties pane.
  plHeaderView->hide();
  plFilter->hide();
  plSetting->hide();
  for (auto* border : plClient->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly))
    if (border->objectName() == u"plSettingBorder"_s || border->objectName() == u"plHeaderViewBorder"_s)
      border->hide();
  plBottom->show();
  plRight->setMinimumWidth(240);
  FPaneToggles->SetPaneWidths(FBodySplitter->sizes().value(0, 240), 240);
  FPaneToggles->HideDataSourceAndMetricButtons();
  btStatusBarPresent->show();
  RefreshGeneralInfo();
}

void TChartsChartDesignForm::UpdateRefreshOffer()
{
  // Refresh is offered unless the chart's data source is archived.
  const bool refresh = !DataSourceIsArchived();
  acRefreshData->setVisible(refresh);
  FInfoStatusPanel->OnRefresh =
    refresh ? TChartsInfoStatusPanel::TNotifyEvent([this](QObject*) { RefreshData(); }) : nullptr;
  FInfoStatusPanel->UpdateUIControlsLayout();
}

void TChartsChartDesignForm::BuildTitleCaption()
{
  FTitleCap = CCDeverir->chartsWorkspaceFormObtainChartName(FWorkspaceDesignFormHandle, FChartHandle);
  RefreshCaption();
}

// The refresh is offered while the status strip shows its refresh tool: pending changes hide it.
bool TChartsChartDesignForm::RefreshOffered() const { return !FInfoStatusPanel->RefreshPanel()->isHidden(); }

TDeverirHandle TChartsChartDesignForm::ObtainDataSourceHandle() const
{
  return FDataSourceList->Current();
}

QList<QAction*> TChartsChartDesignForm::ObtainViewActionClients()
{
  acRefreshData->setEnabled(RefreshOffered());
  QList<QAction*> shown;
  for (QAction* action : FViewMenu->actions())
    if (action->isVisible())
      shown.append(action);
  return shown;
}

void TChartsChartDesignForm::DisableControls()
{
  FControlsEnabled = false;
  FDataSourceList->SetEnabled(false);
  for (QWidget* control : {static_cast<QWidget*>(FChartTypeStrip->Panel()), plSetting, plFilter, plHeaderView})
    control->setEnabled(false);
  acRefreshData->setEnabled(false);
}

void TChartsChartDesignForm::EnableControls()
{
  FControlsEnabled = true;
  for (QWidget* control : {static_cast<QWidget*>(FChartTypeStrip->Panel()), plSetting, plFilter, plHeaderView})
    control->setEnabled(true);
  FDataSourceList->SetEnabled(true);
  acRefreshData->setEnabled(true);
  // A treemap has no sort.
  FInfoStatusPanel->EnableSort(FChartTypeStrip->Current() != ChartTypeTreemap);
}

bool TChartsChartDesignForm::DataSourceIsArchived()
{
  TDeverirHandle source = 0;
  {
    const TCMReadAccess access(*FChart);
    source = FChart->DataSource();
  }
  if (!source)
    return false;
  TCMChartsDataSource dataSource;
  dataSource.setCCHandle(source);
  const TCMReadAccess access(dataSource);
  return dataSource.IsArchiveMode();
}

void TChartsChartDesignForm::UpdatePendingStatus()
{
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle chart = FChartHandle;
  const uint32_t formID = FormID();
  DeverirThreadCenter->StartThread([form = this, formID, service, chart] {
    const bool toApply = CCDeverir->chartsWorkspaceFormHasPendingChangesToApply(service, chart);
    const bool toDiscard = CCDeverir->chartsWorkspaceFormHasPendingChangesToDiscard(service, chart);
    DeverirThreadCenter->Queue([form, formID, toApply, toDiscard] {
      if (!IsFormIDAlive(formID))
        return;
      form->FInfoStatusPanel->UpdatePendingApplyStatus(
        toApply || toDiscard ? Translate(u"Chart has pending changes"_s) : QString(), toApply, toDiscard);
      form->UpdateInfoStatusToolBarStates(toApply);
      emit form->PendingStatusShown();
    });
  });
}

void TChartsChartDesignForm::keyPressEvent(QKeyEvent* event)
{
  // While a presentation runs, its window has the keys.
  if (IsPresentationShown()) {
    event->ignore();
    return;
  }
  const Qt::KeyboardModifiers modifiers =
    event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
  if (event->key() == Qt::Key_R && modifiers == Qt::ControlModifier && RefreshOffered()) {
    RefreshData();
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_F5) {
    PresentChartDashboard();
    // The F5 that opened the presentation is not the presentation's until it is released.
    if (TPresentationF5* shown = ShownPresentationF5())
      shown->FShouldHandleKeyF5 = false;
    event->accept();
    return;
  }
  TDockableBaseForm::keyPressEvent(event);
}

void TChartsChartDesignForm::keyReleaseEvent(QKeyEvent* event)
{
  if (TPresentationF5* shown = ShownPresentationF5(); shown && event->key() == Qt::Key_F5)
    shown->FShouldHandleKeyF5 = true;
  TDockableBaseForm::keyReleaseEvent(event);
}
