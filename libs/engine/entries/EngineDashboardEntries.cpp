// The dashboard library: workspaces, dashboards, pages and their objects over the engine's
// registry (EngineDashboard.h). Called on the main thread only. In-place text editing and printing
// have no behaviour in this build and answer "not available".
#include "services/EngineChartsFormService.h"
#include "scene/EngineDashboard.h"
#include "scene/EngineDiagrams.h"
#include "store/EngineNotifications.h"
#include "store/EngineTexts.h"
#include "scene/EngineViews.h"
#include "cc_engine.h"
#include "dv_engine.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// Where objects added without a position go, each a little below and right of the last.
constexpr QPoint CascadeStep(24, 24);

// The page of the dashboard, else nothing.
std::optional<TDVPage> PageOf(TDeverirHandle dashboard, TDeverirHandle page)
{
  const auto state = DVPageState(page);
  return state && state->Dashboard == dashboard ? state : std::nullopt;
}

std::shared_ptr<TChartsWorkspaceService> ServiceOfDashboard(TDeverirHandle dashboard)
{
  const auto state = DVDashboardState(dashboard);
  return state ? std::dynamic_pointer_cast<TChartsWorkspaceService>(FindFormService(state->Service)) : nullptr;
}

QPoint CascadeOrigin(const TDVPage& page) { return QPoint(20, 20) + CascadeStep * int(page.Objects.size() % 10); }

// The size a chart takes when it is added to a page.
constexpr QSize AddedChartSize(480, 320);

// The place nearest to wanted, on a grid of 10, where a box of size stays on the page and
// overlaps none of the boxes taken; nothing when there is no such place.
std::optional<QRect> FreePlaceOfSize(const QSize& page, const QPoint& wanted, const QSize& size,
                                     const std::vector<QRect>& taken)
{
  const QPoint last(page.width() - size.width(), page.height() - size.height());
  const QPoint onPage(std::clamp(wanted.x(), 0, std::max(0, last.x())),
                      std::clamp(wanted.y(), 0, std::max(0, last.y())));
  std::optional<QRect> best;
  int64_t bestDistance = 0;
  for (int y = 0; y <= last.y(); y += 10)
    for (int x = 0; x <= last.x(); x += 10) {
      const QRect box(QPoint(x, y), size);
      if (std::any_of(taken.begin(), taken.end(), [&box](const QRect& other) { return box.intersects(other); }))
        continue;
      const int64_t dx = x - onPage.x(), dy = y - onPage.y();
      if (!best || dx * dx + dy * dy < bestDistance) {
        best = box;
        bestDistance = dx * dx + dy * dy;
      }
    }
  return best;
}

// A free place near wanted for a box of size, or, where a page has no room for it, for a box
// three quarters or half as large; the whole box at wanted, moved onto the page, when none fits.
QRect FreePlace(const QSize& page, const QPoint& wanted, const QSize& size, const std::vector<QRect>& taken)
{
  for (const double scale : {1.0, 0.75, 0.5})
    if (const auto place = FreePlaceOfSize(page, wanted, (QSizeF(size) * scale).toSize(), taken))
      return *place;
  const QPoint last(std::max(0, page.width() - size.width()), std::max(0, page.height() - size.height()));
  return QRect(QPoint(std::clamp(wanted.x(), 0, last.x()), std::clamp(wanted.y(), 0, last.y())), size);
}

// Chart objects for the charts of the vector that belong to the dashboard's workspace, each in
// free space of the page near the point dropped on (a point of the view that shows the page), or
// near the next cascade place. The addition is one step of the edit history, and the added charts
// read their data.
bool AddCharts(TDeverirHandle dashboard, TDeverirHandle page, TDeverirHandle coreDashboard, TDeverirHandle charts,
               std::optional<QPoint> at)
{
  const auto state = DVDashboardState(dashboard);
  const auto shown = PageOf(dashboard, page);
  const auto service = ServiceOfDashboard(dashboard);
  if (!state || !shown || !service || state->Core != coreDashboard)
    return false;
  std::vector<QRect> taken;
  for (const TDVObject& object : shown->Objects)
    taken.push_back(object.Rect);
  QPoint wanted = CascadeOrigin(*shown);
  if (at)
    // The box is centred on the point dropped on.
    wanted = PagePointOfView(page, QPointF(*at)).value_or(QPointF(*at)).toPoint() -
             QPoint(AddedChartSize.width() / 2, AddedChartSize.height() / 2);
  std::vector<TDVObject> before = shown->Objects;
  std::vector<TDeverirHandle> added;
  for (int64_t index = 0; index < PtrVectorCount(charts); ++index) {
    const TDeverirHandle chart = PtrVectorItem(charts, index);
    if (!service->Holds(ChartsProp::Charts, chart))
      continue;
    TDVObject object;
    object.Kind = TDashboardItemKind::Chart;
    object.Chart = chart;
    object.Rect = FreePlace(shown->Size, wanted, AddedChartSize, taken);
    if (AddDVObject(page, object) == 0)
      continue;
    taken.push_back(object.Rect);
    added.push_back(chart);
    wanted += CascadeStep;
  }
  if (added.empty())
    return false;
  RecordDVPageEdit(page, std::move(before));
  for (const TDeverirHandle chart : added)
    service->RefreshData(chart);
  return true;
}

// Where pasted objects land on a page: a step below and right of where they were copied, and a
// step further for as long as one of them would lie exactly on an object of the page (a paste
// repeated on one page), each kept on the page.
std::vector<TDVObject> PastedPlaces(std::vector<TDVObject> objects, const TDVPage& page)
{
  const auto covers = [&page](const TDVObject& pasted, const QPoint& by) {
    return std::any_of(page.Objects.begin(), page.Objects.end(), [&](const TDVObject& object) {
      return object.Rect == KeptOnPage(pasted.Rect.translated(by), page.Size);
    });
  };
  const auto anyCovers = [&](const QPoint& by) {
    return std::any_of(objects.begin(), objects.end(), [&](const TDVObject& pasted) { return covers(pasted, by); });
  };
  // A bounded number of steps: a page crowded with copies takes the last one.
  constexpr int MostSteps = 50;
  QPoint by = CascadeStep;
  for (int step = 1; step < MostSteps && anyCovers(by); ++step)
    by += CascadeStep;
  for (TDVObject& object : objects)
    object.Rect = KeptOnPage(object.Rect.translated(by), page.Size);
  return objects;
}

bool IsImageFile(const QString& path)
{
  const QFileInfo info(path);
  return info.isFile() && info.isReadable() && !QImageReader::imageFormat(path).isEmpty();
}

bool AddImages(TDeverirHandle dashboard, TDeverirHandle page, const char* const* paths, int64_t count)
{
  const auto shown = PageOf(dashboard, page);
  if (!shown || !paths || count <= 0)
    return false;
  QPoint origin = CascadeOrigin(*shown);
  bool added = false;
  for (int64_t index = 0; index < count; ++index) {
    const QString path = paths[index] ? QString::fromUtf8(paths[index]) : QString();
    if (!IsImageFile(path))
      continue;
    TDVObject object;
    object.Kind = TDashboardItemKind::Image;
    object.ImagePath = QFileInfo(path).absoluteFilePath();
    // The cascade of a long list runs past a small page's edge; each image stays on the page.
    object.Rect = KeptOnPage(QRect(origin, QSize(200, 150)), shown->Size);
    added = AddDVObject(page, object) != 0 || added;
    origin += CascadeStep;
  }
  RecordDVPageEdit(page, shown->Objects);
  return added;
}

std::vector<TDeverirHandle> PagesOf(TDeverirHandle vector)
{
  std::vector<TDeverirHandle> pages;
  for (int64_t index = 0; index < PtrVectorCount(vector); ++index)
    if (const TDeverirHandle page = PtrVectorItem(vector, index))
      pages.push_back(page);
  return pages;
}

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
  if (PageOf(dashboard, page))
    ArrangeSelectedDVObjects(page, arrange);
}

} // namespace

uint8_t DvObtainRightClickMenuItemInfo(TDeverirHandle item, char** caption, int32_t* indent, uint8_t* checked,
                                       uint8_t* enabled)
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
int32_t DvObtainRightClickMenuItemActionType(TDeverirHandle item)
{
  const auto entry = DVMenuItem(item);
  return entry ? entry->ActionType : -1;
}
void DvRunRightClickMenuItemAction(TDeverirHandle item)
{
  const auto entry = DVMenuItem(item);
  if (entry && entry->Enabled && entry->Action)
    entry->Action();
}

void DvWorkspaceSetSnapToGrid(TDeverirHandle workspace, uint8_t on)
{
  SetDashboardWorkspaceFlag(workspace, SnapToGrid, on != 0);
}
void DvWorkspaceSetShowGridLine(TDeverirHandle workspace, uint8_t on)
{
  SetDashboardWorkspaceFlag(workspace, ShowGridLine, on != 0);
}
void DvWorkspaceSetShowAlignmentGuide(TDeverirHandle workspace, uint8_t on)
{
  SetDashboardWorkspaceFlag(workspace, AlignmentGuide, on != 0);
}
void DvWorkspaceSetShowAlignmentEdges(TDeverirHandle workspace, uint8_t on)
{
  SetDashboardWorkspaceFlag(workspace, AlignmentEdges, on != 0);
}
void DvWorkspaceSetShowAlignmentCenter(TDeverirHandle workspace, uint8_t on)
{
  SetDashboardWorkspaceFlag(workspace, AlignmentCenter, on != 0);
}
void DvWorkspaceSetShowAlignmentSize(TDeverirHandle workspace, uint8_t on)
{
  SetDashboardWorkspaceFlag(workspace, AlignmentSize, on != 0);
}
void DvWorkspaceSetShowAlignmentDistribute(TDeverirHandle workspace, uint8_t on)
{
  SetDashboardWorkspaceFlag(workspace, AlignmentDistribute, on != 0);
}

void DvDataSourceDiagramRefresh(TDeverirHandle diagram) { RepaintDiagram(diagram); }
void DvChartDiagramRefresh(TDeverirHandle diagram) { RepaintDiagram(diagram); }

void DvDashboardPageDiagramSetDiagramMode(TDeverirHandle page, int32_t mode)
{
  UpdateDVPage(page, [mode](TDVPage& state) { state.Mode = mode; });
}
void DvDashboardPageDiagramRefresh(TDeverirHandle page) { RepaintDiagram(page); }
// The editor keeps the object's box, place and size, whatever the text; the program grows it to
// whole lines of its text.
uint8_t DvDashboardPageDiagramEditObtainControlRect(TDeverirHandle page, const char* text, TVFControlRect* rect)
{
  const std::optional<QRect> box = DVTextEditRect(page);
  if (!box || !rect)
    return 0;
  rect->origin.x = box->x();
  rect->origin.y = box->y();
  rect->size.width = box->width();
  rect->size.height = box->height();
  return 1;
}
void DvDashboardPageDiagramEditObtainControlSize(TDeverirHandle page, const char* text, int32_t* width, int32_t* height)
{
  const QSize size = DVTextEditRect(page).value_or(QRect()).size();
  if (width)
    *width = size.width();
  if (height)
    *height = size.height();
}
void DvDashboardPageDiagramEndEditUpdateText(TDeverirHandle page, const char* text)
{
  EndDVTextEdit(page, text ? QString::fromUtf8(text) : QString());
}

void DvEnableAutoPageFit(TDeverirHandle dashboard, uint8_t on, TDeverirHandle page)
{
  UpdateDVDashboard(dashboard, [on](TDVDashboardState& state) { state.FitPage = on != 0; });
  FitDashboardPageViews(dashboard);
  if (page)
    RepaintDiagram(page);
}
uint8_t DvGetIsFitPage(TDeverirHandle dashboard)
{
  const auto state = DVDashboardState(dashboard);
  return state && state->FitPage ? 1 : 0;
}
uint8_t DvGetIsAutoFitting(TDeverirHandle dashboard)
{
  const auto state = DVDashboardState(dashboard);
  return state && state->AutoFitting ? 1 : 0;
}
int32_t DvObtainPageDiagramsCount(TDeverirHandle dashboard)
{
  const auto state = DVDashboardState(dashboard);
  return state ? int32_t(state->Pages.size()) : 0;
}
int32_t DvIndexOfDiagram(TDeverirHandle dashboard, TDeverirHandle page) { return IndexOfPage(dashboard, page); }

uint8_t DvCreateImageIntoDiagram(TDeverirHandle dashboard, TDeverirHandle page, const char* const* paths, int64_t count)
{
  return AddImages(dashboard, page, paths, count) ? 1 : 0;
}
uint8_t DvDropChartIntoDashboard(TDeverirHandle dashboard, TDeverirHandle page, const TVFControlPoint* point,
                                 TDeverirHandle coreDashboard, TDeverirHandle charts)
{
  return AddCharts(dashboard, page, coreDashboard, charts,
                   point ? std::optional<QPoint>(QPoint(point->x, point->y)) : std::nullopt)
           ? 1
           : 0;
}
uint8_t DvAddChartIntoDashboard(TDeverirHandle dashboard, TDeverirHandle page, TDeverirHandle coreDashboard,
                                TDeverirHandle charts)
{
  return AddCharts(dashboard, page, coreDashboard, charts, std::nullopt) ? 1 : 0;
}
// Every object that shows one of the charts leaves the dashboard's pages, as one step of the edit
// history.
uint8_t DvRemoveChartFromDashboard(TDeverirHandle dashboard, TDeverirHandle coreDashboard, TDeverirHandle charts)
{
  const auto state = DVDashboardState(dashboard);
  if (!state || state->Core != coreDashboard)
    return 0;
  std::vector<TDeverirHandle> removed;
  for (int64_t index = 0; index < PtrVectorCount(charts); ++index)
    removed.push_back(PtrVectorItem(charts, index));
  return RemoveDVCharts(dashboard, removed) ? 1 : 0;
}
int64_t DvGetNumberOfDashboardObjectForDiagram(TDeverirHandle page)
{
  const auto state = DVPageState(page);
  return state ? int64_t(state->Objects.size()) : 0;
}
int64_t DvGetNumberOfSelectedDashboardObjectForDiagram(TDeverirHandle page) { return int64_t(Selected(page).size()); }
TDeverirHandle DvGetSelectedDashboardObjectAtIndexFromDiagram(TDeverirHandle page, int64_t index)
{
  const auto selected = Selected(page);
  return index >= 0 && size_t(index) < selected.size() ? selected[size_t(index)].Handle : 0;
}
TDeverirHandle DvGetRepresentedObjectFromSelectedDashboardObjectAtIndexFromDiagram(TDeverirHandle page, int64_t index)
{
  const auto selected = Selected(page);
  return index >= 0 && size_t(index) < selected.size() ? selected[size_t(index)].Chart : 0;
}
uint8_t DvRemoveDashboardObjectFromDiagram(TDeverirHandle page, TDeverirHandle object)
{
  bool removed = false;
  UpdateDVPage(page, [&](TDVPage& state) {
    removed = std::erase_if(state.Objects, [object](const TDVObject& each) { return each.Handle == object; }) > 0;
  });
  return removed ? 1 : 0;
}
uint8_t DvRemoveSelectedDashboardObjectsFromDiagram(TDeverirHandle dashboard, TDeverirHandle page)
{
  return PageOf(dashboard, page) && RemoveSelectedDVObjects(page) ? 1 : 0;
}

uint8_t DvPasteTextToDiagram(TDeverirHandle dashboard, TDeverirHandle page, const char* text, uint8_t flag)
{
  const auto shown = PageOf(dashboard, page);
  const QString pasted = text ? QString::fromUtf8(text) : QString();
  if (!shown || pasted.trimmed().isEmpty())
    return 0;
  TDVObject object;
  object.Kind = TDashboardItemKind::Text;
  object.Text = pasted;
  object.Rect = QRect(CascadeOrigin(*shown), QSize(400, 60));
  const TDeverirHandle added = AddDVObject(page, object);
  if (added)
    SelectDVObjects(page, {added});
  RecordDVPageEdit(page, shown->Objects);
  return added ? 1 : 0;
}
// Only a dashboard-objects document of a bounded size is taken, and a chart object only when its
// chart belongs to the dashboard's workspace.
uint8_t DvPasteDashboardObjectsToDiagram(TDeverirHandle dashboard, TDeverirHandle page, const void* data, int64_t size,
                                         uint8_t flag)
{
  const auto shown = PageOf(dashboard, page);
  const auto service = ServiceOfDashboard(dashboard);
  const auto objects = shown && service ? DashboardObjectsFromClipboard(data, size) : std::nullopt;
  if (!objects)
    return 0;
  std::vector<TDVObject> taken;
  for (const TDVObject& object : *objects)
    if ((object.Kind != TDashboardItemKind::Chart || service->Holds(ChartsProp::Charts, object.Chart)) &&
        (object.Kind != TDashboardItemKind::Image || IsImageFile(object.ImagePath)))
      taken.push_back(object);
  std::vector<TDeverirHandle> added;
  for (TDVObject& object : PastedPlaces(std::move(taken), *shown))
    if (const TDeverirHandle handle = AddDVObject(page, std::move(object)))
      added.push_back(handle);
  // What was pasted is what the next command (a move, Delete) acts on.
  if (!added.empty())
    SelectDVObjects(page, added);
  RecordDVPageEdit(page, shown->Objects);
  return added.empty() ? 0 : 1;
}
uint8_t DvDashboardPageDiagramCopySelectedObjects(TDeverirHandle page)
{
  return CopySelectedDVObjects(page) ? 1 : 0;
}
uint8_t DvObtainPasteImagePath(TDeverirHandle dashboard, TDeverirHandle page, const char* extension, char** path)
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
uint8_t DvPasteImagesToDiagram(TDeverirHandle dashboard, TDeverirHandle page, const char* const* paths, int64_t count,
                               uint8_t flag)
{
  return AddImages(dashboard, page, paths, count) ? 1 : 0;
}

namespace {

// The pages of a dashboard and the one its core dashboard shows, before a page edit.
std::pair<std::vector<TDeverirHandle>, TDeverirHandle> PagesShown(TDeverirHandle dashboard)
{
  const auto state = DVDashboardState(dashboard);
  if (!state)
    return {};
  return {state->Pages, TDeverirHandle(ReadPlain<int64_t>(state->Core, DashboardProp::CurrentDiagram).value_or(0))};
}

// The page at index of the dashboard now, the last one past the end.
TDeverirHandle PageNear(TDeverirHandle dashboard, int32_t index)
{
  const auto state = DVDashboardState(dashboard);
  if (!state || state->Pages.empty())
    return 0;
  return state->Pages.at(size_t(std::clamp<int32_t>(index, 0, int32_t(state->Pages.size()) - 1)));
}

} // namespace

// Adding, copying and removing pages are each a step of the workspace's edit history.
TDeverirHandle DvAddNewDashboardPageDiagram(TDeverirHandle dashboard, TDeverirHandle page, int32_t index)
{
  auto [before, shown] = PagesShown(dashboard);
  const TDeverirHandle added = AddDVPage(dashboard, page, index);
  if (added)
    RecordDVPagesEdit(dashboard, std::move(before), shown, added);
  return added;
}
uint8_t DvRemoveDashboardPageDiagrams(TDeverirHandle dashboard, TDeverirHandle pages)
{
  auto [before, shown] = PagesShown(dashboard);
  const std::vector<TDeverirHandle> removed = PagesOf(pages);
  const int32_t first = removed.empty() ? 0 : IndexOfPage(dashboard, removed.front());
  if (!RemoveDVPages(dashboard, removed))
    return 0;
  RecordDVPagesEdit(dashboard, std::move(before), shown, PageNear(dashboard, first));
  return 1;
}
uint8_t DvDuplicateDashboardPageDiagrams(TDeverirHandle dashboard, TDeverirHandle pages)
{
  auto [before, shown] = PagesShown(dashboard);
  if (!DuplicateDVPages(dashboard, PagesOf(pages)))
    return 0;
  RecordDVPagesEdit(dashboard, std::move(before), shown, shown);
  return 1;
}

void DvBringSelectedDashboardObjectsToFront(TDeverirHandle dashboard, TDeverirHandle page)
{
  Arrange(dashboard, page, TDVArrange::Front);
}
void DvBringSelectedDashboardObjectsToBack(TDeverirHandle dashboard, TDeverirHandle page)
{
  Arrange(dashboard, page, TDVArrange::Back);
}
void DvAlignSelectedDashboardObjectsToLeft(TDeverirHandle dashboard, TDeverirHandle page)
{
  Arrange(dashboard, page, TDVArrange::Left);
}
void DvAlignSelectedDashboardObjectsToRight(TDeverirHandle dashboard, TDeverirHandle page)
{
  Arrange(dashboard, page, TDVArrange::Right);
}
void DvAlignSelectedDashboardObjectsToTop(TDeverirHandle dashboard, TDeverirHandle page)
{
  Arrange(dashboard, page, TDVArrange::Top);
}
void DvAlignSelectedDashboardObjectsToBottom(TDeverirHandle dashboard, TDeverirHandle page)
{
  Arrange(dashboard, page, TDVArrange::Bottom);
}
void DvAlignSelectedDashboardObjectsToHorizontalCenter(TDeverirHandle dashboard, TDeverirHandle page)
{
  Arrange(dashboard, page, TDVArrange::HorizontalCenter);
}
void DvAlignSelectedDashboardObjectsToVerticalCenter(TDeverirHandle dashboard, TDeverirHandle page)
{
  Arrange(dashboard, page, TDVArrange::VerticalCenter);
}
void DvDistributeHorizontally(TDeverirHandle dashboard, TDeverirHandle page)
{
  Arrange(dashboard, page, TDVArrange::DistributeH);
}
void DvDistributeVertically(TDeverirHandle dashboard, TDeverirHandle page)
{
  Arrange(dashboard, page, TDVArrange::DistributeV);
}

uint8_t DvGetDiagramPresentationMode(TDeverirHandle page)
{
  const auto state = DVPageState(page);
  return state && state->Presentation ? 1 : 0;
}
void DvSetDiagramPresentationMode(TDeverirHandle page, uint8_t on)
{
  UpdateDVPage(page, [on](TDVPage& state) { state.Presentation = on != 0; });
}
uint8_t DvDashboardBeginPreview(TDeverirHandle dashboard, TDeverirHandle control, TDeverirHandle page)
{
  return SwitchDVPage(dashboard, control, page) ? 1 : 0;
}
// The control leaves the dashboard's page it previewed and shows nothing.
void DvDashboardEndPreview(TDeverirHandle dashboard, TDeverirHandle control)
{
  const auto state = DVDashboardState(dashboard);
  const auto shown = state ? ViewControlState(control) : std::nullopt;
  if (shown && IndexOfPage(dashboard, shown->Diagram) >= 0)
    VfContextSetActiveDiagram(state->Workspace, control, 0);
}

// A diagram is its own property accessor; a dashboard page answers its page as "m_rect".
TDeverirHandle VfGetPropertyAccessor(TDeverirHandle object) { return ViewDiagramState(object) ? object : 0; }
uint8_t VfPropertyAccessorObtainVFRect(TDeverirHandle accessor, const char* name, int32_t* x, int32_t* y,
                                       int32_t* width, int32_t* height)
{
  const auto page = name && qstrcmp(name, "m_rect") == 0 ? DVPageState(accessor) : std::nullopt;
  if (!page)
    return 0;
  for (int32_t* zero : {x, y})
    if (zero)
      *zero = 0;
  if (width)
    *width = page->Size.width();
  if (height)
    *height = page->Size.height();
  return 1;
}
// The designer's page switch: the dashboard's current page, which its property pane shows.
void DvSwitchPageUpdateControlAndDiagram(TDeverirHandle dashboard, TDeverirHandle control, TDeverirHandle page)
{
  if (!SwitchDVPage(dashboard, control, page))
    return;
  const auto state = DVDashboardState(dashboard);
  WriteValue(state->Core, DashboardProp::CurrentDiagram, int64_t(page));
  if (const auto service = FindChartsWorkspaceService(state->Service))
    service->RefreshDashboardPane(state->Core);
}
TDeverirHandle DvObtainPageToSwitch(TDeverirHandle dashboard, TDeverirHandle control, int32_t action)
{
  return PageToSwitch(dashboard, control, action);
}
uint8_t DvDashboardBeginPresentation(TDeverirHandle dashboard, TDeverirHandle control, TDeverirHandle page)
{
  return BeginDVPresentation(dashboard, control, page) ? 1 : 0;
}
int32_t DvObtainPresentPageIndex(TDeverirHandle dashboard)
{
  const auto state = DVDashboardState(dashboard);
  const auto shown = state && state->PresentControl ? ViewControlState(state->PresentControl) : std::nullopt;
  return shown ? IndexOfPage(dashboard, shown->Diagram) : -1;
}
int32_t DvObtainChartType(TDeverirHandle object)
{
  return ReadPlain<int32_t>(object, ChartProp::ChartType).value_or(-1);
}

} // namespace Engine
