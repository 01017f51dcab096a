// The dashboard library's registry of workspaces, dashboards, pages and objects, and the page
// painter.
#include "scene/EngineDashboard.h"

#include "scene/EngineDashboardShapes.h"
#include "scene/EngineDiagrams.h"
#include "store/EngineNotifications.h"
#include "scene/EngineViews.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QPainter>
#include <QSvgRenderer>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <cmath>
#include <map>
#include <mutex>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

struct TDVWorkspaceState {
  TDeverirHandle Service = 0;
  void* User = nullptr;
  TDVWorkspaceCallback Callback = nullptr;
  std::map<int, bool> Flags;
  int32_t ChartTheme = DVChartThemeStyleDefault;
};

struct TDashboardRegistry {
  std::mutex Lock;
  std::map<TDeverirHandle, TDVWorkspaceState> Workspaces; // by view context
  std::map<TDeverirHandle, TDeverirHandle> ServiceWorkspaces;
  std::map<TDeverirHandle, TDVDashboardState> Dashboards;
  std::map<std::pair<TDeverirHandle, TDeverirHandle>, TDeverirHandle> CoreDashboards; // (service, core)
  std::map<TDeverirHandle, TDVPage> Pages;                                            // by view diagram
  std::map<TDeverirHandle, std::pair<TDeverirHandle, TDeverirHandle>> Copies;         // copy: (service, core)
  std::map<TDeverirHandle, std::vector<TDeverirHandle>> Menus;                        // menu: its items
  std::map<TDeverirHandle, TDVMenuEntry> MenuItems;
  std::map<TDeverirHandle, TDeverirHandle> ControlMenus; // control: its last menu
  std::map<TDeverirHandle, TDeverirHandle> ChartDiagramServices; // a chart's own diagram: its form service
  std::atomic<int32_t> ThemeStyle{DVChartThemeStyleDefault};
};

std::atomic<TDashboardHostFinder> HostFinder{nullptr};

std::shared_ptr<TDashboardHost> FindDashboardHost(TDeverirHandle formService)
{
  const TDashboardHostFinder finder = HostFinder.load();
  return finder ? finder(formService) : nullptr;
}

TDashboardRegistry& DashboardRegistry()
{
  static TDashboardRegistry registry;
  return registry;
}

// Dashboards and objects are numbered apart from the view library's handles.
std::atomic<TDeverirHandle> NextDashboardHandle{TDeverirHandle(1) << 40};

TDeverirHandle ChartNamed(TDashboardHost& service, const QString& name)
{
  for (const TDeverirHandle chart : service.Objects(ChartsProp::Charts))
    if (ReadText(chart, ChartProp::Name).compare(name, Qt::CaseInsensitive) == 0)
      return chart;
  return 0;
}

TDVObject ObjectOf(TDashboardHost& service, const TDashboardItem& item)
{
  TDVObject object;
  object.Handle = NextDashboardHandle++;
  object.Kind = item.Kind;
  object.Rect = QRect(item.X, item.Y, item.Width, item.Height);
  object.Chart = item.Kind == TDashboardItemKind::Chart ? ChartNamed(service, item.Chart) : 0;
  object.Text = item.Text;
  object.ImagePath = item.ImagePath;
  object.TextLook = item.TextLook;
  object.ShapeLook = item.ShapeLook;
  return object;
}

// A new page diagram in the workspace's context; called without the registry's lock.
TDeverirHandle NewPageDiagram(TDeverirHandle workspace)
{
  const TDeverirHandle diagram = VfDiagramCreate();
  VfContextAddDiagram(workspace, diagram);
  return diagram;
}

void FreePages(const std::vector<TDeverirHandle>& pages)
{
  for (const TDeverirHandle page : pages)
    VfDiagramFree(page);
}

std::vector<TDVObject> Renumbered(std::vector<TDVObject> objects)
{
  for (TDVObject& object : objects)
    object.Handle = NextDashboardHandle++;
  return objects;
}

// A text object's text in its look: the chosen font, size, colour and alignment, else bold, half
// the box high, in the theme's text colour, on the left.
void DrawText(QPainter& painter, const QRectF& box, const TDVObject& object, const DiagramPainter::TTheme& theme)
{
  const TDashboardTextLook& look = object.TextLook;
  QFont font = DiagramPainter::DefaultFont();
  if (!look.FontFamily.isEmpty())
    font.setFamily(look.FontFamily);
  font.setPixelSize(look.FontSize > 0 ? look.FontSize : std::max(1, int(box.height() * 0.5)));
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(look.Colour ? QColor::fromRgb(*look.Colour) : theme.Foreground);
  const Qt::Alignment across = look.Alignment == 1   ? Qt::AlignHCenter
                               : look.Alignment == 2 ? Qt::AlignRight
                                                     : Qt::AlignLeft;
  painter.drawText(box, across | Qt::AlignVCenter | Qt::TextWordWrap, object.Text);
}

// Tells the dashboard's property pane, when it has one, that a page of the dashboard changed.
void ShowInDashboardPane(TDeverirHandle page)
{
  const auto state = DVPageState(page);
  const auto dashboard = state ? DVDashboardState(state->Dashboard) : std::nullopt;
  if (const auto service = dashboard ? FindDashboardHost(dashboard->Service) : nullptr)
    service->RefreshDashboardPane(dashboard->Core);
}

void DrawImage(QPainter& painter, const QRectF& box, const QString& path)
{
  if (path.endsWith(u".svg"_s, Qt::CaseInsensitive)) {
    QSvgRenderer svg(path);
    if (svg.isValid()) {
      svg.setAspectRatioMode(Qt::KeepAspectRatio);
      svg.render(&painter, box);
      return;
    }
  }
  const QImage image(path);
  if (!image.isNull())
    painter.drawImage(box, image.scaled(box.size().toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace

void SetDashboardHostFinder(TDashboardHostFinder finder) { HostFinder.store(finder); }

TDeverirHandle DashboardWorkspaceOf(TDeverirHandle formService)
{
  if (!FindDashboardHost(formService))
    return 0;
  auto& registry = DashboardRegistry();
  {
    const std::lock_guard lock(registry.Lock);
    const auto it = registry.ServiceWorkspaces.find(formService);
    if (it != registry.ServiceWorkspaces.end())
      return it->second;
  }
  const TDeverirHandle workspace = VfContextCreate();
  const std::lock_guard lock(registry.Lock);
  registry.ServiceWorkspaces[formService] = workspace;
  registry.Workspaces[workspace].Service = formService;
  return workspace;
}

void ReleaseDashboardWorkspace(TDeverirHandle formService)
{
  auto& registry = DashboardRegistry();
  TDeverirHandle workspace = 0;
  std::vector<TDeverirHandle> pages;
  {
    const std::lock_guard lock(registry.Lock);
    const auto it = registry.ServiceWorkspaces.find(formService);
    if (it == registry.ServiceWorkspaces.end())
      return;
    workspace = it->second;
    registry.ServiceWorkspaces.erase(it);
    registry.Workspaces.erase(workspace);
    std::erase_if(registry.ChartDiagramServices, [formService](const auto& entry) { return entry.second == formService; });
    std::vector<TDeverirHandle> dashboards;
    for (auto at = registry.Dashboards.begin(); at != registry.Dashboards.end();)
      if (at->second.Workspace == workspace) {
        dashboards.push_back(at->first);
        registry.CoreDashboards.erase({formService, at->second.Core});
        at = registry.Dashboards.erase(at);
      } else
        ++at;
    // Every page of those dashboards, the removed ones kept for undo included.
    for (auto at = registry.Pages.begin(); at != registry.Pages.end();)
      if (std::find(dashboards.begin(), dashboards.end(), at->second.Dashboard) != dashboards.end()) {
        pages.push_back(at->first);
        at = registry.Pages.erase(at);
      } else
        ++at;
  }
  FreePages(pages);
  VfContextFree(workspace);
}

bool IsDashboardWorkspace(TDeverirHandle workspace)
{
  const std::lock_guard lock(DashboardRegistry().Lock);
  return DashboardRegistry().Workspaces.contains(workspace);
}

void DvWorkspaceRegisterCallback(TDeverirHandle workspace, void* user, TDVWorkspaceCallback callback)
{
  const std::lock_guard lock(DashboardRegistry().Lock);
  const auto it = DashboardRegistry().Workspaces.find(workspace);
  if (it != DashboardRegistry().Workspaces.end()) {
    it->second.User = user;
    it->second.Callback = callback;
  }
}

bool SendDashboardWorkspaceMessage(TDeverirHandle workspace, int32_t message, uint64_t param1, void* param2)
{
  TDVWorkspaceState state;
  {
    const std::lock_guard lock(DashboardRegistry().Lock);
    const auto it = DashboardRegistry().Workspaces.find(workspace);
    if (it == DashboardRegistry().Workspaces.end() || !it->second.Callback)
      return false;
    state = it->second;
  }
  state.Callback(state.User, message, param1, param2);
  return true;
}

namespace {

// The pages of the workspace's dashboards; the registry's lock is held.
std::vector<TDeverirHandle> PagesOfWorkspaceLocked(TDeverirHandle workspace)
{
  std::vector<TDeverirHandle> pages;
  for (const auto& [page, state] : DashboardRegistry().Pages)
    if (const auto owner = DashboardRegistry().Dashboards.find(state.Dashboard);
        owner != DashboardRegistry().Dashboards.end() && owner->second.Workspace == workspace)
      pages.push_back(page);
  return pages;
}

} // namespace

void SetDashboardWorkspaceFlag(TDeverirHandle workspace, int flag, bool on)
{
  std::vector<TDeverirHandle> pages;
  {
    const std::lock_guard lock(DashboardRegistry().Lock);
    const auto it = DashboardRegistry().Workspaces.find(workspace);
    if (it == DashboardRegistry().Workspaces.end())
      return;
    const auto before = it->second.Flags.find(flag);
    const bool changed = before == it->second.Flags.end() || before->second != on;
    it->second.Flags[flag] = on;
    if (!changed)
      return;
    pages = PagesOfWorkspaceLocked(workspace);
  }
  for (const TDeverirHandle page : pages)
    RepaintDiagram(page);
}

std::optional<bool> DashboardWorkspaceFlag(TDeverirHandle workspace, int flag)
{
  const std::lock_guard lock(DashboardRegistry().Lock);
  const auto it = DashboardRegistry().Workspaces.find(workspace);
  if (it == DashboardRegistry().Workspaces.end() || !it->second.Flags.contains(flag))
    return std::nullopt;
  return it->second.Flags.at(flag);
}

int32_t DvWorkspaceObtainChartTheme(TDeverirHandle workspace)
{
  const std::lock_guard lock(DashboardRegistry().Lock);
  const auto it = DashboardRegistry().Workspaces.find(workspace);
  return it == DashboardRegistry().Workspaces.end() ? DVChartThemeStyleDefault : it->second.ChartTheme;
}

void DvWorkspaceUpdateChartTheme(TDeverirHandle workspace, int32_t style)
{
  std::vector<TDeverirHandle> diagrams;
  {
    auto& registry = DashboardRegistry();
    const std::lock_guard lock(registry.Lock);
    const auto it = registry.Workspaces.find(workspace);
    if (it == registry.Workspaces.end() || style < DVChartThemeStyleDefault || style > DVChartThemeStyleDark)
      return;
    it->second.ChartTheme = style;
    diagrams = PagesOfWorkspaceLocked(workspace);
    // The charts' own designers draw in it too.
    for (const auto& [diagram, service] : registry.ChartDiagramServices)
      if (service == it->second.Service)
        diagrams.push_back(diagram);
  }
  for (const TDeverirHandle diagram : diagrams)
    RepaintDiagram(diagram);
}

void SetChartDiagramService(TDeverirHandle diagram, TDeverirHandle formService)
{
  if (!diagram)
    return;
  const std::lock_guard lock(DashboardRegistry().Lock);
  DashboardRegistry().ChartDiagramServices[diagram] = formService;
}

TDeverirHandle DVDashboardOf(TDeverirHandle formService, TDeverirHandle coreDashboard)
{
  auto& registry = DashboardRegistry();
  {
    const std::lock_guard lock(registry.Lock);
    const auto it = registry.CoreDashboards.find({formService, coreDashboard});
    if (it != registry.CoreDashboards.end())
      return it->second;
  }
  const auto service = FindDashboardHost(formService);
  const TDeverirHandle workspace = DashboardWorkspaceOf(formService);
  const auto definition = service ? service->Definition(coreDashboard) : std::nullopt;
  const TDashboard* dashboard = definition ? std::get_if<TDashboard>(&*definition) : nullptr;
  if (!dashboard || !workspace)
    return 0;
  TDVDashboardState state{workspace, formService, coreDashboard, {}, true, false, 0};
  std::vector<TDVPage> pages;
  const TDeverirHandle handle = NextDashboardHandle++;
  for (const TDashboardPage& page : dashboard->Pages) {
    TDVPage made{handle, page.Note,      QSize(page.Width, page.Height), {}, dvDiagramModeSelect, false, 0,
                 {},     page.Background};
    if (made.Size.isEmpty())
      made.Size = DefaultDashboardPageSize;
    for (const TDashboardItem& item : page.Items)
      made.Objects.push_back(ObjectOf(*service, item));
    pages.push_back(std::move(made));
  }
  if (pages.empty())
    pages.push_back(TDVPage{handle, {}, DefaultDashboardPageSize, {}, dvDiagramModeSelect, false, 0, {}});
  for (TDVPage& page : pages) {
    const TDeverirHandle diagram = NewPageDiagram(workspace);
    state.Pages.push_back(diagram);
    const std::lock_guard lock(registry.Lock);
    registry.Pages[diagram] = std::move(page);
  }
  {
    const std::lock_guard lock(registry.Lock);
    registry.Dashboards[handle] = state;
    registry.CoreDashboards[{formService, coreDashboard}] = handle;
  }
  WriteValue(coreDashboard, DashboardProp::DVDashboard, int64_t(handle));
  WriteValue(coreDashboard, DashboardProp::CurrentDiagram, int64_t(state.Pages.front()));
  service->ShowDashboardPane(coreDashboard);
  return handle;
}

std::optional<TDVDashboardState> DVDashboardState(TDeverirHandle dashboard)
{
  const std::lock_guard lock(DashboardRegistry().Lock);
  const auto it = DashboardRegistry().Dashboards.find(dashboard);
  return it == DashboardRegistry().Dashboards.end() ? std::nullopt : std::optional<TDVDashboardState>(it->second);
}

std::optional<TDVPage> DVPageState(TDeverirHandle page)
{
  const std::lock_guard lock(DashboardRegistry().Lock);
  const auto it = DashboardRegistry().Pages.find(page);
  return it == DashboardRegistry().Pages.end() ? std::nullopt : std::optional<TDVPage>(it->second);
}

bool ChangeDVPage(TDeverirHandle page, const std::function<void(TDVPage&)>& change)
{
  const std::lock_guard lock(DashboardRegistry().Lock);
  const auto it = DashboardRegistry().Pages.find(page);
  if (it == DashboardRegistry().Pages.end())
    return false;
  change(it->second);
  return true;
}

bool UpdateDVPage(TDeverirHandle page, const std::function<void(TDVPage&)>& change)
{
  if (!ChangeDVPage(page, change))
    return false;
  RepaintDiagram(page);
  ShowInDashboardPane(page);
  return true;
}

bool UpdateDVDashboard(TDeverirHandle dashboard, const std::function<void(TDVDashboardState&)>& change)
{
  const std::lock_guard lock(DashboardRegistry().Lock);
  const auto it = DashboardRegistry().Dashboards.find(dashboard);
  if (it == DashboardRegistry().Dashboards.end())
    return false;
  change(it->second);
  return true;
}

int32_t IndexOfPage(TDeverirHandle dashboard, TDeverirHandle page)
{
  const auto state = DVDashboardState(dashboard);
  if (!state)
    return -1;
  const auto it = std::find(state->Pages.begin(), state->Pages.end(), page);
  return it == state->Pages.end() ? -1 : int32_t(it - state->Pages.begin());
}

TDeverirHandle DvObtainPageDiagramAtIndex(TDeverirHandle dashboard, int32_t index)
{
  const auto state = DVDashboardState(dashboard);
  return state && index >= 0 && size_t(index) < state->Pages.size() ? state->Pages[size_t(index)] : 0;
}

namespace {

// The core dashboard's list of notes holds one note per page, in the pages' order: written anew
// whenever pages come or go.
void WriteDashboardNotes(TDeverirHandle dashboard)
{
  const auto state = DVDashboardState(dashboard);
  if (!state || !state->Core)
    return;
  TObjectWriter writer(state->Core);
  writer.ClearTexts(DashboardProp::DiagramNotes);
  for (const TDeverirHandle page : state->Pages) {
    const auto shown = DVPageState(page);
    writer.Add(DashboardProp::DiagramNotes, shown ? shown->Note : QString());
  }
}

} // namespace

TDeverirHandle AddDVPage(TDeverirHandle dashboard, TDeverirHandle like, int32_t index)
{
  const auto state = DVDashboardState(dashboard);
  if (!state)
    return 0;
  const auto model = DVPageState(like ? like : state->Pages.empty() ? 0 : state->Pages.front());
  const TDeverirHandle diagram = NewPageDiagram(state->Workspace);
  {
    const std::lock_guard lock(DashboardRegistry().Lock);
    DashboardRegistry().Pages[diagram] =
      TDVPage{dashboard, {}, model ? model->Size : DefaultDashboardPageSize, {}, dvDiagramModeSelect, false, 0, {}};
    auto& pages = DashboardRegistry().Dashboards[dashboard].Pages;
    pages.insert(pages.begin() + std::clamp<ptrdiff_t>(index, 0, ptrdiff_t(pages.size())), diagram);
  }
  WriteDashboardNotes(dashboard);
  return diagram;
}

bool RemoveDVPages(TDeverirHandle dashboard, const std::vector<TDeverirHandle>& pages)
{
  {
    const std::lock_guard lock(DashboardRegistry().Lock);
    const auto it = DashboardRegistry().Dashboards.find(dashboard);
    if (it == DashboardRegistry().Dashboards.end() || pages.empty())
      return false;
    auto& own = it->second.Pages;
    const auto kept = std::count_if(own.begin(), own.end(), [&](TDeverirHandle page) {
      return std::find(pages.begin(), pages.end(), page) == pages.end();
    });
    // A dashboard keeps at least one page; pages of other dashboards are not touched. A removed
    // page stays with its objects for the edit history to bring back; the workspace frees it.
    if (kept == 0 || size_t(kept) == own.size())
      return false;
    std::erase_if(own, [&](TDeverirHandle page) { return std::find(pages.begin(), pages.end(), page) != pages.end(); });
  }
  WriteDashboardNotes(dashboard);
  return true;
}

bool DuplicateDVPages(TDeverirHandle dashboard, const std::vector<TDeverirHandle>& pages)
{
  const auto state = DVDashboardState(dashboard);
  if (!state || pages.empty())
    return false;
  bool any = false;
  for (const TDeverirHandle page : pages) {
    const auto original = DVPageState(page);
    const int32_t index = IndexOfPage(dashboard, page);
    if (!original || index < 0)
      continue;
    const TDeverirHandle copy = AddDVPage(dashboard, page, index + 1);
    UpdateDVPage(copy, [&](TDVPage& made) {
      made.Note = original->Note;
      made.Background = original->Background;
      made.Objects = Renumbered(original->Objects);
    });
    any = true;
  }
  WriteDashboardNotes(dashboard);
  return any;
}

void SetDVPages(TDeverirHandle dashboard, const std::vector<TDeverirHandle>& pages)
{
  UpdateDVDashboard(dashboard, [&pages](TDVDashboardState& made) { made.Pages = pages; });
  WriteDashboardNotes(dashboard);
}

void RecordDVPagesEdit(TDeverirHandle dashboard, std::vector<TDeverirHandle> before, TDeverirHandle shownBefore,
                       TDeverirHandle shownAfter)
{
  const auto state = DVDashboardState(dashboard);
  const auto service = state ? FindDashboardHost(state->Service) : nullptr;
  if (service && before != state->Pages)
    service->RecordPageListChange(state->Core, dashboard, {std::move(before), shownBefore}, {state->Pages, shownAfter});
}

void DvMovePageDiagram(TDeverirHandle dashboard, int32_t from, int32_t to)
{
  const std::lock_guard lock(DashboardRegistry().Lock);
  const auto it = DashboardRegistry().Dashboards.find(dashboard);
  if (it == DashboardRegistry().Dashboards.end())
    return;
  auto& pages = it->second.Pages;
  const auto count = int32_t(pages.size());
  if (from < 0 || from >= count || to < 0 || to >= count)
    return;
  const TDeverirHandle page = pages[size_t(from)];
  pages.erase(pages.begin() + from);
  pages.insert(pages.begin() + to, page);
}

std::vector<TDeverirHandle> DVDashboardCharts(TDeverirHandle dashboard)
{
  std::vector<TDeverirHandle> charts;
  const auto state = DVDashboardState(dashboard);
  for (const TDeverirHandle page : state ? state->Pages : std::vector<TDeverirHandle>())
    for (const TDVObject& object : DVPageObjects(page))
      if (object.Kind == TDashboardItemKind::Chart && object.Chart &&
          std::find(charts.begin(), charts.end(), object.Chart) == charts.end())
        charts.push_back(object.Chart);
  return charts;
}

void RepaintDVDashboard(TDeverirHandle dashboard)
{
  if (const auto state = DVDashboardState(dashboard))
    for (const TDeverirHandle page : state->Pages)
      RepaintDiagram(page);
}

QRect KeptOnPage(const QRect& box, const QSize& size)
{
  const QPoint last(std::max(0, size.width() - box.width()), std::max(0, size.height() - box.height()));
  return box.translated(QPoint(std::clamp(box.x(), 0, last.x()), std::clamp(box.y(), 0, last.y())) - box.topLeft());
}

TDeverirHandle AddDVObject(TDeverirHandle page, TDVObject object)
{
  object.Handle = NextDashboardHandle++;
  const TDeverirHandle handle = object.Handle;
  return UpdateDVPage(page, [&](TDVPage& state) { state.Objects.push_back(std::move(object)); }) ? handle : 0;
}

void SelectDVObjects(TDeverirHandle page, const std::vector<TDeverirHandle>& objects)
{
  UpdateDVPage(page, [&](TDVPage& state) {
    for (TDVObject& object : state.Objects)
      object.Selected = std::find(objects.begin(), objects.end(), object.Handle) != objects.end();
  });
}

namespace {

void ArrangeObjects(TDeverirHandle page, TDVArrange arrange)
{
  UpdateDVPage(page, [arrange](TDVPage& state) {
    auto& objects = state.Objects;
    std::vector<TDVObject*> selected;
    for (TDVObject& object : objects)
      if (object.Selected)
        selected.push_back(&object);
    if (selected.empty())
      return;
    QRect bounds;
    for (const TDVObject* object : selected)
      bounds = bounds.united(object->Rect);
    switch (arrange) {
    case TDVArrange::Front:
    case TDVArrange::Back: {
      const bool front = arrange == TDVArrange::Front;
      std::stable_partition(objects.begin(), objects.end(),
                            [front](const TDVObject& object) { return object.Selected != front; });
      return;
    }
    case TDVArrange::Left:
      for (TDVObject* object : selected)
        object->Rect.moveLeft(bounds.left());
      return;
    case TDVArrange::Right:
      for (TDVObject* object : selected)
        object->Rect.moveRight(bounds.right());
      return;
    case TDVArrange::Top:
      for (TDVObject* object : selected)
        object->Rect.moveTop(bounds.top());
      return;
    case TDVArrange::Bottom:
      for (TDVObject* object : selected)
        object->Rect.moveBottom(bounds.bottom());
      return;
    case TDVArrange::HorizontalCenter:
      for (TDVObject* object : selected)
        object->Rect.moveCenter(QPoint(bounds.center().x(), object->Rect.center().y()));
      return;
    case TDVArrange::VerticalCenter:
      for (TDVObject* object : selected)
        object->Rect.moveCenter(QPoint(object->Rect.center().x(), bounds.center().y()));
      return;
    case TDVArrange::DistributeH:
    case TDVArrange::DistributeV: {
      const bool across = arrange == TDVArrange::DistributeH;
      if (selected.size() < 3)
        return;
      auto start = [across](const TDVObject* object) { return across ? object->Rect.left() : object->Rect.top(); };
      auto extent = [across](const TDVObject* object) { return across ? object->Rect.width() : object->Rect.height(); };
      std::sort(selected.begin(), selected.end(),
                [&](const TDVObject* a, const TDVObject* b) { return start(a) < start(b); });
      int used = 0;
      for (const TDVObject* object : selected)
        used += extent(object);
      const int span = across ? bounds.width() : bounds.height();
      const double gap = double(span - used) / double(selected.size() - 1);
      double at = start(selected.front());
      for (TDVObject* object : selected) {
        if (across)
          object->Rect.moveLeft(int(std::lround(at)));
        else
          object->Rect.moveTop(int(std::lround(at)));
        at += extent(object) + gap;
      }
      return;
    }
    }
  });
}

} // namespace

void ArrangeSelectedDVObjects(TDeverirHandle page, TDVArrange arrange)
{
  std::vector<TDVObject> before = DVPageObjects(page);
  ArrangeObjects(page, arrange);
  RecordDVPageEdit(page, std::move(before));
}

bool RemoveSelectedDVObjects(TDeverirHandle page)
{
  std::vector<TDVObject> before = DVPageObjects(page);
  bool removed = false;
  UpdateDVPage(page, [&](TDVPage& state) {
    removed = std::erase_if(state.Objects, [](const TDVObject& object) { return object.Selected; }) > 0;
  });
  if (removed)
    RecordDVPageEdit(page, std::move(before));
  return removed;
}

std::vector<TDVObject> DVPageObjects(TDeverirHandle page)
{
  const auto shown = DVPageState(page);
  return shown ? shown->Objects : std::vector<TDVObject>();
}

namespace {

// The same objects in the same order with the same boxes, texts and looks: what was selected
// does not count.
bool SameObjects(const std::vector<TDVObject>& one, const std::vector<TDVObject>& other)
{
  const auto same = [](const TDVObject& a, const TDVObject& b) {
    return a.Handle == b.Handle && a.Kind == b.Kind && a.Rect == b.Rect && a.Chart == b.Chart && a.Text == b.Text &&
           a.ImagePath == b.ImagePath && a.TextLook == b.TextLook && a.ShapeLook == b.ShapeLook;
  };
  return std::equal(one.begin(), one.end(), other.begin(), other.end(), same);
}

} // namespace

void RecordDVPageEdit(TDeverirHandle page, std::vector<TDVObject> before)
{
  const auto shown = DVPageState(page);
  const auto dashboard = shown ? DVDashboardState(shown->Dashboard) : std::nullopt;
  const auto service = dashboard ? FindDashboardHost(dashboard->Service) : nullptr;
  if (service && !SameObjects(before, shown->Objects))
    service->RecordPageObjectsChange(dashboard->Core, {{page, std::move(before), shown->Objects}});
}

bool RemoveDVCharts(TDeverirHandle dashboard, const std::vector<TDeverirHandle>& charts)
{
  const auto state = DVDashboardState(dashboard);
  const auto service = state ? FindDashboardHost(state->Service) : nullptr;
  if (!service)
    return false;
  const auto shows = [&charts](const TDVObject& object) {
    return object.Kind == TDashboardItemKind::Chart && std::find(charts.begin(), charts.end(), object.Chart) != charts.end();
  };
  std::vector<TDashboardHost::TPageObjects> changes;
  for (const TDeverirHandle page : state->Pages) {
    std::vector<TDVObject> before = DVPageObjects(page);
    if (std::none_of(before.begin(), before.end(), shows))
      continue;
    ChangeDVPage(page, [&shows](TDVPage& made) { std::erase_if(made.Objects, shows); });
    changes.push_back({page, std::move(before), DVPageObjects(page)});
  }
  if (changes.empty())
    return false;
  service->RecordPageObjectsChange(state->Core, std::move(changes));
  return true;
}

namespace {

// A colour as the clipboard form writes it: #rrggbb, empty for none.
QString ClipboardColour(const std::optional<QRgb>& colour) { return colour ? QColor(*colour).name() : QString(); }

std::optional<QRgb> ColourFromClipboard(const QJsonValue& value)
{
  const QColor colour(value.toString());
  return colour.isValid() ? std::optional<QRgb>(colour.rgb()) : std::nullopt;
}

} // namespace

QByteArray DashboardObjectsToClipboard(const std::vector<TDVObject>& objects)
{
  QJsonArray items;
  for (const TDVObject& object : objects)
    items.append(QJsonObject{{u"kind"_s, int(object.Kind)},
                             {u"x"_s, object.Rect.x()},
                             {u"y"_s, object.Rect.y()},
                             {u"width"_s, object.Rect.width()},
                             {u"height"_s, object.Rect.height()},
                             {u"chart"_s, QString::number(object.Chart)},
                             {u"text"_s, object.Text},
                             {u"image"_s, object.ImagePath},
                             {u"font"_s, object.TextLook.FontFamily},
                             {u"fontSize"_s, object.TextLook.FontSize},
                             {u"colour"_s, ClipboardColour(object.TextLook.Colour)},
                             {u"alignment"_s, object.TextLook.Alignment},
                             {u"shape"_s, int(object.ShapeLook.Shape)},
                             {u"outline"_s, ClipboardColour(object.ShapeLook.Outline)},
                             {u"fill"_s, ClipboardColour(object.ShapeLook.Fill)}});
  return QJsonDocument(QJsonObject{{u"format"_s, u"deverir_dashboard"_s}, {u"version"_s, 1}, {u"items"_s, items}})
    .toJson(QJsonDocument::Compact);
}

std::optional<std::vector<TDVObject>> DashboardObjectsFromClipboard(const void* data, int64_t size)
{
  if (!data || size <= 0 || size > MaxDashboardClipboardSize)
    return std::nullopt;
  QJsonParseError error;
  const QJsonDocument document =
    QJsonDocument::fromJson(QByteArray(static_cast<const char*>(data), qsizetype(size)), &error);
  const QJsonObject root = document.object();
  if (error.error != QJsonParseError::NoError || root.value(u"format"_s).toString() != u"deverir_dashboard"_s ||
      root.value(u"version"_s).toInt() != 1 || !root.value(u"items"_s).isArray())
    return std::nullopt;
  std::vector<TDVObject> objects;
  for (const QJsonValue& value : root.value(u"items"_s).toArray()) {
    const QJsonObject item = value.toObject();
    const int kind = item.value(u"kind"_s).toInt(-1);
    const QRect rect(item.value(u"x"_s).toInt(), item.value(u"y"_s).toInt(), item.value(u"width"_s).toInt(),
                     item.value(u"height"_s).toInt());
    if (kind < int(TDashboardItemKind::Chart) || kind > int(TDashboardItemKind::Shape) || rect.isEmpty())
      return std::nullopt;
    TDVObject object;
    object.Kind = TDashboardItemKind(kind);
    object.Rect = rect;
    object.Chart = item.value(u"chart"_s).toString().toULongLong();
    object.Text = item.value(u"text"_s).toString();
    object.ImagePath = item.value(u"image"_s).toString();
    // A look out of its range is left at the default rather than refusing the whole paste.
    object.TextLook.FontFamily = item.value(u"font"_s).toString();
    object.TextLook.FontSize = std::clamp(item.value(u"fontSize"_s).toInt(), 0, MaxDashboardFontSize);
    object.TextLook.Colour = ColourFromClipboard(item.value(u"colour"_s));
    if (const int alignment = item.value(u"alignment"_s).toInt(); alignment >= 0 && alignment <= 2)
      object.TextLook.Alignment = alignment;
    if (const int shape = item.value(u"shape"_s).toInt(-1); shape >= 0 && shape < DashboardShapeCount)
      object.ShapeLook.Shape = TDashboardShape(shape);
    object.ShapeLook.Outline = ColourFromClipboard(item.value(u"outline"_s));
    object.ShapeLook.Fill = ColourFromClipboard(item.value(u"fill"_s));
    objects.push_back(std::move(object));
  }
  return objects;
}

bool SwitchDVPage(TDeverirHandle dashboard, TDeverirHandle control, TDeverirHandle page)
{
  const auto state = DVDashboardState(dashboard);
  if (!state || IndexOfPage(dashboard, page) < 0)
    return false;
  VfContextSetActiveDiagram(state->Workspace, control, page);
  return true;
}

TDeverirHandle PageToSwitch(TDeverirHandle dashboard, TDeverirHandle control, int32_t action)
{
  const auto state = DVDashboardState(dashboard);
  const auto shown = ViewControlState(control);
  if (!state || !shown || state->Pages.empty())
    return 0;
  const int32_t current = IndexOfPage(dashboard, shown->Diagram);
  const auto count = int32_t(state->Pages.size());
  switch (action) {
  case dvDashboardSwitchPageActionFirst:
    return state->Pages.front();
  case dvDashboardSwitchPageActionLast:
    return state->Pages.back();
  case dvDashboardSwitchPageActionNext:
    return current >= 0 && current + 1 < count ? state->Pages[size_t(current + 1)] : 0;
  case dvDashboardSwitchPageActionPrevious:
    return current > 0 ? state->Pages[size_t(current - 1)] : 0;
  default:
    return 0;
  }
}

bool BeginDVPresentation(TDeverirHandle dashboard, TDeverirHandle control, TDeverirHandle page)
{
  const auto state = DVDashboardState(dashboard);
  if (!state || !ViewControlState(control))
    return false;
  for (const TDeverirHandle each : state->Pages)
    UpdateDVPage(each, [](TDVPage& made) { made.Presentation = true; });
  UpdateDVDashboard(dashboard, [control](TDVDashboardState& made) { made.PresentControl = control; });
  return SwitchDVPage(dashboard, control, IndexOfPage(dashboard, page) >= 0 ? page : state->Pages.front());
}

void DvDashboardEndPresentation(TDeverirHandle dashboard)
{
  const auto state = DVDashboardState(dashboard);
  if (!state)
    return;
  for (const TDeverirHandle each : state->Pages)
    UpdateDVPage(each, [](TDVPage& made) { made.Presentation = false; });
  UpdateDVDashboard(dashboard, [](TDVDashboardState& made) { made.PresentControl = 0; });
}

namespace {

// The grip that resizes a selected object: a square of GripPixels view pixels inside its bottom
// right corner, in page units at the view's scale.
constexpr double GripPixels = 8;

QRectF GripBox(const QRect& box, double scale)
{
  const double side = GripPixels / std::max(scale, 0.01);
  return QRectF(QPointF(box.right() + 1 - side, box.bottom() + 1 - side), QSizeF(side, side));
}

// Whether the drag under way on the page carries the object: the one it resizes, else every
// selected one.
bool IsDragged(const TDVPage& page, const TDVObject& object)
{
  return page.Drag && (page.Drag->Resized ? object.Handle == page.Drag->Resized : object.Selected);
}

// The grid of a page being designed: a line every GridStep page units, or every second, fourth
// and so on where the view shows the page too small for lines MinGridSpacing pixels apart; each
// line one pixel wide on the view's pixels, whatever the zoom.
constexpr int GridStep = 10;
constexpr double MinGridSpacing = 8;

void DrawPageGrid(QPainter& painter, const QSize& size, const QTransform& toView, const QColor& colour)
{
  const double scale = std::max(toView.m11(), 0.01);
  int step = GridStep;
  while (step * scale < MinGridSpacing)
    step *= 2;
  const QRectF page = toView.mapRect(QRectF(QPointF(0, 0), QSizeF(size)));
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setClipRect(page, Qt::IntersectClip);
  painter.setPen(QPen(colour, 0));
  for (int x = step; x < size.width(); x += step) {
    const double at = std::floor(toView.map(QPointF(x, 0)).x()) + 0.5;
    painter.drawLine(QPointF(at, page.top()), QPointF(at, page.bottom()));
  }
  for (int y = step; y < size.height(); y += step) {
    const double at = std::floor(toView.map(QPointF(0, y)).y()) + 0.5;
    painter.drawLine(QPointF(page.left(), at), QPointF(page.right(), at));
  }
  painter.restore();
}

// Whether the page's workspace shows the grid on pages being designed.
bool ShowsGrid(const std::optional<TDVDashboardState>& dashboard)
{
  return dashboard && DashboardWorkspaceFlag(dashboard->Workspace, ShowGridLine).value_or(false);
}

} // namespace

QTransform PageTransform(const QSize& size, const QRectF& area)
{
  if (size.isEmpty() || area.isEmpty())
    return QTransform::fromTranslate(area.x(), area.y());
  const double scale = std::min(area.width() / size.width(), area.height() / size.height());
  return QTransform(scale, 0, 0, scale, area.x(), area.y());
}

namespace {

// The scene a chart object shows: its chart's on the dashboard, its list scrolled as the object
// keeps it.
TChartScene ObjectScene(TDashboardHost& service, TDeverirHandle core, const TDVObject& object)
{
  TChartScene scene = service.DashboardChartScene(core, object.Chart);
  scene.ListTop = object.ListTop;
  return scene;
}

} // namespace

TDVHoveredMark DVMarkAt(TDeverirHandle diagram, const QRectF& area, const QPointF& at)
{
  const auto page = DVPageState(diagram);
  const auto dashboard = page ? DVDashboardState(page->Dashboard) : std::nullopt;
  const auto service = dashboard ? FindDashboardHost(dashboard->Service) : nullptr;
  if (!service)
    return {};
  const QPointF onPage = PageTransform(page->Size, area).inverted().map(at);
  // The objects lie back to front: the first one hit from the end is on top.
  for (auto object = page->Objects.rbegin(); object != page->Objects.rend(); ++object) {
    if (!QRectF(object->Rect).contains(onPage))
      continue;
    if (object->Kind != TDashboardItemKind::Chart || !object->Chart)
      return {};
    const int mark =
      DiagramPainter::MarkAt(ObjectScene(*service, dashboard->Core, *object), QRectF(object->Rect), onPage);
    return mark >= 0 ? TDVHoveredMark{object->Handle, mark} : TDVHoveredMark{};
  }
  return {};
}

bool PaintDashboardPage(TDeverirHandle diagram, QPainter& painter, const QRectF& area,
                        const DiagramPainter::TTheme& theme, bool showSelection, const TDVHoveredMark& hovered)
{
  const auto page = DVPageState(diagram);
  if (!page)
    return false;
  const auto dashboard = DVDashboardState(page->Dashboard);
  const auto service = dashboard ? FindDashboardHost(dashboard->Service) : nullptr;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QTransform toPage = PageTransform(page->Size, area);
  const double scale = toPage.m11();
  painter.fillRect(toPage.mapRect(QRectF(QPointF(0, 0), QSizeF(page->Size))),
                   page->Background ? QColor::fromRgb(*page->Background) : theme.Background);
  // The grid lies on the page's background, under its objects.
  if (showSelection && !page->Presentation && theme.GridLine.isValid() && ShowsGrid(dashboard))
    DrawPageGrid(painter, page->Size, toPage, theme.GridLine);
  // A tip may take the page's room in the view.
  const QTransform onView = painter.transform();
  const QRectF room = toPage.mapRect(QRectF(QPointF(0, 0), QSizeF(page->Size)))
                        .intersected(onView.inverted().mapRect(QRectF(painter.viewport())));
  // The page is drawn in its own units and the painter scales it, text included, so that a
  // zoomed-out page or a page thumbnail is the same picture, only smaller.
  painter.setTransform(toPage, true);
  const auto paint = [&](const TDVObject& object) {
    const QRectF box(object.Rect);
    switch (object.Kind) {
    case TDashboardItemKind::Chart:
      if (service && object.Chart)
        DiagramPainter::PaintScene(painter, box, ObjectScene(*service, dashboard->Core, object), theme,
                                   object.Handle == hovered.Object ? hovered.Mark : -1, false);
      break;
    case TDashboardItemKind::Text:
      DrawText(painter, box, object, theme);
      break;
    case TDashboardItemKind::Image:
      DrawImage(painter, box, object.ImagePath);
      break;
    case TDashboardItemKind::Shape:
      DrawDashboardShape(painter, box, object.ShapeLook, theme);
      break;
    }
    if (showSelection && object.Selected && !page->Presentation) {
      QPen frame(theme.Foreground, 1, Qt::DashLine);
      frame.setCosmetic(true);
      painter.setPen(frame);
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
      painter.fillRect(GripBox(object.Rect, scale), theme.Foreground);
    }
  };
  // What a drag carries is drawn above the rest, where the user is placing it.
  for (const bool dragged : {false, true})
    for (const TDVObject& object : page->Objects)
      if (IsDragged(*page, object) == dragged)
        paint(object);
  // The hovered mark's tip over everything, in its own size whatever the zoom.
  const auto hoveredObject =
    std::find_if(page->Objects.begin(), page->Objects.end(), [&hovered](const TDVObject& each) {
      return each.Handle == hovered.Object && each.Kind == TDashboardItemKind::Chart && each.Chart;
    });
  if (service && hovered.Mark >= 0 && hoveredObject != page->Objects.end()) {
    painter.setTransform(onView);
    DiagramPainter::PaintHoverTipOnView(painter, ObjectScene(*service, dashboard->Core, *hoveredObject),
                                        QRectF(hoveredObject->Rect), hovered.Mark, toPage, room, theme);
  }
  painter.restore();
  return true;
}

// The chart theme of the workspace whose form service made a chart's own diagram; the default
// for any other diagram.
int32_t ChartDiagramTheme(TDeverirHandle diagram)
{
  auto& registry = DashboardRegistry();
  const std::lock_guard lock(registry.Lock);
  const auto service = registry.ChartDiagramServices.find(diagram);
  if (service == registry.ChartDiagramServices.end())
    return DVChartThemeStyleDefault;
  const auto workspace = registry.ServiceWorkspaces.find(service->second);
  if (workspace == registry.ServiceWorkspaces.end())
    return DVChartThemeStyleDefault;
  const auto state = registry.Workspaces.find(workspace->second);
  return state == registry.Workspaces.end() ? DVChartThemeStyleDefault : state->second.ChartTheme;
}

DiagramPainter::TTheme DashboardPageTheme(TDeverirHandle diagram, DiagramPainter::TTheme viewTheme)
{
  const auto page = DVPageState(diagram);
  const auto dashboard = page ? DVDashboardState(page->Dashboard) : std::nullopt;
  const int32_t style = dashboard ? DvWorkspaceObtainChartTheme(dashboard->Workspace)
                        : page    ? DVChartThemeStyleDefault
                                  : ChartDiagramTheme(diagram);
  if (style == DVChartThemeStyleDefault)
    return viewTheme;
  // The colours of the program's own light and dark charts: paper white with black texts, and
  // the dark plot with its light texts.
  struct TPaper {
    QRgb Background;
    QRgb Foreground;
  };
  constexpr TPaper Papers[] = {{0xFFFFFF, 0x000000}, {0x282828, 0xF0F0F0}};
  const bool dark = style == DVChartThemeStyleDark;
  viewTheme.Dark = dark;
  viewTheme.Background = QColor(Papers[dark ? 1 : 0].Background);
  viewTheme.Foreground = QColor(Papers[dark ? 1 : 0].Foreground);
  // The page's grid lies faintly on the page's own colour, a sixth of the way to its texts.
  if (viewTheme.GridLine.isValid())
    viewTheme.GridLine = QColor::fromRgbF((5 * viewTheme.Background.redF() + viewTheme.Foreground.redF()) / 6,
                                          (5 * viewTheme.Background.greenF() + viewTheme.Foreground.greenF()) / 6,
                                          (5 * viewTheme.Background.blueF() + viewTheme.Foreground.blueF()) / 6);
  return viewTheme;
}

TDeverirHandle BeginPresentationCopy(TDeverirHandle formService, TDeverirHandle coreDashboard)
{
  // A dashboard of the workspace or one that presents a chart: each has a dashboard's definition.
  const auto service = FindDashboardHost(formService);
  const auto definition = service ? service->Definition(coreDashboard) : std::nullopt;
  if (!definition || !std::holds_alternative<TDashboard>(*definition))
    return 0;
  const TDeverirHandle copy = NextDashboardHandle++;
  const std::lock_guard lock(DashboardRegistry().Lock);
  DashboardRegistry().Copies[copy] = {formService, coreDashboard};
  return copy;
}

bool EndPresentationCopy(TDeverirHandle formService, TDeverirHandle copy)
{
  const std::lock_guard lock(DashboardRegistry().Lock);
  const auto it = DashboardRegistry().Copies.find(copy);
  if (it == DashboardRegistry().Copies.end() || it->second.first != formService)
    return false;
  DashboardRegistry().Copies.erase(it);
  return true;
}

TDeverirHandle PresentedDashboard(TDeverirHandle formService, TDeverirHandle copy)
{
  const std::lock_guard lock(DashboardRegistry().Lock);
  const auto it = DashboardRegistry().Copies.find(copy);
  return it == DashboardRegistry().Copies.end() || it->second.first != formService ? 0 : it->second.second;
}

size_t PresentationCopies()
{
  const std::lock_guard lock(DashboardRegistry().Lock);
  return DashboardRegistry().Copies.size();
}

namespace {

// The topmost object of the page under a point of the view; nothing when none.
std::optional<Engine::TDVObject> ObjectAt(const TDVPage& page, const QRectF& area, const QPointF& at)
{
  const QPointF onPage = PageTransform(page.Size, area).inverted().map(at);
  for (auto it = page.Objects.rbegin(); it != page.Objects.rend(); ++it)
    if (QRectF(it->Rect).contains(onPage))
      return *it;
  return std::nullopt;
}

bool IsLinkText(const QString& text)
{
  const QString trimmed = text.trimmed();
  return !trimmed.contains(u' ') && trimmed.contains(u"://"_s);
}

void SelectByClick(TDeverirHandle diagram, const std::optional<TDVObject>& hit, bool toggle)
{
  UpdateDVPage(diagram, [&](TDVPage& page) {
    for (TDVObject& object : page.Objects) {
      const bool isHit = hit && object.Handle == hit->Handle;
      object.Selected = toggle ? (isHit ? !object.Selected : object.Selected) : isHit;
    }
  });
}

// The selected object whose resize grip lies under a point of the view, topmost first; nil when none.
TDeverirHandle GripAt(const TDVPage& page, const QRectF& area, const QPointF& at)
{
  const QTransform transform = PageTransform(page.Size, area);
  const QPointF onPage = transform.inverted().map(at);
  for (auto it = page.Objects.rbegin(); it != page.Objects.rend(); ++it)
    if (it->Selected && GripBox(it->Rect, transform.m11()).contains(onPage))
      return it->Handle;
  return 0;
}

// The smallest box a resize leaves an object.
constexpr QSize SmallestObject(20, 20);

// A left press on a page being designed: a press on a selected object's grip starts its resize;
// otherwise the object under the point is selected (kept selected with the others when it already
// was, so that they move together) and a press on an object starts a move.
void PressOnDesignedPage(TDeverirHandle diagram, const TDVPage& page, const QRectF& area, const TVFEvent& event)
{
  const QPointF at(event.x, event.y);
  const QPointF onPage = PageTransform(page.Size, area).inverted().map(at);
  const TDeverirHandle grip = GripAt(page, area, at);
  const auto hit = ObjectAt(page, area, at);
  const bool toggle = (event.modifiers & (vfModifierCtrl | vfModifierShift)) != 0;
  if (!grip && !(hit && hit->Selected && !toggle))
    SelectByClick(diagram, hit, toggle);
  if (grip || (hit && !toggle))
    ChangeDVPage(diagram, [&](TDVPage& made) { made.Drag = TDVDrag{onPage, grip, made.Objects}; });
}

// Whether the page's workspace snaps what is dragged on its pages to the grid.
bool SnapsToGrid(const TDVPage& page)
{
  const auto dashboard = DVDashboardState(page.Dashboard);
  return dashboard && DashboardWorkspaceFlag(dashboard->Workspace, SnapToGrid).value_or(false);
}

// The grid line nearest to a page coordinate.
int OnGrid(int value)
{
  return int(std::lround(value / double(GridStep))) * GridStep;
}

// A box moved by a drag: with snap on, its top left corner goes to the nearest grid point.
QRect MovedBox(const QRect& box, const QPoint& by, bool snap)
{
  const QRect moved = box.translated(by);
  return snap ? QRect(QPoint(OnGrid(moved.x()), OnGrid(moved.y())), moved.size()) : moved;
}

// A box resized by a drag of its bottom right corner: with snap on, the corner goes to the nearest
// grid point; never smaller than SmallestObject.
QRect ResizedBox(const QRect& box, const QPoint& by, bool snap)
{
  QPoint corner = box.topLeft() + QPoint(box.width(), box.height()) + by;
  if (snap)
    corner = QPoint(OnGrid(corner.x()), OnGrid(corner.y()));
  return QRect(box.topLeft(), QSize(corner.x() - box.x(), corner.y() - box.y()).expandedTo(SmallestObject));
}

// The box a new shape takes where the shape tool's click lands: a line or an arrow is low and
// wide.
QSize NewShapeSize(TDashboardShape shape)
{
  return shape == TDashboardShape::Line || shape == TDashboardShape::Arrow ? QSize(160, 40) : QSize(160, 100);
}

// The box a drag that places a shape spans, from where the press landed to the pointer (both in
// page units); a drag shorter than the smallest box either way leaves the box a click gives the
// shape at the press. While the workspace snaps to the grid, the box's corners land on it.
QRect PlacedBox(const QPointF& from, const QPointF& to, TDashboardShape shape, const QSize& page, bool snap)
{
  QRect box = QRectF(from, to).normalized().toRect();
  const bool drawn = box.width() >= SmallestObject.width() || box.height() >= SmallestObject.height();
  if (!drawn)
    box = QRect(from.toPoint(), NewShapeSize(shape));
  if (snap) {
    const QPoint topLeft(OnGrid(box.x()), OnGrid(box.y()));
    const QPoint corner(OnGrid(box.x() + box.width()), OnGrid(box.y() + box.height()));
    box = QRect(topLeft, drawn ? QSize(corner.x() - topLeft.x(), corner.y() - topLeft.y()) : box.size());
  }
  return KeptOnPage(QRect(box.topLeft(), box.size().expandedTo(SmallestObject)), page);
}

// The drag's objects with the pointer at a point of the view: the selected ones moved by as much as
// the pointer moved (each kept on the page), or the resized one's bottom right corner moved, or the
// box of the shape being placed spanned from the press; each landing on the grid while the
// workspace snaps to it.
void DragOnDesignedPage(TDeverirHandle diagram, const TDVPage& page, const QRectF& area, const QPointF& at)
{
  const TDVDrag& drag = *page.Drag;
  const QPointF to = PageTransform(page.Size, area).inverted().map(at);
  const bool snap = SnapsToGrid(page);
  if (drag.Placing) {
    UpdateDVPage(diagram, [&](TDVPage& made) {
      for (TDVObject& object : made.Objects)
        if (object.Handle == drag.Resized)
          object.Rect = PlacedBox(drag.From, to, object.ShapeLook.Shape, made.Size, snap);
    });
    return;
  }
  const QPoint by = (to - drag.From).toPoint();
  std::vector<TDVObject> objects = drag.Before;
  for (TDVObject& object : objects) {
    if (drag.Resized == object.Handle)
      object.Rect = ResizedBox(object.Rect, by, snap);
    else if (!drag.Resized && object.Selected)
      object.Rect = KeptOnPage(MovedBox(object.Rect, by, snap), page.Size);
  }
  UpdateDVPage(diagram, [&objects](TDVPage& made) {
    // The selection stays as it is now; only the boxes follow the pointer.
    for (size_t index = 0; index < made.Objects.size() && index < objects.size(); ++index)
      made.Objects[index].Rect = objects[index].Rect;
  });
}

// Whether an object the drag carries lies under one it does not carry.
bool DraggedLiesUnderOthers(const TDVPage& page)
{
  const auto& objects = page.Objects;
  for (auto lower = objects.begin(); lower != objects.end(); ++lower)
    if (IsDragged(page, *lower) && std::any_of(std::next(lower), objects.end(), [&](const TDVObject& upper) {
          return !IsDragged(page, upper) && upper.Rect.intersects(lower->Rect);
        }))
      return true;
  return false;
}

// The drag ends: what it changed is one step of the edit history. Dropped onto other objects, what
// it carried stays above them, as it was drawn while dragged.
void EndDragOnDesignedPage(TDeverirHandle diagram)
{
  std::vector<TDVObject> before;
  ChangeDVPage(diagram, [&before](TDVPage& made) {
    if (!SameObjects(made.Drag->Before, made.Objects) && DraggedLiesUnderOthers(made))
      std::stable_partition(made.Objects.begin(), made.Objects.end(),
                            [&made](const TDVObject& object) { return !IsDragged(made, object); });
    before = std::move(made.Drag->Before);
    made.Drag.reset();
  });
  RecordDVPageEdit(diagram, std::move(before));
}

// A left click on a value of a filter control ticks it or takes its tick off; false when the
// click is on no such value.
bool ToggleControlAt(TDeverirHandle diagram, const QRectF& area, const QPointF& at)
{
  const TDVHoveredMark hovered = DVMarkAt(diagram, area, at);
  const auto page = DVPageState(diagram);
  const auto dashboard = page ? DVDashboardState(page->Dashboard) : std::nullopt;
  const auto service = dashboard ? FindDashboardHost(dashboard->Service) : nullptr;
  if (!service || hovered.Mark < 0)
    return false;
  const auto object = std::find_if(page->Objects.begin(), page->Objects.end(),
                                   [&hovered](const TDVObject& each) { return each.Handle == hovered.Object; });
  if (object == page->Objects.end())
    return false;
  const TChartScene scene = ObjectScene(*service, dashboard->Core, *object);
  if (hovered.Mark >= int(scene.Marks.size()) || scene.Marks.at(hovered.Mark).Kind != TSceneMarkKind::Option)
    return false;
  return service->ToggleControlValue(dashboard->Core, object->Chart, scene.Marks.at(hovered.Mark).Category);
}

// The box a new text object takes where the text mode's click lands.
constexpr QSize NewTextSize(240, 40);

TVFColor ToVFColor(const QColor& color) { return TVFColor{color.red(), color.green(), color.blue(), color.alphaF()}; }

// Asks the program for an editor over a text object, in the coordinates of the view whose area
// shows the page. The record and its texts live for the call only.
void StartTextEdit(TDeverirHandle diagram, const TDVObject& object, const QRectF& area)
{
  const auto page = DVPageState(diagram);
  const auto dashboard = page ? DVDashboardState(page->Dashboard) : std::nullopt;
  if (!dashboard)
    return;
  const QRect box = PageTransform(page->Size, area).mapRect(QRectF(object.Rect)).toAlignedRect();
  UpdateDVPage(diagram, [&](TDVPage& made) {
    made.EditingObject = object.Handle;
    made.EditRect = box;
  });
  const QByteArray text = object.Text.toUtf8();
  const TDashboardTextLook& look = object.TextLook;
  const QByteArray fontName =
    (look.FontFamily.isEmpty() ? DiagramPainter::DefaultFont().family() : look.FontFamily).toUtf8();
  TDVEditObjectPropertyInfo info;
  info.text = text.constData();
  info.rect.origin.x = box.x();
  info.rect.origin.y = box.y();
  info.rect.size.width = box.width();
  info.rect.size.height = box.height();
  info.fontName = fontName.constData();
  // The painter's text: bold, in its look's size (else half the box high), in page pixels.
  info.fontSize = look.FontSize > 0 ? look.FontSize : std::max(1, object.Rect.height() / 2);
  info.fontIsBold = 1;
  info.fontColor = ToVFColor(look.Colour ? QColor::fromRgb(*look.Colour) : QColor(Qt::black));
  info.backgroundColor = ToVFColor(page->Background ? QColor::fromRgb(*page->Background) : QColor(Qt::white));
  info.textAlign = TVFTextAlign(std::clamp(look.Alignment, 0, 2));
  info.shouldSelectFullText = 1;
  SendDashboardWorkspaceMessage(dashboard->Workspace, 0, reinterpret_cast<uint64_t>(&info), nullptr);
}

// The text mode's click: a new text object at the point, kept on the page when the click landed
// beside it (an object off the page is never drawn), the mode ended (message 2 with the point),
// and its text offered for editing.
void PlaceText(TDeverirHandle diagram, const QRectF& area, const QPointF& at)
{
  const auto page = DVPageState(diagram);
  const auto dashboard = page ? DVDashboardState(page->Dashboard) : std::nullopt;
  if (!dashboard)
    return;
  const QPointF onPage = PageTransform(page->Size, area).inverted().map(at);
  TDVObject object;
  object.Kind = TDashboardItemKind::Text;
  object.Rect = KeptOnPage(QRect(onPage.toPoint(), NewTextSize), page->Size);
  object.Text = LocalizeViewText(u"Text"_s);
  object.Handle = AddDVObject(diagram, object);
  RecordDVPageEdit(diagram, page->Objects);
  UpdateDVPage(diagram, [](TDVPage& made) { made.Mode = dvDiagramModeSelect; });
  TVFControlPoint point;
  point.x = int32_t(at.x());
  point.y = int32_t(at.y());
  SendDashboardWorkspaceMessage(dashboard->Workspace, 2, uint64_t(uint32_t(dvDiagramModeText)), &point);
  if (object.Handle)
    StartTextEdit(diagram, object, area);
}

// The shape tool's press: a new shape of the tool's kind at the point, the only one selected, the
// tool ended (message 2 with the point), and a drag that spans the shape's box until the button
// is let go; the placing and the drag are one step of the edit history.
void PlaceShape(TDeverirHandle diagram, const TDVPage& page, const QRectF& area, const QPointF& at)
{
  const auto dashboard = DVDashboardState(page.Dashboard);
  if (!dashboard)
    return;
  const int32_t mode = page.Mode;
  const QPointF onPage = PageTransform(page.Size, area).inverted().map(at);
  TDVObject object;
  object.Kind = TDashboardItemKind::Shape;
  object.ShapeLook.Shape = TDashboardShape(mode - dvDiagramModeFirstShape);
  object.Rect = PlacedBox(onPage, onPage, object.ShapeLook.Shape, page.Size, SnapsToGrid(page));
  const TDeverirHandle placed = AddDVObject(diagram, object);
  if (!placed)
    return;
  SelectDVObjects(diagram, {placed});
  ChangeDVPage(diagram, [&](TDVPage& made) {
    made.Mode = dvDiagramModeSelect;
    made.Drag = TDVDrag{onPage, placed, page.Objects, true};
  });
  TVFControlPoint point;
  point.x = int32_t(at.x());
  point.y = int32_t(at.y());
  SendDashboardWorkspaceMessage(dashboard->Workspace, 2, uint64_t(uint32_t(mode)), &point);
}

// The menu's Paste: the program holds the clipboard, so the dashboard's observers are told
// ("ChartsObjectPasted", its value true: from a menu) and paste onto the page they show.
void AnnouncePasteFromMenu(TDeverirHandle page)
{
  const auto shown = DVPageState(page);
  const auto dashboard = shown ? DVDashboardState(shown->Dashboard) : std::nullopt;
  if (const auto service = dashboard ? FindDashboardHost(dashboard->Service) : nullptr)
    NotificationPostToContext(service->NotificationContext(), "ChartsObjectPasted", dashboard->Core,
                              reinterpret_cast<void*>(uintptr_t(1)));
}

// A presentation's page switch goes to the dashboard's observers as
// "ChartsDashboardSwitchPageRequired", which switch the presentation's view (or close it on Exit).
void RequestPresentationPage(TDeverirHandle dashboard, int32_t action)
{
  const auto state = DVDashboardState(dashboard);
  if (const auto service = state ? FindDashboardHost(state->Service) : nullptr) {
    TDVDashboardSwitchPageInfo info{action, DVPresentationUseCase, 0};
    NotificationPostToContext(service->NotificationContext(), "ChartsDashboardSwitchPageRequired", state->Core, &info);
  }
}

// The page keys of a presentation: the switch each asks for, as the page menu's entries do.
std::optional<int32_t> PresentationKeyAction(int key)
{
  switch (key) {
  case Qt::Key_Right:
  case Qt::Key_Down:
  case Qt::Key_PageDown:
  case Qt::Key_Space:
    return dvDashboardSwitchPageActionNext;
  case Qt::Key_Left:
  case Qt::Key_Up:
  case Qt::Key_PageUp:
    return dvDashboardSwitchPageActionPrevious;
  case Qt::Key_Home:
    return dvDashboardSwitchPageActionFirst;
  case Qt::Key_End:
    return dvDashboardSwitchPageActionLast;
  case Qt::Key_Escape:
    return dvDashboardSwitchPageActionExit;
  default:
    return std::nullopt;
  }
}

void FreeMenu(TDashboardRegistry& registry, TDeverirHandle menu)
{
  const auto it = registry.Menus.find(menu);
  if (it == registry.Menus.end())
    return;
  for (const TDeverirHandle item : it->second)
    registry.MenuItems.erase(item);
  registry.Menus.erase(it);
}

} // namespace

bool CopySelectedDVObjects(TDeverirHandle page)
{
  const auto shown = DVPageState(page);
  const auto dashboard = shown ? DVDashboardState(shown->Dashboard) : std::nullopt;
  const auto service = dashboard ? FindDashboardHost(dashboard->Service) : nullptr;
  std::vector<TDVObject> selected;
  if (shown)
    std::copy_if(shown->Objects.begin(), shown->Objects.end(), std::back_inserter(selected),
                 [](const TDVObject& object) { return object.Selected; });
  if (!service || selected.empty())
    return false;
  const QByteArray data = DashboardObjectsToClipboard(selected);
  QStringList texts;
  for (const TDVObject& object : selected)
    if (object.Kind == TDashboardItemKind::Text)
      texts.append(object.Text);
  const QByteArray text = texts.join(u'\n').toUtf8();
  TChartsObjectCopiedInfo info{int32_t(data.size()), data.constData(), text.constData()};
  NotificationPostToContext(service->NotificationContext(), "ChartsObjectCopied", dashboard->Core, &info);
  return true;
}

bool ClipboardHoldsPageContent()
{
  // The clipboard belongs to the GUI thread; elsewhere Paste stays offered and finds out itself.
  const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!app || QThread::currentThread() != app->thread())
    return true;
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  if (!mime)
    return false;
  const auto isImageFile = [](const QUrl& url) {
    static const QStringList suffixes{u"png"_s, u"bmp"_s, u"jpg"_s, u"jpeg"_s};
    return url.isLocalFile() && suffixes.contains(QFileInfo(url.toLocalFile()).suffix().toLower());
  };
  const QList<QUrl> urls = mime->urls();
  return mime->hasFormat(u"deverir_dashboard"_s) || std::any_of(urls.begin(), urls.end(), isImageFile) ||
         mime->hasImage() || !mime->text().isEmpty();
}

TDeverirHandle BuildDVPageMenu(TDeverirHandle control, TDeverirHandle page)
{
  const auto state = DVPageState(page);
  if (!state)
    return 0;
  const TDeverirHandle dashboard = state->Dashboard;
  std::vector<TDVMenuEntry> entries;
  auto add = [&](const QString& caption, int32_t indent, bool enabled, std::function<void()> action) {
    entries.push_back({caption, indent, false, enabled, 0, std::move(action)});
  };
  if (state->Presentation) {
    auto go = [dashboard](int32_t action) { return [dashboard, action] { RequestPresentationPage(dashboard, action); }; };
    const int32_t index = IndexOfPage(dashboard, page);
    const int32_t count = int32_t(DVDashboardState(dashboard)->Pages.size());
    add(LocalizeViewText(u"Next Page"_s), 0, index + 1 < count, go(dvDashboardSwitchPageActionNext));
    add(LocalizeViewText(u"Previous Page"_s), 0, index > 0, go(dvDashboardSwitchPageActionPrevious));
    add(LocalizeViewText(u"First Page"_s), 0, true, go(dvDashboardSwitchPageActionFirst));
    add(LocalizeViewText(u"Last Page"_s), 0, true, go(dvDashboardSwitchPageActionLast));
  } else {
    const bool any = std::any_of(state->Objects.begin(), state->Objects.end(),
                                 [](const TDVObject& object) { return object.Selected; });
    auto arrange = [page](TDVArrange how) { return [page, how] { ArrangeSelectedDVObjects(page, how); }; };
    add(LocalizeViewText(u"Cut"_s), 0, any, [page] {
      if (CopySelectedDVObjects(page))
        RemoveSelectedDVObjects(page);
    });
    add(LocalizeViewText(u"Copy"_s), 0, any, [page] { CopySelectedDVObjects(page); });
    add(LocalizeViewText(u"Paste"_s), 0, ClipboardHoldsPageContent(), [page] { AnnouncePasteFromMenu(page); });
    add(LocalizeViewText(u"Delete Selected"_s), 0, any, [page] { RemoveSelectedDVObjects(page); });
    add(LocalizeViewText(u"Bring to Front"_s), 0, any, arrange(TDVArrange::Front));
    add(LocalizeViewText(u"Send to Back"_s), 0, any, arrange(TDVArrange::Back));
    add(LocalizeViewText(u"Alignment"_s), 0, any, nullptr);
    add(LocalizeViewText(u"Align Left"_s), 1, any, arrange(TDVArrange::Left));
    add(LocalizeViewText(u"Align Center"_s), 1, any, arrange(TDVArrange::VerticalCenter));
    add(LocalizeViewText(u"Align Right"_s), 1, any, arrange(TDVArrange::Right));
    add(LocalizeViewText(u"Align Top"_s), 1, any, arrange(TDVArrange::Top));
    add(LocalizeViewText(u"Align Middle"_s), 1, any, arrange(TDVArrange::HorizontalCenter));
    add(LocalizeViewText(u"Align Bottom"_s), 1, any, arrange(TDVArrange::Bottom));
    add(LocalizeViewText(u"Distribute"_s), 0, any, nullptr);
    add(LocalizeViewText(u"Distribute Horizontally"_s), 1, any, arrange(TDVArrange::DistributeH));
    add(LocalizeViewText(u"Distribute Vertically"_s), 1, any, arrange(TDVArrange::DistributeV));
  }
  auto& registry = DashboardRegistry();
  const std::lock_guard lock(registry.Lock);
  if (const auto last = registry.ControlMenus.find(control); last != registry.ControlMenus.end())
    FreeMenu(registry, last->second);
  const TDeverirHandle menu = NextDashboardHandle++;
  auto& items = registry.Menus[menu];
  for (TDVMenuEntry& entry : entries) {
    if (!entry.Action)
      entry.ActionType = 1; // a heading of sub-items runs nothing
    const TDeverirHandle item = NextDashboardHandle++;
    registry.MenuItems[item] = std::move(entry);
    items.push_back(item);
  }
  registry.ControlMenus[control] = menu;
  return menu;
}

int32_t DvObtainRightClickMenuItemsCount(TDeverirHandle menu)
{
  const std::lock_guard lock(DashboardRegistry().Lock);
  const auto it = DashboardRegistry().Menus.find(menu);
  return it == DashboardRegistry().Menus.end() ? 0 : int32_t(it->second.size());
}

TDeverirHandle DvObtainRightClickMenuItemAtIndex(TDeverirHandle menu, int32_t index)
{
  const std::lock_guard lock(DashboardRegistry().Lock);
  const auto it = DashboardRegistry().Menus.find(menu);
  return it == DashboardRegistry().Menus.end() || index < 0 || size_t(index) >= it->second.size()
           ? 0
           : it->second[size_t(index)];
}

std::optional<TDVMenuEntry> DVMenuItem(TDeverirHandle item)
{
  const std::lock_guard lock(DashboardRegistry().Lock);
  const auto it = DashboardRegistry().MenuItems.find(item);
  return it == DashboardRegistry().MenuItems.end() ? std::nullopt : std::optional<TDVMenuEntry>(it->second);
}

namespace {

// A left press: it ticks a filter control's value; else, in a presentation, it opens a text
// object that is a link through the workspace callback (message 3); else it presses on the page
// being designed. Nothing when a presentation's press finds no link.
std::optional<int32_t> LeftPressOnPage(TDeverirHandle diagram, const TDVPage& page, const QRectF& area,
                                       const TVFEvent& event)
{
  const QPointF at(event.x, event.y);
  if (ToggleControlAt(diagram, area, at))
    return 0;
  if (!page.Presentation) {
    PressOnDesignedPage(diagram, page, area, event);
    return 0;
  }
  const auto hit = ObjectAt(page, area, at);
  if (!hit || hit->Kind != TDashboardItemKind::Text || !IsLinkText(hit->Text))
    return std::nullopt;
  const QByteArray url = hit->Text.trimmed().toUtf8();
  if (const auto dashboard = DVDashboardState(page.Dashboard))
    SendDashboardWorkspaceMessage(dashboard->Workspace, 3, reinterpret_cast<uint64_t>(url.constData()), nullptr);
  return 0;
}

// The scene a chart object of the page shows and its box, while it is a control chart whose
// values do not all fit; nothing else.
std::optional<std::pair<TChartScene, QRectF>> OverfullList(const TDVPage& page, TDeverirHandle object)
{
  const auto dashboard = DVDashboardState(page.Dashboard);
  const auto service = dashboard ? FindDashboardHost(dashboard->Service) : nullptr;
  const auto found = std::find_if(page.Objects.begin(), page.Objects.end(),
                                  [object](const TDVObject& each) { return each.Handle == object; });
  if (!service || found == page.Objects.end() || found->Kind != TDashboardItemKind::Chart || !found->Chart)
    return std::nullopt;
  TChartScene scene = ObjectScene(*service, dashboard->Core, *found);
  const QRectF box(found->Rect);
  if (DiagramPainter::ListScrollBar(scene, box).isEmpty())
    return std::nullopt;
  return std::pair{std::move(scene), box};
}

// Shows the object's list from the value top on (and, with drag, lets the left button go on
// dragging its scroll bar's thumb), drawing the page again.
void ShowListFrom(TDeverirHandle diagram, TDeverirHandle object, int top, bool drag)
{
  ChangeDVPage(diagram, [&](TDVPage& made) {
    made.ListDrag = drag ? object : 0;
    for (TDVObject& each : made.Objects)
      if (each.Handle == object)
        each.ListTop = top;
  });
  RepaintDiagram(diagram);
}

// The wheel over a control chart whose values do not all fit scrolls its list; the left button
// on its scroll bar puts the thumb under the pointer and drags it while held. Nothing for other
// events, leaving them to the page.
std::optional<int32_t> ScrollListOnPage(TDeverirHandle diagram, const TDVPage& page, const QRectF& area,
                                        const TVFEvent& event)
{
  const QPointF at(event.x, event.y);
  const QPointF onPage = PageTransform(page.Size, area).inverted().map(at);
  if (page.ListDrag) {
    if (event.kind != vfEventMouseMove && event.kind != vfEventMouseRelease)
      return std::nullopt;
    const auto list = OverfullList(page, page.ListDrag);
    if (event.kind == vfEventMouseMove && (event.buttons & vfButtonLeft) && list) {
      ShowListFrom(diagram, page.ListDrag, DiagramPainter::ListTopAt(list->first, list->second, onPage.y()), true);
      return 0;
    }
    // The button let go (maybe elsewhere, the pointer coming back without it) ends the drag.
    ChangeDVPage(diagram, [](TDVPage& made) { made.ListDrag = 0; });
    return event.kind == vfEventMouseRelease ? std::optional<int32_t>(0) : std::nullopt;
  }
  const bool press = event.kind == vfEventMousePress && event.button == vfButtonLeft;
  const bool wheel = event.kind == vfEventWheel && event.wheelDelta != 0 &&
                     !(event.modifiers & (vfModifierCtrl | vfModifierShift));
  const auto hit = press || wheel ? ObjectAt(page, area, at) : std::nullopt;
  const auto list = hit ? OverfullList(page, hit->Handle) : std::nullopt;
  if (!list)
    return std::nullopt;
  if (wheel) {
    const int rows = -event.wheelDelta * DiagramPainter::ListWheelRows / 120;
    ShowListFrom(diagram, hit->Handle, DiagramPainter::ListTopScrolledBy(list->first, list->second, rows), false);
    return 0;
  }
  if (!DiagramPainter::ListScrollBar(list->first, list->second).contains(onPage))
    return std::nullopt;
  ShowListFrom(diagram, hit->Handle, DiagramPainter::ListTopAt(list->first, list->second, onPage.y()), true);
  return 0;
}

// The right button: the page's menu (context type 0, or 32 in a presentation) handed to the
// view's program. On a page being designed the menu acts on what the click landed on: an item
// outside the selection becomes the only one selected, an item of the selection keeps it whole,
// and free space leaves nothing selected.
void OfferPageMenu(TDeverirHandle control, TDeverirHandle diagram, const TDVPage& page, const TVFEvent& event,
                   const QRectF& area)
{
  if (!page.Presentation) {
    const auto hit = ObjectAt(page, area, QPointF(event.x, event.y));
    if (!hit || !hit->Selected)
      SelectByClick(diagram, hit, false);
  }
  const TDeverirHandle menu = BuildDVPageMenu(control, diagram);
  SendRightClickMenu(control, event, page.Presentation ? DVPresentationUseCase : 0,
                     reinterpret_cast<void*>(static_cast<uintptr_t>(menu)));
}

} // namespace

std::optional<int32_t> HandleDashboardPageEvent(TDeverirHandle control, TDeverirHandle diagram, const TVFEvent& event,
                                                const QRectF& area)
{
  const auto page = DVPageState(diagram);
  if (!page)
    return std::nullopt;
  const QPointF at(event.x, event.y);
  if (event.kind == vfEventMouseDoubleClick && event.button == vfButtonLeft && !page->Presentation) {
    const auto hit = ObjectAt(*page, area, at);
    if (!hit || hit->Kind != TDashboardItemKind::Text)
      return std::nullopt;
    StartTextEdit(diagram, *hit, area);
    return 0;
  }
  if (event.kind == vfEventKeyPress && page->Presentation && event.modifiers == 0)
    if (const auto action = PresentationKeyAction(event.key)) {
      RequestPresentationPage(page->Dashboard, *action);
      return 0;
    }
  if (const auto handled = ScrollListOnPage(diagram, *page, area, event))
    return handled;
  // Delete takes the selected objects off a page being designed.
  if (event.kind == vfEventKeyPress && event.key == Qt::Key_Delete &&
      !page->Presentation && !page->EditingObject)
    return RemoveSelectedDVObjects(diagram) ? std::optional<int32_t>(0) : std::nullopt;
  // A drag follows the pointer while the left button is held and ends when it is let go (also
  // when the release went elsewhere and the pointer comes back without the button).
  if (page->Drag && event.kind == vfEventMouseMove && (event.buttons & vfButtonLeft)) {
    DragOnDesignedPage(diagram, *page, area, at);
    return 0;
  }
  if (page->Drag && (event.kind == vfEventMouseRelease || event.kind == vfEventMouseMove)) {
    EndDragOnDesignedPage(diagram);
    if (event.kind == vfEventMouseRelease)
      return 0;
  }
  if (event.kind != vfEventMousePress)
    return std::nullopt;
  if (event.button == vfButtonLeft && page->Mode == dvDiagramModeText && !page->Presentation) {
    PlaceText(diagram, area, at);
    return 0;
  }
  if (event.button == vfButtonLeft && page->Mode >= dvDiagramModeFirstShape &&
      page->Mode <= dvDiagramModeLastShape && !page->Presentation) {
    PlaceShape(diagram, *page, area, at);
    return 0;
  }
  // Any other tool armed (the tile layer) keeps the press from selecting or dragging the items
  // under it.
  if (event.button == vfButtonLeft && page->Mode != dvDiagramModeSelect && !page->Presentation)
    return 0;
  if (event.button == vfButtonLeft)
    return LeftPressOnPage(diagram, *page, area, event);
  if (event.button != vfButtonRight)
    return std::nullopt;
  OfferPageMenu(control, diagram, *page, event, area);
  return 0;
}

bool EndDVTextEdit(TDeverirHandle page, const QString& text)
{
  std::vector<TDVObject> before = DVPageObjects(page);
  bool changed = false;
  UpdateDVPage(page, [&](TDVPage& state) {
    for (TDVObject& object : state.Objects)
      if (state.EditingObject && object.Handle == state.EditingObject) {
        object.Text = text;
        changed = true;
      }
    state.EditingObject = 0;
  });
  if (changed) {
    RecordDVPageEdit(page, std::move(before));
    RepaintDiagram(page);
  }
  return changed;
}

void DvDashboardPageDiagramCancelEdit(TDeverirHandle page)
{
  UpdateDVPage(page, [](TDVPage& state) { state.EditingObject = 0; });
}

std::optional<QRect> DVTextEditRect(TDeverirHandle page)
{
  const auto state = DVPageState(page);
  if (!state || !state->EditingObject)
    return std::nullopt;
  return state->EditRect;
}

void DvSetThemeStyle(int32_t style) { DashboardRegistry().ThemeStyle = style; }

int32_t DashboardThemeStyle() { return DashboardRegistry().ThemeStyle; }

} // namespace Engine
