// The dashboard library: workspaces, dashboards, pages and their objects over the engine's
// registry (EngineDashboard.h). Called on the main thread only. In-place text editing and printing
// have no behaviour in this build and answer "not available".
#include "dv.h"
#include "dv_exports.h"

#include "engine/EngineChartsFormService.h"
#include "engine/EngineDashboard.h"
#include "engine/EngineDiagrams.h"
#include "engine/EngineTexts.h"
#include "engine/EngineVectors.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUuid>

using namespace Engine;
using namespace Qt::StringLiterals;

namespace {

// Numbered from 0 to 6 in this order, and handed to SetDashboardWorkspaceFlag by the workspace
// setters below. A name put in the middle would renumber those after it.
enum TWorkspaceFlag {
  SnapToGrid,
  ShowGridLine,
  AlignmentGuide,
  AlignmentEdges,
  AlignmentCenter,
  AlignmentSize,
  AlignmentDistribute
};

// Where objects added without a position go, each a little below and right of the last.
constexpr QPoint CascadeStep(24, 24);

// The page of the dashboard, else nothing.
std::optional<TDVPage> PageOf(TDeverirHandle dashboard, TDeverirHandle page)
{
  // The entries take the dashboard and the page as separate handles, so a page is used only when
  // it names that dashboard as its own. The result is a copy of the page's state: it serves for
  // reading, and changes go through AddDVObject, UpdateDVPage and the like.
  const auto state = DVPageState(page);
  return state && state->Dashboard == dashboard ? state : std::nullopt;
}

std::shared_ptr<TChartsWorkspaceService> ServiceOfDashboard(TDeverirHandle dashboard)
{
  // Null when the dashboard is unknown, and also when its form service is of another kind than a
  // charts workspace; callers must check before use.
  const auto state = DVDashboardState(dashboard);
  return state ? std::dynamic_pointer_cast<TChartsWorkspaceService>(FindFormService(state->Service)) : nullptr;
}

// The offset grows with the objects already on the page and starts over after ten: with 3 objects
// the next goes to (92, 92), with 10 it is back at (20, 20).
QPoint CascadeOrigin(const TDVPage& page) { return QPoint(20, 20) + CascadeStep * int(page.Objects.size() % 10); }

// Chart objects for the charts of the vector that belong to the dashboard's workspace.
bool AddCharts(TDeverirHandle dashboard, TDeverirHandle page, TDeverirHandle coreDashboard, TDeverirHandle charts,
               std::optional<QPoint> at)
{
  const auto state = DVDashboardState(dashboard);
  const auto shown = PageOf(dashboard, page);
  const auto service = ServiceOfDashboard(dashboard);
  // The core dashboard must be the one this dashboard stands for, since its data is refreshed at
  // the end; a mismatch adds nothing.
  if (!state || !shown || !service || state->Core != coreDashboard)
    return false;
  QPoint origin = at.value_or(CascadeOrigin(*shown));
  bool added = false;
  for (int64_t index = 0; index < PtrVectorCount(charts); ++index) {
    const TDeverirHandle chart = PtrVectorItem(charts, index);
    // A chart of another workspace is passed over without using up a cascade step, so the charts
    // that are taken leave no gap.
    if (!service->Holds(ChartsProp::Charts, chart))
      continue;
    TDVObject object;
    object.Kind = TDashboardItemKind::Chart;
    object.Chart = chart;
    object.Rect = QRect(origin, QSize(480, 320));
    // The call stands before "|| added" on purpose: the other way round, the first success would
    // short-circuit and the later charts would not be added.
    added = AddDVObject(page, object) != 0 || added;
    origin += CascadeStep;
  }
  // One refresh after the loop serves all the new charts, and none is made when nothing was added.
  if (added)
    service->RefreshData(coreDashboard);
  return added;
}

// An empty format name means that Qt has no reader for the file. The picture is not decoded here,
// so a file that passes may still fail to load later.
bool IsImageFile(const QString& path)
{
  const QFileInfo info(path);
  return info.isFile() && info.isReadable() && !QImageReader::imageFormat(path).isEmpty();
}

bool AddImages(TDeverirHandle dashboard, TDeverirHandle page, const char* const* paths, int64_t count)
{
  const auto shown = PageOf(dashboard, page);
  // Nothing is added without a page of this dashboard, a path list and a positive count.
  if (!shown || !paths || count <= 0)
    return false;
  QPoint origin = CascadeOrigin(*shown);
  bool added = false;
  for (int64_t index = 0; index < count; ++index) {
    // A null entry becomes an empty path, which IsImageFile turns down, so one bad entry does not
    // stop the rest.
    const QString path = paths[index] ? QString::fromUtf8(paths[index]) : QString();
    if (!IsImageFile(path))
      continue;
    TDVObject object;
    object.Kind = TDashboardItemKind::Image;
    // Stored as an absolute path, so that the object does not depend on the working directory at a
    // later time.
    object.ImagePath = QFileInfo(path).absoluteFilePath();
    object.Rect = QRect(origin, QSize(200, 150));
    added = AddDVObject(page, object) != 0 || added;
    origin += CascadeStep;
  }
  return added;
}

// Keeps the vector's order and drops null entries, so the page functions get only handles that are
// set.
std::vector<TDeverirHandle> PagesOf(TDeverirHandle vector)
{
  std::vector<TDeverirHandle> pages;
  for (int64_t index = 0; index < PtrVectorCount(vector); ++index)
    if (const TDeverirHandle page = PtrVectorItem(vector, index))
      pages.push_back(page);
  return pages;
}

// Copies of the selected objects, in the order the page holds them. The list is built anew at each
// call, so an index that a caller got from the count holds only while the selection and the order
// stay as they are. An unknown page has an empty selection.
std::vector<TDVObject> Selected(TDeverirHandle page)
{
  std::vector<TDVObject> selected;
  if (const auto state = DVPageState(page))
    for (const TDVObject& object : state->Objects)
      if (object.Selected)
        selected.push_back(object);
  return selected;
}

void Arrange(TDeverirHandle dashboard, TDeverirHandle page, TDVArrange arrange)
{
  // A page of another dashboard is left as it is, without a word to the caller, as the arranging
  // entries return nothing.
  if (PageOf(dashboard, page))
    ArrangeSelectedDVObjects(page, arrange);
}

} // namespace

DV_EXPORT_dv_setThemeStyle { SetDashboardThemeStyle(style); }

DV_EXPORT_dv_obtainRightClickMenuItemsCount { return DVMenuCount(menu); }
DV_EXPORT_dv_obtainRightClickMenuItemAtIndex { return DVMenuItemAt(menu, index); }
// Answers 0 for an unknown item and leaves the outputs untouched. Each output may be null when the
// caller does not want it. The caption is a copy that belongs to the caller, who gives it back
// through dv_freeString.
DV_EXPORT_dv_obtainRightClickMenuItemInfo
{
  const auto entry = DVMenuItem(item);
  if (!entry)
    return 0;
  if (caption)
    *caption = DuplicateText(entry->Caption.toUtf8());
  if (indent)
    *indent = entry->Indent;
  if (checked)
    *checked = entry->Checked ? 1 : 0;
  if (enabled)
    *enabled = entry->Enabled ? 1 : 0;
  return 1;
}
DV_EXPORT_dv_obtainRightClickMenuItemActionType
{
  const auto entry = DVMenuItem(item);
  return entry ? entry->ActionType : -1;
}
// A disabled item, or one without an action, does nothing; the check is repeated here, so it does
// not depend on how the menu was drawn.
DV_EXPORT_dv_runRightClickMenuItemAction
{
  const auto entry = DVMenuItem(item);
  if (entry && entry->Enabled && entry->Action)
    entry->Action();
}

DV_EXPORT_dv_workspaceSetSnapToGrid { SetDashboardWorkspaceFlag(workspace, SnapToGrid, on != 0); }
DV_EXPORT_dv_workspaceSetShowGridLine { SetDashboardWorkspaceFlag(workspace, ShowGridLine, on != 0); }
DV_EXPORT_dv_workspaceSetShowAlignmentGuide { SetDashboardWorkspaceFlag(workspace, AlignmentGuide, on != 0); }
DV_EXPORT_dv_workspaceSetShowAlignmentEdges { SetDashboardWorkspaceFlag(workspace, AlignmentEdges, on != 0); }
DV_EXPORT_dv_workspaceSetShowAlignmentCenter { SetDashboardWorkspaceFlag(workspace, AlignmentCenter, on != 0); }
DV_EXPORT_dv_workspaceSetShowAlignmentSize { SetDashboardWorkspaceFlag(workspace, AlignmentSize, on != 0); }
DV_EXPORT_dv_workspaceSetShowAlignmentDistribute { SetDashboardWorkspaceFlag(workspace, AlignmentDistribute, on != 0); }
DV_EXPORT_dv_workspacePrint { return 0; }
DV_EXPORT_dv_workspacePrintDashboard { return 0; }
DV_EXPORT_dv_workspacePrintPDF { return 0; }
DV_EXPORT_dv_workspacePrintPDFDashboard { return 0; }
DV_EXPORT_dv_workspaceRegisterCallback { RegisterDashboardWorkspaceCallback(workspace, user, callback); }
DV_EXPORT_dv_workspaceObtainChartTheme { return DashboardChartTheme(workspace); }
DV_EXPORT_dv_workspaceUpdateChartTheme { SetDashboardChartTheme(workspace, style); }
DV_EXPORT_dv_workspaceSetDashboardObjectListSortBy {}

DV_EXPORT_dv_dataSourceDiagramRefresh { RepaintDiagram(diagram); }
DV_EXPORT_dv_chartDiagramRefresh { RepaintDiagram(diagram); }

// The mode is set inside the function given to UpdateDVPage, which gets the page's state by
// reference; a change to what DVPageState returns would touch only a copy.
DV_EXPORT_dv_dashboardPageDiagramSetDiagramMode
{
  UpdateDVPage(page, [mode](TDVPage& state) { state.Mode = mode; });
}
DV_EXPORT_dv_dashboardPageDiagramRefresh { RepaintDiagram(page); }
DV_EXPORT_dv_dashboardPageDiagramEditObtainControlRect { return 0; }
// The editor keeps the object's box; the program grows it to whole lines of its text.
DV_EXPORT_dv_dashboardPageDiagramEditObtainControlSize
{
  const QSize size = DVTextEditSize(page).value_or(QSize());
  if (width)
    *width = size.width();
  if (height)
    *height = size.height();
}
// A null text ends the edit with an empty text; it does not cancel it. Cancelling is the entry
// below.
DV_EXPORT_dv_dashboardPageDiagramEndEditUpdateText { EndDVTextEdit(page, text ? QString::fromUtf8(text) : QString()); }
DV_EXPORT_dv_dashboardPageDiagramCancelEdit { CancelDVTextEdit(page); }
DV_EXPORT_dv_dashboardPageDiagramObtainDesignMenuContext { return 0; }
DV_EXPORT_dv_dashboardPageDiagramCopySelectedObjects { return 0; }
DV_EXPORT_dv_dashboardPageDiagramSetDraggingChartsChartPtrs {}

// The setting belongs to the dashboard and the repaint to one page: without a page the flag still
// changes, but nothing is redrawn here.
DV_EXPORT_dv_enableAutoPageFit
{
  UpdateDVDashboard(dashboard, [on](TDVDashboardState& state) { state.FitPage = on != 0; });
  if (page)
    RepaintDiagram(page);
}
DV_EXPORT_dv_getIsFitPage
{
  const auto state = DVDashboardState(dashboard);
  return state && state->FitPage ? 1 : 0;
}
// Reads a different field from dv_getIsFitPage; dv_enableAutoPageFit sets FitPage and leaves this
// one alone.
DV_EXPORT_dv_getIsAutoFitting
{
  const auto state = DVDashboardState(dashboard);
  return state && state->AutoFitting ? 1 : 0;
}
DV_EXPORT_dv_obtainPageDiagramsCount
{
  const auto state = DVDashboardState(dashboard);
  return state ? int32_t(state->Pages.size()) : 0;
}
DV_EXPORT_dv_obtainPageDiagramAtIndex { return PageAt(dashboard, index); }
DV_EXPORT_dv_movePageDiagram { MoveDVPage(dashboard, from, to); }
DV_EXPORT_dv_indexOfDiagram { return IndexOfPage(dashboard, page); }

// 1 means that at least one image was added, not that all the paths were taken.
DV_EXPORT_dv_createImageIntoDiagram { return AddImages(dashboard, page, paths, count) ? 1 : 0; }
// Without a point the charts go where the page's cascade stands; with one, the first chart has its
// top left corner there and the others step on from it.
DV_EXPORT_dv_dropChartIntoDashboard
{
  return AddCharts(dashboard, page, coreDashboard, charts,
                   point ? std::optional<QPoint>(QPoint(point->x, point->y)) : std::nullopt)
           ? 1
           : 0;
}
DV_EXPORT_dv_addChartIntoDashboard { return AddCharts(dashboard, page, coreDashboard, charts, std::nullopt) ? 1 : 0; }
DV_EXPORT_dv_getNumberOfDashboardObjectForDiagram
{
  const auto state = DVPageState(page);
  return state ? int64_t(state->Objects.size()) : 0;
}
DV_EXPORT_dv_getNumberOfSelectedDashboardObjectForDiagram { return int64_t(Selected(page).size()); }
// The sign is checked before the cast, as a negative index would turn into a huge unsigned one. 0
// stands for no such object.
DV_EXPORT_dv_getSelectedDashboardObjectAtIndexFromDiagram
{
  const auto selected = Selected(page);
  return index >= 0 && size_t(index) < selected.size() ? selected[size_t(index)].Handle : 0;
}
// Walks the same list as the entry above, so equal indexes mean the same object as long as the
// selection has not changed between the two calls.
DV_EXPORT_dv_getRepresentedObjectFromSelectedDashboardObjectAtIndexFromDiagram
{
  const auto selected = Selected(page);
  return index >= 0 && size_t(index) < selected.size() ? selected[size_t(index)].Chart : 0;
}
DV_EXPORT_dv_removeDashboardObjectFromDiagram
{
  bool removed = false;
  UpdateDVPage(page, [&](TDVPage& state) {
    // The result is carried out of the function through removed, which stays false, and gives 0,
    // when no object has the handle or the function is not run.
    removed = std::erase_if(state.Objects, [object](const TDVObject& each) { return each.Handle == object; }) > 0;
  });
  return removed ? 1 : 0;
}
// Membership is tested first, so a page of another dashboard keeps its selected objects.
DV_EXPORT_dv_removeSelectedDashboardObjectsFromDiagram
{
  return PageOf(dashboard, page) && RemoveSelectedDVObjects(page) ? 1 : 0;
}

// Text of blanks alone is refused, but other text is stored as it came, with its leading and
// trailing blanks.
DV_EXPORT_dv_pasteTextToDiagram
{
  const auto shown = PageOf(dashboard, page);
  const QString pasted = text ? QString::fromUtf8(text) : QString();
  if (!shown || pasted.trimmed().isEmpty())
    return 0;
  TDVObject object;
  object.Kind = TDashboardItemKind::Text;
  object.Text = pasted;
  object.Rect = QRect(CascadeOrigin(*shown), QSize(400, 60));
  return AddDVObject(page, object) != 0 ? 1 : 0;
}
// Only a dashboard-objects document of a bounded size is taken, and a chart object only when its
// chart belongs to the dashboard's workspace.
DV_EXPORT_dv_pasteDashboardObjectsToDiagram
{
  const auto shown = PageOf(dashboard, page);
  const auto service = ServiceOfDashboard(dashboard);
  const auto objects = shown && service ? DashboardObjectsFromClipboard(data, size) : std::nullopt;
  if (!objects)
    return 0;
  bool added = false;
  for (TDVObject object : *objects) {
    // An object that does not fit is skipped and the rest are still pasted.
    if (object.Kind == TDashboardItemKind::Chart && !service->Holds(ChartsProp::Charts, object.Chart))
      continue;
    // The document holds a path, not the picture, so the file may be gone or unreadable by the
    // time of the paste.
    if (object.Kind == TDashboardItemKind::Image && !IsImageFile(object.ImagePath))
      continue;
    // Moves the copy off its original when both are on the same page: an object at (100, 100) is
    // pasted at (124, 124).
    object.Rect.translate(CascadeStep);
    added = AddDVObject(page, object) != 0 || added;
  }
  return added ? 1 : 0;
}
// Makes up a name for an image that the caller is to write: the folder is created here, the file
// is not. The extension must be one to eight ASCII letters or digits, so "png" passes while
// "tar.gz" and an empty one are refused. A new UUID in each name keeps pasted images from
// overwriting one another. The path is a copy for the caller to free with dv_freeString.
DV_EXPORT_dv_obtainPasteImagePath
{
  const QString suffix = extension ? QString::fromUtf8(extension) : QString();
  static const QRegularExpression plain(u"^[A-Za-z0-9]{1,8}$"_s);
  if (!path || !PageOf(dashboard, page) || !plain.match(suffix).hasMatch())
    return 0;
  const QDir folder(QStandardPaths::writableLocation(QStandardPaths::TempLocation));
  if (!folder.mkpath(u"deverir-dashboard-images"_s))
    return 0;
  const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces) + u"."_s + suffix;
  *path = DuplicateText(folder.absoluteFilePath(u"deverir-dashboard-images/"_s + name).toUtf8());
  return 1;
}
DV_EXPORT_dv_pasteImagesToDiagram { return AddImages(dashboard, page, paths, count) ? 1 : 0; }

DV_EXPORT_dv_addNewDashboardPageDiagram { return AddDVPage(dashboard, page, index); }
DV_EXPORT_dv_removeDashboardPageDiagrams { return RemoveDVPages(dashboard, PagesOf(pages)) ? 1 : 0; }
DV_EXPORT_dv_duplicateDashboardPageDiagrams { return DuplicateDVPages(dashboard, PagesOf(pages)) ? 1 : 0; }

DV_EXPORT_dv_bringSelectedDashboardObjectsToFront { Arrange(dashboard, page, TDVArrange::Front); }
DV_EXPORT_dv_bringSelectedDashboardObjectsToBack { Arrange(dashboard, page, TDVArrange::Back); }
DV_EXPORT_dv_alignSelectedDashboardObjectsToLeft { Arrange(dashboard, page, TDVArrange::Left); }
DV_EXPORT_dv_alignSelectedDashboardObjectsToRight { Arrange(dashboard, page, TDVArrange::Right); }
DV_EXPORT_dv_alignSelectedDashboardObjectsToTop { Arrange(dashboard, page, TDVArrange::Top); }
DV_EXPORT_dv_alignSelectedDashboardObjectsToBottom { Arrange(dashboard, page, TDVArrange::Bottom); }
DV_EXPORT_dv_alignSelectedDashboardObjectsToHorizontalCenter { Arrange(dashboard, page, TDVArrange::HorizontalCenter); }
DV_EXPORT_dv_alignSelectedDashboardObjectsToVerticalCenter { Arrange(dashboard, page, TDVArrange::VerticalCenter); }
DV_EXPORT_dv_distributeHorizontally { Arrange(dashboard, page, TDVArrange::DistributeH); }
DV_EXPORT_dv_distributeVertically { Arrange(dashboard, page, TDVArrange::DistributeV); }

DV_EXPORT_dv_getDiagramPresentationMode
{
  const auto state = DVPageState(page);
  return state && state->Presentation ? 1 : 0;
}
DV_EXPORT_dv_setDiagramPresentationMode
{
  UpdateDVPage(page, [on](TDVPage& state) { state.Presentation = on != 0; });
}
// A preview is no more than a switch of the control to the page, so the end of it has nothing to
// undo.
DV_EXPORT_dv_dashboardBeginPreview { return SwitchDVPage(dashboard, control, page) ? 1 : 0; }
DV_EXPORT_dv_dashboardEndPreview {}
DV_EXPORT_dv_switchPageUpdateControlAndDiagram { SwitchDVPage(dashboard, control, page); }
DV_EXPORT_dv_obtainPageToSwitch { return PageToSwitch(dashboard, control, action); }
DV_EXPORT_dv_dashboardBeginPresentation { return BeginDVPresentation(dashboard, control, page) ? 1 : 0; }
DV_EXPORT_dv_dashboardEndPresentation { EndDVPresentation(dashboard); }
// The index is looked up through the control that presents: its current diagram is the page shown,
// whatever page the presentation began with. Without a presenting control, or when its state is
// gone, the answer is -1.
DV_EXPORT_dv_obtainPresentPageIndex
{
  const auto state = DVDashboardState(dashboard);
  const auto shown = state && state->PresentControl ? ViewControlState(state->PresentControl) : std::nullopt;
  return shown ? IndexOfPage(dashboard, shown->Diagram) : -1;
}
// -1 tells that the type could not be read from the object.
DV_EXPORT_dv_obtainChartType { return ReadPlain<int32_t>(object, ChartProp::ChartType).value_or(-1); }
