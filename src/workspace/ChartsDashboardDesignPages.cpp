// The dashboard designer: the page list with its thumbnails, page commands, zoom and the start of
// the presentation.
#include "workspace/ChartsDashboardDesign.h"

#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "engine/LibDV.h"
#include "engine/LibVF.h"
#include "engine/VFView.h"
#include "model/CMChartsDashboard.h"
#include "widgets/PresentationWindow.h"
#include "workspace/ChartsDashboardPageContainer.h"
#include "workspace/ChartsDashboardPresent.h"
#include "workspace/DVWorkspace.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The width of a thumbnail in the page list; its height follows the page's shape.
constexpr int ThumbnailWidth = 140;
// How far the item's selection fill shows around a thumbnail: the frame that marks the selected
// page, which the opaque thumbnail would otherwise cover.
constexpr int SelectionFrame = 4;

// A new core-library pointer vector of pages, or nil when none is given.
TDeverirHandle PageVector(const std::vector<TDeverirHandle>& pages)
{
  if (pages.empty())
    return 0;
  const TDeverirHandle vector = TCCDeverir::ptrVectorCreate();
  for (const TDeverirHandle page : pages)
    TCCDeverir::ptrVectorAppend(vector, page);
  return vector;
}

} // namespace

TDeverirHandle TChartsDashboardDesignForm::CurrentPage() const
{
  return LibDV::dv_obtainPageDiagramAtIndex(FDVDashboardHandle, FCurrentPageIndex);
}

QList<TPageContainer*> TChartsDashboardDesignForm::PageContainers() const
{
  QList<TPageContainer*> containers;
  for (int row = 0; FPageListFrame && row < FPageListFrame->count(); ++row)
    if (QWidget* holder = FPageListFrame->itemWidget(FPageListFrame->item(row)))
      containers << holder->findChild<TPageContainer*>();
  return containers;
}

// The thumbnails take the shape of the first page.
QSize TChartsDashboardDesignForm::PageItemSize() const
{
  QSize page(16, 10);
  if (const TDeverirHandle first = LibDV::dv_obtainPageDiagramAtIndex(FDVDashboardHandle, 0)) {
    const TDeverirHandle accessor = LibVF::vf_getPropertyAccessor(first);
    int32_t x = 0, y = 0, width = 0, height = 0;
    if (accessor && LibVF::vf_propertyAccessorObtainVFRect(accessor, "m_rect", &x, &y, &width, &height) && width > 0 &&
        height > 0)
      page = QSize(width, height);
  }
  return QSize(ThumbnailWidth, std::max(1, ThumbnailWidth * page.height() / page.width()));
}

void TChartsDashboardDesignForm::RebuildPageList()
{
  FIsSettingCurrentPage = true;
  FPageListFrame->clear();
  const QSize size = PageItemSize();
  const int caption = FPageListFrame->fontMetrics().height() + 8;
  const int32_t count = LibDV::dv_obtainPageDiagramsCount(FDVDashboardHandle);
  for (int32_t index = 0; index < count; ++index) {
    auto* item = new QListWidgetItem(QString::number(index + 1) + u" "_s, FPageListFrame);
    item->setSizeHint(size + QSize(2 * SelectionFrame, SelectionFrame + caption));
    item->setTextAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    // The item draws the page number below the thumbnail; clicks go to the item.
    auto* holder = new QWidget;
    holder->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* frame = new QVBoxLayout(holder);
    frame->setContentsMargins(SelectionFrame, SelectionFrame, SelectionFrame, caption);
    auto* container = new TPageContainer(holder);
    container->setFixedSize(size);
    frame->addWidget(container, 0, Qt::AlignHCenter | Qt::AlignTop);
    FPageListFrame->setItemWidget(item, holder);
  }
  FIsSettingCurrentPage = false;
  UpdatePreviews();
}

void TChartsDashboardDesignForm::UpdatePreviews()
{
  const bool show = plLeft && plLeft->isVisibleTo(this);
  for (int row = 0; row < FPageListFrame->count(); ++row) {
    QWidget* holder = FPageListFrame->itemWidget(FPageListFrame->item(row));
    auto* container = holder ? holder->findChild<TPageContainer*>() : nullptr;
    if (!container)
      continue;
    if (show)
      container->BeginPreview(FDVWorkspace, FDVDashboardHandle,
                              LibDV::dv_obtainPageDiagramAtIndex(FDVDashboardHandle, row));
    else
      container->EndPreview();
  }
}

void TChartsDashboardDesignForm::SetShowLeftPanel(bool show)
{
  if (acShowLeftPanel && acShowLeftPanel->isChecked() != show)
    acShowLeftPanel->setChecked(show);
  plLeft->setVisible(show);
  UpdatePreviews();
}

void TChartsDashboardDesignForm::SetShowRightPanel(bool show)
{
  if (acShowRightPanel && acShowRightPanel->isChecked() != show)
    acShowRightPanel->setChecked(show);
  plRight->setVisible(show);
}

void TChartsDashboardDesignForm::SetActivePage(TDeverirHandle page)
{
  if (!page) {
    // No page to show: the view goes and no thumbnail is selected.
    FPageListFrame->clearSelection();
    FVFView->hide();
    RefreshPageInfo();
  } else if (const int32_t index = LibDV::dv_indexOfDiagram(FDVDashboardHandle, page); index >= 0) {
    SetCurrentPage(index);
  }
  emit ControlChange(this);
}

void TChartsDashboardDesignForm::SetCurrentPage(int index)
{
  const int32_t count = LibDV::dv_obtainPageDiagramsCount(FDVDashboardHandle);
  if (count <= 0) {
    RefreshPageInfo();
    return;
  }
  // A page to show brings back the view that a dashboard without one hid.
  FVFView->show();
  FIsSettingCurrentPage = true;
  FCurrentPageIndex = std::clamp(index, 0, count - 1);
  FPageListFrame->setCurrentRow(FCurrentPageIndex);
  const TDeverirHandle page = CurrentPage();
  // A page switch returns the page to selection.
  SetDiagramMode(0);
  LibDV::dv_switchPageUpdateControlAndDiagram(FDVDashboardHandle, FVFView->VFControlHandle(), page);
  TCMChartsDashboard dashboard;
  dashboard.setCCHandle(FDashboardHandle);
  {
    const TCMReadWriteAccess access(dashboard);
    dashboard.SetCurrentDiagram(int64_t(page));
  }
  FIsSettingCurrentPage = false;
  RefreshPageInfo();
}

bool TChartsDashboardDesignForm::SelectPageByKey(int key, Qt::KeyboardModifiers shift)
{
  const int32_t count = LibDV::dv_obtainPageDiagramsCount(FDVDashboardHandle);
  int index = FCurrentPageIndex;
  switch (key) {
  case Qt::Key_Home:
    index = 0;
    break;
  case Qt::Key_End:
    index = count - 1;
    break;
  case Qt::Key_PageUp:
  case Qt::Key_Left:
  case Qt::Key_Up:
  case Qt::Key_Backtab:
    index = std::max(0, FCurrentPageIndex - 1);
    break;
  case Qt::Key_Tab:
    index =
      shift == Qt::ShiftModifier ? std::max(0, FCurrentPageIndex - 1) : std::min(count - 1, FCurrentPageIndex + 1);
    break;
  case Qt::Key_PageDown:
  case Qt::Key_Right:
  case Qt::Key_Down:
    index = std::min(count - 1, FCurrentPageIndex + 1);
    break;
  default:
    break;
  }
  SetCurrentPage(index);
  return true;
}

void TChartsDashboardDesignForm::MovePage(int sourceItemIndex, int targetItemIndex)
{
  const int to = sourceItemIndex < targetItemIndex ? targetItemIndex - 1 : targetItemIndex;
  LibDV::dv_movePageDiagram(FDVDashboardHandle, sourceItemIndex, to);
  RebuildPageList();
  SetCurrentPage(to);
  emit ControlChange(this);
}

void TChartsDashboardDesignForm::NewPage()
{
  const int index = FCurrentPageIndex + 1;
  if (!LibDV::dv_addNewDashboardPageDiagram(FDVDashboardHandle, CurrentPage(), index))
    return;
  RebuildPageList();
  SetCurrentPage(index);
}

void TChartsDashboardDesignForm::DuplicatePage()
{
  std::vector<TDeverirHandle> pages;
  for (const QModelIndex& selected : FPageListFrame->selectionModel()->selectedRows())
    if (const TDeverirHandle page = LibDV::dv_obtainPageDiagramAtIndex(FDVDashboardHandle, selected.row()))
      pages.push_back(page);
  const TDeverirHandle vector = PageVector(pages);
  if (!vector)
    return;
  LibDV::dv_duplicateDashboardPageDiagrams(FDVDashboardHandle, vector);
  TCCDeverir::ptrVectorFree(vector);
  RebuildPageList();
  SetCurrentPage(FCurrentPageIndex);
}

void TChartsDashboardDesignForm::DeletePage()
{
  std::vector<TDeverirHandle> pages;
  for (const QModelIndex& selected : FPageListFrame->selectionModel()->selectedRows())
    if (const TDeverirHandle page = LibDV::dv_obtainPageDiagramAtIndex(FDVDashboardHandle, selected.row()))
      pages.push_back(page);
  if (pages.empty() || !ConfirmDeletePages || !ConfirmDeletePages(this, int(pages.size())))
    return;
  const TDeverirHandle vector = PageVector(pages);
  const bool removed = LibDV::dv_removeDashboardPageDiagrams(FDVDashboardHandle, vector) != 0;
  TCCDeverir::ptrVectorFree(vector);
  if (!removed)
    return;
  RebuildPageList();
  SetCurrentPage(FCurrentPageIndex);
}

// --- Zoom ------------------------------------------------------------------------------------

double TChartsDashboardDesignForm::ObtainZoomPercent() const { return FVFView ? FVFView->GetZoomRatio() * 100 : 100; }

const std::vector<int>& TChartsDashboardDesignForm::ZoomSteps()
{
  static const std::vector<int> steps = {30, 50, 75, 100, 150, 200, 300, 400};
  return steps;
}

// Fit on keeps the page fitted to the view (the library zooms it); off leaves the zoom as it is.
void TChartsDashboardDesignForm::SetZoomFit(bool on, TDeverirHandle diagram)
{
  acZoomFit->setChecked(on);
  LibDV::dv_enableAutoPageFit(FDVDashboardHandle, on ? 1 : 0, diagram);
  WriteSettingBool(u"DashboardZoomFit"_s, on);
}

void TChartsDashboardDesignForm::SetZoomPercent(int ZoomPercent)
{
  const TDeverirHandle diagram =
    CCDeverir->chartsWorkspaceFormObtainDiagram(FWorkspaceDesignFormHandle, FDashboardHandle);
  if (!diagram)
    return;
  SetZoomFit(false, diagram);
  FVFView->Zoom(ZoomPercent);
}

void TChartsDashboardDesignForm::ZoomFit()
{
  const TDeverirHandle diagram =
    CCDeverir->chartsWorkspaceFormObtainDiagram(FWorkspaceDesignFormHandle, FDashboardHandle);
  if (!diagram) {
    // Nothing changes, the check the click toggled included.
    acZoomFit->setChecked(LibDV::dv_getIsFitPage(FDVDashboardHandle) != 0);
    return;
  }
  SetZoomFit(true, diagram);
}

void TChartsDashboardDesignForm::ZoomReset()
{
  const TDeverirHandle diagram =
    CCDeverir->chartsWorkspaceFormObtainDiagram(FWorkspaceDesignFormHandle, FDashboardHandle);
  if (!diagram)
    return;
  SetZoomFit(false, diagram);
  FVFView->ZoomReset();
}

void TChartsDashboardDesignForm::ZoomStep(bool in)
{
  const int current = int(std::floor(ObtainZoomPercent() + 1e-9));
  const auto& steps = ZoomSteps();
  if (in) {
    const auto next = std::upper_bound(steps.begin(), steps.end(), current);
    if (next != steps.end())
      SetZoomPercent(*next);
  } else {
    const auto next = std::lower_bound(steps.begin(), steps.end(), current);
    if (next != steps.begin())
      SetZoomPercent(*std::prev(next));
  }
}

QString TChartsDashboardDesignForm::ZoomButtonCaption() const { return btZoom ? btZoom->text() : QString(); }

// A zoom the library made to keep the page fitted, or one during a page switch, leaves Fit on;
// any other zoom is the user's and turns it off.
void TChartsDashboardDesignForm::ZoomRatioChanged()
{
  if (LibDV::dv_getIsFitPage(FDVDashboardHandle) && !LibDV::dv_getIsAutoFitting(FDVDashboardHandle) &&
      !FIsSettingCurrentPage)
    SetZoomFit(false, 0);
  UpdateZoomCaption();
}

void TChartsDashboardDesignForm::UpdateZoomCaption()
{
  btZoom->setText(QString::number(int(std::floor(ObtainZoomPercent() + 1e-9))) + u"%"_s);
}

// The zoom menu: Fit, then the steps; its checks are set by the handlers and on show, never by
// a click itself.
void TChartsDashboardDesignForm::CreateZoomActions()
{
  acZoomFit = PopupZoom->addAction(Translate(u"Fit"_s));
  acZoomFit->setCheckable(true);
  connect(acZoomFit, &QAction::triggered, this, [this] { ZoomFit(); });
  for (const int step : ZoomSteps()) {
    QAction* action = PopupZoom->addAction(QString::number(step) + u"%"_s);
    action->setCheckable(true);
    action->setData(step);
    if (step == 100) {
      acZoomReset = action;
      connect(action, &QAction::triggered, this, [this] { ZoomReset(); });
    } else {
      connect(action, &QAction::triggered, this, [this, step] { SetZoomPercent(step); });
    }
    FZoomStepActions.append(action);
  }
}

// Checks the step of the current whole percentage, none while the page is fitted.
void TChartsDashboardDesignForm::ShowZoomMenu()
{
  const int current = int(std::floor(ObtainZoomPercent() + 1e-9));
  for (QAction* action : std::as_const(FZoomStepActions))
    action->setChecked(!acZoomFit->isChecked() && action->data().toInt() == current);
}

// --- Presentation ----------------------------------------------------------------------------

void TChartsDashboardDesignForm::StartPresentation() { PresentFromCurrentPage(); }

// The presentation starts on the first page; the designer keeps showing the page it shows, and
// shows it still when the presentation ends.
void TChartsDashboardDesignForm::PresentFromFirstPage()
{
  PresentFromPage(LibDV::dv_obtainPageDiagramAtIndex(FDVDashboardHandle, 0));
}

void TChartsDashboardDesignForm::PresentFromCurrentPage() { PresentFromPage(CurrentPage()); }

void TChartsDashboardDesignForm::PresentFromPage(TDeverirHandle page)
{
  if (ChartsDashboardPresentForm) {
    ChartsDashboardPresentForm->raise();
    ChartsDashboardPresentForm->activateWindow();
    return;
  }
  EndTextEdit(true);
  auto* present = new TChartsDashboardPresentForm(window());
  present->PrepareShow(FDVWorkspace, page, FDVDashboardHandle, FWorkspaceDesignFormHandle, 0, FDashboardHandle,
                       this);
  // Task bars and window lists name the presentation after what it shows.
  present->setWindowTitle(
    CCDeverir->chartsWorkspaceFormObtainDashboardName(FWorkspaceDesignFormHandle, FDashboardHandle));
  ShowPresentationWindow(present, screen());
}

void TChartsDashboardDesignForm::FocusDiagramView()
{
  if (FVFView && FVFView->isVisible())
    FVFView->setFocus();
}
