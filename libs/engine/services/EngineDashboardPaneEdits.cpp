// The charts-workspace service as the host of its dashboards' property panes: the pane's state
// read from the core dashboard and the dashboard library's page, and its edits recorded for undo.
#include "services/EngineChartsFormService.h"
#include "services/EngineDashboardRefresh.h"
#include "scene/EngineDiagrams.h"

#include <algorithm>
#include <memory>

namespace Engine {
namespace {

// What the pane edits of a page, compared as one.
struct TPageLook {
  QSize Size;
  QString Note;
  // No value differs from an explicit white, though the pane shows both as white, so choosing
  // white for a page without a colour is still a change.
  std::optional<QRgb> Background;
  bool operator==(const TPageLook&) const = default;
};

// What the pane edits of an item.
struct TItemLook {
  QRect Rect;
  QString Text;
  TDashboardTextLook TextLook;
  TDashboardShapeLook ShapeLook;
  // EditDashboardSetting uses this to tell an edit from a repeat. A field added here must also be
  // read and written by the two functions in SetItemLook.
  bool operator==(const TItemLook&) const = default;
};

// The refresh setting as the integers the core dashboard's config object holds, so that it can be
// compared and written back without the pane's enums.
struct TRefreshSetting {
  int32_t Type = 0;
  int64_t CustomValue = 0;
  int32_t CustomUnit = 0;
  bool operator==(const TRefreshSetting&) const = default;
};

// The core object keeps the page's handle as an integer; one that cannot be read gives 0, for no
// page.
TDeverirHandle CurrentPageOf(TDeverirHandle dashboard)
{
  return TDeverirHandle(ReadPlain<int64_t>(dashboard, DashboardProp::CurrentDiagram).value_or(0));
}

TDeverirHandle DVDashboardHandleOf(TDeverirHandle dashboard)
{
  return TDeverirHandle(ReadPlain<int64_t>(dashboard, DashboardProp::DVDashboard).value_or(0));
}

// Nothing when the dashboard has no config object, which makes SetIntervalRefresh fail and leaves
// the pane's refresh part at its defaults. A single property that cannot be read counts as 0.
std::optional<TRefreshSetting> RefreshSettingOf(TDeverirHandle dashboard)
{
  const TDeverirHandle config = ReadHandle(dashboard, DashboardProp::IntervalRefreshConfig);
  if (!config)
    return std::nullopt;
  return TRefreshSetting{ReadPlain<int32_t>(config, IntervalRefreshProp::IntervalType).value_or(0),
                         ReadPlain<int64_t>(config, IntervalRefreshProp::CustomIntervalValue).value_or(0),
                         ReadPlain<int32_t>(config, IntervalRefreshProp::CustomIntervalUnitType).value_or(0)};
}

// The page's note also stands in the core dashboard's list of notes, at the page's index.
void WritePageNote(TDeverirHandle dashboard, TDeverirHandle page, const QString& note)
{
  const int32_t index = IndexOfPage(DVDashboardHandleOf(dashboard), page);
  const std::optional<TPropertyValue> value = ReadObjectProperty(dashboard, DashboardProp::DiagramNotes);
  // Points into value, and is null when the property is missing or is not a list of texts; the
  // notes then start from an empty list.
  const TTextList* held = value ? std::get_if<TTextList>(&*value) : nullptr;
  if (index < 0)
    return;
  TTextList notes = held ? *held : TTextList();
  // The list may be shorter than the page list: for the page at index 3, a list of 2 notes grows
  // to 4, with an empty one at index 2.
  if (notes.size() <= size_t(index))
    notes.resize(size_t(index) + 1);
  notes[size_t(index)] = note;
  TObjectWriter writer(dashboard);
  // The list is written whole, cleared and then refilled in order, so that a note's position stays
  // its page's index.
  writer.ClearTexts(DashboardProp::DiagramNotes);
  for (const QString& each : notes)
    writer.Add(DashboardProp::DiagramNotes, each);
}

// The charts that objects show, each as often as it is shown, in order of their handles.
std::vector<TDeverirHandle> ChartsShown(const std::vector<TDVObject>& objects)
{
  std::vector<TDeverirHandle> charts;
  for (const TDVObject& object : objects)
    if (object.Kind == TDashboardItemKind::Chart && object.Chart)
      charts.push_back(object.Chart);
  // Sorted so that RecordPageObjectsChange can compare two lists directly, without taking a new
  // stacking order for a change of charts.
  std::sort(charts.begin(), charts.end());
  return charts;
}

} // namespace

std::shared_ptr<TDashboardPropertiesPane> TChartsWorkspaceService::DashboardPane(TDeverirHandle dashboard)
{
  return PaneOf(FDashboardPanes, ChartsProp::Dashboards, dashboard, DashboardProp::PropertiesScrollBox);
}

void TChartsWorkspaceService::RefreshDashboardPane(TDeverirHandle dashboard)
{
  RefreshPaneOf<TDashboardPropertiesPane, TDashboardPaneState>(
    FDashboardPanes, dashboard, [this, dashboard] { return DashboardPaneState(dashboard); });
}

// Nothing for a dashboard that is not the workspace's. When the current page cannot be read, the
// state still carries the refresh setting and the page's handle, but no page values and no item.
std::optional<TDashboardPaneState> TChartsWorkspaceService::DashboardPaneState(TDeverirHandle dashboard)
{
  if (!Holds(ChartsProp::Dashboards, dashboard))
    return std::nullopt;
  TDashboardPaneState state;
  if (const std::optional<TRefreshSetting> refresh = RefreshSettingOf(dashboard))
    state.Refresh = {TIntervalRefreshType(refresh->Type), refresh->CustomValue,
                     TIntervalRefreshTimeUnit(refresh->CustomUnit)};
  state.Page = CurrentPageOf(dashboard);
  const std::optional<TDVPage> page = DVPageState(state.Page);
  if (!page)
    return state;
  state.PageSize = page->Size;
  state.Note = page->Note;
  state.Background = page->Background;
  const auto selected =
    std::count_if(page->Objects.begin(), page->Objects.end(), [](const TDVObject& object) { return object.Selected; });
  // Only a single selected object becomes the pane's item; with none, or with two or more, Item
  // stays empty.
  if (selected == 1)
    state.Item = *std::find_if(page->Objects.begin(), page->Objects.end(),
                               [](const TDVObject& object) { return object.Selected; });
  return state;
}

// Only appends to posts. A first edit passes its local list and sends it after unlocking, while an
// undo or redo step passes *FSink.
void TChartsWorkspaceService::PostDashboardSetting(TDeverirHandle dashboard, TPosts& posts)
{
  PostPropertyChanged(posts, dashboard);
  posts.push_back({DashboardRedrawPost, dashboard, {}, nullptr});
}

// Repaints all of the dashboard's pages, not just the current one, and refreshes the pane even
// when the dashboard library has no state for it.
void TChartsWorkspaceService::RedrawDashboard(TDeverirHandle dashboard)
{
  if (const std::optional<TDVDashboardState> state = DVDashboardState(DVDashboardHandleOf(dashboard)))
    for (const TDeverirHandle page : state->Pages)
      RepaintDiagram(page);
  RefreshDashboardPane(dashboard);
}

// The common path of the pane's edits: read gives the present value, or nothing when its owner is
// gone, and apply puts a value in place. Both run while FChartsLock is held. The result is false
// when the dashboard or the value's owner is missing, and true when the value stands, even if it
// already did.
template <class T>
bool TChartsWorkspaceService::EditDashboardSetting(TDeverirHandle dashboard, const T& value,
                                                   const std::function<std::optional<T>()>& read,
                                                   const std::function<void(const T&)>& apply)
{
  if (!Holds(ChartsProp::Dashboards, dashboard))
    return false;
  TPosts posts;
  {
    const std::lock_guard lock(FChartsLock);
    const std::optional<T> old = read();
    if (!old)
      return false;
    // Setting the value that already stands succeeds without an undo step or a post.
    if (*old == value)
      return true;
    apply(value);
    PostDashboardSetting(dashboard, posts);
    // Runs later, on undo or redo, so it resolves the dashboard anew and posts to FSink, as the
    // local posts are gone by then. It keeps a copy of apply, which must therefore capture by
    // value whatever it needs.
    const auto step = [this, dashboard, apply](const T& to) {
      apply(to);
      PostDashboardSetting(Resolve(dashboard), *FSink);
    };
    // old was read before apply ran; read afterwards, it would hold the new value and undo would
    // change nothing.
    FHistory.Record({[step, old = *old] { step(old); }, [step, value] { step(value); }});
    PostUndoInfo(posts);
  }
  // Sent once the lock is released, so that handling the posts does not happen under FChartsLock.
  PostAll(posts);
  return true;
}

bool TChartsWorkspaceService::SetPageLook(TDeverirHandle dashboard, const TDashboardPaneState& state)
{
  // The edit is tied to this page, so undo changes the same page even if another one has become
  // current since.
  const TDeverirHandle page = state.Page;
  return EditDashboardSetting<TPageLook>(
    dashboard, {state.PageSize, state.Note, state.Background},
    [page]() -> std::optional<TPageLook> {
      const std::optional<TDVPage> shown = DVPageState(page);
      return shown ? std::optional<TPageLook>(TPageLook{shown->Size, shown->Note, shown->Background}) : std::nullopt;
    },
    [this, dashboard, page](const TPageLook& look) {
      ChangeDVPage(page, [&look](TDVPage& made) {
        made.Size = look.Size;
        made.Note = look.Note;
        made.Background = look.Background;
      });
      // The note is held in two places, and writing both inside apply keeps them together on undo
      // and redo as well.
      WritePageNote(Resolve(dashboard), page, look.Note);
    });
}

// Stores the setting and sets the running refresh period in the same apply function, so that undo
// and redo bring back both.
bool TChartsWorkspaceService::SetIntervalRefresh(TDeverirHandle dashboard, const TIntervalRefresh& refresh)
{
  const TDeverirHandle service = FormRef();
  return EditDashboardSetting<TRefreshSetting>(
    dashboard, {int32_t(refresh.Type), refresh.CustomValue, int32_t(refresh.CustomUnit)},
    [dashboard] { return RefreshSettingOf(dashboard); },
    [this, dashboard, service](const TRefreshSetting& setting) {
      const TDeverirHandle target = Resolve(dashboard);
      const TDeverirHandle config = ReadHandle(target, DashboardProp::IntervalRefreshConfig);
      WriteValue(config, IntervalRefreshProp::IntervalType, setting.Type);
      WriteValue(config, IntervalRefreshProp::CustomIntervalValue, setting.CustomValue);
      WriteValue(config, IntervalRefreshProp::CustomIntervalUnitType, setting.CustomUnit);
      // The qualified name reaches the free function, which this method of the same name would
      // otherwise hide.
      Engine::SetIntervalRefresh(service, target,
                                 IntervalRefreshPeriod(setting.Type, setting.CustomValue, setting.CustomUnit));
    });
}

bool TChartsWorkspaceService::SetItemLook(TDeverirHandle dashboard, TDeverirHandle page, const TDVObject& item)
{
  const TDeverirHandle object = item.Handle;
  // Finds the item by its handle, since its place in the list can change between the edit and an
  // undo. The pointer leads into the page's object list, so it is used only inside the
  // ChangeDVPage call that supplied the page.
  const auto find = [object](TDVPage& shown) {
    const auto it = std::find_if(shown.Objects.begin(), shown.Objects.end(),
                                 [object](const TDVObject& each) { return each.Handle == object; });
    return it == shown.Objects.end() ? nullptr : &*it;
  };
  return EditDashboardSetting<TItemLook>(
    dashboard, {item.Rect, item.Text, item.TextLook, item.ShapeLook},
    [page, find]() -> std::optional<TItemLook> {
      std::optional<TItemLook> look;
      // ChangeDVPage serves here only to look at the page. look stays empty when the item is not
      // found, and the edit then fails.
      ChangeDVPage(page, [&](TDVPage& shown) {
        if (const TDVObject* found = find(shown))
          look = TItemLook{found->Rect, found->Text, found->TextLook, found->ShapeLook};
      });
      return look;
    },
    [page, find](const TItemLook& look) {
      ChangeDVPage(page, [&](TDVPage& shown) {
        // An undo or redo for an item that is no longer on the page changes nothing.
        if (TDVObject* found = find(shown)) {
          found->Rect = look.Rect;
          found->Text = look.Text;
          found->TextLook = look.TextLook;
          found->ShapeLook = look.ShapeLook;
        }
      });
    });
}

// Records a change the caller has already made: redo is not run here, only kept for the history.
// refilter applies now and to later undo and redo alike, whereas redrawNow concerns only the
// present change, as undo and redo always post a redraw.
void TChartsWorkspaceService::RecordDashboardObjectsStep(TDeverirHandle dashboard, std::function<void()> undo,
                                                         std::function<void()> redo, bool redrawNow, bool refilter)
{
  if (!Holds(ChartsProp::Dashboards, dashboard))
    return;
  TPosts posts;
  {
    const std::lock_guard lock(FChartsLock);
    // Wraps undo and redo alike, so that each announces the new object list after its own change
    // has been applied.
    const auto step = [this, dashboard, refilter](std::function<void()> apply) {
      return [this, dashboard, refilter, apply = std::move(apply)] {
        apply();
        const TDeverirHandle target = Resolve(dashboard);
        FSink->push_back({"ChartsDashboardObjectListChanged", target, {}, nullptr});
        FSink->push_back({DashboardRedrawPost, target, {}, nullptr});
        if (refilter)
          FSink->push_back({DashboardRefilterPost, target, {}, nullptr});
      };
    };
    FHistory.Record({step(std::move(undo)), step(std::move(redo))});
    PostUndoInfo(posts);
    posts.push_back({"ChartsDashboardObjectListChanged", dashboard, {}, nullptr});
    if (redrawNow)
      posts.push_back({DashboardRedrawPost, dashboard, {}, nullptr});
    if (refilter)
      posts.push_back({DashboardRefilterPost, dashboard, {}, nullptr});
  }
  PostAll(posts);
}

void TChartsWorkspaceService::RecordPageObjectsChange(TDeverirHandle dashboard, std::vector<TPageObjects> changes)
{
  if (changes.empty())
    return;
  // Charts that come or go may be controls, or charts a control filters.
  const bool charts = std::any_of(changes.begin(), changes.end(), [](const TPageObjects& change) {
    // Charts 5 and 8 restacked as 8 and 5 compare equal, but a second copy of chart 5 makes a
    // difference.
    return ChartsShown(change.Before) != ChartsShown(change.After);
  });
  // Undo and redo share one copy of the lists. The move comes after the comparison above, which
  // still needs changes.
  const auto pages = std::make_shared<const std::vector<TPageObjects>>(std::move(changes));
  const auto put = [pages](bool before) {
    return [pages, before] {
      for (const TPageObjects& change : *pages)
        ChangeDVPage(change.Page, [&](TDVPage& shown) { shown.Objects = before ? change.Before : change.After; });
    };
  };
  RecordDashboardObjectsStep(dashboard, put(true), put(false), true, charts);
}

void TChartsWorkspaceService::RecordPageListChange(TDeverirHandle dashboard, TDeverirHandle dvDashboard,
                                                  TPageList before, TPageList after)
{
  const auto put = [this, dashboard, dvDashboard](TPageList list) {
    return [this, dashboard, dvDashboard, list = std::move(list)] {
      // The pages go back before the current page is set, so that the page named as current is in
      // the list by then.
      SetDVPages(dvDashboard, list.Pages);
      WriteValue(Resolve(dashboard), DashboardProp::CurrentDiagram, int64_t(list.Shown));
    };
  };
  // No redraw is posted for the change itself, though undo and redo still post one, and the
  // controls' filters are left as they are.
  RecordDashboardObjectsStep(dashboard, put(std::move(before)), put(std::move(after)), false, false);
}

} // namespace Engine
