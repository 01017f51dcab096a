// The dashboard designer: the data refresh and its interval timer, the notifications of the
// dashboard's charts, and the clipboard.
#include "workspace/ChartsDashboardDesign.h"
#include "engine/VFView.h"
#include "workspace/ChartsDashboardPresent.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/FormWorkerMarks.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "engine/LibDV.h"
#include "forms/MainThreadSteps.h"
#include "model/CMBaseCreation.h"
#include "model/CMChartsChart.h"
#include "model/CMChartsDashboard.h"
#include "model/CMChartsIntervalRefreshConfig.h"
#include "model/CMObjectNotificationInfo.h"
#include "model/DeverirRoutinesLibCC.h"
#include "workspace/CustomIntervalRefreshPopupEditForm.h"
#include "workspace/DashboardChartList.h"
#include "widgets/OrvantaGeneralInfoFrame.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The clipboard format of copied dashboard objects, and the most the library takes of it.
const QString DashboardClipboardFormat = u"deverir_dashboard"_s;
// This is 4,194,304 bytes. PasteFromClipboard refuses a larger block whole and does not cut it
// down.
constexpr qsizetype MaxDashboardClipboardSize = 4 * 1024 * 1024;

// The core library's choice lists of the auto-refresh menu.
constexpr TCMMiscInfo MiscChartsIntervalRefreshType = 647;
constexpr TCMMiscInfo MiscChartsIntervalRefreshTimeUnit = 648;


// The record of "ChartsObjectCopied".
struct TChartsObjectCopiedInfo {
  int32_t Size = 0;
  const char* Data = nullptr;
  const char* Text = nullptr;
};
// Four bytes of Size, four of padding and two pointers of eight bytes make 24. The record is read
// straight through a cast pointer, so a changed field, or a build with four-byte pointers, has to
// stop here and not misread it.
static_assert(sizeof(TChartsObjectCopiedInfo) == 24);

} // namespace

// On the posting thread: only the request's values are captured; a request without its record
// switches to the first page of this designer's view.
void TChartsDashboardDesignForm::OnChartsDashboardSwitchPageRequired(void*, const QString&, TDeverirHandle,
                                                                     void* ccUserInfo, void*)
{
  TDVDashboardSwitchPageInfo request{};
  if (ccUserInfo)
    request = *static_cast<const TDVDashboardSwitchPageInfo*>(ccUserInfo);
  QueueWhileAlive([this, request] { SwitchPageRequired(request); });
}

// Chooses the view first, then the page, because the library works out a relative step from the
// view's control. A presentation request uses the presentation's view if there is one and the
// designer's view otherwise. An action that is neither a relative step nor a page number leaves
// page at 0 and changes nothing.
void TChartsDashboardDesignForm::SwitchPageRequired(const TDVDashboardSwitchPageInfo& request)
{
  const bool presentation = request.useCase == DVPresentationUseCase;
  TVFView* view = presentation && ChartsDashboardPresentForm && ChartsDashboardPresentForm->VFView()
                    ? ChartsDashboardPresentForm->VFView()
                    : FVFView;
  if (!view)
    return;
  const TDeverirHandle control = view->VFControlHandle();
  TDeverirHandle page = 0;
  // A range test: the relative actions must stay neighbours in the enumeration from First to
  // Previous, with GoToPage outside them, or its own branch would not be reached.
  if (request.switchAction >= dvDashboardSwitchPageActionFirst &&
      request.switchAction <= dvDashboardSwitchPageActionPrevious)
    page = LibDV::dv_obtainPageToSwitch(FDVDashboardHandle, control, request.switchAction);
  else if (request.switchAction == dvDashboardSwitchPageActionGoToPage)
    page = LibDV::dv_obtainPageDiagramAtIndex(FDVDashboardHandle, request.gotoPageIndex);
  if (!page)
    return;
  // A presentation request turns only the page of the control. SetCurrentPage would also move the
  // thumbnail selection and record the page as the dashboard's current diagram.
  if (presentation) {
    LibDV::dv_switchPageUpdateControlAndDiagram(FDVDashboardHandle, control, page);
    return;
  }
  SetCurrentPage(LibDV::dv_indexOfDiagram(FDVDashboardHandle, page));
  FocusDiagramView();
}

void TChartsDashboardDesignForm::OnChartsObjectValidityChanged(void*, const QString&, TDeverirHandle, void*, void*)
{
  QueueWhileAlive([this] { RefreshHeaderInfo(); });
}

void TChartsDashboardDesignForm::OnChartsDashboardCompatibleStateChanged(void*, const QString&, TDeverirHandle,
                                                                         void* ccUserInfo, void*)
{
  // The state is carried in the pointer value itself, so it is converted and must not be
  // dereferenced. A null pointer reads as state 0.
  const auto state = int32_t(reinterpret_cast<intptr_t>(ccUserInfo));
  QueueWhileAlive([this, state] {
    plNotificationBarCompatible->setVisible(state == JsonForwardCompatibleStatePartiallyIncompatible);
  });
}

void TChartsDashboardDesignForm::OnChartsDashboardEditSourceChart(void*, const QString&, TDeverirHandle,
                                                                  void* ccUserInfo, void*)
{
  // The pointer value is the chart's handle, not the address of a record. A zero handle is dropped
  // before anything is queued.
  if (const auto chart = TDeverirHandle(reinterpret_cast<uintptr_t>(ccUserInfo)))
    QueueWhileAlive([this, chart] { EditSourceChart(chart); });
}

// Only a chart opens: the handle is checked to be one before the window is asked.
void TChartsDashboardDesignForm::EditSourceChart(TDeverirHandle chart)
{
  // The wrapper object serves only for the type check and is deleted on return. If none is made,
  // the cast of a null pointer fails as well and no designer opens.
  const std::unique_ptr<TCMBase> object(CreateCMBaseForHandle(chart));
  if (dynamic_cast<TCMChartsChart*>(object.get()))
    FHost->OpenObjectDesigner(TChartsDesignKind::Chart, chart);
}

// The thumbnails take their size from the first page's rectangle when the list is built, so a new
// paper size needs a full rebuild. The rebuild clears the list's selection, and SetCurrentPage
// sets it again on the same index.
void TChartsDashboardDesignForm::OnChartsDashboardPaperSizeChanged(void*, const QString&, TDeverirHandle, void*, void*)
{
  QueueWhileAlive([this] {
    RebuildPageList();
    SetCurrentPage(FCurrentPageIndex);
  });
}

void TChartsDashboardDesignForm::OnChartsDashboardPageDiagramListChanged(void*, const QString&, TDeverirHandle,
                                                                         void* ccUserInfo, void*)
{
  // The record is read as an array of pointers whose second entry is the page handle. It is read
  // before queuing, so the step does not depend on the record still being there. No record gives
  // 0, which PageDiagramListChanged takes as no page to show.
  const TDeverirHandle page =
    ccUserInfo ? TDeverirHandle(reinterpret_cast<uintptr_t>(static_cast<void* const*>(ccUserInfo)[1])) : 0;
  QueueWhileAlive([this, page] { PageDiagramListChanged(page); });
}

void TChartsDashboardDesignForm::PageDiagramListChanged(TDeverirHandle page)
{
  // The rebuild comes first because SetCurrentPage selects a row, which has to exist by then.
  RebuildPageList();
  if (page) {
    // SetCurrentPage clamps the index: with 3 pages, an index of -1 shows page 0.
    SetCurrentPage(LibDV::dv_indexOfDiagram(FDVDashboardHandle, page));
    LibDV::dv_dashboardPageDiagramRefresh(page);
  } else {
    // No page to show: the view goes and no thumbnail is selected.
    FPageListFrame->clearSelection();
    // The view stays hidden until SetCurrentPage next finds a page, as it shows the view again.
    FVFView->hide();
    RefreshPageInfo();
  }
  emit ControlChange(this);
}

// Runs the step on the main thread, and always later, even when called from that thread. The call
// is posted to the application object and not to the form, so it still arrives when the form is
// gone. The weak pointer then decides whether the captured form may be used. Steps must capture
// values and not pointers into a notification's record, since the handler has returned by the time
// they run.
void TChartsDashboardDesignForm::QueueWhileAlive(std::function<void()> step)
{
  std::weak_ptr<bool> alive = FAlive;
  QMetaObject::invokeMethod(
    qApp,
    [alive, step = std::move(step)] {
      // Two things cancel the step: the flag no longer exists, or it exists and is false. The lock
      // keeps the flag itself in being while the step runs.
      if (const auto live = alive.lock(); live && *live)
        step();
    },
    Qt::QueuedConnection);
}

// On the posting thread: only the record's values are captured.
void TChartsDashboardDesignForm::ObjectChanged(const void* ccUserInfo)
{
  // Serves the name, added and deleted notifications alike. A change of this dashboard renews the
  // header and caption. A change of any chart renews the chart list, as the chart is not compared
  // with those of this dashboard. Other kinds, and other dashboards, are ignored without queuing a
  // step.
  if (!ccUserInfo)
    return;
  const TObjectNotificationInfo info = ReadObjectNotificationInfo(ccUserInfo);
  if (info.Kind == ObjectKindDashboard && info.Object == FDashboardHandle)
    QueueWhileAlive([this] {
      RefreshHeaderInfo();
      BuildTitleCaption();
    });
  else if (info.Kind == ObjectKindChart)
    QueueWhileAlive([this] {
      // Asked when the step runs and not when it is posted, so a list hidden in between is not
      // refreshed.
      if (ChartListVisible())
        RefreshChartList();
    });
}

void TChartsDashboardDesignForm::OnChartsObjectNameChanged(void*, const QString&, TDeverirHandle, void* ccUserInfo,
                                                           void*)
{
  ObjectChanged(ccUserInfo);
}

void TChartsDashboardDesignForm::OnChartsObjectAdded(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  ObjectChanged(ccUserInfo);
}

void TChartsDashboardDesignForm::OnChartsObjectDeleted(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*)
{
  ObjectChanged(ccUserInfo);
}

void TChartsDashboardDesignForm::OnChartsDashboardObjectListChanged(void*, const QString&, TDeverirHandle subject,
                                                                    void*, void*)
{
  // Compared before queuing, so changes to other dashboards cost the main thread nothing.
  if (subject != FDashboardHandle)
    return;
  QueueWhileAlive([this] {
    if (ChartListVisible())
      RefreshChartList();
    // Pages added or removed outside the page list (an undo or redo): the list follows, on the
    // page the dashboard shows.
    if (FPageListFrame->count() != LibDV::dv_obtainPageDiagramsCount(FDVDashboardHandle)) {
      // Reached only when the counts differ, for example 3 rows against 4 pages. After a page
      // command such as NewPage the list has already been rebuilt when this queued step runs, so
      // the counts agree and the thumbnails are not made twice.
      RebuildPageList();
      SetCurrentPage(LibDV::dv_indexOfDiagram(
        FDVDashboardHandle, CCDeverir->chartsWorkspaceFormObtainDiagram(FWorkspaceDesignFormHandle, FDashboardHandle)));
    }
  });
}

void TChartsDashboardDesignForm::OnChartsDashboardRefreshChartListRequired(void*, const QString&, TDeverirHandle, void*,
                                                                           void*)
{
  QueueWhileAlive([this] {
    if (ChartListVisible())
      RefreshChartList();
  });
}

void TChartsDashboardDesignForm::OnChartsObjectSnapshotted(void*, const QString&, TDeverirHandle, void*, void*) {}

void TChartsDashboardDesignForm::OnChartsDashboardObjectListPropertyChanged(void*, const QString&, TDeverirHandle,
                                                                            void*, void*)
{}

void TChartsDashboardDesignForm::OnChartsDashboardObjectListSpotlightChanged(void*, const QString&, TDeverirHandle,
                                                                             void*, void*)
{}

void TChartsDashboardDesignForm::OnChartsObjectPropertyChanged(void*, const QString&, TDeverirHandle, void* ccUserInfo,
                                                               void*)
{
  if (!ccUserInfo)
    return;
  // Read at once on the calling thread; the queued step uses none of it. Only a change of this
  // dashboard itself reloads the interval, and charts are passed over.
  const TObjectNotificationInfo info = ReadObjectNotificationInfo(ccUserInfo);
  if (info.Kind == ObjectKindDashboard && info.Object == FDashboardHandle)
    QueueWhileAlive([this] {
      LoadIntervalRefreshConfig();
      UpdateRefreshButtonCaption();
    });
}

// The dashboard's charts are known only on the main thread, where the data source is looked for
// among them.
void TChartsDashboardDesignForm::OnChartsDataSourceEndOperation(void*, const QString&, TDeverirHandle subject, void*,
                                                                void*)
{
  if (!subject)
    return;
  QueueWhileAlive([this, subject] {
    if (FeedsDashboardChart(subject))
      UpdateStatusBarTexts();
  });
}

// Asks for the charts in use without narrowing by data source, then compares the source of each in
// turn and stops at the first match. The sort order has no effect on the answer. A dashboard with
// no charts in use gives false.
bool TChartsDashboardDesignForm::FeedsDashboardChart(TDeverirHandle dataSource) const
{
  STChartsDashboardChartListFilterInfo filter{};
  filter.chartKind = ChartsDashboardChartKindUsed;
  filter.isAllDataSource = 1;
  filter.chartType = -2;
  filter.sortType = ChartsDashboardSortTypeByModifiedDate;
  const QList<STChartListResult> charts =
    CCDeverir->chartsWorkspaceFormObtainDashboardChartList(FWorkspaceDesignFormHandle, FDashboardHandle, filter);
  return std::any_of(charts.begin(), charts.end(), [this, dataSource](const STChartListResult& entry) {
    return CCDeverir->chartsWorkspaceFormObtainChartDataSource(FWorkspaceDesignFormHandle, entry.cmChartPtr) ==
           dataSource;
  });
}

// Disables the controls, refreshes on a worker and enables them again through a main-thread step.
// Each call of DisableDesignControls here must be matched by that step, or the designer would stay
// disabled.
void TChartsDashboardDesignForm::RefreshData()
{
  if (!FRefreshOffered)
    return;
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle dashboard = FDashboardHandle;
  const uint32_t formID = FormID();
  DisableDesignControls();
  // The work may outlast the form, so it uses copies of the handles and passes the form pointer on
  // without using it. The form is touched only in the main-thread step, after its ID is found
  // alive.
  const auto work = [this, service, dashboard, formID] {
    CCDeverir->chartsWorkspaceFormRefreshData(service, dashboard);
    QueueStepInMainThread([this, formID] {
      if (IsFormIDAlive(formID))
        EnableDesignControls();
    });
  };
  if (DeverirThreadCenter)
    DeverirThreadCenter->StartThread(work);
  else
    work();
}

bool TChartsDashboardDesignForm::DesignControlsEnabled() const
{
  // The chart list answers for the whole group, since the two methods below switch the group
  // together. A control added to one of them must be added to the other. Before the list exists
  // the answer is false.
  return FChartListFrame && FChartListFrame->isEnabled();
}

void TChartsDashboardDesignForm::DisableDesignControls()
{
  // The focus is noted before anything is disabled, because Qt takes the focus away from a widget
  // that becomes disabled. Focus outside this form is not recorded.
  if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
    SetLastActiveControl(focused);
  // The cast gives the braced list a single element type, which a range-based loop over such a
  // list requires.
  for (QWidget* control : {static_cast<QWidget*>(FChartListFrame), plHeaderView, plChartProperties})
    control->setEnabled(false);
  acShowLeftPanel->setEnabled(false);
  acShowRightPanel->setEnabled(false);
}

void TChartsDashboardDesignForm::EnableDesignControls()
{
  for (QWidget* control : {static_cast<QWidget*>(FChartListFrame), plHeaderView, plChartProperties})
    control->setEnabled(true);
  acShowLeftPanel->setEnabled(true);
  acShowRightPanel->setEnabled(true);
  // Comes last because a disabled widget cannot take the focus. A control that was hidden
  // meanwhile, or is still disabled through a parent, is left alone.
  if (QWidget* control = LastActiveControl(); control && control->isVisible() && control->isEnabled())
    control->setFocus();
}

void TChartsDashboardDesignForm::OnChartsChartDataFetched(void*, const QString&, TDeverirHandle, void*, void*)
{
  // On the posting thread: only the form's liveness is captured.
  std::weak_ptr<bool> alive = FAlive;
  // The same guard as in QueueWhileAlive. The subject is not looked at, so fetched data of any
  // chart refreshes the pages of this dashboard.
  QMetaObject::invokeMethod(
    qApp,
    [this, alive] {
      if (const auto live = alive.lock(); live && *live) {
        RefreshEveryPage();
        // The dashboard's refresh time is that of the data its charts show.
        UpdateStatusBarTexts();
      }
    },
    Qt::QueuedConnection);
}

// A chart's new data shows on whichever page holds it: the page shown and every page thumbnail.
void TChartsDashboardDesignForm::RefreshEveryPage()
{
  const int32_t count = LibDV::dv_obtainPageDiagramsCount(FDVDashboardHandle);
  for (int32_t index = 0; index < count; ++index)
    if (const TDeverirHandle page = LibDV::dv_obtainPageDiagramAtIndex(FDVDashboardHandle, index))
      LibDV::dv_dashboardPageDiagramRefresh(page);
}

// Opens the dashboard in the core library, fetches its relations, loads the two choice lists and
// then calls FinishPreparation. With workers the library calls leave the main thread; without them
// the same steps run here in the same order. The time units are asked for before the interval
// types, because the menu built from the types offers the custom pop-up, which needs the units.
void TChartsDashboardDesignForm::StartPreparation()
{
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle dashboard = FDashboardHandle;
  const uint32_t formID = FormID();
  QObject* owner = parent();
  // The list is cleared first, so loading it again does not double the units.
  const auto units = [this](bool, const TStringItems& items) {
    FCustomIntervalTimeUnitList.clear();
    for (const TStringItem& item : items)
      FCustomIntervalTimeUnitList.append({item.Text, TCMChartsIntervalRefreshTimeUnit(item.Object)});
  };
  const auto types = [this](bool, const TStringItems& items) { FillAutoRefreshMenu(items); };
  if (!DeverirThreadCenter) {
    // Without workers the preparation runs here.
    CCDeverir->chartsWorkspaceFormOpenDashboardDesign(service, dashboard);
    CCDeverir->chartsWorkspaceFormFetchObjectRelation(service, dashboard, false);
    TStringItems items;
    CCDeverir->obtainMiscList(0, MiscChartsIntervalRefreshTimeUnit, nullptr, false, false, &items);
    units(true, items);
    CCDeverir->obtainMiscList(0, MiscChartsIntervalRefreshType, nullptr, false, false, &items);
    types(true, items);
    FinishPreparation();
    return;
  }
  // The tab shows before the core library gets busy with the dashboard. A form closed before its
  // first paint takes the step with it and starts no worker.
  QueueStepAfterPendingPaints(this, [this, owner, window = QPointer(owner), service, dashboard, formID, units, types] {
    // The window waits for the worker before it closes; what comes back runs only while this tab
    // lives. A window already gone starts nothing.
    if (owner && !window)
      return;
    // Marked on the main thread before the worker starts, so there is no moment when the worker
    // runs and the window does not know of it. EndCriticalThreadOpen must follow the worker's last
    // library call, and each begin needs its end, as the window waits for it.
    BeginCriticalThreadOpen(owner);
    DeverirThreadCenter->StartThread([this, owner, service, dashboard, formID, units, types] {
      CCDeverir->chartsWorkspaceFormOpenDashboardDesign(service, dashboard);
      CCDeverir->chartsWorkspaceFormFetchObjectRelation(service, dashboard, false);
      ObtainMiscListForThread(0, MiscChartsIntervalRefreshTimeUnit, nullptr, false, false, formID, units);
      ObtainMiscListForThread(0, MiscChartsIntervalRefreshType, nullptr, false, false, formID, types);
      EndCriticalThreadOpen(owner);
      // The tab may be closed while the worker runs, so the form is used only if its ID is still
      // alive on the main thread.
      QueueStepInMainThread([this, formID] {
        if (IsFormIDAlive(formID))
          FinishPreparation();
      });
    });
  });
}

void TChartsDashboardDesignForm::FinishPreparation()
{
  FStatusCap.clear();
  BuildTitleCaption();
  EnableDesignControls();
  RefreshSwitchDashboardList();
  // The view settings reach the library once it holds the dashboard's objects.
  ApplyViewSettings();
  // Comes after EnableDesignControls, which may give the focus back to an earlier control; the
  // page list then takes it over.
  if (FPageListFrame->isVisible() && FPageListFrame->isEnabled())
    FPageListFrame->setFocus();
  // Recorded even when the list is hidden and got no focus, so a later EnableDesignControls can
  // turn to it once it is visible.
  SetLastActiveControl(FPageListFrame);
  // The tab's keyboard-shortcut sheet, which Help > Keyboard Shortcuts shows.
  LoadShortCutSheet();
}

// One checkable entry per interval type of the list, in its order, each holding its type.
void TChartsDashboardDesignForm::FillAutoRefreshMenu(const TStringItems& types)
{
  // Loaded before the entries are made, so the closing UpdateRefreshButtonCaption checks the entry
  // of the interval now in force.
  LoadIntervalRefreshConfig();
  PopupMenuAutoRefresh->clear();
  for (const TStringItem& item : types) {
    const auto type = TCMChartsIntervalRefreshType(item.Object);
    // A click toggles the entry's check: the checks are set again from the interval in force.
    QAction* action = PopupMenuAutoRefresh->addAction(item.Text, this, [this, type] {
      ApplyIntervalRefreshChoice(type);
      UpdateRefreshButtonCaption();
    });
    // UpdateRefreshButtonCaption compares this number with the current type to find the entry to
    // check. An entry without it would read as 0.
    action->setData(int(type));
    action->setCheckable(true);
  }
  UpdateRefreshButtonCaption();
}

// Copies the dashboard's interval settings into the three fields that the menu, caption and pop-up
// use. If the dashboard has no configuration object, the method returns early and the fields keep
// their former values.
void TChartsDashboardDesignForm::LoadIntervalRefreshConfig()
{
  TCMReading<TCMChartsDashboard> dashboard(FDashboardHandle);
  TCMChartsIntervalRefreshConfig config;
  config.setCCHandle(dashboard.IntervalRefreshConfig());
  if (config.CCHandle() == 0)
    return;
  const TCMReadAccess configAccess(config);
  FIntervalType = config.IntervalType();
  FCustomIntervalValue = config.CustomIntervalValue();
  FCustomIntervalUnitType = config.CustomIntervalUnitType();
}

// Custom hands the choice to the pop-up and changes nothing itself. A fixed interval goes straight
// to the core library, and the fields are read back only if the library accepts it. After a
// refusal they still hold the old interval, and the menu's click handler moves the check back to
// it.
void TChartsDashboardDesignForm::ApplyIntervalRefreshChoice(TCMChartsIntervalRefreshType type)
{
  if (type == ChartsIntervalRefreshTypeCustom) {
    // Custom always opens the pop-up, even when it is the current choice.
    if (FCustomIntervalPopup)
      FCustomIntervalPopup->close();
    // An earlier pop-up is closed first, so two cannot edit the same interval side by side. Qt
    // deletes the pop-up when it closes.
    FCustomIntervalPopup = new TCustomIntervalRefreshPopupEditForm(this);
    FCustomIntervalPopup->setAttribute(Qt::WA_DeleteOnClose);
    // The values passed in are left unused: the configuration is read again, so the caption shows
    // what the dashboard holds.
    FCustomIntervalPopup->CustomIntervalEditEvent = [this](int64_t, TCMChartsIntervalRefreshTimeUnit) {
      LoadIntervalRefreshConfig();
      UpdateRefreshButtonCaption();
    };
    FCustomIntervalPopup->PrepareShow(FWorkspaceDesignFormHandle, FDashboardHandle, FCustomIntervalValue,
                                      FCustomIntervalUnitType, FCustomIntervalTimeUnitList);
    // The pop-up hangs from the button's lower left corner. For a button 24 high at screen point
    // (200, 50), that is (200, 74).
    const QToolButton* anchor = FGeneralInfoFrame->GeneralRefreshDataButton();
    FCustomIntervalPopup->Popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
    return;
  }
  // The checked entry changes nothing.
  if (type == FIntervalType)
    return;
  if (CCDeverir->chartsWorkspaceFormUpdateIntervalRefreshTimer(FWorkspaceDesignFormHandle, FDashboardHandle, type,
                                                               FCustomIntervalValue, FCustomIntervalUnitType)) {
    LoadIntervalRefreshConfig();
    UpdateRefreshButtonCaption();
  }
}

// The fixed types ignore value and unit; only Custom uses them. Custom with 90 and Second gives
// "Every 90 Seconds". A value of 1 or less, zero included, takes the singular text. An unlisted
// type or unit gives an empty string, which UpdateRefreshButtonCaption takes to mean no interval.
QString TChartsDashboardDesignForm::IntervalRefreshText(TCMChartsIntervalRefreshType type, int64_t value,
                                                        TCMChartsIntervalRefreshTimeUnit unit)
{
  // The number goes in after translation, so a translator may place it anywhere, but the
  // translated text must keep "%s" or no number appears.
  const auto many = [](const QString& pattern, int64_t count) {
    return QString(pattern).replace(u"%s"_s, QString::number(count));
  };
  switch (type) {
  case ChartsIntervalRefreshTypeMin1:
    return Translate(u"Every 1 Minute"_s);
  case ChartsIntervalRefreshTypeMins5:
    return many(Translate(u"Every %s Minutes"_s), 5);
  case ChartsIntervalRefreshTypeMins15:
    return many(Translate(u"Every %s Minutes"_s), 15);
  case ChartsIntervalRefreshTypeMins30:
    return many(Translate(u"Every %s Minutes"_s), 30);
  case ChartsIntervalRefreshTypeHour1:
    return Translate(u"Every 1 Hour"_s);
  case ChartsIntervalRefreshTypeCustom:
    switch (unit) {
    case ChartsIntervalRefreshTimeUnitHour:
      return value <= 1 ? Translate(u"Every 1 Hour"_s) : many(Translate(u"Every %s Hours"_s), value);
    case ChartsIntervalRefreshTimeUnitMinute:
      return value <= 1 ? Translate(u"Every 1 Minute"_s) : many(Translate(u"Every %s Minutes"_s), value);
    case ChartsIntervalRefreshTimeUnitSecond:
      return value <= 1 ? Translate(u"Every 1 Second"_s) : many(Translate(u"Every %s Seconds"_s), value);
    }
    return {};
  default:
    return {};
  }
}

// Sets every check afresh, because a click may have toggled one. The caption gets the interval in
// brackets if there is one: an interval of five minutes gives "Refresh Data (Every 5 Minutes)",
// and no interval gives plain "Refresh Data".
void TChartsDashboardDesignForm::UpdateRefreshButtonCaption()
{
  for (QAction* action : PopupMenuAutoRefresh->actions())
    action->setChecked(action->data().toInt() == int(FIntervalType));
  QString caption = Translate(u"Refresh Data"_s);
  const QString interval = IntervalRefreshText(FIntervalType, FCustomIntervalValue, FCustomIntervalUnitType);
  if (!interval.isEmpty())
    caption += u" ("_s + interval + u")"_s;
  btRefresh->setText(caption);
}

QString TChartsDashboardDesignForm::RefreshButtonCaption() const { return btRefresh ? btRefresh->text() : QString(); }

void TChartsDashboardDesignForm::OnChartsObjectCopied(void*, const QString&, TDeverirHandle subject, void* ccUserInfo,
                                                      void*)
{
  const auto* info = static_cast<const TChartsObjectCopiedInfo*>(ccUserInfo);
  // The size must be positive: QByteArray takes a negative length as a request to look for a
  // terminating zero, which binary data need not have.
  if (subject != FDashboardHandle || !info || !info->Data || info->Size <= 0)
    return;
  // Both are deep copies made on the posting thread, so the queued step does not read the record.
  // The clipboard itself is touched only in that step, on the main thread.
  const QByteArray data(info->Data, info->Size);
  const QString text = info->Text ? QString::fromUtf8(info->Text) : QString();
  std::weak_ptr<bool> alive = FAlive;
  QMetaObject::invokeMethod(
    qApp,
    [alive, data, text] {
      if (const auto live = alive.lock(); !live || !*live)
        return;
      // The clipboard takes ownership in setMimeData, so the object is not deleted here. It
      // carries the plain text beside the dashboard format, and other programs can paste that.
      auto* mime = new QMimeData();
      mime->setData(DashboardClipboardFormat, data);
      mime->setText(text);
      QGuiApplication::clipboard()->setMimeData(mime);
    },
    Qt::QueuedConnection);
}

void TChartsDashboardDesignForm::OnChartsObjectPasted(void*, const QString&, TDeverirHandle subject, void* ccUserInfo,
                                                      void*)
{
  if (subject != FDashboardHandle)
    return;
  // The pointer is used only as a yes or no, and its target is not read. The answer goes on to the
  // library's paste calls as their flag.
  const bool fromMenu = ccUserInfo != nullptr;
  QueueWhileAlive([this, fromMenu] { PasteFromClipboard(fromMenu); });
}

void TChartsDashboardDesignForm::CopySelectedPageObjects()
{
  if (const TDeverirHandle diagram = CurrentPage())
    LibDV::dv_dashboardPageDiagramCopySelectedObjects(diagram);
}

bool TChartsDashboardDesignForm::IsPasteableImageFile(const QString& fileName)
{
  // The suffix is what follows the last dot, in lower case, so "plan.v2.JPG" gives "jpg". The name
  // alone is not enough: a missing file, or a folder named "a.png", is refused.
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  return QFileInfo(fileName).isFile() &&
         (suffix == u"png"_s || suffix == u"bmp"_s || suffix == u"jpg"_s || suffix == u"jpeg"_s);
}

// Tries the dashboard's own format, then files, an image and text. The first kind present decides,
// even if it pastes nothing. The own format has to come first, because OnChartsObjectCopied puts
// text beside it and copied objects would otherwise arrive as text.
void TChartsDashboardDesignForm::PasteFromClipboard(bool flag)
{
  const TDeverirHandle diagram = CurrentPage();
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  if (!diagram || !mime)
    return;
  if (mime->hasFormat(DashboardClipboardFormat)) {
    // Another program may have put anything under this name: only a block the library can take
    // is handed over.
    const QByteArray data = mime->data(DashboardClipboardFormat);
    if (!data.isEmpty() && data.size() <= MaxDashboardClipboardSize)
      LibDV::dv_pasteDashboardObjectsToDiagram(FDVDashboardHandle, diagram, data.constData(), data.size(), flag);
    return;
  }
  if (mime->hasUrls()) {
    // Holds the bytes that texts points into, so it must stay unchanged and alive until the paste
    // call returns. That is why the pointers are gathered in a second loop.
    std::vector<QByteArray> paths;
    for (const QUrl& url : mime->urls())
      if (url.isLocalFile() && IsPasteableImageFile(url.toLocalFile()))
        paths.push_back(url.toLocalFile().toUtf8());
    std::vector<const char*> texts;
    for (const QByteArray& path : paths)
      texts.push_back(path.constData());
    if (!texts.empty())
      LibDV::dv_pasteImagesToDiagram(FDVDashboardHandle, diagram, texts.data(), int64_t(texts.size()), flag);
    // A file list is what the clipboard holds, even when none of its files is an image.
    return;
  }
  if (mime->hasImage()) {
    // The library takes images as files, so it is first asked for a path, the picture is saved
    // there as BMP, and that file is pasted. If saving fails, nothing is pasted.
    char* path = nullptr;
    if (LibDV::dv_obtainPasteImagePath(FDVDashboardHandle, diagram, "bmp", &path) && path) {
      const QString file = QString::fromUtf8(path);
      if (qvariant_cast<QImage>(mime->imageData()).save(file, "BMP")) {
        const char* paths[] = {path};
        LibDV::dv_pasteImagesToDiagram(FDVDashboardHandle, diagram, paths, 1, flag);
      }
      // The path belongs to the library and goes back to it whether or not saving worked, but only
      // after the paste call that reads it.
      LibDV::dv_freeString(path);
    }
    return;
  }
  const QString text = mime->text();
  if (!text.isEmpty())
    LibDV::dv_pasteTextToDiagram(FDVDashboardHandle, diagram, text.toUtf8().constData(), flag);
}
